/*
 * Checks xiangsujuhe and the fold functions. Whole coordinates return the stored pixel. Fractional
 * ones interpolate, with ties rounded to even and results clamped to 0..255. Reads past the last
 * column or row blend toward white. foldcolumn and foldrow wrap out-of-range coordinates, and a
 * zero width raises the integer division by zero error.
 */
#include <gtest/gtest.h>

#include "picture/ArithmeticError.h"
#include "picture/Picture.h"
#include "warp/Sampler.h"

namespace pindle {
namespace {

TEST(Sampler, WholeCoordinatesGiveThePixelExactly) {
    Picture p(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) p.setPixel(x, y, rgb(10 * x + y, 200 - x, 7 * y));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(xiangsujuhe(x, y, p), p.pixel(x, y)) << x << "," << y;
}

struct ChannelCase {
    int left, right;  // red in column 0 and 1 of a 2 x 1 picture (other channels 0)
    double x;
    int expected;
};

TEST(Sampler, InterpolationRoundsTiesToEvenAndExtrapolatesClamped) {
    const ChannelCase cases[] = {
        {10, 15, 0.5, 12},      // 12.5 -> 12
        {11, 16, 0.5, 14},      // 13.5 -> 14
        {200, 100, -0.5, 250},  // extrapolated: 200*1.5 - 100*0.5
        {255, 0, -0.5, 255},    // 382.5 -> 382, clamped (not wrapped to 126)
        {0, 255, -0.5, 0},      // -127.5 -> clamped to 0
    };
    for (const ChannelCase& c : cases) {
        Picture p(2, 1);
        p.setPixel(0, 0, rgb(c.left, 0, 0));
        p.setPixel(1, 0, rgb(c.right, 0, 0));
        EXPECT_EQ(redOf(xiangsujuhe(c.x, 0, p)), c.expected)
            << c.left << " " << c.right << " " << c.x;
    }
}

TEST(Sampler, BeyondTheLastColumnAndRowBlendsTowardWhite) {
    Picture p(640, 480);
    // At x = 639.25 the right neighbour is column 640, past the edge, so it adds white with weight
    // 0.25.
    p.setPixel(639, 10, rgb(100, 100, 100));
    EXPECT_EQ(redOf(xiangsujuhe(640 - 0.75, 10, p)), 139);  // 100*0.75 + 255*0.25 = 138.75
    p.setPixel(10, 479, rgb(100, 0, 0));
    EXPECT_EQ(redOf(xiangsujuhe(10, 480 - 0.75, p)), 139);
    EXPECT_EQ(xiangsujuhe(-1.5, 10, p), 0xFFFFFFu);  // all four neighbours outside
}

TEST(Fold, Columns) {
    struct Case {
        double in, out;
    };
    // The expectations fit W-1 - round(-x) mod W below zero (-1.5 rounds to 2, giving 637) and
    // round(x) mod W from W up (641.2 gives 1). Values inside 0..W keep their fraction.
    for (Case c : {Case{-0.3, 639}, Case{-0.5, 639}, Case{-0.6, 638}, Case{-1, 638},
                   Case{-1.5, 637}, Case{-640, 639}, Case{-641, 638}, Case{640, 0}, Case{641.2, 1},
                   Case{1279.6, 0}, Case{639.7, 639.7}, Case{12.25, 12.25}})
        EXPECT_EQ(foldcolumn(c.in, 640), c.out) << c.in;
    EXPECT_EQ(foldcolumn(640.5, 640), 0);  // ties to even before the modulus
    EXPECT_EQ(foldcolumn(641.5, 641), 1);
}

TEST(Fold, RowsUseTheShorterModulusBelow) {
    struct Case {
        double in, out;
    };
    // Past the bottom the modulus is H-1, not H: 481 mod 479 is 2 and 958 mod 479 is 0, while -1
    // still gives 478 counted from H.
    for (Case c : {Case{-0.2, 479}, Case{480, 1}, Case{481, 2}, Case{958, 0}, Case{479.5, 479.5},
                   Case{-1, 478}})
        EXPECT_EQ(foldrow(c.in, 480), c.out) << c.in;
}

TEST(Fold, OneRowHighFoldsToRowZeroEmptyIsAnError) {
    EXPECT_EQ(foldrow(1, 1), 0);
    EXPECT_EQ(foldrow(7.6, 1), 0);
    EXPECT_EQ(foldrow(-3, 1), 0);
    EXPECT_EQ(foldrow(0.5, 1), 0.5);
    try {
        foldcolumn(3, 0);
        FAIL();
    } catch (const ArithmeticError& e) {
        EXPECT_STREQ(e.what(), kIntegerDivisionByZeroText);
    }
}

}  // namespace
}  // namespace pindle
