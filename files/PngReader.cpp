// PNG files through libpng, a row at a time straight into the picture.
//
// libpng expands every kind to 8-bit RGBA (16-bit samples scaled, palettes and tRNS
// expanded, grey to colour). One RGBA row is the only buffer besides libpng's own two
// stored rows. An interlaced image is read pass by pass into the same row: the row is
// filled from the picture first (opaque, already on white), libpng puts this pass's pixels
// in, and drawing on white again leaves the earlier ones as they were.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/OnWhite.h"
#include "files/PhotoFinish.h"
#include "files/Readers.h"

namespace pindle::files {

namespace {

constexpr const char* kXmpKeyword = "XML:com.adobe.xmp";

struct Context {
    ByteSource* source = nullptr;
    std::uint64_t at = 0;
    std::string error;  // libpng's or the source's reason
    png_structp png = nullptr;
    png_infop info = nullptr;
    Picture* picture = nullptr;
    std::uint8_t* row = nullptr;  // width x 4 bytes
    std::uint8_t* rgb = nullptr;  // width x 3 bytes
    int passes = 1;
};

extern "C" void readPngInput(png_structp png, png_bytep out, png_size_t length) {
    auto& c = *static_cast<Context*>(png_get_io_ptr(png));
    std::size_t got = 0;
    bool failed = false;
    try {
        got = c.source->readAt(c.at, length, out);
    } catch (const std::exception& e) {
        c.error = e.what();
        failed = true;
    }
    if (failed) png_error(png, "read failed");
    if (got < length) {
        c.error = "The file is truncated";
        png_error(png, "truncated");
    }
    c.at += length;
}

extern "C" void onPngReadError(png_structp png, png_const_charp message) {
    auto* c = static_cast<Context*>(png_get_error_ptr(png));
    if (c != nullptr && c->error.empty()) c->error = message;
    png_longjmp(png, 1);
}
extern "C" void onPngReadWarning(png_structp, png_const_charp) {}

// The functions with setjmp keep nothing with a destructor on their stack.
bool readHeader(Context& c) {
    if (setjmp(png_jmpbuf(c.png))) return false;
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // Some encoders claim a smaller zlib window than they use.
    png_set_option(c.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_set_read_fn(c.png, &c, readPngInput);
    png_read_info(c.png, c.info);
    return true;
}

bool setTransforms(Context& c) {
    if (setjmp(png_jmpbuf(c.png))) return false;
    png_structp png = c.png;
    png_infop info = c.info;
    // A gAMA chunk without a profile or sRGB chunk: the samples go to the sRGB display's
    // gamma, as libpng's own tools show them. With a profile the colour code converts.
    double gamma = 0;
    if (png_get_valid(png, info, PNG_INFO_gAMA) && !png_get_valid(png, info, PNG_INFO_iCCP) &&
        !png_get_valid(png, info, PNG_INFO_sRGB) && png_get_gAMA(png, info, &gamma) && gamma > 0)
        png_set_gamma(png, PNG_DEFAULT_sRGB, gamma);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    c.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<png_size_t>(c.picture->width()) * 4;
}

// One stored row of a pass into picture row y.
void placeRow(Context& c, int y, bool fillFirst) {
    const int width = c.picture->width();
    if (fillFirst) {
        c.picture->readRow(y, 0, width, c.rgb);
        for (int x = 0; x < width; ++x) {
            std::memcpy(c.row + x * 4, c.rgb + x * 3, 3);
            c.row[x * 4 + 3] = 0xFF;
        }
    }
}

bool readRows(Context& c) {
    if (setjmp(png_jmpbuf(c.png))) return false;
    const int width = c.picture->width();
    const int height = c.picture->height();
    for (int pass = 0; pass < c.passes; ++pass)
        for (int y = 0; y < height; ++y) {
            placeRow(c, y, pass > 0);
            png_read_row(c.png, c.row, nullptr);
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = c.row + x * 4;
                c.rgb[x * 3] = onWhite(p[0], p[3]);
                c.rgb[x * 3 + 1] = onWhite(p[1], p[3]);
                c.rgb[x * 3 + 2] = onWhite(p[2], p[3]);
            }
            c.picture->writeRow(y, 0, width, c.rgb);
        }
    return true;
}

// The chunks after the pixels (eXIf and text are often there); a damaged end is forgiven.
bool readEnd(Context& c) {
    if (setjmp(png_jmpbuf(c.png))) return false;
    png_read_end(c.png, c.info);
    return true;
}

// ImageMagick's "Raw profile type xmp" (or exif) text: "\n<type>\n <length>\n" and then the
// bytes in hexadecimal over many lines. Nothing where the text is not so.
std::vector<std::uint8_t> rawProfile(const char* text, std::size_t size) {
    std::size_t at = 0;
    int newlines = 0;
    while (at < size && newlines < 3)
        if (text[at++] == '\n') ++newlines;
    const std::string header(text, at);
    const std::size_t lengthAt = header.find_first_of("0123456789", header.find('\n', 1));
    if (newlines < 3 || lengthAt == std::string::npos) return {};
    const unsigned long length = std::strtoul(header.c_str() + lengthAt, nullptr, 10);
    if (length == 0 || length > (size - at) / 2) return {};
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length);
    int high = -1;
    for (; at < size && bytes.size() < length; ++at) {
        const char c = text[at];
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (bytes.size() != length) return {};
    return bytes;
}

void takeMetadata(png_structp png, png_infop info, PhotoMetadata& metadata) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) && profile)
        metadata.icc.assign(profile, profile + profileLength);
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &exifLength, &exif) && exif) {
        // Some writers keep the "Exif\0\0" of JPEG's APP1 in front of the TIFF structure.
        if (exifLength >= 6 && std::memcmp(exif, "Exif\0\0", 6) == 0) {
            exif += 6;
            exifLength -= 6;
        }
        metadata.exif.assign(exif, exif + exifLength);
    }
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        if (texts[i].key == nullptr || texts[i].text == nullptr) continue;
        const std::size_t length = texts[i].compression >= PNG_ITXT_COMPRESSION_NONE
                                       ? texts[i].itxt_length
                                       : texts[i].text_length;
        if (std::strcmp(texts[i].key, kXmpKeyword) == 0) {
            const auto* text = reinterpret_cast<const std::uint8_t*>(texts[i].text);
            metadata.xmp.assign(text, text + length);
        } else if (metadata.xmp.empty() && std::strcmp(texts[i].key, "Raw profile type xmp") == 0) {
            metadata.xmp = rawProfile(texts[i].text, length);
        } else if (metadata.exif.empty() &&
                   std::strcmp(texts[i].key, "Raw profile type exif") == 0) {
            std::vector<std::uint8_t> exif = rawProfile(texts[i].text, length);
            if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0)
                exif.erase(exif.begin(), exif.begin() + 6);
            metadata.exif = std::move(exif);
        }
    }
}

