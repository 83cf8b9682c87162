// The networks' output turned into face candidates: anchors, box and point decoding, and the
// suppression of overlapping candidates. Pure functions over plain arrays, so that the tests
// can feed them made-up network output.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "faces/Face.h"

namespace pindle::faces {

// Both networks use the same 896 anchors: a 16 x 16 grid with two anchors a cell, then an
// 8 x 8 grid with six a cell; rows top to bottom, cells left to right, a cell's anchors
// together. Each anchor is its cell's centre in input units (0..1).
inline constexpr int kFineCells = 16, kFineAnchorsPerCell = 2;
inline constexpr int kCoarseCells = 8, kCoarseAnchorsPerCell = 6;
inline constexpr int kFineAnchors = kFineCells * kFineCells * kFineAnchorsPerCell;          // 512
inline constexpr int kCoarseAnchors = kCoarseCells * kCoarseCells * kCoarseAnchorsPerCell;  // 384
inline constexpr int kAnchorCount = kFineAnchors + kCoarseAnchors;                          // 896
// Regressor values per anchor: box centre offset (x, y), box size (w, h), six points (x, y).
inline constexpr int kRegressorsPerAnchor = 16;

// The anchor centre of anchor i (0..895), in input units.
Point anchorCentre(int i);

// A face candidate in input units (0..1 across the network's square input).
struct Candidate {
    Point centre;
    double width = 0, height = 0;
    std::array<Point, kFacePointCount> points{};
    double score = 0;
};

// The networks' four outputs for one input.
struct NetworkOutput {
    const float* fineScores;    // 512 logits
    const float* coarseScores;  // 384 logits
    const float* fineBoxes;     // 512 x 16
    const float* coarseBoxes;   // 384 x 16
};

double sigmoid(double logit);

// Every anchor whose score (the sigmoid of its logit) is at least `threshold`, decoded: the
// regressors are in input pixels, so each is divided by `inputSize` and added to the anchor.
std::vector<Candidate> decodeCandidates(const NetworkOutput& output, int inputSize,
                                        double threshold);

// Intersection over union of two candidates' boxes.
double overlap(const Candidate& a, const Candidate& b);

// Non-maximum suppression with blending: the best remaining candidate and every other that
// overlaps it by more than `iouThreshold` become one candidate, their boxes and points
// averaged with the scores as weights, with the best one's score. Best first.
std::vector<Candidate> suppressOverlaps(std::vector<Candidate> candidates, double iouThreshold);

}  // namespace pindle::faces
