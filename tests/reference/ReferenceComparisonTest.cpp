// Every pass against its single-threaded form (old/): on random pictures of many shapes, with
// centres beyond every edge and depths in and out of the sliders' ranges, the two give the
// same pixels, the same error text and the same progress, on pools of several sizes.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "files/Zoom.h"
#include "filters/Sobel.h"
#include "filters/Threshold.h"
#include "picture/ArithmeticError.h"
#include "picture/WorkerPool.h"
#include "tests/reference/old/Bulge.h"
#include "tests/reference/old/Horizontal.h"
#include "tests/reference/old/Pinch.h"
#include "tests/reference/old/Smear.h"
#include "tests/reference/old/Sobel.h"
#include "tests/reference/old/Threshold.h"
#include "tests/reference/old/Twirl.h"
#include "tests/reference/old/Vertical.h"
#include "tests/reference/old/Wave.h"
#include "tests/reference/old/Zoom.h"
#include "warp/Bulge.h"
#include "warp/Horizontal.h"
#include "warp/Pinch.h"
#include "warp/Smear.h"
#include "warp/Twirl.h"
#include "warp/Vertical.h"
#include "warp/Wave.h"

namespace pindle {
namespace {

// Counts the steps and notes any that come from another thread than the one that made it.
class RecordingProgress final : public ProgressSink {
  public:
    // Each call adds one step and compares the calling thread with owner. This lets expectSame
    // demand that the new pass report all progress on the thread that called it, even when its
    // work runs on a pool.
    void step() override {
        ++steps;
        if (std::this_thread::get_id() != owner) fromOtherThread = true;
    }
    // Wrapping steps are counted apart from plain steps, and outcomeOf and expectSame carry and
    // compare the two counts separately.
    void stepWrapping() override {
        ++wrappingSteps;
        if (std::this_thread::get_id() != owner) fromOtherThread = true;
    }
    // The default member initialiser runs when the sink is constructed, so owner is the thread
    // that ran outcomeOf.
    std::thread::id owner = std::this_thread::get_id();
    int steps = 0;
    int wrappingSteps = 0;
    bool fromOtherThread = false;
};

// What a pass gives: the committed picture, or the error's text; and the progress it made.
struct Outcome {
    // Empty when the pass returned normally; otherwise the what() text of the exception it threw.
    std::string error;
    Picture picture;
    int steps = 0;
    int wrappingSteps = 0;
    bool stepsFromOtherThread = false;
};

// Runs one pass on start. Any std::exception becomes error text, and the progress is read out
// either way, so the steps made before a failure are compared too.
Outcome outcomeOf(const Picture& start,
                  const std::function<Picture(const Picture&, ProgressSink&)>& pass) {
    Outcome o;
    RecordingProgress progress;
    try {
        // When the pass throws, o.picture keeps its default-constructed value, which expectSame
        // then ignores.
        o.picture = pass(start, progress);
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    o.steps = progress.steps;
    o.wrappingSteps = progress.wrappingSteps;
    o.stepsFromOtherThread = progress.fromOtherThread;
    return o;
}

// Fills a w by h picture row by row, either with rng bytes or with a ramp that wraps through
// uint8_t. For example, x 10, y 0, channel 2 gives 70 + 160 = 230.
Picture noise(int w, int h, std::mt19937& rng) {
    Picture p(w, h);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    // Some pictures are smooth, so that extrapolated samples leave 0..255 in both directions.
    const bool smooth = rng() % 3 == 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(x * 3 + c)] =
                    static_cast<std::uint8_t>(smooth ? (x * 7 + y * 3 + c * 80) : rng());
        p.writeRow(y, 0, w, row.data());
    }
    return p;
}

// Picture sizes: empty, one pixel high or wide, small, and some across several tiles.
std::pair<int, int> randomSize(std::mt19937& rng) {
    // The first eight picks include zero widths and heights, which the passes must accept.
    static const std::pair<int, int> fixed[] = {{0, 0},  {0, 5},  {5, 0}, {1, 1},
                                                {1, 37}, {37, 1}, {2, 2}, {3, 90}};
    // Of the 12 outcomes, 8 pick a fixed size, 2 a small size from 2..41 each way, and 2 a larger
    // one from 60..169 by 60..149.
    const unsigned pick = rng() % 12;
    if (pick < 8) return fixed[pick];
    if (pick < 10) return {static_cast<int>(2 + rng() % 40), static_cast<int>(2 + rng() % 40)};
    return {static_cast<int>(60 + rng() % 110), static_cast<int>(60 + rng() % 90)};
}

// Inclusive range when high is at least low. For example, between(rng, -2, 2) is rng() % 5 - 2,
// giving -2..2.
int between(std::mt19937& rng, int low, int high) {
    return low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1));
}

