// Measured memory of reading icons: a PNG image of an icon is decoded into the picture a
// row at a time, so the peak is the picture it declares and little more, also for 16-bit
// samples, interlaced images and rows as wide as libpng takes them. (Bitmap images of icons
// are at most 256 x 256 pixels.)
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "PngIcon.h"
#include "ResidentMemory.h"
#include "files/ByteSource.h"
#include "files/Readers.h"
#include "picture/Picture.h"

namespace pindle {
namespace {

using namespace test;

// Beyond the tenth: the reader's buffers (libpng's two rows and ours, 3 x 8 MB at most for
// rows of a million 16-bit RGBA pixels), the allocator's own state.
constexpr double kConstantBytes = 16 * kMegabyte;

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
