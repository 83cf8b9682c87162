#include "tests/reference/old/ShrinkColumn.h"

#include <cmath>

#include "picture/Precision.h"

namespace pindle::reference {

long double capSphereRadius(int R, int D) {
    return stored(static_cast<ext>(add32(sq32(D), sq32(R))) / static_cast<ext>(mul32(2, D)));
}

namespace {

// (L - sqrt(depth^2 + d2)) / sqrt(depth^2 / d2 + 1): how far a line's point moves for the
// offset d (d2 = d*d, a 32-bit integer) on a sphere of radius L whose centre lies `depth`
// below the plane.
ext shift(ext L, ext depth, std::int32_t d2) {
    return (L - std::sqrt(depth * depth + d2)) / std::sqrt(depth * depth / d2 + 1);
}

}  // namespace

ShrinkGeometry::ShrinkGeometry(int a, int b, int R, int D)
    : a_(a), b_(b), C_(capSphereRadius(R, D)), depth_(C_ - D) {}

ShrinkGeometry::Line ShrinkGeometry::line(int coordinate, int d) const {
    const ext step = shift(C_, depth_, sq32(d));
    const ext centre = stored(d > 0 ? coordinate - step : coordinate + step);
    const ext Q = stored((coordinate - centre) * depth_ / d);
    const ext radius = stored(depth_ + Q);
    return {centre, Q, radius};
}

double ShrinkGeometry::halfBand(const Line& column) const {
    return static_cast<double>(stored(std::sqrt(column.radius * column.radius - depth_ * depth_)));
}

std::int64_t ShrinkGeometry::bandRows(const Line& column) const {
    return Round(halfBand(column));
}

double ShrinkGeometry::moved(int coordinate, const Line& across, int d) {
    const ext step = shift(across.radius, across.radius - across.Q, sq32(d));
    return static_cast<double>(stored(d > 0 ? coordinate - step : coordinate + step));
}

}  // namespace pindle::reference
