#pragma once

#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle {

// Spherical twirl: turns the disc of radius r around (cx, cy), each pixel taking its colour
// from a point displaced along the tangent by an arc-shaped profile that is 0 at the centre
// and the rim and h halfway out. Sphericalyouxuan turns clockwise on the screen,
// Sphericalzuoxuan counter-clockwise. Steps `progress` once per column of the four quadrant
// passes. A depth of 0 changes nothing.
WarpDestination Sphericalyouxuan(const Picture& picture, int cx, int cy, int r, int h,
                                 ProgressSink& progress);
WarpDestination Sphericalzuoxuan(const Picture& picture, int cx, int cy, int r, int h,
                                 ProgressSink& progress);

// The geometry of one twirl, as the passes use it; tests read the numbers from here.
class TwirlGeometry {
  public:
    // h must not be 0.
    TwirlGeometry(int cx, int cy, int r, int h, bool clockwise);
    // Radius of the profile's circle through (0, 0), (r/2, h) and (r, 0).
    double profileRadius() const { return static_cast<double>(S_); }
    // The displacement at distance rho from the centre.
    double displacement(long double rho) const;
    // Half chord of the disc on column x.
    double halfChord(int x) const;
    struct Point {
        double x, y;
    };
    // Source point of (x, y) off the centre row and column (to be folded), and of a pixel
    // of the centre row or column (sampled as it is).
    Point source(int x, int y) const;
    // The same for the N pixels (x, y0) to (x, y0 + N - 1), into out[0..N-1].
    template <int N>
    void sources(int x, int y0, Point* out) const;
    Point centreSource(int x, int y) const;

  private:
    int cx_, cy_, r_, h_;
    long double S_;  // stored
    bool clockwise_;
};

}  // namespace pindle
