// The face follower on a video made from the corpus portrait: it follows the moving face
// closely, holds a still one steady, keeps ids, lets go of a face that leaves and searches
// only where it is needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "../faces/FaceTestSupport.h"
#include "TestVideo.h"
#include "faces/FaceTracker.h"
#include "faces/OneEuroFilter.h"

namespace pindle {
namespace {

using faces::Face;
using faces::FacePoint;
using faces::FaceTracker;
using faces::Point;
using mirrortest::Placement;

constexpr int kWidth = 960, kHeight = 540;
constexpr double kRate = 30;

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The test video's frames, made and decoded once for the whole program.
const std::vector<Picture>& portraitFrames() {
    static const std::vector<Picture> frames = [] {
        mirrortest::TemporaryFolder folder;
        const auto file = folder.path() / "portrait.mp4";
        mirrortest::VideoPlan plan;
        plan.width = kWidth;
        plan.height = kHeight;
        if (!mirrortest::makePortraitVideo(file, plan)) return std::vector<Picture>{};
        return mirrortest::readVideoFrames(file, kWidth, kHeight);
    }();
    return frames;
}

Face truthAt(int i) {
    return mirrortest::placedFace(facetest::astronaut().marked,
                                  mirrortest::testPath(i, kRate, kWidth, kHeight));
}

class FaceTrackerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!facetest::facesCorpus()) GTEST_SKIP() << "the corpus portrait is not here";
        ASSERT_EQ(portraitFrames().size(), 90u) << "the test video was not made";
    }
};

TEST_F(FaceTrackerTest, FollowsTheMovingFaceWithOneIdAndFewSearches) {
    FaceTracker tracker{std::filesystem::path(PINDLE_MODELS_DIR)};
    const auto& frames = portraitFrames();
    // Against the marked points as they were placed in each frame. The detector alone places
    // the eyes within 5 % on the still portrait; on these compressed, moving frames its second
    // pass alone (no smoothing) reaches 6.5 %, so a little more is allowed at worst, and the
    // mean must stay within what it does on a still picture.
    double worstEye = 0, sumEye = 0, worstNoseMouth = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& found = tracker.update(frames[i], static_cast<double>(i) / kRate);
        ASSERT_EQ(found.size(), 1u) << "frame " << i;
        EXPECT_EQ(found[0].id, 1) << "frame " << i;
        const Face truth = truthAt(static_cast<int>(i));
        const double d = truth.eyeDistance();
        for (FacePoint p : {faces::kRightEye, faces::kLeftEye}) {
            const double off = distance(found[0].face.point(p), truth.point(p)) / d;
            worstEye = std::max(worstEye, off);
            sumEye += off / 2;
        }
        for (FacePoint p : {faces::kNose, faces::kMouth})
            worstNoseMouth =
                std::max(worstNoseMouth, distance(found[0].face.point(p), truth.point(p)) / d);
    }
    const double meanEye = sumEye / static_cast<double>(frames.size());
    EXPECT_LE(worstEye, 0.075);
    EXPECT_LE(meanEye, 0.05);
    EXPECT_LE(worstNoseMouth, 0.11);
    std::printf(
        "eyes %.2f %% at worst, %.2f %% on average, nose or mouth %.2f %% at worst, of "
        "the eye distance from the marked points\n",
        100 * worstEye, 100 * meanEye, 100 * worstNoseMouth);
    // Three seconds with a face: a search at the start and one a second after, no more.
    EXPECT_LE(tracker.searches(), 4);
}

TEST_F(FaceTrackerTest, AStillFaceDoesNotTremble) {
    FaceTracker tracker{std::filesystem::path(PINDLE_MODELS_DIR)};
    const auto& frames = portraitFrames();
    std::vector<Face> shown;
    for (int i = 0; i < 30; ++i) {  // the first second: the portrait does not move
        const auto& found = tracker.update(frames[i], i / kRate);
        ASSERT_EQ(found.size(), 1u);
        shown.push_back(found[0].face);
    }
    const double d = truthAt(0).eyeDistance();
    // The eyes, nose and mouth, which place the caricature's effects, under 0.5 % of the eye
    // distance; the ears, which the network places less surely and nothing uses, under 1 %.
    // The first frames count: an encoded video's first frame differs from the next ones.
    double worst = 0, worstEar = 0;
    for (std::size_t i = 1; i < shown.size(); ++i)
        for (int p = 0; p < faces::kFacePointCount; ++p) {
            const double moved = distance(shown[i].points[p], shown[i - 1].points[p]) / d;
            double& w = p == faces::kRightEar || p == faces::kLeftEar ? worstEar : worst;
            w = std::max(w, moved);
        }
    EXPECT_LT(worst, 0.005);
    EXPECT_LT(worstEar, 0.01);
    std::printf(
        "a still face's eyes, nose and mouth moved at most %.3f %%, its ears %.3f %% of "
        "the eye distance a frame\n",
        100 * worst, 100 * worstEar);
}

