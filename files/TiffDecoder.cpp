// TIFF through libtiff: the first page, through libtiff's RGBA conversion (every photometric
// kind, 1 to 16 bits, strips or tiles, the common compressions), a band of rows at a time.
// The page is read as stored; its orientation tag goes out as an EXIF block of that tag alone.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/OnWhite.h"
#include "files/PhotoDecoders.h"

namespace pindle::files {

namespace {

// Rows fetched per TIFFRGBAImageGet call; the band buffer holds width × 64 pixels, so memory stays
// bounded whatever the height.
constexpr int kBandRows = 64;

// The handle libtiff passes back to each callback: the file's bytes and the read offset.
struct Memory {
    const std::vector<std::uint8_t>* data;
    toff_t at = 0;
};

tmsize_t readMemory(thandle_t h, void* out, tmsize_t size) {
    auto& m = *static_cast<Memory*>(h);
    // A negative size, or an offset at or past the end, reads nothing; otherwise the read is
    // clamped to the bytes left.
    if (size < 0 || m.at >= m.data->size()) return 0;
    const auto n = std::min<toff_t>(static_cast<toff_t>(size), m.data->size() - m.at);
    std::memcpy(out, m.data->data() + m.at, n);
    m.at += n;
    return static_cast<tmsize_t>(n);
}
// Refused, because the file is opened for reading only.
tmsize_t writeMemory(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t seekMemory(thandle_t h, toff_t offset, int whence) {
    auto& m = *static_cast<Memory*>(h);
    toff_t base = 0;
    // Any other whence counts as SEEK_SET. The offset may pass the end; reads from there return 0.
    if (whence == SEEK_CUR) base = m.at;
    if (whence == SEEK_END) base = m.data->size();
    m.at = base + offset;
    return m.at;
}
int closeMemory(thandle_t) {
    return 0;
}
toff_t sizeMemory(thandle_t h) {
    return static_cast<Memory*>(h)->data->size();
}
// No mapping is offered, so libtiff reads through readMemory.
int mapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapNothing(thandle_t, void*, toff_t) {}

// libtiff's last error of this thread, for the message.
thread_local std::string lastError;

int onError(TIFF*, void*, const char*, const char* format, va_list args) {
    char text[512];
    // vsnprintf cuts the message to 511 characters.
    std::vsnprintf(text, sizeof text, format, args);
    lastError = text;
    return 1;
}
// Warnings are dropped.
int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Closes the TIFF on every exit, including the throws from damaged().
struct TiffCloser {
    TIFF* tif;
    ~TiffCloser() {
        if (tif) TIFFClose(tif);
    }
};
// Built only after TIFFRGBAImageBegin succeeds, so End runs only for an image that was begun.
struct ImageEnder {
    TIFFRGBAImage* image;
    ~ImageEnder() { TIFFRGBAImageEnd(image); }
};

// libtiff's own message from this thread is preferred over the caller's fallback.
[[noreturn]] void damaged(const std::string& fallback) {
    throw FileError("Damaged TIFF file: " + (lastError.empty() ? fallback : lastError));
}

// An EXIF block (little-endian TIFF structure) that holds the orientation tag alone.
std::vector<std::uint8_t> orientationExif(std::uint16_t orientation) {
    // An eight-byte header, a count of one, one 12-byte entry whose value sits in its first bytes,
    // and a zero next-IFD offset: 26 bytes. Only values 2 to 8 come here, so the value's high byte
    // stays 0.
    std::vector<std::uint8_t> exif = {'I',
                                      'I',
                                      42,
                                      0,
                                      8,
                                      0,
                                      0,
                                      0,  // header, IFD at 8
                                      1,
                                      0,  // one entry
                                      0x12,
                                      0x01,
                                      3,
                                      0,
                                      1,
                                      0,
                                      0,
                                      0,  // 0x0112 SHORT x 1
                                      static_cast<std::uint8_t>(orientation),
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0};  // no next IFD
    return exif;
}

}  // namespace

DecodedPhoto decodeTiff(const std::vector<std::uint8_t>& data, const ReadLimits& limits) {
    // Cleared so a message left by an earlier file on this thread is not blamed on this one.
    lastError.clear();
    Memory memory{&data};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, nullptr);
    // Mode "rm" means read, without memory mapping. The options are needed only for the open, so
    // they are freed right after it.
    TiffCloser tiff{TIFFClientOpenExt("picture", "rm", &memory, readMemory, writeMemory, seekMemory,
                                      closeMemory, sizeMemory, mapNothing, unmapNothing, options)};
    TIFFOpenOptionsFree(options);
    if (tiff.tif == nullptr) damaged("no valid header");
    TIFF* tif = tiff.tif;

    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0)
        damaged("no picture size");
    // Checked against the limits before any pixel memory is allocated.
    checkPictureSize(width, height, limits);