struct Case {
    int w, h, cx, cy, r, depth, qx, qy;
    std::string describe() const {
        std::ostringstream s;
        s << w << "x" << h << " centre (" << cx << "," << cy << ") r " << r << " depth " << depth
          << " to (" << qx << "," << qy << ")";
        return s.str();
    }
};

// The order of draws here fixes every case that a given seed produces, so reordering them changes
// all the cases a seed yields.
Case randomCase(std::mt19937& rng) {
    Case c{};
    std::tie(c.w, c.h) = randomSize(rng);
    // One case in ten gets a radius of -2..2, zero and negative included.
    c.r = rng() % 10 == 0 ? between(rng, -2, 2) : between(rng, 3, 90);
    // Centres inside, near and beyond each edge.
    const int margin = c.r + 15;
    c.cx = between(rng, -margin, c.w + margin);
    c.cy = between(rng, -margin, c.h + margin);
    switch (rng() % 5) {
        case 0:  // within the sliders' ranges
            // Depth runs from r/10 to 2r/3, with at least 1. For r 40 that is 4..26; for r -2 the
            // range is 0..0, which the max lifts to 1.
            c.depth = std::max(1, between(rng, c.r / 10, std::max(c.r / 10, (c.r * 2) / 3)));
            break;
        case 1:  // the failing band of the expand (30 for radii 26 .. 35), and radius = depth
            // Depth equal to the radius when the draw is even. If depth ends up 30 either way, the
            // radius is redrawn into 24..37 so it straddles the failing band 26..35.
            c.depth = rng() % 2 ? 30 : c.r;
            if (c.depth == 30) c.r = between(rng, 24, 37);
            break;
        case 2:
            c.depth = between(rng, -3, 3);
            break;
        default:
            // Two cases in five get a wide depth, up to twice the radius plus 3.
            c.depth = between(rng, -2, 2 * c.r + 3);
    }
    // For a positive radius, the dragged-to point lies within r of the centre on each axis.
    c.qx = c.cx + between(rng, -c.r, c.r);
    c.qy = c.cy + between(rng, -c.r, c.r);
    // Each draw has a one in six chance to put the point on the centre's row or column, giving
    // straight or zero drags.
    if (rng() % 6 == 0) c.qy = c.cy;
    if (rng() % 6 == 0) c.qx = c.cx;
    return c;
}

using Pass = std::function<Picture(const Picture&, ProgressSink&)>;

// Adapts a warp taking picture, centre, radius, depth and progress. Its result is committed into a
// copy of the input, so both forms are judged on a whole picture. The case is captured by value.
template <typename Effect>
Pass warp(Effect effect, const Case& c) {
    return [=](const Picture& p, ProgressSink& progress) {
        Picture out = p;
        effect(p, c.cx, c.cy, c.r, c.depth, progress).commitInto(out);
        return out;
    };
}

