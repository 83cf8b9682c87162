#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "tests/warp/WarpTestSupport.h"
#include "warp/Wave.h"

namespace pindle {
namespace {

using testing::arithmeticErrorOf;
using testing::committed;
using testing::CountingProgress;
using testing::noisePicture;

struct PixelCase {
    int x, y;
    std::int64_t sx, sy;
};

// The wave button's values, 2, 6 and 2, on 640 x 480.
const PixelCase kButtonCases[] = {
    {0, 0, 0, 2},          // column 0 always reads 2 rows further down
    {10, 10, 12, 11},      //
    {320, 240, 321, 238},  //
    {639, 479, 637, 1},    // row 480 folds by H - 1 to 1
    {0, 479, 637, 2},      // column -2 folds to 637, row 481 to 2
};

TEST(WaveGeometry, SourcePixels) {
    const WaveGeometry g(640, 480, 2, 6, 2);
    for (const PixelCase& c : kButtonCases) {
        const WaveGeometry::Pixel s = g.source(c.x, c.y);
        EXPECT_EQ(s.x, c.sx) << c.x << "," << c.y;
        EXPECT_EQ(s.y, c.sy) << c.x << "," << c.y;
    }
}

TEST(WaveGeometry, Folds) {
    struct Case {
        std::int64_t in;
        int size;
        std::int64_t column, row;
    };
    const Case cases[] = {
        {-2, 640, 637, 637}, {-1, 640, 638, 638}, {640, 640, 0, 1},      {641, 640, 1, 2},
        {1279, 640, 639, 1}, {5, 640, 5, 5},      {-640, 640, 639, 639}, {2, 1, 0, 0},
        {-2, 1, 0, 0},       {1, 1, 0, 0},  // one pixel wide or high
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WaveGeometry::foldColumn(c.in, c.size), c.column) << c.in << " in " << c.size;
        EXPECT_EQ(WaveGeometry::foldRow(c.in, c.size), c.row) << c.in << " in " << c.size;
    }
}

// Every pixel takes its source pixel's colour unchanged; the progress steps once per column
// with the wrapping step.
TEST(Wave, CopiesEachSourcePixel) {
    const Picture original = noisePicture(640, 480);
    CountingProgress progress;
    const std::optional<WarpDestination> wave = WaveWrap(original, 2, 6, 2, progress);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(progress.wrappingSteps, 640);
    EXPECT_EQ(progress.steps, 0);
    const Picture result = committed(original, *wave);
    for (const PixelCase& c : kButtonCases)
        EXPECT_EQ(result.pixel(c.x, c.y), original.pixel(c.sx, c.sy)) << c.x << "," << c.y;
    const WaveGeometry g(640, 480, 2, 6, 2);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const WaveGeometry::Pixel s = g.source(x, y);
            ASSERT_EQ(result.pixel(x, y), original.pixel(s.x, s.y)) << x << "," << y;
        }
}

// Other scales and amplitudes, negative and huge ones included (shifts of millions of pixels
// fold many times round), on pictures of odd sizes.
TEST(Wave, AnyParametersFollowTheSourcePixels) {
    std::mt19937 rng(4);
    for (int trial = 0; trial < 40; ++trial) {
        const int W = 1 + static_cast<int>(rng() % 90);
        const int H = 1 + static_cast<int>(rng() % 70);
        const int xscale = static_cast<int>(rng() % 41) - 20;
        const int yscale = static_cast<int>(rng() % 41) - 20;
        const int amplitudes[] = {0, 1, 2, -3, 17, 250, -4000, 2000000, -30000000};
        const int amplitude = amplitudes[rng() % std::size(amplitudes)];
        if (xscale == 0 || yscale == 0) continue;
        const Picture original = noisePicture(W, H, trial);
        NoProgress progress;
        const Picture result =
            committed(original, *WaveWrap(original, xscale, yscale, amplitude, progress));
        const WaveGeometry g(W, H, xscale, yscale, amplitude);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const WaveGeometry::Pixel s = g.source(x, y);
                ASSERT_TRUE(original.contains(s.x, s.y));
                ASSERT_EQ(result.pixel(x, y), original.pixel(s.x, s.y))
                    << W << "x" << H << " " << xscale << "," << yscale << "," << amplitude << " at "
                    << x << "," << y;
            }
    }
}

TEST(Wave, ZeroScaleDoesNothing) {
    const Picture original = noisePicture(30, 20);
    CountingProgress progress;
    EXPECT_FALSE(WaveWrap(original, 0, 6, 2, progress).has_value());
    EXPECT_FALSE(WaveWrap(original, 2, 0, 2, progress).has_value());
    EXPECT_EQ(progress.wrappingSteps, 0);
}

TEST(Wave, EmptyPictureGivesAnEmptyResult) {
    CountingProgress progress;
    for (const Picture& empty : {Picture(), Picture(0, 7), Picture(7, 0)}) {
        const std::optional<WarpDestination> wave = WaveWrap(empty, 2, 6, 2, progress);
        ASSERT_TRUE(wave.has_value());
        EXPECT_TRUE(wave->isEmpty());
    }
    EXPECT_EQ(progress.wrappingSteps, 0);
}

// One row high, every row folds to row 0 (instead of a division by zero), and with the
// button's values sin(0) = 0 leaves every column where it is. One column wide works too.
TEST(Wave, OnePixelHighOrWide) {
    const Picture row = noisePicture(50, 1);
    CountingProgress progress;
    std::optional<WarpDestination> wave;
    EXPECT_EQ(arithmeticErrorOf([&] { wave = WaveWrap(row, 2, 6, 2, progress); }), "");
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(committed(row, *wave), row);

    const Picture column = noisePicture(1, 50);
    EXPECT_EQ(arithmeticErrorOf([&] { wave = WaveWrap(column, 2, 6, 2, progress); }), "");
    ASSERT_TRUE(wave.has_value());
    const Picture result = committed(column, *wave);
    EXPECT_EQ(result.pixel(0, 0), column.pixel(0, 2));
}

}  // namespace
}  // namespace pindle
