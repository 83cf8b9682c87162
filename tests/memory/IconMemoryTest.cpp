// Measured memory of reading icons: a PNG image of an icon is decoded into the picture a
// row at a time, so the peak is the picture it declares and little more, also for 16-bit
// samples, interlaced images and rows as wide as libpng takes them. (Bitmap images of icons
// are at most 256 x 256 pixels.)
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "ResidentMemory.h"
#include "files/ByteSource.h"
#include "files/Readers.h"
#include "picture/Picture.h"

namespace pindle {
namespace {

using namespace test;
using Bytes = std::vector<std::uint8_t>;

// Beyond the tenth: the reader's buffers (libpng's two rows and ours, 3 x 8 MB at most for
// rows of a million 16-bit RGBA pixels), the allocator's own state.
constexpr double kConstantBytes = 16 * kMegabyte;

extern "C" void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    Bytes& out = *static_cast<Bytes*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}
extern "C" void noFlush(png_structp) {}

// An RGBA PNG of `depth` bits a sample whose rows are all one row of short repeating
// colours and alphas (none transparent), so the file stays small.
bool writePng(int width, int height, int depth, bool interlaced, const Bytes& row, Bytes& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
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
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

Bytes pngIcon(int width, int height, int depth, bool interlaced) {
    const int bytesPerSample = depth / 8;
    Bytes row(static_cast<std::size_t>(width) * 4 * bytesPerSample);
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::size_t sample = i / bytesPerSample;
        row[i] = sample % 4 == 3 ? static_cast<std::uint8_t>(128 + sample % 61)
                                 : static_cast<std::uint8_t>(sample * 37 % 251);
    }
    Bytes png;
    EXPECT_TRUE(writePng(width, height, depth, interlaced, row, png));
    Bytes icon = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    for (std::uint32_t v : {static_cast<std::uint32_t>(png.size()), std::uint32_t{22}})
        for (int i = 0; i < 4; ++i) icon.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    icon.insert(icon.end(), png.begin(), png.end());
    return icon;
}

TEST(IconMemory, PeakWithinATenthOfTheDeclaredPicture) {
    struct Case {
        const char* name;
        int width, height, depth;
        bool interlaced;
    };
    const Case cases[] = {
        {"PNG RGBA 8-bit", 8192, 8192, 8, false},
        {"PNG RGBA 16-bit interlaced", 8192, 8192, 16, true},
        // The widest rows libpng reads: 8 MB each as stored.
        {"PNG RGBA 16-bit wide", 1000000, 64, 16, false},
    };
    for (const Case& c : cases) {
        const Bytes icon = pngIcon(c.width, c.height, c.depth, c.interlaced);
        ASSERT_LT(icon.size(), 64u << 20) << c.name;
        trimFreedMemory();
        const std::int64_t before = residentBytes();
        if (!resetPeak()) GTEST_SKIP() << "this system cannot reset the peak resident memory";
        {
            files::MemorySource source(icon);
            const Picture picture = files::readIcon(source);
            ASSERT_EQ(picture.width(), c.width);
            ASSERT_EQ(picture.height(), c.height);
            EXPECT_NE(picture.pixel(c.width - 1, c.height - 1), kWhite) << c.name << ": not read";
        }
        const std::int64_t peak = peakResidentBytes() - before;
        const double pixels = static_cast<double>(c.width) * c.height * 3;
        std::printf("%-28s %7d x %5d: pixels %6.1f MB, peak while reading %6.1f MB (%.3f)\n",
                    c.name, c.width, c.height, pixels / kMegabyte, peak / kMegabyte, peak / pixels);
        EXPECT_LE(peak, 1.1 * pixels + kConstantBytes) << c.name;
    }
}

}  // namespace
}  // namespace pindle
