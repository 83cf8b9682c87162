#include <gtest/gtest.h>

#include "picture/ArithmeticError.h"
#include "tests/warp/WarpTestSupport.h"
#include "warp/Sampler.h"
#include "warp/ShrinkColumn.h"
#include "warp/Vertical.h"

namespace pindle {
namespace {

using testing::arithmeticErrorOf;
using testing::committed;
using testing::CountingProgress;
using testing::noisePicture;

// The disc of radius 100, depth 30, around (300, 200) on a 640 x 480 picture.
constexpr int kA = 300, kB = 200, kR = 100, kD = 30;

TEST(CapSphere, RadiusAndDepthOfItsCentre) {
    EXPECT_NEAR(capSphereRadius(kR, kD), 181.66666666666666, 1e-12);
    EXPECT_EQ(capSphereRadius(kR, kD), static_cast<double>(capSphereRadius(kR, kD)));  // stored
    EXPECT_EQ(capSphereRadius(30, 30), 30.0);
}

struct SourceCase {
    int x, y;
    double expected;
};

TEST(VerticalExpand, SourceRows) {
    const ExpandGeometry g(kB, kR, kD);
    const SourceCase cases[] = {
        {300, 150, 156.5799368371},
        {300, 101, 101.4254722600},
        {300, 100, 100},
        {300, 200, 200},
        {300, 300, 300},
        {360, 160, 163.6163689518},
        {360, 240, 236.3836310482},
    };
    for (const SourceCase& c : cases)
        EXPECT_NEAR(g.source(g.line(kA - c.x), c.y), c.expected, 5e-11) << c.x << "," << c.y;
    // The ends of the chord and the centre row map exactly onto themselves.
    EXPECT_EQ(g.source(g.line(0), 100), 100.0);
    EXPECT_EQ(g.source(g.line(0), 300), 300.0);
    EXPECT_EQ(g.source(g.line(-60), 200), 200.0);
}

TEST(VerticalExpand, RowsOfEachColumn) {
    const ExpandGeometry g(kB, kR, kD);
    EXPECT_EQ(g.span(g.line(0)).first, 100);
    EXPECT_EQ(g.span(g.line(0)).last, 300);
    const ExpandGeometry::Line column360 = g.line(kA - 360);
    EXPECT_EQ(column360.E, 80.0L);
    EXPECT_EQ(g.span(column360).first, 120);
    EXPECT_EQ(g.span(column360).last, 280);
}

// On a noise picture: each column of the disc takes its samples on exactly its chord's rows;
// everything else keeps its colours.
TEST(VerticalExpand, WritesTheChordOfEveryColumnAndNothingElse) {
    const Picture original = noisePicture(640, 480);
    CountingProgress progress;
    const Picture result =
        committed(original, Verticalpengzhang(original, kA, kB, kR, kD, progress));
    EXPECT_EQ(progress.steps, 2 * kR - 1);
    const ExpandGeometry g(kB, kR, kD);
    for (int x = 150; x <= 450; ++x) {
        const bool inDisc = x > kA - kR && x < kA + kR;
        const ExpandGeometry::Span rows =
            inDisc ? g.span(g.line(kA - x)) : ExpandGeometry::Span{1, 0};
        for (int y = 0; y < 480; ++y) {
            if (y >= rows.first && y <= rows.last) {
                const double Y = foldrow(g.source(g.line(kA - x), y), 480);
                ASSERT_EQ(result.pixel(x, y), xiangsujuhe(x, Y, original)) << x << "," << y;
            } else {
                ASSERT_EQ(result.pixel(x, y), original.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

// With the centre above the picture the sources of the top rows lie above row 0: they fold
// to the bottom (Y = -3.4 samples row H - 4).
TEST(VerticalExpand, SourcesAboveTheTopFoldToTheBottom) {
    const int H = 480;
    const Picture original = testing::rowNumberPicture(640, H);
    const int b = -40;
    NoProgress progress;
    const Picture result =
        committed(original, Verticalpengzhang(original, kA, b, kR, kD, progress));
    const ExpandGeometry g(b, kR, kD);
    int folded = 0;
    for (int y = 0; y <= g.span(g.line(0)).last; ++y) {
        const double Y = g.source(g.line(0), y);
        if (Y >= 0) continue;
        ++folded;
        // A folded row is whole: the sample is that row's colour.
        EXPECT_EQ(testing::numberOf(result.pixel(kA, y)), (H - 1) - Round(-Y) % H) << y;
        EXPECT_GE(testing::numberOf(result.pixel(kA, y)), H - 41) << y;
    }
    EXPECT_GT(folded, 0);
    EXPECT_EQ(foldrow(-3.4, H), H - 4);
}

// The expand fails where its chord's end rows overshoot the sphere's section: always for
// R = D, and for a band of radii around each depth; the pass stops with the invalid
// operation and returns nothing. Below R/1.5 it always works.
TEST(VerticalExpand, FailsForRadiiCloseToTheDepth) {
    struct Band {
        int depth, firstFailing, lastFailing;
    };
    const Picture picture = noisePicture(64, 48);
    for (const Band band : {Band{30, 26, 35}, Band{60, 53, 67}, Band{100, 91, 109}}) {
        for (int R = band.firstFailing - 2; R <= band.lastFailing + 2; ++R) {
            const bool fails = R >= band.firstFailing && R <= band.lastFailing;
            NoProgress progress;
            const std::string error = arithmeticErrorOf(
                [&] { Verticalpengzhang(picture, 30, 20, R, band.depth, progress); });
            EXPECT_EQ(error, fails ? kInvalidOperationText : "")
                << "R " << R << " D " << band.depth;
        }
    }
}

TEST(VerticalExpand, RadiusEqualToDepthStopsEvenWhenTheDiscIsOffThePicture) {
    const Picture picture = noisePicture(64, 48);
    NoProgress progress;
    for (const auto& [a, b] : {std::pair{30, 20}, std::pair{-200, -200}, std::pair{500, 30}})
        EXPECT_EQ(arithmeticErrorOf([&] { Verticalpengzhang(picture, a, b, 30, 30, progress); }),
                  kInvalidOperationText)
            << a << "," << b;
}

struct ShrinkCase {
    int x, y;
    double expected;
};

TEST(VerticalShrink, ColumnQuantitiesAndSourceRows) {
    const ShrinkGeometry g(kA, kB, kR, kD);
    const ShrinkGeometry::Line column = g.column(240);
    EXPECT_NEAR(column.radius, 168.9280995172, 5e-11);
    EXPECT_NEAR(g.halfBand(column), 74.39, 0.005);
    EXPECT_EQ(g.bandRows(column), 74);
    const ShrinkCase bands[] = {
        {240, 160, 156.9205831741}, {240, 127, 126.7364695243}, {240, 273, 273.2635304757}};
    for (const ShrinkCase& c : bands)
        EXPECT_NEAR(g.verticalSource(c.x, c.y), c.expected, 5e-11) << c.x << "," << c.y;
    const ShrinkCase centre[] = {
        {300, 150, 143.1210581237}, {300, 101, 100.7001684988}, {300, 299, 299.2998315012}};
    for (const ShrinkCase& c : centre)
        EXPECT_NEAR(g.centreColumnSource(c.y), c.expected, 5e-11) << c.y;
}

TEST(VerticalShrink, WritesEachColumnsBandAndTheCentreColumnButNotRowB) {
    const Picture original = noisePicture(640, 480);
    CountingProgress progress;
    const Picture result = committed(original, Verticalshousuo(original, kA, kB, kR, kD, progress));
    EXPECT_EQ(progress.steps, 2 * kR - 2);
    const ShrinkGeometry g(kA, kB, kR, kD);
    for (int x = 150; x <= 450; ++x) {
        const bool inDisc = x > kA - kR && x < kA + kR;
        for (int y = 0; y < 480; ++y) {
            Colour expected = original.pixel(x, y);
            if (inDisc && y != kB && x == kA && std::abs(y - kB) < kR) {
                expected = xiangsujuhe(kA, g.centreColumnSource(y), original);
            } else if (inDisc && y != kB && x != kA) {
                const std::int64_t n = g.bandRows(g.column(x));
                if (std::abs(y - kB) <= n - 1)
                    expected = xiangsujuhe(x, foldrow(g.verticalSource(x, y), 480), original);
            }
            ASSERT_EQ(result.pixel(x, y), expected) << x << "," << y;
        }
    }
    // Column 240 keeps its colours outside rows 127 .. 273.
    for (int y : {120, 126, 274, 280}) EXPECT_EQ(result.pixel(240, y), original.pixel(240, y));
    EXPECT_NE(result.pixel(240, 127), original.pixel(240, 127));
    EXPECT_NE(result.pixel(240, 273), original.pixel(240, 273));
}

// Near the top the centre column's sources above row 0 are sampled as they are: beyond -1
// they read outside the picture, which is white, while a band column's sources fold.
TEST(VerticalShrink, CentreColumnSourcesAboveTheTopAreNotFolded) {
    const Picture original = testing::rowNumberPicture(640, 480);
    const int b = 50;
    NoProgress progress;
    const Picture result = committed(original, Verticalshousuo(original, kA, b, kR, kD, progress));
    const ShrinkGeometry g(kA, b, kR, kD);
    ASSERT_LT(g.centreColumnSource(0), -1.0);
    EXPECT_EQ(result.pixel(kA, 0), kWhite);
    const int x = kA - 1;
    const double Y = g.verticalSource(x, 0);
    ASSERT_LT(Y, 0.0);
    ASSERT_LE(b - g.bandRows(g.column(x)) + 1, 0);
    EXPECT_EQ(testing::numberOf(result.pixel(x, 0)), 479 - Round(-Y) % 480);
}

TEST(VerticalShrink, WorksWhereTheExpandFails) {
    const Picture original = noisePicture(64, 48);
    CountingProgress progress;
    EXPECT_EQ(arithmeticErrorOf([&] { Verticalshousuo(original, 30, 20, 30, 30, progress); }), "");
    EXPECT_EQ(progress.steps, 2 * 30 - 2);
}

TEST(Vertical, EmptyAndOneRowPictures) {
    CountingProgress progress;
    for (const Picture& empty : {Picture(), Picture(0, 5), Picture(5, 0)}) {
        EXPECT_TRUE(Verticalpengzhang(empty, 2, 2, 10, 3, progress).isEmpty());
        EXPECT_TRUE(Verticalshousuo(empty, 2, 2, 10, 3, progress).isEmpty());
    }
    EXPECT_EQ(progress.steps, 0);
    // One row high: rows at or below row 1 fold to row 0 instead of dividing by zero.
    const Picture line = noisePicture(50, 1);
    for (int b : {0, 3, -5}) {
        EXPECT_EQ(arithmeticErrorOf([&] { Verticalpengzhang(line, 25, b, 20, 6, progress); }), "");
        EXPECT_EQ(arithmeticErrorOf([&] { Verticalshousuo(line, 25, b, 20, 6, progress); }), "");
    }
}

}  // namespace
}  // namespace pindle
