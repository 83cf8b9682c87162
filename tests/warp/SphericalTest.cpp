// The spherical effects: source points, rows written, untouched pixels and errors.
#include <gtest/gtest.h>

#include <random>

#include "picture/ArithmeticError.h"
#include "picture/Picture.h"
#include "warp/Bulge.h"
#include "warp/Pinch.h"
#include "warp/Twirl.h"

namespace pindle {
namespace {

// Fills the picture with the low 24 bits of an mt19937 sequence, so the same seed rebuilds the
// same picture and a moved sample is unlikely to match the pixel it replaces.
Picture noise(int w, int h, unsigned seed = 1) {
    Picture p(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, rng() & 0xFFFFFFu);
    return p;
}

// Counts both kinds of step in one total, so the expected counts below don't depend on which kind
// an effect uses.
class CountingProgress : public ProgressSink {
  public:
    void step() override { ++steps; }
    void stepWrapping() override { ++steps; }
    int steps = 0;
};

struct PointCase {
    int x, y;
    double sx, sy;
};

TEST(Bulge, SourcePoints) {
    const BulgeGeometry g(300, 200, 100, 33);
    // The expected radius equals (r² + h²) / (2h) for r = 100 and h = 33, which is (10000 + 1089)
    // / 66.
    EXPECT_NEAR(g.sphereRadius(), 11089.0 / 66, 1e-12);
    for (PointCase c :
         {PointCase{250, 180, 257.5827, 183.0331}, PointCase{299, 199, 299.1964, 199.1964}}) {
        const auto s = g.source(c.x, c.y);
        EXPECT_NEAR(s.x, c.sx, 5e-5) << c.x << "," << c.y;
        EXPECT_NEAR(s.y, c.sy, 5e-5) << c.x << "," << c.y;
    }
    EXPECT_NEAR(g.centreRowSource(260), 266.9049, 5e-5);
    // Column 250 is 50 from the centre, so its chord reaches sqrt(100² - 50²) ≈ 86.6 rows each
    // way: 113.4 rounds up to 114 and 286.6 down to 286, and the centre row 200 belongs to neither
    // half.
    const auto rows = g.rows(250);
    EXPECT_EQ(rows.aboveFirst, 114);
    EXPECT_EQ(rows.aboveLast, 199);
    EXPECT_EQ(rows.belowFirst, 201);
    EXPECT_EQ(rows.belowLast, 286);
}

// A pass leaves every pixel it does not write; the centre, the rim and the centre row and
// column from distance r on keep their colours, and the progress steps once per column.
template <typename Effect>
void checkUntouched(Effect effect, int h, int expectedSteps) {
    const Picture before = noise(640, 480);
    CountingProgress progress;
    Picture after = before;
    effect(before, 300, 200, 100, h, progress).commitInto(after);
    EXPECT_EQ(progress.steps, expectedSteps);
    // Guards against a pass that writes nothing, which would satisfy every equality below.
    EXPECT_FALSE(after == before);
    EXPECT_EQ(after.pixel(300, 200), before.pixel(300, 200));
    for (int d : {100, 101, 150}) {
        EXPECT_EQ(after.pixel(300 + d, 200), before.pixel(300 + d, 200));
        EXPECT_EQ(after.pixel(300 - d, 200), before.pixel(300 - d, 200));
        EXPECT_EQ(after.pixel(300, 200 + d), before.pixel(300, 200 + d));
        EXPECT_EQ(after.pixel(300, 200 - d), before.pixel(300, 200 - d));
    }
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if ((x - 300) * (x - 300) + (y - 200) * (y - 200) >= 100 * 100) {
                ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
}

TEST(Bulge, WritesOnlyInsideTheDisc) {
    // 99 is the number of columns strictly inside the radius on each side of the centre (201..299
    // and 301..399), and the expected step counts are multiples of it.
    checkUntouched(Sphericalpengzhang, 33, 4 * 99);
}
TEST(Pinch, WritesOnlyInsideTheDisc) {
    checkUntouched(Sphericalshousuo, 33, 2 * 99);
}
TEST(Twirl, WritesOnlyInsideTheDisc) {
    checkUntouched(Sphericalyouxuan, 10, 4 * 99);
    checkUntouched(Sphericalzuoxuan, 10, 4 * 99);
}

TEST(Bulge, CentreRowTakesWholeSourcePixels) {
    const Picture before = noise(640, 480);
    NoProgress progress;
    Picture after = before;
    Sphericalpengzhang(before, 300, 200, 100, 33, progress).commitInto(after);
    // centreRowSource(260) is 266.9049, and the centre row takes it as the whole pixel 267 rather
    // than interpolating.
    EXPECT_EQ(after.pixel(260, 200), before.pixel(267, 200));
}

TEST(Bulge, ColumnRowsWrittenMatchTheChord) {
    // Rows outside 114..286 on column 250 keep their colours; rows inside change.
    const Picture before = noise(640, 480);
    NoProgress progress;
    Picture after = before;
    Sphericalpengzhang(before, 300, 200, 100, 33, progress).commitInto(after);
    EXPECT_EQ(after.pixel(250, 113), before.pixel(250, 113));
    EXPECT_EQ(after.pixel(250, 287), before.pixel(250, 287));
    // Row 150 lies inside the chord 114..286, so a noise pixel there is expected to differ once it
    // is sampled from elsewhere.
    EXPECT_NE(after.pixel(250, 150), before.pixel(250, 150));
}

TEST(Pinch, SourcePointsAndRows) {
    const PinchGeometry g(300, 200, 100, 33);
    // Unlike the bulge, each source here lies farther from the centre than its pixel: (250, 180)
    // reads from (242.28, 176.91).
    for (PointCase c :
         {PointCase{250, 180, 242.2815, 176.9126}, PointCase{299, 199, 298.7557, 198.7557},
          PointCase{320, 260, 322.4982, 267.4945}}) {
        const auto s = g.source(c.x, c.y);
        EXPECT_NEAR(s.x, c.sx, 5e-5) << c.x << "," << c.y;
        EXPECT_NEAR(s.y, c.sy, 5e-5) << c.x << "," << c.y;
    }
    const auto column = g.column(250);
    EXPECT_NEAR(g.halfHeight(column), 81.2125, 5e-5);
    EXPECT_NEAR(static_cast<double>(column.P), 241.6517, 5e-5);  // the centre-row source
}

TEST(Pinch, CentreRowNearTheEdgeReadsOutsideAsBlack) {
    const PinchGeometry g(3, 200, 100, 33);
    // With the centre at column 3, column 0's centre-row source lies left of the picture and that
    // pixel comes out black, while column 1's source of 0.51 gives back its own colour.
    EXPECT_NEAR(static_cast<double>(g.column(0).P), -0.73, 5e-3);
    EXPECT_NEAR(static_cast<double>(g.column(1).P), 0.51, 5e-3);
    const Picture before = noise(640, 480);
    NoProgress progress;
    Picture after = before;
    Sphericalshousuo(before, 3, 200, 100, 33, progress).commitInto(after);
    EXPECT_EQ(after.pixel(0, 200), kBlack);
    EXPECT_EQ(after.pixel(1, 200), before.pixel(1, 200));
    // Sources left of column 0 fold to the right edge: the pass completes without error.
    EXPECT_FALSE(after == before);
}

TEST(Twirl, SourcePoints) {
    const TwirlGeometry right(300, 200, 100, 10, true);
    const TwirlGeometry left(300, 200, 100, 10, false);
    EXPECT_EQ(right.profileRadius(), 130);
    struct Case {
        int x, y;
        double rx, ry, lx, ly;
    };
    // Each left-turn source is the right-turn source reflected through the pixel: (330, 160) reads
    // from (330 - 8, 160 - 6) turning right and from (330 + 8, 160 + 6) turning left.
    for (Case c : {Case{330, 160, 322, 154, 338, 166},
                   Case{250, 180, 246.3073, 189.2318, 253.6927, 170.7682}}) {
        EXPECT_NEAR(right.source(c.x, c.y).x, c.rx, 5e-5);
        EXPECT_NEAR(right.source(c.x, c.y).y, c.ry, 5e-5);
        EXPECT_NEAR(left.source(c.x, c.y).x, c.lx, 5e-5);
        EXPECT_NEAR(left.source(c.x, c.y).y, c.ly, 5e-5);
    }
    // The centre row and column: the four directions of each turn.
    struct CentreCase {
        int x, y;
        double rx, ry, lx, ly;
    };
    // On the centre row and column the source is offset by 10, the depth here, at right angles to
    // the line to the centre: (350, 200) reads from 10 rows up turning right and 10 rows down
    // turning left.
    for (CentreCase c :
         {CentreCase{350, 200, 350, 190, 350, 210}, CentreCase{300, 250, 310, 250, 290, 250},
          CentreCase{250, 200, 250, 210, 250, 190}, CentreCase{300, 150, 290, 150, 310, 150}}) {
        EXPECT_DOUBLE_EQ(right.centreSource(c.x, c.y).x, c.rx) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(right.centreSource(c.x, c.y).y, c.ry) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(left.centreSource(c.x, c.y).x, c.lx) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(left.centreSource(c.x, c.y).y, c.ly) << c.x << "," << c.y;
    }
}

TEST(Twirl, RightThenLeftDoesNotRestoreExactly) {
    const Picture before = noise(640, 480, 5);
    NoProgress progress;
    Picture p = before;
    // The destination is computed from p in full before commitInto writes it back into p, so each
    // pass reads the picture as it was before that pass.
    Sphericalyouxuan(p, 300, 200, 100, 10, progress).commitInto(p);
    Sphericalzuoxuan(p, 300, 200, 100, 10, progress).commitInto(p);
    EXPECT_FALSE(p == before);
}

TEST(Twirl, DepthZeroChangesNothing) {
    const Picture before = noise(100, 80);
    CountingProgress progress;
    Picture after = before;
    // Depth zero leaves the twirl with no steps and no change, unlike the bulge, whose depth zero
    // is an error below.
    EXPECT_NO_THROW(Sphericalyouxuan(before, 50, 40, 20, 0, progress).commitInto(after));
    EXPECT_TRUE(after == before);
    EXPECT_EQ(progress.steps, 0);
}

using Effect = WarpDestination (*)(const Picture&, int, int, int, int, ProgressSink&);

TEST(Spherical, OneRowHighAndEmptyPicturesDoNotFail) {
    for (Effect e : {Effect{Sphericalpengzhang}, Effect{Sphericalshousuo}, Effect{Sphericalyouxuan},
                     Effect{Sphericalzuoxuan}}) {
        NoProgress progress;
        const Picture line = noise(200, 1);
        Picture after = line;
        // The centre sits on the only row of a 200 x 1 picture, and the empty picture must still
        // be empty after committing.
        EXPECT_NO_THROW(e(line, 100, 0, 50, 10, progress).commitInto(after));
        const Picture empty;
        Picture emptyAfter;
        EXPECT_NO_THROW(e(empty, 0, 0, 50, 10, progress).commitInto(emptyAfter));
        EXPECT_TRUE(emptyAfter.isEmpty());
    }
}

TEST(Spherical, ExtremeSettingsAndCentresRunWithoutError) {
    const Picture before = noise(605, 469);
    struct Case {
        int cx, cy, r, h;
    };
    // Covers a tiny disc and a huge one, centres on both corners, and centres off the picture on
    // either side.
    for (Case c : {Case{302, 234, 10, 1}, Case{302, 234, 500, 333}, Case{0, 0, 100, 30},
                   Case{604, 468, 100, 30}, Case{-50, 200, 100, 30}, Case{700, 500, 150, 30}}) {
        for (Effect e : {Effect{Sphericalpengzhang}, Effect{Sphericalshousuo}}) {
            NoProgress progress;
            Picture after = before;
            EXPECT_NO_THROW(e(before, c.cx, c.cy, c.r, c.h, progress).commitInto(after))
                << c.cx << "," << c.cy << " r " << c.r;
        }
    }
}

TEST(Bulge, DepthZeroIsADivisionByZeroAndCommitsNothing) {
    // The sliders never reach it; the batch tool can.
    const Picture before = noise(100, 80);
    NoProgress progress;
    try {
        // The error comes from the effect call itself, before any destination exists, so no
        // commitInto can follow and the picture is never written.
        Sphericalpengzhang(before, 50, 40, 20, 0, progress);
        FAIL() << "no error";
    } catch (const ArithmeticError& e) {
        EXPECT_STREQ(e.what(), kFloatDivisionByZeroText);
    }
}

TEST(Bulge, NearTheEdgeNoPixelTakesAFoldedColour) {
    // The source lies between the centre and the destination, so with the centre in the
    // picture no source point leaves it: the red right edge never leaks into a disc at the left.
    Picture p(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) p.setPixel(x, y, x > 150 ? rgb(255, 0, 0) : rgb(0, 0, 255));
    NoProgress progress;
    Picture after = p;
    Sphericalpengzhang(p, 5, 100, 60, 20, progress).commitInto(after);
    // Columns 0..69 cover the disc of radius 60 around column 5, which reaches column 64, with a
    // margin. None of them may show the red of columns 151 and beyond.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 70; ++x) {
            ASSERT_EQ(redOf(after.pixel(x, y)), 0) << x << "," << y;
        }
}

}  // namespace
}  // namespace pindle
