#pragma once

#include <cmath>
#include <cstdint>

namespace pindle {

// The radius of the sphere whose cap over the disc of radius R has height D, shared by the
// vertical and horizontal expand and shrink: C = (D*D + R*R) / (2*D) with an integer
// numerator and divisor, stored as a double.
long double capSphereRadius(int R, int D);

// The geometry that the vertical and the horizontal shrink share. The sphere of radius C has
// its centre C - D below the picture plane under (a, b). A line of the disc (a column x, or
// a row y) is seen through that centre: `centre` is the point of the line to which the plane
// point at offset d = a - x (or b - y) is drawn, `Q` how far it lies from the plane point
// scaled onto the sphere, and `radius` = (C - D) + Q the line's own sphere radius. The
// vertical shrink moves rows within a column's band with the column's radius; the horizontal
// shrink walks the same column bands and moves columns with the row's radius.
class ShrinkGeometry {
  public:
    ShrinkGeometry(int a, int b, int R, int D);

    double sphereRadius() const { return static_cast<double>(C_); }

    // Xc (or Yr), Q and Rc (or Rr) of one line, each stored as a double.
    struct Line {
        long double centre, Q, radius;
    };
    // `coordinate` is x (or y), d = a - x (or b - y), never 0; the shift goes toward the
    // disc's centre, so it is subtracted when d > 0.
    Line line(int coordinate, int d) const;
    Line column(int x) const { return line(x, a_ - x); }
    Line row(int y) const { return line(y, b_ - y); }

    // Hc: half the height of the band that a column writes (stored), and n = Round(Hc): the
    // column writes rows b - n + 1 .. b + n - 1 except b.
    double halfBand(const Line& column) const;
    std::int64_t bandRows(const Line& column) const;

    // A coordinate moved away from the centre along the line it lies on, by that line's
    // sphere: coordinate -/+ (L - sqrt((L - Q)^2 + d^2)) / sqrt((L - Q)^2 / d^2 + 1), stored,
    // with L the radius and Q the offset of the perpendicular line, d the offset of the
    // moved coordinate from the centre (never 0).
    static double moved(int coordinate, const Line& across, int d);
    // moved() for N coordinates, step by step side by side so that the processor overlaps
    // their roots and divisions; each with the same operations in the same order.
    template <int N>
    static void movedGroup(const int* coordinate, const Line* const* across, const int* d,
                           double* out) {
        long double num[N], den[N];
        for (int l = 0; l < N; ++l) {
            const long double L = across[l]->radius;
            const long double depth = L - across[l]->Q;
            const std::int32_t d2 = squared(d[l]);
            num[l] = L - std::sqrt(depth * depth + d2);
            den[l] = std::sqrt(depth * depth / d2 + 1);
        }
        for (int l = 0; l < N; ++l) {
            const long double step = num[l] / den[l];
            out[l] = static_cast<double>(static_cast<long double>(
                static_cast<double>(d[l] > 0 ? coordinate[l] - step : coordinate[l] + step)));
        }
    }

    // Source points, unfolded. Vertical shrink: the row that (x, y) takes inside its column's
    // band, and the row for (a, y) in the centre column. Horizontal shrink: the column that
    // (x, y) takes inside a band, and the column for (x, b) in the centre row.
    double verticalSource(int x, int y) const { return moved(y, column(x), b_ - y); }
    double centreColumnSource(int y) const { return static_cast<double>(row(y).centre); }
    double horizontalSource(int x, int y) const { return moved(x, row(y), a_ - x); }
    double centreRowSource(int x) const { return static_cast<double>(column(x).centre); }

  private:
    // d*d wrapping round in 32 bits.
    static std::int32_t squared(int d) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(d) *
                                         static_cast<std::uint32_t>(d));
    }
    int a_, b_;
    long double C_;      // stored
    long double depth_;  // C - D: the depth of the sphere's centre below the plane
};

}  // namespace pindle
