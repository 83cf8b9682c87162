// Each pass writes into a destination just the size of the box it can write. A box that is
// too small drops writes silently; these tests compare it with a destination that covers the
// whole picture, on random discs near and beyond the edges.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/warp/WarpTestSupport.h"
#include "warp/Horizontal.h"
#include "warp/Smear.h"
#include "warp/Vertical.h"

namespace pindle {
namespace {

using testing::CountingProgress;

constexpr int kW = 150, kH = 120;  // 3 x 2 tiles, the last ones partial

// A coordinate near one of the two edges of an axis of `size`, within `reach` of it.
int nearEdge(std::mt19937& rng, int size, int reach) {
    std::uniform_int_distribution<int> offset(-reach, reach);
    return (rng() & 1) ? offset(rng) : size - 1 + offset(rng);
}

struct Outcome {
    Picture picture;
    int steps;
    std::string error;
};

Outcome run(const Picture& original, const std::function<WarpDestination(ProgressSink&)>& pass) {
    CountingProgress progress;
    Outcome outcome{original, 0, ""};
    try {
        pass(progress).commitInto(outcome.picture);
    } catch (const ArithmeticError& e) {
        outcome.error = e.what();
        outcome.picture = original;
    }
    outcome.steps = progress.steps;
    return outcome;
}

void expectSame(const Outcome& box, const Outcome& whole, const std::string& what) {
    EXPECT_EQ(box.error, whole.error) << what;
    EXPECT_EQ(box.steps, whole.steps) << what;
    EXPECT_TRUE(box.picture == whole.picture) << what;
}

using BoxedPass = WarpDestination (*)(const Picture&, int, int, int, int, ProgressSink&);
using WholePass = void (*)(const Picture&, int, int, int, int, WarpDestination&, ProgressSink&);

void compareStretch(BoxedPass boxed, WholePass whole, unsigned seed) {
    const Picture original = testing::noisePicture(kW, kH, seed);
    std::mt19937 rng(seed);
    for (int trial = 0; trial < 120; ++trial) {
        const int R = std::uniform_int_distribution<int>(10, 70)(rng);
        // Mostly within the sliders' depths, sometimes where the expand fails.
        const int D =
            std::uniform_int_distribution<int>(1, trial % 4 == 0 ? R + 5 : R * 2 / 3)(rng);
        const int a = nearEdge(rng, kW, R + 5);
        const int b = nearEdge(rng, kH, R + 5);
        const Outcome inBox =
            run(original, [&](ProgressSink& p) { return boxed(original, a, b, R, D, p); });
        const Outcome inWhole = run(original, [&](ProgressSink& p) {
            WarpDestination destination(original, 0, 0, kW, kH);
            whole(original, a, b, R, D, destination, p);
            return destination;
        });
        expectSame(inBox, inWhole,
                   "centre " + std::to_string(a) + "," + std::to_string(b) + " R " +
                       std::to_string(R) + " D " + std::to_string(D));
    }
}

TEST(DestinationBox, VerticalExpandAndShrink) {
    compareStretch(Verticalpengzhang, verticalExpandInto, 11);
    compareStretch(Verticalshousuo, verticalShrinkInto, 12);
}

TEST(DestinationBox, HorizontalExpandAndShrink) {
    compareStretch(Horizontalpengzhang, horizontalExpandInto, 13);
    compareStretch(Horizontalshousuo, horizontalShrinkInto, 14);
}

TEST(DestinationBox, Smear) {
    const Picture original = testing::noisePicture(kW, kH, 15);
    std::mt19937 rng(15);
    for (int trial = 0; trial < 300; ++trial) {
        const int R = std::uniform_int_distribution<int>(10, 80)(rng);
        const int cx = nearEdge(rng, kW, R);
        const int cy = nearEdge(rng, kH, R);
        // Every direction, drags shorter and longer than R/2.
        std::uniform_int_distribution<int> drag(-R, R);
        const int qx = cx + (trial % 3 == 0 ? 0 : drag(rng));
        const int qy = cy + (trial % 5 == 0 ? 0 : drag(rng));
        const Outcome inBox = run(original, [&](ProgressSink& p) {
            return tumopic(original, cx, cy, qx, qy, R, p).destination;
        });
        const Outcome inWhole = run(original, [&](ProgressSink& p) {
            WarpDestination destination(original, 0, 0, kW, kH);
            smearInto(original, cx, cy, qx, qy, R, destination, p);
            return destination;
        });
        expectSame(inBox, inWhole,
                   "press " + std::to_string(cx) + "," + std::to_string(cy) + " release " +
                       std::to_string(qx) + "," + std::to_string(qy) + " R " + std::to_string(R));
    }
}

}  // namespace
}  // namespace pindle
