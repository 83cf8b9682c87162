// The networks' output decoded without the networks: anchors, boxes and points of made-up
// output, and the suppression of overlapping candidates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "faces/Decoding.h"

namespace pindle::faces {
namespace {

TEST(AnchorTest, CellCentresRowByRowAnchorsTogether) {
    struct Case {
        int index;
        double x, y;
    };
    const Case cases[] = {
        {0, 1 / 32.0, 1 / 32.0},        {1, 1 / 32.0, 1 / 32.0},    // a cell's two anchors
        {2, 3 / 32.0, 1 / 32.0},        {32, 1 / 32.0, 3 / 32.0},   // next cell, next row
        {511, 31 / 32.0, 31 / 32.0},    {512, 1 / 16.0, 1 / 16.0},  // last fine, first coarse
        {517, 1 / 16.0, 1 / 16.0},      {518, 3 / 16.0, 1 / 16.0},  // six to a coarse cell
        {512 + 48, 1 / 16.0, 3 / 16.0}, {895, 15 / 16.0, 15 / 16.0},
    };
    for (const Case& c : cases) {
        const Point p = anchorCentre(c.index);
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.index;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.index;
    }
}

// Network output with every logit far below any threshold; anchors are set one by one.
struct FakeOutput {
    std::vector<float> fineScores = std::vector<float>(kFineAnchors, -20.0f);
    std::vector<float> coarseScores = std::vector<float>(kCoarseAnchors, -20.0f);
    std::vector<float> fineBoxes = std::vector<float>(kFineAnchors * kRegressorsPerAnchor, 0.0f);
    std::vector<float> coarseBoxes =
        std::vector<float>(kCoarseAnchors * kRegressorsPerAnchor, 0.0f);

    void set(int anchor, float logit, const std::vector<float>& regressors) {
        const bool fine = anchor < kFineAnchors;
        const int k = fine ? anchor : anchor - kFineAnchors;
        (fine ? fineScores : coarseScores)[k] = logit;
        std::copy(regressors.begin(), regressors.end(),
                  (fine ? fineBoxes : coarseBoxes).begin() + k * kRegressorsPerAnchor);
    }
    NetworkOutput view() const {
        return {fineScores.data(), coarseScores.data(), fineBoxes.data(), coarseBoxes.data()};
    }
};

TEST(DecodeTest, RegressorsAreInputPixelsAddedToTheAnchor) {
    FakeOutput out;
    // Fine grid row 5, column 9, second anchor; coarse grid row 3, column 2, fifth anchor.
    const int fine = (5 * 16 + 9) * 2 + 1;
    const int coarse = kFineAnchors + (3 * 8 + 2) * 6 + 4;
    out.set(fine, 2.0f, {4, -8, 64, 80, -10, -12, 10, -12, 0, 4, 0, 20, -30, 0, 30, 0});
    out.set(coarse, 3.0f, {0, 0, 32, 32, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const std::vector<Candidate> found = decodeCandidates(out.view(), 256, 0.75);
    ASSERT_EQ(found.size(), 2u);

    const Candidate& a = found[0];
    EXPECT_NEAR(a.score, 1 / (1 + std::exp(-2.0)), 1e-12);
    EXPECT_DOUBLE_EQ(a.centre.x, 9.5 / 16 + 4 / 256.0);
    EXPECT_DOUBLE_EQ(a.centre.y, 5.5 / 16 - 8 / 256.0);
    EXPECT_DOUBLE_EQ(a.width, 64 / 256.0);
    EXPECT_DOUBLE_EQ(a.height, 80 / 256.0);
    EXPECT_DOUBLE_EQ(a.points[kRightEye].x, 9.5 / 16 - 10 / 256.0);
    EXPECT_DOUBLE_EQ(a.points[kLeftEye].x, 9.5 / 16 + 10 / 256.0);
    EXPECT_DOUBLE_EQ(a.points[kMouth].y, 5.5 / 16 + 20 / 256.0);
    EXPECT_DOUBLE_EQ(a.points[kLeftEar].x, 9.5 / 16 + 30 / 256.0);

    const Candidate& b = found[1];
    EXPECT_DOUBLE_EQ(b.centre.x, 2.5 / 8);
    EXPECT_DOUBLE_EQ(b.centre.y, 3.5 / 8);
    for (int p = 0; p < kFacePointCount; ++p) {
        EXPECT_DOUBLE_EQ(b.points[p].x, 2.5 / 8 + (2 * p + 1) / 256.0) << p;
        EXPECT_DOUBLE_EQ(b.points[p].y, 3.5 / 8 + (2 * p + 2) / 256.0) << p;
    }
    // On the 128 network the same regressors are twice as large a share of the input.
    EXPECT_DOUBLE_EQ(decodeCandidates(out.view(), 128, 0.75)[0].width, 64 / 128.0);
}

TEST(DecodeTest, ThresholdAndBrokenOutput) {
    FakeOutput out;
    out.set(3, 0.0f, {0, 0, 10, 10});                                     // score 0.5 exactly
    out.set(7, std::numeric_limits<float>::quiet_NaN(), {0, 0, 10, 10});  // no score
    out.set(9, 5.0f, {0, 0, 0, 10});                                      // no box
    out.set(11, 5.0f, {0, 0, -4, 10});                                    // negative box
    const std::vector<Candidate> found = decodeCandidates(out.view(), 256, 0.5);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_DOUBLE_EQ(found[0].score, 0.5);
    EXPECT_TRUE(decodeCandidates(out.view(), 256, 0.51).empty());
}

Candidate box(double x, double y, double size, double score) {
    Candidate c;
    c.centre = {x, y};
    c.width = c.height = size;
    c.score = score;
    for (Point& p : c.points) p = {x, y};
    return c;
}

TEST(SuppressionTest, OverlappingCandidatesBlendIntoTheBestOne) {
    const std::vector<Candidate> kept = suppressOverlaps(
        {box(0.30, 0.5, 0.2, 0.6), box(0.8, 0.8, 0.1, 0.7), box(0.32, 0.5, 0.2, 0.9)}, 0.3);
    ASSERT_EQ(kept.size(), 2u);
    // Best first; the two boxes at 0.30 and 0.32 blend, weighted by their scores.
    EXPECT_DOUBLE_EQ(kept[0].score, 0.9);
    EXPECT_NEAR(kept[0].centre.x, (0.30 * 0.6 + 0.32 * 0.9) / 1.5, 1e-12);
    EXPECT_NEAR(kept[0].points[kNose].x, (0.30 * 0.6 + 0.32 * 0.9) / 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(kept[1].score, 0.7);
    EXPECT_DOUBLE_EQ(kept[1].centre.x, 0.8);
}

TEST(SuppressionTest, OverlapOfBoxes) {
    EXPECT_NEAR(overlap(box(0.5, 0.5, 0.2, 1), box(0.5, 0.5, 0.2, 1)), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(overlap(box(0.5, 0.5, 0.2, 1), box(0.9, 0.5, 0.2, 1)), 0.0);
    // Half a box's width apart: a third.
    EXPECT_NEAR(overlap(box(0.5, 0.5, 0.2, 1), box(0.6, 0.5, 0.2, 1)), 1 / 3.0, 1e-12);
    // Boxes apart are never merged, touching ones neither.
    EXPECT_EQ(suppressOverlaps({box(0.2, 0.2, 0.2, 0.9), box(0.4, 0.2, 0.2, 0.8)}, 0.3).size(), 2u);
}

}  // namespace
}  // namespace pindle::faces
