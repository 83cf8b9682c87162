/*
 * Turns a face detector's raw outputs into face candidates. Each anchor has a fixed centre on a
 * fine or a coarse grid. Its score logit goes through a sigmoid and is compared with a threshold,
 * and its regressors are offsets from the anchor centre in input pixels, scaled to fractions of
 * the input. suppressOverlaps then merges candidates that overlap the strongest remaining one into
 * score-weighted averages.
 */
#include "faces/Decoding.h"

#include <algorithm>
#include <cmath>

namespace pindle::faces {

// Fine anchors come first in the index, then coarse ones. Each group numbers its cells row-major,
// with perCell anchors in each cell. With 4 cells a side and 2 anchors per cell, index 5 is cell
// 2, centred at (2.5/4, 0.5/4) = (0.625, 0.125).
Point anchorCentre(int i) {
    int cells = kFineCells, perCell = kFineAnchorsPerCell;
    if (i >= kFineAnchors) {
        i -= kFineAnchors;
        cells = kCoarseCells;
        perCell = kCoarseAnchorsPerCell;
    }
    const int cell = i / perCell;
    return {(cell % cells + 0.5) / cells, (cell / cells + 0.5) / cells};
}

double sigmoid(double logit) {
    return 1.0 / (1.0 + std::exp(-logit));
}

// Regressors r[0] and r[1] move the centre, r[2] and r[3] give the size, and point pairs follow
// from r[4]. All are divided by inputSize; with an input of 128, r[0] = 16 moves the centre by
// 0.125.
std::vector<Candidate> decodeCandidates(const NetworkOutput& output, int inputSize,
                                        double threshold) {
    std::vector<Candidate> found;
    const double scale = 1.0 / inputSize;
    for (int i = 0; i < kAnchorCount; ++i) {
        const bool fine = i < kFineAnchors;
        const int k = fine ? i : i - kFineAnchors;
        const double logit = fine ? output.fineScores[k] : output.coarseScores[k];
        const double score = sigmoid(logit);
        // The negated test also skips NaN scores, because every comparison with NaN is false.
        if (!(score >= threshold)) continue;  // a NaN logit is no face
        const float* r = (fine ? output.fineBoxes : output.coarseBoxes) +
                         static_cast<std::size_t>(k) * kRegressorsPerAnchor;
        const Point anchor = anchorCentre(i);
        Candidate c;
        c.score = score;
        c.centre = {anchor.x + r[0] * scale, anchor.y + r[1] * scale};
        c.width = r[2] * scale;
        c.height = r[3] * scale;
        for (int p = 0; p < kFacePointCount; ++p)
            c.points[p] = {anchor.x + r[4 + 2 * p] * scale, anchor.y + r[5 + 2 * p] * scale};
        // Boxes with no positive size are dropped, which keeps the areas in overlap meaningful.
        if (c.width > 0 && c.height > 0) found.push_back(c);
    }
    return found;
}

// Intersection over union of two centre-sized boxes. A non-positive union gives 0, so it never
// divides by zero.
double overlap(const Candidate& a, const Candidate& b) {
    const double left = std::max(a.centre.x - a.width / 2, b.centre.x - b.width / 2);
    const double right = std::min(a.centre.x + a.width / 2, b.centre.x + b.width / 2);
    const double top = std::max(a.centre.y - a.height / 2, b.centre.y - b.height / 2);
    const double bottom = std::min(a.centre.y + a.height / 2, b.centre.y + b.height / 2);
    const double inner = std::max(0.0, right - left) * std::max(0.0, bottom - top);
    const double all = a.width * a.height + b.width * b.height - inner;
    return all > 0 ? inner / all : 0;
}

// Works greedily from the highest score down. Each unused candidate absorbs every later unused one
// whose overlap exceeds iouThreshold, and itself as well. Centre, size and points become averages
// weighted by score, while the merged candidate keeps the best score.
std::vector<Candidate> suppressOverlaps(std::vector<Candidate> candidates, double iouThreshold) {
    // Equal scores keep their input order, so the result does not depend on the sort.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<Candidate> kept;
    std::vector<bool> used(candidates.size(), false);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (used[i]) continue;
        const Candidate& best = candidates[i];
        Candidate sum;
        double weight = 0;
        for (std::size_t j = i; j < candidates.size(); ++j) {
            if (used[j] || (j != i && overlap(best, candidates[j]) <= iouThreshold)) continue;
            used[j] = true;
            const Candidate& c = candidates[j];
            const double w = c.score;
            weight += w;
            sum.centre.x += w * c.centre.x;
            sum.centre.y += w * c.centre.y;
            sum.width += w * c.width;
            sum.height += w * c.height;
            for (int p = 0; p < kFacePointCount; ++p) {
                sum.points[p].x += w * c.points[p].x;
                sum.points[p].y += w * c.points[p].y;
            }
        }
        // A total weight of zero (all absorbed scores 0) would divide by zero, so the best is kept
        // as it is.
        if (!(weight > 0)) {
            kept.push_back(best);
            continue;
        }
        Candidate merged;
        merged.score = best.score;
        merged.centre = {sum.centre.x / weight, sum.centre.y / weight};
        merged.width = sum.width / weight;
        merged.height = sum.height / weight;
        for (int p = 0; p < kFacePointCount; ++p)
            merged.points[p] = {sum.points[p].x / weight, sum.points[p].y / weight};
        kept.push_back(merged);
    }
    return kept;
}

}  // namespace pindle::faces
