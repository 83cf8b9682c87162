#pragma once

#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle {

// Spherical bulge: magnifies the disc of radius r around (cx, cy) as if it were the cap of
// height h of a sphere rising toward the viewer. Reads `picture`, returns the destination;
// the caller commits it. Steps `progress` once per column of the four quadrant passes.
// Expects 1 <= h < r; throws ArithmeticError otherwise where the arithmetic fails.
WarpDestination Sphericalpengzhang(const Picture& picture, int cx, int cy, int r, int h,
                                   ProgressSink& progress);

// The geometry of one bulge, as the pass uses it; tests read the numbers from here.
class BulgeGeometry {
  public:
    BulgeGeometry(int cx, int cy, int r, int h);
    double sphereRadius() const { return static_cast<double>(R_); }
    // Rows written on column x off the centre: [first, last] above and below the centre.
    struct Rows {
        long long aboveFirst, aboveLast, belowFirst, belowLast;
    };
    Rows rows(int x) const;
    // Unfolded source point of (x, y), off the centre row and column.
    struct Point {
        double x, y;
    };
    Point source(int x, int y) const;
    // Source column of (x, cy) and source row of (cx, y), before rounding.
    double centreRowSource(int x) const;
    double centreColumnSource(int y) const;

  private:
    struct Column {
        long double L, E, m;
    };
    Column column(int x) const;
    Point source(const Column& column, int x, int y) const;
    friend WarpDestination Sphericalpengzhang(const Picture&, int, int, int, int, ProgressSink&);

    int cx_, cy_, h_;
    long double R_;
};

}  // namespace pindle