// The pairs of passes, old form first, for one case.
std::vector<std::pair<std::string, std::pair<Pass, Pass>>> passesFor(const Case& c) {
    std::vector<std::pair<std::string, std::pair<Pass, Pass>>> v;
    // Each pair is the reference:: form first, then the current form of the same name.
    v.push_back({"bulge", {warp(reference::Sphericalpengzhang, c), warp(Sphericalpengzhang, c)}});
    v.push_back({"pinch", {warp(reference::Sphericalshousuo, c), warp(Sphericalshousuo, c)}});
    v.push_back({"twirl right", {warp(reference::Sphericalyouxuan, c), warp(Sphericalyouxuan, c)}});
    v.push_back({"twirl left", {warp(reference::Sphericalzuoxuan, c), warp(Sphericalzuoxuan, c)}});
    v.push_back(
        {"vertical expand", {warp(reference::Verticalpengzhang, c), warp(Verticalpengzhang, c)}});
    v.push_back(
        {"vertical shrink", {warp(reference::Verticalshousuo, c), warp(Verticalshousuo, c)}});
    v.push_back({"horizontal expand",
                 {warp(reference::Horizontalpengzhang, c), warp(Horizontalpengzhang, c)}});
    v.push_back(
        {"horizontal shrink", {warp(reference::Horizontalshousuo, c), warp(Horizontalshousuo, c)}});
    v.push_back({"smear",
                 {[c](const Picture& p, ProgressSink& progress) {
                      Picture out = p;
                      reference::tumopic(p, c.cx, c.cy, c.qx, c.qy, c.r, progress)
                          .destination.commitInto(out);
                      return out;
                  },
                  [c](const Picture& p, ProgressSink& progress) {
                      Picture out = p;
                      tumopic(p, c.cx, c.cy, c.qx, c.qy, c.r, progress).destination.commitInto(out);
                      return out;
                  }}});
    // The wave with scales and amplitudes around the button's 2, 6, 2, zero scales included.
    const int xscale = c.depth % 4, yscale = c.r % 7 - 1, amplitude = c.qx % 5;
    v.push_back({"wave",
                 {[=](const Picture& p, ProgressSink& progress) {
                      Picture out = p;
                      // When WaveWrap gives back nothing, nothing is committed and the outcome is
                      // the start picture unchanged.
                      if (auto d = reference::WaveWrap(p, xscale, yscale, amplitude, progress))
                          d->commitInto(out);
                      return out;
                  },
                  [=](const Picture& p, ProgressSink& progress) {
                      Picture out = p;
                      if (auto d = WaveWrap(p, xscale, yscale, amplitude, progress))
                          d->commitInto(out);
                      return out;
                  }}});
    return v;
}

// Pictures are compared only when both passes succeeded; a failure on one side shows as differing
// error text. Only the current form must keep its steps on the calling thread.
void expectSame(const Outcome& old, const Outcome& now, const std::string& what) {
    EXPECT_EQ(old.error, now.error) << what;
    EXPECT_EQ(old.steps, now.steps) << what;
    EXPECT_EQ(old.wrappingSteps, now.wrappingSteps) << what;
    EXPECT_FALSE(now.stepsFromOtherThread) << what;
    if (old.error.empty() && now.error.empty()) {
        EXPECT_TRUE(old.picture == now.picture) << what;
    }
}

// Each case runs all ten pairs on one start picture, drawn from the same rng right after the case.
void compareWarps(unsigned seed, int cases) {
    std::mt19937 rng(seed);
    int failing = 0;
    for (int i = 0; i < cases; ++i) {
        const Case c = randomCase(rng);
        const Picture start = noise(c.w, c.h, rng);
        for (const auto& [name, passes] : passesFor(c)) {
            const Outcome old = outcomeOf(start, passes.first);
            const Outcome now = outcomeOf(start, passes.second);
            // Only the reference form's errors are counted, to prove that the random cases reach
            // failures at all.
            if (!old.error.empty()) ++failing;
            expectSame(old, now, name + " on " + c.describe());
        }
    }
    // The cases reach the errors too, not only the pictures.
    EXPECT_GT(failing, 0);
}