    char message[1024] = "";
    // libtiff writes its reason into message; 1024 bytes is the size it asks for.
    if (!TIFFRGBAImageOK(tif, message)) damaged(message);
    TIFFRGBAImage image;
    if (!TIFFRGBAImageBegin(&image, tif, 0, message)) damaged(message);
    ImageEnder ender{&image};
    // As stored: no flips by libtiff (the orientation goes out as EXIF).
    image.req_orientation = image.orientation;

    DecodedPhoto decoded;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // Grey is reported for min-is-black and min-is-white alike; the pixels still go out as RGB.
    decoded.grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    Picture& picture = decoded.photo.picture =
        Picture(static_cast<int>(width), static_cast<int>(height));
    // A height of 150 gives bands of 64, 64 and 22 rows; a page of fewer than 64 rows is read in
    // one band.
    const int rows = std::min<int>(kBandRows, static_cast<int>(height));
    std::vector<std::uint32_t> band(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(rows));
    std::vector<std::uint8_t> piece;
    for (int y0 = 0; y0 < static_cast<int>(height); y0 += rows) {
        const int count = std::min(rows, static_cast<int>(height) - y0);
        // row_offset picks the band's first row in the page; count rows are then filled from
        // there.
        image.row_offset = y0;
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, band.data(), width, static_cast<std::uint32_t>(count)))
            damaged("the picture cannot be decoded");
        for (int r = 0; r < count; ++r) {
            const std::uint32_t* row = band.data() + static_cast<std::size_t>(r) * width;
            // Each 32-bit pixel is split into R, G, B and alpha and put on white, one span of the
            // row at a time.
            writeRowInPieces(picture, y0 + r, piece, [&](int x0, int n, std::uint8_t* rgb) {
                for (int i = 0; i < n; ++i) {
                    const std::uint32_t p = row[x0 + i];
                    const unsigned a = TIFFGetA(p);
                    rgb[i * 3] = onWhite(TIFFGetR(p), a);
                    rgb[i * 3 + 1] = onWhite(TIFFGetG(p), a);
                    rgb[i * 3 + 2] = onWhite(TIFFGetB(p), a);
                }
            });
        }
    }

    std::uint32_t length = 0;
    void* bytes = nullptr;
    // A CMYK page is converted by libtiff without its profile; the profile does not fit the
    // RGB it gives.
    if (photometric != PHOTOMETRIC_SEPARATED &&
        TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &bytes) && bytes != nullptr)
        decoded.photo.metadata.icc.assign(static_cast<std::uint8_t*>(bytes),
                                          static_cast<std::uint8_t*>(bytes) + length);
    // XMP is kept for every photometric kind.
    if (TIFFGetField(tif, TIFFTAG_XMLPACKET, &length, &bytes) && bytes != nullptr)
        decoded.photo.metadata.xmp.assign(static_cast<std::uint8_t*>(bytes),
                                          static_cast<std::uint8_t*>(bytes) + length);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    // Orientation 1 needs no EXIF, and values outside 2 to 8 are ignored, so the block is made
    // only for a real turn or flip.
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation) && orientation >= 2 &&
        orientation <= 8)
        decoded.photo.metadata.exif = orientationExif(orientation);
    return decoded;
}

}  // namespace pindle::files
