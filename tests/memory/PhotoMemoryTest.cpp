// Measured memory of reading today's photo formats: a PNG file is decoded into the picture a
// row at a time (interlaced too), and a file decoded by the picture decoder helper costs this
// process the picture and the file's bytes, whatever the decoder needs in its own process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PngIcon.h"
#include "ResidentMemory.h"
#include "files/ByteSource.h"
#include "files/Readers.h"
#include "files/Writers.h"
#include "picture/Picture.h"

namespace pindle {
namespace {

using namespace test;

// Beyond the picture: the reader's buffers (libpng's two rows and ours), the file's bytes,
// the helper channel's buffer, the allocator's own state.
constexpr double kConstantBytes = 16 * kMegabyte;
// The icon file's directory in front of its PNG image.
constexpr std::size_t kIconHeaderBytes = 6 + 16;

void expectPeakWithinPicture(const char* name, const Bytes& file, int width, int height,
                             Picture (*read)(files::ByteSource&)) {
    trimFreedMemory();
    const std::int64_t before = residentBytes();
    if (!resetPeak()) GTEST_SKIP() << "this system cannot reset the peak resident memory";
    {
        files::MemorySource source(file);
        const Picture picture = read(source);
        ASSERT_EQ(picture.width(), width) << name;
        ASSERT_EQ(picture.height(), height) << name;
        EXPECT_NE(picture.pixel(width - 1, height - 1), kWhite) << name << ": not read";
    }
    const std::int64_t peak = peakResidentBytes() - before;
    const double pixels = static_cast<double>(width) * height * 3;
    std::printf("%-28s %7d x %5d: pixels %6.1f MB, peak while reading %6.1f MB (%.3f)\n", name,
                width, height, pixels / kMegabyte, peak / kMegabyte, peak / pixels);
    EXPECT_LE(peak, 1.5 * pixels + kConstantBytes) << name;
}

TEST(PhotoMemory, PngPeakWithinTheDeclaredPicture) {
    struct Case {
        const char* name;
        int width, height, depth;
        bool interlaced;
    } cases[] = {
        {"PNG RGBA 8-bit", 8192, 8192, 8, false},
        {"PNG RGBA 16-bit interlaced", 8192, 8192, 16, true},
    };
    for (const Case& c : cases) {
        const Bytes icon = pngIcon(c.width, c.height, c.depth, c.interlaced);
        const Bytes png(icon.begin() + kIconHeaderBytes, icon.end());
        expectPeakWithinPicture(c.name, png, c.width, c.height, [](files::ByteSource& s) {
            return files::readPngPhoto(s).picture;
        });
    }
}

TEST(PhotoMemory, HelperDecodedWebpCostsThePicture) {
    constexpr int kSide = 8192;
    Bytes webp;
    {
        // A picture of bands: lossless WebP keeps it small.
        Picture picture(kSide, kSide);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(kSide) * 3);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x)
                row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(y);
            picture.writeRow(y, 0, kSide, row.data());
        }
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        files::writeWebp(picture, out);
        webp.resize(static_cast<std::size_t>(std::ftell(out)));
        std::rewind(out);
        ASSERT_EQ(std::fread(webp.data(), 1, webp.size(), out), webp.size());
        std::fclose(out);
    }
    ASSERT_LT(webp.size(), 16u << 20);
    expectPeakWithinPicture("WebP lossless (helper)", webp, kSide, kSide,
                            [](files::ByteSource& s) { return files::readWebpPhoto(s).picture; });
}

}  // namespace
}  // namespace pindle
