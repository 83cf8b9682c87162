#pragma once

#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle {

// Spherical pinch: draws the picture around (cx, cy) together toward that point, with the
// sphere of the bulge applied one axis at a time (a column factor times a row factor).
// Reads `picture`, returns the destination; steps `progress` once per column of the two
// column passes. Expects 1 <= h < r.
WarpDestination Sphericalshousuo(const Picture& picture, int cx, int cy, int r, int h,
                                 ProgressSink& progress);

// The geometry of one pinch, as the pass uses it; tests read the numbers from here.
class PinchGeometry {
  public:
    PinchGeometry(int cx, int cy, int r, int h);
    double sphereRadius() const { return static_cast<double>(R_); }
    // The line through the sphere for a column (d = cx - x) or a row (d = cy - y); `minus`
    // left of or above the centre. P is where the line from the sphere's centre through the
    // plane point meets the sphere, on the line; K that point's height above the plane;
    // L = (R - h) + K its height above the sphere's centre. All stored as doubles.
    struct Line {
        long double P, K, L;
    };
    Line line(int coordinate, int d, bool minus) const;
    Line column(int x) const { return line(x, cx_ - x, x < cx_); }
    Line row(int y) const { return line(y, cy_ - y, y < cy_); }
    // Half the height of the affected area on column x, and the row count Round of it.
    double halfHeight(const Line& column) const;
    struct Point {
        double x, y;
    };
    // Unfolded source point of (x, y), off the centre row and column.
    Point source(const Line& column, int x, int y) const;
    // The same with the row's line worked out already.
    Point source(const Line& column, const Line& row, int x, int y) const;
    Point source(int x, int y) const { return source(column(x), x, y); }

  private:
    int cx_, cy_;
    long double R_;   // stored
    long double Rh_;  // R - h
};

}  // namespace pindle
