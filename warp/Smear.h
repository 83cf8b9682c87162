#pragma once

#include <cstdint>

#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle {

struct SmearResult {
    WarpDestination destination;
    // False when the release point is the press point: nothing was smeared and the progress
    // bar must be left alone. When true the caller sets the bar to 0, then commits.
    bool caseApplied;
};

// Smear: pushes the picture along the drag from the press point (cx, cy) to the release
// point (qx, qy), by half the stroke (the drag capped at R/2) on the stroke's axis and by
// less toward the rim of the circle of radius R + d/2 around the stroke's middle. Sources
// are sampled without folding. Steps `progress` once per column.
SmearResult tumopic(const Picture& picture, int cx, int cy, int qx, int qy, int R,
                    ProgressSink& progress);

// The same pass writing into a destination of the caller's; any destination that holds the
// pass's box gives the same picture after the commit. Returns whether a case applied.
bool smearInto(const Picture& picture, int cx, int cy, int qx, int qy, int R,
               WarpDestination& destination, ProgressSink& progress);

// The geometry of one smear, as the pass uses it; tests read the numbers from here.
class SmearGeometry {
  public:
    SmearGeometry(int cx, int cy, int qx, int qy, int R);

    // 1 up-left, 2 down-right, 3 up-right, 4 down-left, 5 left, 6 right, 7 down, 8 up; 0 when
    // the release point is the press point.
    int direction() const { return case_; }
    double strokeLength() const { return static_cast<double>(d_); }
    std::int64_t endX() const { return ex_; }
    std::int64_t endY() const { return ey_; }
    double middleX() const { return static_cast<double>(mx_); }
    double middleY() const { return static_cast<double>(my_); }
    double slope() const { return static_cast<double>(k_); }
    double profileOffset() const { return static_cast<double>(s_); }
    // The shift e and the chord half-length w at distance t from the axis, given as t*t.
    double shift(long double t2) const;
    double halfChord(long double t2) const;

    // The columns of the pass, and the rows of one column.
    struct Span {
        std::int64_t first, last;
    };
    Span columns() const;
    Span rows(std::int64_t x) const;

    struct Point {
        double x, y;
    };
    // The source point of the pixel (x, y) inside the affected circle, not folded.
    Point source(std::int64_t x, std::int64_t y) const;
    // The same for the N pixels (x, y0) to (x, y0 + N - 1), into out[0..N-1].
    template <int N>
    void sources(std::int64_t x, std::int64_t y0, Point* out) const;

  private:
    bool oblique() const { return case_ >= 1 && case_ <= 4; }

    int case_ = 0;
    int R_;
    int sx_ = 0, sy_ = 0;  // signs of the drag direction's x and y components
    long double d_ = 0;    // stored
    std::int64_t ex_ = 0, ey_ = 0;
    long double mx_ = 0, my_ = 0;  // stored
    long double k_ = 0;            // stored; cases 1 to 4
    long double n_ = 1;            // sqrt(k^2 + 1); cases 1 to 4
    long double s_ = 0;            // stored
    // Per-pass constants of the formulas, worked out once in the same order of operations:
    // (R + d/2)^2, ((R + d) + s)^2; for cases 1 to 4 mx/k, 1/k + k, sqrt(k^2 + 1) and
    // sqrt(1/k^2 + 1).
    long double reach2_ = 0, profile2_ = 0;
    long double mxOverK_ = 0, slopeSum_ = 0, rootX_ = 1, rootY_ = 1;
};

}  // namespace pindle
