#include "tests/reference/old/Pinch.h"

#include <cmath>

#include "picture/Precision.h"
#include "tests/reference/old/Sampler.h"

namespace pindle::reference {

PinchGeometry::PinchGeometry(int cx, int cy, int r, int h)
    : cx_(cx),
      cy_(cy),
      R_(stored(static_cast<ext>(add32(sq32(r), sq32(h))) / static_cast<ext>(mul32(2, h)))),
      Rh_(R_ - h) {}

PinchGeometry::Line PinchGeometry::line(int coordinate, int d, bool minus) const {
    const std::int32_t d2 = sq32(d);
    const ext D = std::sqrt(Rh_ * Rh_ + d2);
    const ext step = (R_ - D) / std::sqrt(Rh_ * Rh_ / d2 + 1);
    const ext P = stored(minus ? coordinate - step : coordinate + step);
    const ext K = stored((coordinate - P) * Rh_ / d);
    const ext L = stored(Rh_ + K);
    return {P, K, L};
}

double PinchGeometry::halfHeight(const Line& column) const {
    return static_cast<double>(stored(std::sqrt(column.L * column.L - Rh_ * Rh_)));
}

namespace {

// One axis of the source point: the perpendicular line's L and K with this axis's offset.
ext pinchAxis(int coordinate, const PinchGeometry::Line& other, std::int32_t d2, bool minus) {
    const ext a = other.L - other.K;
    const ext step = (other.L - std::sqrt(a * a + d2)) / std::sqrt(a * a / d2 + 1);
    return stored(minus ? coordinate - step : coordinate + step);
}

}  // namespace

PinchGeometry::Point PinchGeometry::source(const Line& column, int x, int y) const {
    const Line r = row(y);
    const ext sx = pinchAxis(x, r, sq32(sub32(cx_, x)), x < cx_);
    const ext sy = pinchAxis(y, column, sq32(sub32(cy_, y)), y < cy_);
    return {static_cast<double>(sx), static_cast<double>(sy)};
}

WarpDestination Sphericalshousuo(const Picture& picture, int cx, int cy, int r, int h,
                                 ProgressSink& progress) {
    if (picture.isEmpty()) return {};
    fpflags::clear();
    const PinchGeometry g(cx, cy, r, h);
    fpflags::check();
    WarpDestination dest = WarpDestination::aroundDisc(picture, cx, cy, r);
    const int W = picture.width();
    const int H = picture.height();

    // Each column from its top rows to its bottom rows, left columns first; the rows are
    // counted from the centre, so a column covers cy - n + 1 .. cy + n - 1 without cy.
    auto columns = [&](int first, int last) {
        for (int x = first; x <= last; ++x) {
            const PinchGeometry::Line column = g.column(x);
            const std::int64_t n = Round(g.halfHeight(column));
            auto pixel = [&](std::int64_t y) {
                const PinchGeometry::Point s = g.source(column, x, static_cast<int>(y));
                dest.set(x, y, xiangsujuhe(foldcolumn(s.x, W), foldrow(s.y, H), picture));
            };
            for (std::int64_t y = cy - n + 1; y <= cy - 1; ++y) pixel(y);
            for (std::int64_t y = cy + 1LL; y <= cy + n - 1; ++y) pixel(y);
            fpflags::check();
            progress.step();
        }
    };
    columns(cx - r + 1, cx - 1);
    columns(cx + 1, cx + r - 1);

    // The centre row and column take whole source pixels, unfolded: a source outside the
    // picture reads the invalid colour and stores black.
    for (int x = cx - r + 1; x <= cx + r - 1; ++x)
        if (x != cx) dest.set(x, cy, picture.pixel(Round(g.column(x).P), cy));
    for (int y = cy - r + 1; y <= cy + r - 1; ++y)
        if (y != cy) dest.set(cx, y, picture.pixel(cx, Round(g.row(y).P)));
    fpflags::check();
    return dest;
}

}  // namespace pindle::reference
