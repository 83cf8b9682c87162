#include <gtest/gtest.h>

#include <cmath>

#include "tests/warp/WarpTestSupport.h"
#include "warp/Sampler.h"
#include "warp/Smear.h"

namespace pindle {
namespace {

using testing::arithmeticErrorOf;
using testing::committed;
using testing::CountingProgress;
using testing::noisePicture;

constexpr int kP = 200;  // press point (200, 200)

struct DirectionCase {
    int qx, qy;
    int direction;
    double d;
    int ex, ey;
    double mx, my;
};

// The eight directions from (200, 200) with R = 50, each with a drag within R/2 (the end is
// the release point, the middle the exact midpoint) and a longer one capped at 25.
TEST(SmearGeometry, DirectionsEndPointsAndMiddles) {
    const double root200 = std::sqrt(200.0);
    const DirectionCase cases[] = {
        {190, 190, 1, root200, 190, 190, 195, 195},
        {210, 210, 2, root200, 210, 210, 205, 205},
        {210, 190, 3, root200, 210, 190, 205, 195},
        {190, 210, 4, root200, 190, 210, 195, 205},
        {190, 200, 5, 10, 190, 200, 195, 200},
        {210, 200, 6, 10, 210, 200, 205, 200},
        {200, 210, 7, 10, 200, 210, 200, 205},
        {200, 190, 8, 10, 200, 190, 200, 195},
        // capped: 25/sqrt(2) = 17.68 rounds to 18 on each axis
        {160, 160, 1, 25, 182, 182, 191, 191},
        {240, 240, 2, 25, 218, 218, 209, 209},
        {240, 160, 3, 25, 218, 182, 209, 191},
        {160, 240, 4, 25, 182, 218, 191, 209},
        {100, 200, 5, 25, 175, 200, 187.5, 200},
        {300, 200, 6, 25, 225, 200, 212.5, 200},
        {200, 230, 7, 25, 200, 225, 200, 212.5},
        {200, 100, 8, 25, 200, 175, 200, 187.5},
        // a slight slope: the end point lies on the press row, the case stays "down and right"
        {300, 201, 2, 25, 225, 200, 212.5, 200},
    };
    for (const DirectionCase& c : cases) {
        const SmearGeometry g(kP, kP, c.qx, c.qy, 50);
        SCOPED_TRACE(::testing::Message() << "release " << c.qx << "," << c.qy);
        EXPECT_EQ(g.direction(), c.direction);
        EXPECT_NEAR(g.strokeLength(), c.d, 1e-12);
        EXPECT_EQ(g.endX(), c.ex);
        EXPECT_EQ(g.endY(), c.ey);
        EXPECT_EQ(g.middleX(), c.mx);
        EXPECT_EQ(g.middleY(), c.my);
    }
    EXPECT_EQ(SmearGeometry(kP, kP, kP, kP, 50).direction(), 0);
}

// With R odd a capped stroke is 5.5 long: the middle of a drag to the right lies d/2 before
// the rounded end point, half a pixel off the mirror image of a drag to the left.
TEST(SmearGeometry, OddRadiusCapsAtAHalf) {
    const SmearGeometry right(kP, kP, kP + 40, kP, 11);
    const SmearGeometry left(kP, kP, kP - 40, kP, 11);
    EXPECT_EQ(right.strokeLength(), 5.5);
    EXPECT_EQ(right.endX(), kP + 6);
    EXPECT_EQ(right.middleX(), kP + 3.25);
    EXPECT_EQ(left.endX(), kP - 6);
    EXPECT_EQ(left.middleX(), kP - 2.75);
}

TEST(SmearGeometry, ProfileAndAffectedCircle) {
    const SmearGeometry g(kP, kP, 210, kP, 50);
    EXPECT_EQ(g.profileOffset(), 245.0);
    EXPECT_EQ(g.shift(0), 5.0);
    EXPECT_EQ(g.shift(55.0L * 55), 0.0);
    EXPECT_EQ(g.halfChord(0), 55.0);
    EXPECT_EQ(g.columns().first, 151);
    EXPECT_EQ(g.columns().last, 259);
    EXPECT_EQ(g.rows(205).first, 146);
    EXPECT_EQ(g.rows(205).last, 254);
}

struct SourceCase {
    int qx, qy;  // release point
    int x, y;
    double sx, sy;
    double tolerance;
};

TEST(SmearGeometry, SourcePoints) {
    const SourceCase cases[] = {
        // right: the pixel at the moved point takes U's colour exactly
        {210, 200, 210, 200, 205, 200, 0},
        {210, 200, 200, 200, 195.8333, 200, 5e-5},
        {210, 200, 230, 200, 227, 200, 1e-12},
        {210, 200, 250, 200, 249, 200, 1e-12},
        {210, 200, 205, 200, 200.4167, 200, 5e-5},
        // left, the mirror image
        {190, 200, 195, 200, 199.5833, 200, 5e-5},
        {190, 200, 150, 200, 151, 200, 1e-12},
        {190, 200, 200, 200, 204.1667, 200, 5e-5},
        // down, capped from 30 to 25
        {200, 230, 200, 230, 200, 218.75, 1e-12},
        {200, 250, 200, 250, 200, 243.75, 1e-12},
        {200, 230, 200, 200, 200, 191.6667, 5e-5},
        // down and right, capped from 56.57 to 25
        {240, 240, 200, 200, 194.134, 194.134, 5e-4},
        {240, 240, 210, 200, 203.381, 193.381, 5e-4},
    };
    for (const SourceCase& c : cases) {
        const SmearGeometry g(kP, kP, c.qx, c.qy, 50);
        const SmearGeometry::Point s = g.source(c.x, c.y);
        EXPECT_NEAR(s.x, c.sx, c.tolerance) << c.qx << "," << c.qy << " at " << c.x << "," << c.y;
        EXPECT_NEAR(s.y, c.sy, c.tolerance) << c.qx << "," << c.qy << " at " << c.x << "," << c.y;
    }
    // A slight slope moves the source along the drag's own slope, not along the row.
    const SmearGeometry sloped(kP, kP, 300, 201, 50);
    const SmearGeometry::Point s = sloped.source(210, 200);
    EXPECT_LT(s.y, 200.0);
    EXPECT_NEAR((200 - s.y) / (210 - s.x), 1.0 / 100, 1e-9);
}

// Opposite drags are point reflections of each other through the press point (with R even,
// so that no capped stroke ends in .5).
TEST(SmearGeometry, OppositeDirectionsMirrorEachOther) {
    const std::pair<int, int> drags[] = {{12, 0}, {0, 9}, {7, 7}, {30, 30}, {20, -11}, {3, -40}};
    for (const auto& [dx, dy] : drags) {
        const SmearGeometry forward(kP, kP, kP + dx, kP + dy, 40);
        const SmearGeometry backward(kP, kP, kP - dx, kP - dy, 40);
        const SmearGeometry::Span columns = forward.columns();
        for (std::int64_t x = columns.first; x <= columns.last; ++x) {
            const SmearGeometry::Span rows = forward.rows(x);
            for (std::int64_t y = rows.first; y <= rows.last; ++y) {
                const SmearGeometry::Point f = forward.source(x, y);
                const SmearGeometry::Point b = backward.source(2 * kP - x, 2 * kP - y);
                ASSERT_NEAR(f.x, 2 * kP - b.x, 1e-9) << dx << "," << dy << " at " << x << "," << y;
                ASSERT_NEAR(f.y, 2 * kP - b.y, 1e-9) << dx << "," << dy << " at " << x << "," << y;
            }
        }
    }
}

// The pass writes the affected circle's pixels from their source points, one progress step
// per column, and leaves the rim and everything outside alone.
TEST(Smear, WritesTheAffectedCircle) {
    const Picture original = noisePicture(400, 400);
    for (const auto& [qx, qy] : {std::pair{210, 200}, std::pair{240, 240}, std::pair{170, 215}}) {
        CountingProgress progress;
        const SmearResult r = tumopic(original, kP, kP, qx, qy, 50, progress);
        ASSERT_TRUE(r.caseApplied);
        const Picture result = committed(original, r.destination);
        const SmearGeometry g(kP, kP, qx, qy, 50);
        const SmearGeometry::Span columns = g.columns();
        EXPECT_EQ(progress.steps, columns.last - columns.first + 1);
        for (int x = 0; x < 400; ++x) {
            const bool column = x >= columns.first && x <= columns.last;
            const SmearGeometry::Span rows = column ? g.rows(x) : SmearGeometry::Span{1, 0};
            for (int y = 0; y < 400; ++y) {
                Colour expected = original.pixel(x, y);
                if (y >= rows.first && y <= rows.last) {
                    const SmearGeometry::Point s = g.source(x, y);
                    expected = xiangsujuhe(s.x, s.y, original);
                }
                ASSERT_EQ(result.pixel(x, y), expected)
                    << qx << "," << qy << " at " << x << "," << y;
            }
        }
    }
}

TEST(Smear, ReleaseAtThePressPointChangesNothing) {
    const Picture original = noisePicture(100, 100);
    CountingProgress progress;
    const SmearResult r = tumopic(original, 50, 50, 50, 50, 40, progress);
    EXPECT_FALSE(r.caseApplied);
    EXPECT_EQ(progress.steps, 0);
    EXPECT_EQ(committed(original, r.destination), original);
}

// Near the left and top edges sources are not folded: pixels take white or extrapolated
// colours from beyond the edge, and nothing fails, in every direction.
TEST(Smear, NearTheEdgesInEveryDirection) {
    const Picture original = noisePicture(120, 90);
    const std::pair<int, int> drags[] = {{-30, -30}, {30, 30}, {30, -30}, {-30, 30},
                                         {-30, 0},   {30, 0},  {0, 30},   {0, -30}};
    for (const auto& [cx, cy] : {std::pair{2, 45}, std::pair{60, 1}, std::pair{118, 88},
                                 std::pair{0, 0}, std::pair{-20, 40}}) {
        for (const auto& [dx, dy] : drags) {
            NoProgress progress;
            const std::string error = arithmeticErrorOf(
                [&] { tumopic(original, cx, cy, cx + dx, cy + dy, 50, progress); });
            EXPECT_EQ(error, "") << cx << "," << cy << " drag " << dx << "," << dy;
        }
    }
    // A drag to the right from column 2: the press side's sources lie beyond the left edge,
    // where everything reads white (-4 at (0, 45)).
    NoProgress progress;
    const SmearGeometry g(2, 45, 12, 45, 50);
    ASSERT_LT(g.source(0, 45).x, -1.0);
    const Picture result =
        committed(original, tumopic(original, 2, 45, 12, 45, 50, progress).destination);
    EXPECT_EQ(result.pixel(0, 45), kWhite);
}

TEST(Smear, EmptyPicture) {
    CountingProgress progress;
    const SmearResult r = tumopic(Picture(), 5, 5, 9, 9, 50, progress);
    EXPECT_FALSE(r.caseApplied);
    EXPECT_TRUE(r.destination.isEmpty());
    EXPECT_EQ(progress.steps, 0);
}

}  // namespace
}  // namespace pindle
