/*
 * Tests the horizontal warps, Horizontalpengzhang and Horizontalshousuo, mostly through the
 * geometry objects they share with the vertical ones. Source columns from ExpandGeometry and
 * ShrinkGeometry are checked against fixed values, and whole results are rebuilt pixel by pixel
 * with foldcolumn and xiangsujuhe. The expand is also compared with Verticalpengzhang on a
 * transposed picture. Further tests cover edge folding on a picture whose pixels encode their
 * column, the ArithmeticError text, progress step counts and empty or one-row pictures.
 */
#include <gtest/gtest.h>

#include "picture/ArithmeticError.h"
#include "tests/warp/WarpTestSupport.h"
#include "warp/Horizontal.h"
#include "warp/Sampler.h"
#include "warp/ShrinkColumn.h"
#include "warp/Vertical.h"

namespace pindle {
namespace {

using testing::arithmeticErrorOf;
using testing::committed;
using testing::CountingProgress;
using testing::noisePicture;

// Centre (kA, kB), radius kR and depth kD, shared by the geometry tests so their fixed values
// agree.
constexpr int kA = 300, kB = 200, kR = 100, kD = 30;

struct SourceCase {
    int x, y;
    double expected;
};

TEST(HorizontalExpand, SourceColumnsOfRow140) {
    const ExpandGeometry g(kA, kR, kD);
    // Row 140 lies 60 above the centre row 200, so E is sqrt(100² − 60²) = 80 and the span is 300
    // ± 80, from 220 to 380.
    const ExpandGeometry::Line row = g.line(kB - 140);
    EXPECT_EQ(row.E, 80.0L);
    EXPECT_EQ(g.span(row).first, 220);
    EXPECT_EQ(g.span(row).last, 380);
    const SourceCase cases[] = {{260, 140, 263.6163689518},
                                {340, 140, 336.3836310482},
                                {220, 140, 220},
                                {300, 140, 300},
                                {380, 140, 380}};
    // The expected sources are mirrored about column kA: 263.616… + 336.383… = 600, so a change
    // breaking that symmetry fails both cases.
    for (const SourceCase& c : cases) EXPECT_NEAR(g.source(row, c.x), c.expected, 5e-11) << c.x;
    for (int x : {220, 300, 380}) EXPECT_EQ(g.source(row, x), x);
}

// The horizontal expand is the vertical one with rows and columns exchanged.
TEST(HorizontalExpand, IsTheTransposedVerticalExpand) {
    const int W = 150, H = 130;
    const Picture original = noisePicture(W, H, 5);
    Picture transposed(H, W);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) transposed.setPixel(y, x, original.pixel(x, y));
    // Folds differ between rows and columns, so the disc stays clear of the edges.
    CountingProgress horizontalSteps, verticalSteps;
    const Picture horizontal =
        committed(original, Horizontalpengzhang(original, 70, 60, 50, 15, horizontalSteps));
    const Picture vertical =
        committed(transposed, Verticalpengzhang(transposed, 60, 70, 50, 15, verticalSteps));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(horizontal.pixel(x, y), vertical.pixel(y, x)) << x << "," << y;
    // One progress step per line of the disc apart from one, giving 2 × 50 − 1 = 99.
    EXPECT_EQ(horizontalSteps.steps, 2 * 50 - 1);
    EXPECT_EQ(verticalSteps.steps, horizontalSteps.steps);
}

// Sources left of column 0 fold to the right edge (X = -3.4 samples column W - 4).
TEST(HorizontalExpand, SourcesLeftOfTheEdgeFoldToTheRight) {
    const int W = 640;
    const Picture original = testing::columnNumberPicture(W, 480);
    const int a = -40;
    NoProgress progress;
    const Picture result =
        committed(original, Horizontalpengzhang(original, a, kB, kR, kD, progress));
    const ExpandGeometry g(a, kR, kD);
    int folded = 0;
    // With a = −40 and R = 100 the span on the centre row ends at column 60, and only columns
    // whose source falls left of 0 are checked.
    for (int x = 0; x <= g.span(g.line(0)).last; ++x) {
        const double X = g.source(g.line(0), x);
        if (X >= 0) continue;
        ++folded;
        // A source at X folds to column (W − 1) − Round(−X) mod W; for X = −3.4 that is 639 − 3 =
        // 636, which equals W − 4, as the last line checks.
        EXPECT_EQ(testing::numberOf(result.pixel(x, kB)), (W - 1) - Round(-X) % W) << x;
    }
    EXPECT_GT(folded, 0);
    EXPECT_EQ(foldcolumn(-3.4, W), W - 4);
}

TEST(HorizontalExpand, FailsLikeTheVerticalExpand) {
    const Picture picture = noisePicture(64, 48);
    for (int R = 24; R <= 37; ++R) {
        NoProgress progress;
        // With centre (30, 20) and depth 30 on 64 × 48, radii 26 to 35 throw and 24, 25, 36 and 37
        // do not.
        const bool fails = R >= 26 && R <= 35;
        EXPECT_EQ(arithmeticErrorOf([&] { Horizontalpengzhang(picture, 30, 20, R, 30, progress); }),
                  fails ? kInvalidOperationText : "")
            << R;
    }
    NoProgress progress;
    EXPECT_EQ(arithmeticErrorOf([&] { Horizontalpengzhang(picture, -300, 20, 30, 30, progress); }),
              kInvalidOperationText);
}

TEST(HorizontalShrink, SourceColumnsInTheBandsAndTheCentreRow) {
    const ShrinkGeometry g(kA, kB, kR, kD);
    EXPECT_EQ(g.bandRows(g.column(240)), 74);
    EXPECT_NEAR(g.row(160).radius, 175.660178, 5e-7);
    const SourceCase bands[] = {{240, 160, 235.3808747611},
                                {240, 127, 239.7833996090},
                                {240, 199, 233.1727538649},
                                {240, 201, 233.1727538649}};
    for (const SourceCase& c : bands)
        EXPECT_NEAR(g.horizontalSource(c.x, c.y), c.expected, 5e-11) << c.x << "," << c.y;
    const SourceCase centre[] = {
        {240, 200, 233.1713012899}, {201, 200, 200.7001684988}, {360, 200, 366.8286987101}};
    for (const SourceCase& c : centre) EXPECT_NEAR(g.centreRowSource(c.x), c.expected, 5e-11);
}

// The horizontal shrink writes the vertical shrink's region: the column bands and the centre
// row (not the centre column); column a and the rest of each column keep their colours.
TEST(HorizontalShrink, WritesTheColumnBandsAndTheCentreRow) {
    const Picture original = noisePicture(640, 480);
    CountingProgress progress;
    const Picture result =
        committed(original, Horizontalshousuo(original, kA, kB, kR, kD, progress));
    // 2 × 100 − 2 = 198 steps, one fewer than the expand's count for the same radius.
    EXPECT_EQ(progress.steps, 2 * kR - 2);
    const ShrinkGeometry g(kA, kB, kR, kD);
    for (int x = 150; x <= 450; ++x) {
        // Only columns strictly inside the disc, apart from column kA, are written.
        const bool inDisc = x > kA - kR && x < kA + kR && x != kA;
        const std::int64_t n = inDisc ? g.bandRows(g.column(x)) : 0;
        for (int y = 0; y < 480; ++y) {
            Colour expected = original.pixel(x, y);
            if (inDisc && y == kB)
                expected = xiangsujuhe(g.centreRowSource(x), kB, original);
            else if (inDisc && std::abs(y - kB) <= n - 1)
                expected = xiangsujuhe(foldcolumn(g.horizontalSource(x, y), 640), y, original);
            ASSERT_EQ(result.pixel(x, y), expected) << x << "," << y;
        }
    }
    for (int y = 0; y < 480; ++y) ASSERT_EQ(result.pixel(kA, y), original.pixel(kA, y)) << y;
    // Rows 126 and 274 lie just outside that band and 101 and 299 further out, so all four keep
    // their colours.
    for (int y : {101, 126, 274, 299}) EXPECT_EQ(result.pixel(240, y), original.pixel(240, y));
}

// Near the left edge the centre row's sources left of column 0 are sampled as they are.
TEST(HorizontalShrink, CentreRowSourcesLeftOfTheEdgeAreNotFolded) {
    const Picture original = testing::columnNumberPicture(640, 480);
    const int a = 50;
    NoProgress progress;
    const Picture result =
        committed(original, Horizontalshousuo(original, a, kB, kR, kD, progress));
    const ShrinkGeometry g(a, kB, kR, kD);
    ASSERT_LT(g.centreRowSource(0), -1.0);
    // The centre row's source here is below −1 and, being unfolded, yields kWhite rather than a
    // folded column.
    EXPECT_EQ(result.pixel(0, kB), kWhite);
    const double X = g.horizontalSource(0, kB - 1);
    ASSERT_LT(X, 0.0);
    // Band rows, unlike the centre row, still fold to the right edge.
    EXPECT_EQ(testing::numberOf(result.pixel(0, kB - 1)), 639 - Round(-X) % 640);
}

TEST(HorizontalShrink, WorksWhereTheExpandFails) {
    const Picture original = noisePicture(64, 48);
    CountingProgress progress;
    // Radius 30 with depth 30 is among the failing expand cases, yet the shrink finishes with its
    // full 58 steps.
    EXPECT_EQ(arithmeticErrorOf([&] { Horizontalshousuo(original, 30, 20, 30, 30, progress); }),
              "");
    EXPECT_EQ(progress.steps, 2 * 30 - 2);
}

TEST(Horizontal, EmptyAndOneRowPictures) {
    CountingProgress progress;
    for (const Picture& empty : {Picture(), Picture(0, 5), Picture(5, 0)}) {
        // Empty pictures of all three kinds give an empty result and no progress steps.
        EXPECT_TRUE(Horizontalpengzhang(empty, 2, 2, 10, 3, progress).isEmpty());
        EXPECT_TRUE(Horizontalshousuo(empty, 2, 2, 10, 3, progress).isEmpty());
    }
    EXPECT_EQ(progress.steps, 0);
    const Picture line = noisePicture(50, 1);
    // Centre rows on the one row, below it and above it, and none of them throws.
    for (int b : {0, 3, -5}) {
        EXPECT_EQ(arithmeticErrorOf([&] { Horizontalpengzhang(line, 25, b, 20, 6, progress); }),
                  "");
        EXPECT_EQ(arithmeticErrorOf([&] { Horizontalshousuo(line, 25, b, 20, 6, progress); }), "");
    }
}

}  // namespace
}  // namespace pindle