struct PngStructs {
    Context& c;
    explicit PngStructs(Context& context) : c(context) {
        c.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &c, onPngReadError, onPngReadWarning);
        if (c.png == nullptr) throw std::bad_alloc();
        c.info = png_create_info_struct(c.png);
        if (c.info == nullptr) {
            png_destroy_read_struct(&c.png, nullptr, nullptr);
            throw std::bad_alloc();
        }
    }
    ~PngStructs() { png_destroy_read_struct(&c.png, &c.info, nullptr); }
    PngStructs(const PngStructs&) = delete;
    PngStructs& operator=(const PngStructs&) = delete;
};

[[noreturn]] void damaged(const Context& c) {
    if (c.error == "The file is truncated") throw FileError("Damaged PNG file: " + c.error);
    throw FileError("Damaged PNG file: " + (c.error.empty() ? std::string("unreadable") : c.error));
}

}  // namespace

Photo readPngPhoto(ByteSource& source, const ReadLimits& limits) {
    Context c;
    c.source = &source;
    PngStructs structs(c);
    if (!readHeader(c)) damaged(c);
    checkPictureSize(png_get_image_width(c.png, c.info), png_get_image_height(c.png, c.info),
                     limits);
    Photo photo;
    photo.picture = Picture(static_cast<int>(png_get_image_width(c.png, c.info)),
                            static_cast<int>(png_get_image_height(c.png, c.info)));
    c.picture = &photo.picture;
    if (!setTransforms(c)) damaged(c);
    const auto width = static_cast<std::size_t>(photo.picture.width());
    std::vector<std::uint8_t> row(width * 4);
    std::vector<std::uint8_t> rgb(width * 3);
    c.row = row.data();
    c.rgb = rgb.data();
    if (!readRows(c)) damaged(c);
    readEnd(c);
    takeMetadata(c.png, c.info, photo.metadata);
    FinishOptions finish;
    finish.grey = (png_get_color_type(c.png, c.info) & PNG_COLOR_MASK_COLOR) == 0;
    finishPhoto(photo, finish);
    return photo;
}

}  // namespace pindle::files
