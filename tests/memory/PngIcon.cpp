/*
 * Builds a small icon file around a large PNG. pngIcon fills one RGBA row, writePng has libpng
 * encode that row as every row of every pass into a byte vector, and a one-entry icon directory is
 * put in front.
 */
#include "PngIcon.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>

namespace pindle::test {

namespace {

// libpng's write callback reaches the vector passed to png_set_write_fn through the io pointer and
// appends each chunk to it.
extern "C" void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    std::vector<std::uint8_t>& out = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}
extern "C" void noFlush(png_structp) {}

// An RGBA PNG of `depth` bits a sample whose rows are all one row of short repeating
// colours and alphas (none transparent), so the file stays small.
bool writePng(int width, int height, int depth, bool interlaced, const Bytes& row, Bytes& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back here; the structs are destroyed and false returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 depth, PNG_COLOR_TYPE_RGB_ALPHA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // For Adam7 this returns 7 and libpng takes a full row once per pass, keeping that pass's
    // pixels; otherwise it returns 1.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Bytes pngIcon(int width, int height, int depth, bool interlaced) {
    const int bytesPerSample = depth / 8;
    Bytes row(static_cast<std::size_t>(width) * 4 * bytesPerSample);
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::size_t sample = i / bytesPerSample;
        // Every fourth sample is alpha, from 128 to 188, so none is transparent; for 16 bits both
        // bytes of a sample get the same value.
        row[i] = sample % 4 == 3 ? static_cast<std::uint8_t>(128 + sample % 61)
                                 : static_cast<std::uint8_t>(sample * 37 % 251);
    }
    Bytes png;
    EXPECT_TRUE(writePng(width, height, depth, interlaced, row, png));
    Bytes icon = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    // The entry ends with the image's byte count and its offset, 6 + 16 = 22, each little-endian.
    for (std::uint32_t v : {static_cast<std::uint32_t>(png.size()), std::uint32_t{22}})
        for (int i = 0; i < 4; ++i) icon.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    icon.insert(icon.end(), png.begin(), png.end());
    return icon;
}

}  // namespace pindle::test