// No ScopedPool here, so the passes run on the pool they use without one.
TEST(ReferenceComparison, WarpsMatchOnTheProgramsPool) {
    compareWarps(11, 60);
}

TEST(ReferenceComparison, WarpsMatchOnMoreThreadsThanCores) {
    WorkerPool pool(5);
    // use is declared after pool, so it is destroyed before the pool at the end of the test.
    ScopedPool use(pool);
    compareWarps(12, 60);
}

TEST(ReferenceComparison, WarpsMatchOnOneThread) {
    WorkerPool pool(1);
    ScopedPool use(pool);
    compareWarps(13, 30);
}

// The expand's failing band: the error of the first failing column in pass order, with the
// progress of the columns before it, on a picture large enough for many columns per thread.
TEST(ReferenceComparison, ExpandFailsWithTheFirstFailingColumnsError) {
    WorkerPool pool(4);
    ScopedPool use(pool);
    std::mt19937 rng(5);
    const Picture start = noise(150, 120, rng);
    // With depth 30, radii 24..37 cover the band on both sides. The centres are the middle, past
    // the left edge, below the bottom, and near a corner.
    for (int R = 24; R <= 37; ++R)
        for (const auto& [cx, cy] : {std::pair{75, 60}, {-20, 60}, {75, 140}, {3, 3}}) {
            const Case c{150, 120, cx, cy, R, 30, 0, 0};
            for (const auto& [old, now] :
                 {std::pair{warp(reference::Verticalpengzhang, c), warp(Verticalpengzhang, c)},
                  {warp(reference::Horizontalpengzhang, c), warp(Horizontalpengzhang, c)}}) {
                const Outcome o = outcomeOf(start, old);
                const Outcome n = outcomeOf(start, now);
                expectSame(o, n, c.describe());
                // For example, R 25 must succeed and R 26 must fail, for both the vertical and the
                // horizontal expand.
                EXPECT_EQ(o.error.empty(), R < 26 || R > 35) << c.describe();
            }
        }
}

// The whole-picture filters and the zoom, on pictures of many shapes.
TEST(ReferenceComparison, SketchThresholdAndZoomMatch) {
    WorkerPool pool(3);
    ScopedPool use(pool);
    std::mt19937 rng(21);
    for (int i = 0; i < 40; ++i) {
        auto [w, h] = randomSize(rng);
        // randomSize is still called first, so every fourth picture consumes the same draws before
        // being made large.
        if (i % 4 == 0) std::tie(w, h) = std::pair{between(rng, 60, 300), between(rng, 60, 200)};
        const Picture picture = noise(w, h, rng);
        const std::string what = std::to_string(w) + "x" + std::to_string(h);

        const Picture sketch = picsobel(picture);
        EXPECT_TRUE(sketch == reference::picsobel(picture)) << what;

        const SketchSource source(sketch);
        const reference::SketchSource oldSource(sketch);
        // ASSERT stops the test at the first differing grey value rather than reporting every
        // pixel.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(source.greyAt(x, y), oldSource.greyAt(x, y)) << what;
        // The thresholds include both extremes and the neighbouring pair 100 and 101.
        for (int t : {0, 100, 150, 255, 101})
            EXPECT_TRUE(twovalue(source, t) == reference::twovalue(oldSource, t)) << what;

        for (const ext factor : {kZoomOutFactor, kZoomInFactor}) {
            const Picture zoomed = zoompic(picture, factor, factor);
            const Picture old = reference::zoompic(picture, factor, factor);
            // Sizes are checked apart from the equality, so a size mismatch is reported plainly.
            EXPECT_EQ(zoomed.width(), old.width()) << what;
            EXPECT_EQ(zoomed.height(), old.height()) << what;
            EXPECT_TRUE(zoomed == old) << what;
        }
    }
}

}  // namespace
}  // namespace pindle
