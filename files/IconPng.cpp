// PNG images of icon files, decoded with libpng a row at a time straight into the picture.
//
// libpng is asked for no transformations: it hands over the rows as stored (1 to 16 bits a
// sample, interlaced rows pass by pass), so its own two row buffers are the stored row size
// (at most 8 MB: libpng refuses rows wider than a million pixels), and each pixel is turned
// into 8-bit colour and alpha here and drawn on white as soon as its row arrives. An
// interlaced image needs no more: every pixel comes in exactly one pass.
//
// The values are those Qt's PNG reader gives (this program read icons through it before):
// no gamma correction, 16-bit samples rounded to 8 bits as v / 257, a grey or colour tRNS
// value transparent, palette entries past the tRNS table opaque, and palette indices past
// the palette the first colour (white in a 1-bit image). One fault of that reader is not
// kept: it ignored the tRNS colour of 16-bit colour images. The same libpng settings and
// the same reading of the bytes (a missing final CRC is forgiven), so the same files are
// refused.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "files/IconImages.h"
#include "files/OnWhite.h"

namespace pindle::files::icon {

namespace {

// The entry's bytes, read in order by libpng.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool readingEnd = false;  // the rows are read; what follows is png_read_end's
};

extern "C" void readInput(png_structp png, png_bytep out, png_size_t length) {
    Input& in = *static_cast<Input*>(png_get_io_ptr(png));
    // Some writers leave out the CRC of the final chunk; it is taken as given.
    if (in.readingEnd && in.size - in.at < 4 && length == 4) {
        static const std::uint8_t kEndCrc[4] = {0xAE, 0x42, 0x60, 0x82};
        std::memcpy(out, kEndCrc, 4);
        in.at = in.size;
        return;
    }
    if (in.size - in.at < length) png_error(png, "Read Error");
    std::memcpy(out, in.data + in.at, length);
    in.at += length;
}

extern "C" void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
extern "C" void onWarning(png_structp, png_const_charp) {}

// The libpng read structures, destroyed with their owner.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    Reader() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
        if (png == nullptr) throw std::bad_alloc();
        info = png_create_info_struct(png);
        endInfo = png_create_info_struct(png);
        if (info == nullptr || endInfo == nullptr) {
            png_destroy_read_struct(&png, &info, &endInfo);
            throw std::bad_alloc();
        }
    }
    ~Reader() { png_destroy_read_struct(&png, &info, &endInfo); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

// The functions that call into libpng keep nothing with a destructor on their own stack:
// a libpng error returns to their setjmp and they give false.
bool readHeader(Reader& r, Input& in) {
    if (setjmp(png_jmpbuf(r.png))) return false;
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // Some encoders claim a smaller zlib window than they use.
    png_set_option(r.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_set_read_fn(r.png, &in, readInput);
    png_read_info(r.png, r.info);
    png_read_update_info(r.png, r.info);
    return true;
}

// How a stored pixel becomes 8-bit colour and alpha.
class PixelFormat {
  public:
    PixelFormat(png_structp png, png_infop info) {
        colourType_ = png_get_color_type(png, info);
        bitDepth_ = png_get_bit_depth(png, info);
        channels_ = png_get_channels(png, info);
        png_bytep transAlpha = nullptr;
        int transCount = 0;
        png_color_16p transColour = nullptr;
        const bool trns = png_get_tRNS(png, info, &transAlpha, &transCount, &transColour) != 0;
        if (colourType_ == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &palette, &count);
            paletteSize_ = std::min(count, 256);  // libpng keeps no more
            for (int i = 0; i < paletteSize_; ++i) {
                const unsigned a =
                    trns && transAlpha != nullptr && i < transCount ? transAlpha[i] : 255;
                palette_[i] = {palette[i].red, palette[i].green, palette[i].blue,
                               static_cast<std::uint8_t>(a)};
            }
        } else if (trns && transColour != nullptr && (colourType_ & PNG_COLOR_MASK_ALPHA) == 0) {
            hasKey_ = true;
            key_[0] = colourType_ == PNG_COLOR_TYPE_GRAY ? transColour->gray : transColour->red;
            key_[1] = transColour->green;
            key_[2] = transColour->blue;
        }
    }

    // Red, green and blue on white of pixel i of a stored row (of a pass, when interlaced).
    void onWhiteAt(const std::uint8_t* row, std::size_t i, std::uint8_t* rgb) const {
        std::uint8_t r, g, b, a = 255;
        if (colourType_ == PNG_COLOR_TYPE_PALETTE) {
            const unsigned index = sample(row, i);
            const Rgba c =
                index < static_cast<unsigned>(paletteSize_) ? palette_[index] : outOfPalette();
            r = c.r, g = c.g, b = c.b, a = c.a;
        } else if ((colourType_ & PNG_COLOR_MASK_COLOR) == 0) {
            const unsigned v = sample(row, i * channels_);
            r = g = b = toByte(v);
            if (channels_ == 2) a = toByte(sample(row, i * 2 + 1));
            if (hasKey_ && v == key_[0]) a = 0;
        } else {
            const unsigned vr = sample(row, i * channels_);
            const unsigned vg = sample(row, i * channels_ + 1);
            const unsigned vb = sample(row, i * channels_ + 2);
            r = toByte(vr), g = toByte(vg), b = toByte(vb);
            if (channels_ == 4) a = toByte(sample(row, i * 4 + 3));
            if (hasKey_ && vr == key_[0] && vg == key_[1] && vb == key_[2]) a = 0;
        }
        rgb[0] = onWhite(r, a);
        rgb[1] = onWhite(g, a);
        rgb[2] = onWhite(b, a);
    }

  private:
    struct Rgba {
        std::uint8_t r, g, b, a;
    };

    // Sample number s of a row, as stored.
    unsigned sample(const std::uint8_t* row, std::size_t s) const {
        switch (bitDepth_) {
            case 16:
                return static_cast<unsigned>(row[s * 2] << 8 | row[s * 2 + 1]);
            case 8:
                return row[s];
            default: {
                const std::size_t bit = s * static_cast<std::size_t>(bitDepth_);
                return (row[bit / 8] >> (8 - bitDepth_ - bit % 8)) & ((1u << bitDepth_) - 1);
            }
        }
    }

    // A sample of any depth as 8 bits: lower depths scaled exactly (a 4-bit 15 is 255), 16
    // bits divided by 257 and rounded to nearest.
    std::uint8_t toByte(unsigned v) const {
        switch (bitDepth_) {
            case 16:
                return static_cast<std::uint8_t>((v + 128) / 257);
            case 8:
                return static_cast<std::uint8_t>(v);
            default:
                return static_cast<std::uint8_t>(v * 255 / ((1u << bitDepth_) - 1));
        }
    }

    // An index past the palette: white in a 1-bit image, else the first colour.
    Rgba outOfPalette() const { return bitDepth_ == 1 ? Rgba{255, 255, 255, 255} : palette_[0]; }

    int colourType_ = 0;
    int bitDepth_ = 8;
    int channels_ = 1;
    int paletteSize_ = 0;
    Rgba palette_[256] = {};
    bool hasKey_ = false;
    unsigned key_[3] = {};
};

// Writes the pixels of one stored row into the picture.
struct RowSink {
    Picture* picture;
    const PixelFormat* format;
    std::vector<std::uint8_t>* piece;
    bool interlaced;
};

void putRow(const RowSink& sink, const std::uint8_t* row, int pass, png_uint_32 passRow) {
    Picture& picture = *sink.picture;
    if (!sink.interlaced) {
        writeRowInPieces(picture, static_cast<int>(passRow), *sink.piece,
                         [&](int x0, int count, std::uint8_t* rgb) {
                             for (int i = 0; i < count; ++i)
                                 sink.format->onWhiteAt(row, static_cast<std::size_t>(x0 + i),
                                                        rgb + i * 3);
                         });
        return;
    }
    const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(passRow, pass);
    const png_uint_32 columns = PNG_PASS_COLS(static_cast<png_uint_32>(picture.width()), pass);
    std::uint8_t c[3];
    for (png_uint_32 i = 0; i < columns; ++i) {
        sink.format->onWhiteAt(row, i, c);
        picture.setPixel(PNG_COL_FROM_PASS_COL(i, pass), y, rgb(c[0], c[1], c[2]));
    }
}

// Reads every row (pass by pass when interlaced) into `row`, handing each to the sink, then
// what follows the image data.
bool readRows(Reader& r, Input& in, std::uint8_t* row, const RowSink& sink) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    const int passes = sink.interlaced ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const png_uint_32 rows = sink.interlaced ? PNG_PASS_ROWS(height, pass) : height;
        const png_uint_32 columns = sink.interlaced ? PNG_PASS_COLS(width, pass) : width;
        if (rows == 0 || columns == 0) continue;  // libpng skips empty passes
        for (png_uint_32 y = 0; y < rows; ++y) {
            png_read_row(r.png, row, nullptr);
            putRow(sink, row, pass, y);
        }
    }
    in.readingEnd = true;
    png_read_end(r.png, r.endInfo);
    return true;
}

}  // namespace

std::optional<Picture> decodePng(const std::uint8_t* image, std::size_t bytes, int width,
                                 int height) {
    Reader reader;
    Input in{image, bytes};
    if (!readHeader(reader, in)) return std::nullopt;
    // The size the directory check allowed, from the same header.
    if (png_get_image_width(reader.png, reader.info) != static_cast<png_uint_32>(width) ||
        png_get_image_height(reader.png, reader.info) != static_cast<png_uint_32>(height))
        return std::nullopt;
    const PixelFormat format(reader.png, reader.info);
    Picture picture(width, height);
    std::vector<std::uint8_t> row(png_get_rowbytes(reader.png, reader.info));
    std::vector<std::uint8_t> piece;
    const RowSink sink{&picture, &format, &piece,
                       png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE};
    if (!readRows(reader, in, row.data(), sink)) return std::nullopt;
    return picture;
}

}  // namespace pindle::files::icon
