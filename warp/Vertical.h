#pragma once

#include <cmath>
#include <cstdint>

#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle {

// Vertical expand: magnifies the disc of radius R around (a, b) along its columns, as if the
// disc were the cap of height D of a sphere seen from the centre of each column's section.
// Steps `progress` once per column (2R - 1 times). Throws ArithmeticError ("Invalid floating
// point operation") when R and D are too close (always when R = D); nothing is returned then.
WarpDestination Verticalpengzhang(const Picture& picture, int a, int b, int R, int D,
                                  ProgressSink& progress);

// Vertical shrink: compresses the disc's content along its columns toward row b, which keeps
// its colours. Steps `progress` once per column off the centre column (2R - 2 times).
WarpDestination Verticalshousuo(const Picture& picture, int a, int b, int R, int D,
                                ProgressSink& progress);

// The same passes writing into a destination of the caller's; any destination that holds the
// pass's box gives the same picture after the commit (tests compare with the whole picture).
void verticalExpandInto(const Picture& picture, int a, int b, int R, int D,
                        WarpDestination& destination, ProgressSink& progress);
void verticalShrinkInto(const Picture& picture, int a, int b, int R, int D,
                        WarpDestination& destination, ProgressSink& progress);

// The geometry of the expand along one line of the disc, shared with the horizontal expand
// (which swaps rows and columns). `centre` is the disc's centre on the axis along which the
// content moves: b for the vertical expand, a for the horizontal one.
class ExpandGeometry {
  public:
    ExpandGeometry(int centre, int R, int D);

    double sphereRadius() const { return static_cast<double>(C_); }

    // For the line at offset t from the centre (t = a - x for a column, b - y for a row): h,
    // the sphere's height above the plane on the centre line; S, the radius of the sphere's
    // section in this line's plane; E, half the line's chord through the disc. All stored.
    struct Line {
        long double h, S, E;
    };
    Line line(int t) const;

    // The positions written on the line: Round(centre - E) .. Round(centre + E).
    struct Span {
        std::int64_t first, last;
    };
    Span span(const Line& line) const;

    // The unfolded source coordinate for position p on the line (stored).
    double source(const Line& line, std::int64_t p) const;
    // The same for the N positions p0 .. p0 + N - 1, worked out side by side so that the
    // processor overlaps their roots and divisions; each with source()'s operations.
    template <int N>
    void sources(const Line& line, std::int64_t p0, double* out) const {
        const long double SmH = line.S - line.h;
        const long double SS = line.S * line.S;
        for (int l = 0; l < N; ++l) {
            const long double G = static_cast<double>(line.E - ((p0 + l + line.E) - centre_));
            out[l] = static_cast<double>(centre_ - SmH * G / std::sqrt(SS - G * G));
        }
    }

  private:
    int centre_;
    int D_;
    long double C_;  // stored
};

}  // namespace pindle
