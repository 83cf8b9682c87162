// Measured memory of pictures and of reading them: a picture costs its pixels (3 bytes
// each) and little more at any shape, a reader needs the picture it declares and little
// more, and what is freed goes back to the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BmpHeader.h"
#include "ResidentMemory.h"
#include "files/ByteSource.h"
#include "files/Readers.h"
#include "files/Writers.h"
#include "picture/Picture.h"

namespace pindle {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Beyond the tenth: the list of tiles, the reader's buffers, the allocator's own state.
constexpr double kConstantBytes = 16 * kMegabyte;

double pixelBytes(std::int64_t width, std::int64_t height) {
    return static_cast<double>(width) * static_cast<double>(height) * 3;
}

struct Shape {
    const char* name;
    int width, height;
};
// Wide and low (the size a 13 KB run-length BMP once declared), one row, one column, square.
const Shape kShapes[] = {{"wide", 16777343, 10},
                         {"one row", 1 << 28, 1},
                         {"one column", 1, 1 << 28},
                         {"square", 16384, 16384}};

TEST(PictureMemory, ResidentWithinATenthOfItsPixelsAtAnyShape) {
    for (const Shape& s : kShapes) {
        trimFreedMemory();
        const std::int64_t before = residentBytes();
        ASSERT_GT(before, 0);
        std::int64_t held = 0;
        {
            Picture picture(s.width, s.height);
            // Every tile written, as a reader writes every pixel.
            const TileGrid& grid = picture.grid();
            for (int ty = 0; ty < grid.down(); ++ty)
                for (int tx = 0; tx < grid.across(); ++tx)
                    std::memset(picture.writableTilePixels(tx, ty), (tx + ty) & 0xFF,
                                grid.tilePixels(tx, ty) * 3);
            held = residentBytes() - before;
            EXPECT_EQ(picture.pixel(s.width - 1, s.height - 1),
                      rgb((grid.across() + grid.down() - 2) & 0xFF,
                          (grid.across() + grid.down() - 2) & 0xFF,
                          (grid.across() + grid.down() - 2) & 0xFF));
        }
        trimFreedMemory();
        const std::int64_t left = residentBytes() - before;
        const double pixels = pixelBytes(s.width, s.height);
        std::printf(
            "%-10s %9d x %9d: pixels %7.1f MB, resident %7.1f MB (%.3f), after release %+.1f MB\n",
            s.name, s.width, s.height, pixels / kMegabyte, held / kMegabyte, held / pixels,
            left / kMegabyte);
        EXPECT_LE(held, 1.1 * pixels + kConstantBytes) << s.name;
        EXPECT_LE(left, kConstantBytes) << s.name << ": freed memory stays resident";
    }
}

// A run-length BMP whose runs cover every pixel of every row (RLE8 or RLE4): a few bytes
// per 255 pixels.
std::vector<std::uint8_t> filledRunLength(int width, int height, int bits) {
    std::vector<std::uint8_t> runs;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 255) {
            runs.push_back(static_cast<std::uint8_t>(std::min(255, width - x)));
            runs.push_back(static_cast<std::uint8_t>(bits == 8 ? (x / 255 + y) % 4 : 0x12));
        }
        runs.insert(runs.end(), {0, 0});
    }
    runs.insert(runs.end(), {0, 1});
    std::vector<std::uint8_t> file =
        bmpHeader(width, height, bits, bits == 8 ? 1 : 2, bits == 8 ? 4 : 16, runs.size());
    file.insert(file.end(), runs.begin(), runs.end());
    return file;
}

// An uncompressed BMP on disk whose pixel data is a hole: the file takes no room, and reads
// as zeros (colour 0, or black).
fs::path sparseBmp(const std::string& name, int width, int height, int bits) {
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::vector<std::uint8_t> header =
        bmpHeader(width, height, bits, 0, bits <= 8 ? 1 << bits : 0, stride * height);
    const fs::path file = fs::current_path() / name;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    std::fwrite(header.data(), 1, header.size(), out);
    std::fclose(out);
    fs::resize_file(file, header.size() + stride * height);
    return file;
}

TEST(ReaderMemory, PeakWithinATenthOfTheDeclaredPicture) {
    struct Case {
        const char* name;
        int width, height;
        std::function<Picture()> read;
    };
    const fs::path wideRows = sparseBmp("memory-wide-rows.bmp", 1 << 28, 1, 1);
    const fs::path manyRows = sparseBmp("memory-many-rows.bmp", 8192, 16384, 24);
    struct RemovedAtEnd {
        std::vector<fs::path> files;
        ~RemovedAtEnd() {
            for (const fs::path& f : files) fs::remove(f);
        }
    } removed{{wideRows, manyRows}};
    // A baseline JPEG of one colour: small to keep, and decoded row by row.
    const std::vector<std::uint8_t> jpeg = [] {
        Picture grey(8192, 8192);
        const TileGrid& grid = grey.grid();
        for (int ty = 0; ty < grid.down(); ++ty)
            for (int tx = 0; tx < grid.across(); ++tx)
                std::memset(grey.writableTilePixels(tx, ty), 90, grid.tilePixels(tx, ty) * 3);
        char* data = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&data, &size);
        files::writeJpeg(grey, out);
        std::fclose(out);
        std::vector<std::uint8_t> bytes(data, data + size);
        std::free(data);
        return bytes;
    }();
    const Case cases[] = {
        {"RLE4 wide", 16777343, 10,
         [] {
             const std::vector<std::uint8_t> file = filledRunLength(16777343, 10, 4);
             files::MemorySource source(file);
             return files::readBmp(source, {});
         }},
        {"RLE8 one row", 1 << 28, 1,
         [] {
             const std::vector<std::uint8_t> file = filledRunLength(1 << 28, 1, 8);
             files::MemorySource source(file);
             return files::readBmp(source, {});
         }},
        {"1-bit one row", 1 << 28, 1,
         [&] {
             files::InputFile source(wideRows.string());
             return files::readBmp(source, {});
         }},
        {"24-bit rows", 8192, 16384,
         [&] {
             files::InputFile source(manyRows.string());
             return files::readBmp(source, {});
         }},
        {"baseline JPEG", 8192, 8192,
         [&] {
             files::MemorySource source(jpeg);
             return files::readJpeg(source, {});
         }},
    };
    for (const Case& c : cases) {
        trimFreedMemory();
        const std::int64_t before = residentBytes();
        if (!resetPeak()) GTEST_SKIP() << "this system cannot reset the peak resident memory";
        {
            const Picture picture = c.read();
            ASSERT_EQ(picture.width(), c.width);
            ASSERT_EQ(picture.height(), c.height);
            EXPECT_NE(picture.pixel(c.width - 1, 0), kWhite) << c.name << ": not read";
        }
        const std::int64_t peak = peakResidentBytes() - before;
        const double pixels = pixelBytes(c.width, c.height);
        std::printf("%-14s %9d x %9d: pixels %7.1f MB, peak while reading %7.1f MB (%.3f)\n",
                    c.name, c.width, c.height, pixels / kMegabyte, peak / kMegabyte, peak / pixels);
        EXPECT_LE(peak, 1.1 * pixels + kConstantBytes) << c.name;
    }
}

}  // namespace
}  // namespace pindle