TEST_F(FaceTrackerTest, LetsGoOfAFaceThatLeavesAndGivesOneThatComesInANewId) {
    const Picture portrait = facetest::astronaut().picture;
    const Picture withFace = facetest::placedInFrame(portrait, 1.2, 100, 60, kWidth, kHeight);
    const Picture empty = facetest::placedInFrame(portrait, 1.2, 2000, 60, kWidth, kHeight);
    FaceTracker tracker{std::filesystem::path(PINDLE_MODELS_DIR)};
    int frame = 0;
    auto step = [&](const Picture& p) { return tracker.update(p, frame++ / kRate); };
    for (int i = 0; i < 5; ++i) ASSERT_EQ(step(withFace).size(), 1u);
    std::size_t left = 1;
    for (int i = 0; i < 5; ++i) left = step(empty).size();
    EXPECT_EQ(left, 0u) << "a face gone for five frames is let go";
    // Back after the gap: found by the next search (at most 0.2 s later), with a new id.
    std::vector<faces::TrackedFace> back;
    for (int i = 0; i < 8 && back.empty(); ++i) back = step(withFace);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].id, 2);
}

TEST_F(FaceTrackerTest, TheSameFramesGiveTheSameFacesAndAnEarlierTimeStartsAgain) {
    const auto& frames = portraitFrames();
    auto run = [&](FaceTracker& tracker) {
        std::vector<Face> out;
        for (int i = 30; i < 50; ++i)
            out.push_back(tracker.update(frames[i], i / kRate).at(0).face);
        return out;
    };
    FaceTracker a{std::filesystem::path(PINDLE_MODELS_DIR)};
    FaceTracker b{std::filesystem::path(PINDLE_MODELS_DIR)};
    const auto first = run(a);
    const auto second = run(b);
    for (std::size_t i = 0; i < first.size(); ++i)
        for (int p = 0; p < faces::kFacePointCount; ++p) {
            EXPECT_EQ(first[i].points[p].x, second[i].points[p].x);
            EXPECT_EQ(first[i].points[p].y, second[i].points[p].y);
        }
    // A looped video starts again at time 0: a new start, so the face gets a new id.
    EXPECT_EQ(a.update(frames[0], 0.0).at(0).id, 2);
}

// The filter alone: a noisy still value is steadied, a steady movement followed closely.
TEST(OneEuroFilterTest, SteadiesNoiseAndFollowsMovement) {
    faces::OneEuroFilter filter(
        {.minimumCutoff = 1.0, .speedCoefficient = 10.0, .derivativeCutoff = 1.0});
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    double previous = 0, rawStep = 0, smoothStep = 0, lastRaw = 0;
    for (int i = 0; i < 300; ++i) {
        const double raw = 100 + noise(random);
        const double value[] = {raw};
        const double out = filter.filter(value, i / 30.0, 100.0)[0];
        if (i > 30) {
            rawStep += std::fabs(raw - lastRaw);
            smoothStep += std::fabs(out - previous);
        }
        previous = out;
        lastRaw = raw;
    }
    EXPECT_LT(smoothStep, rawStep / 5) << "frame-to-frame movement of a still value";

    // 200 units a second (two scales) for two seconds: the lag stays within 2 % of the scale.
    filter.reset();
    double worstLag = 0;
    for (int i = 0; i < 60; ++i) {
        const double value[] = {200 * i / 30.0};
        const double out = filter.filter(value, i / 30.0, 100.0)[0];
        if (i >= 30) worstLag = std::max(worstLag, value[0] - out);
    }
    EXPECT_LT(worstLag, 2.0);
}

}  // namespace
}  // namespace pindle
