#include "tests/reference/old/Bulge.h"

#include <cmath>

#include "picture/Precision.h"
#include "tests/reference/old/Sampler.h"

namespace pindle::reference {

// R is the radius of the sphere whose cap over the disc of radius r has height h; the
// sum of squares is a 32-bit integer.
BulgeGeometry::BulgeGeometry(int cx, int cy, int r, int h)
    : cx_(cx),
      cy_(cy),
      r_(r),
      h_(h),
      R_(stored(static_cast<ext>(add32(sq32(h), sq32(r))) / static_cast<ext>(mul32(2, h)))) {}

// Per column: L, the cap's height above the plane at |dx| on the centre row; E = L + R - h,
// its height above the sphere's centre; m, the half chord of the disc on this column.
BulgeGeometry::Column BulgeGeometry::column(int x) const {
    const std::int32_t dx2 = sq32(sub32(cx_, x));
    const ext R = R_;
    const ext L = stored(std::sqrt(R * R - dx2) - R + h_);
    const ext E = stored(L + R - h_);
    const ext a = (R - h_) + L;
    const ext b = R - h_;
    const ext m = stored(std::sqrt(a * a - b * b));
    return {L, E, m};
}

BulgeGeometry::Rows BulgeGeometry::rows(int x) const {
    const Column c = column(x);
    return {Round(cy_ - c.m) + 1, cy_ - 1LL, cy_ + 1LL, Round(cy_ + c.m) - 1};
}

// sx uses the row's T and O with the column's dx, sy the column's L and E with the row's dy.
BulgeGeometry::Point BulgeGeometry::source(const Column& c, int x, int y) const {
    const std::int32_t dx = sub32(cx_, x);
    const std::int32_t dy = sub32(cy_, y);
    const std::int32_t dx2 = sq32(dx);
    const std::int32_t dy2 = sq32(dy);
    const ext R = R_;
    const ext T = stored(std::sqrt(R * R - dy2) - R + h_);
    const ext O = stored(T + R - h_);
    const ext sx = stored(cx_ - (O - T) * dx / std::sqrt(O * O - dx2));
    const ext sy = stored(cy_ - (c.E - c.L) * dy / std::sqrt(c.E * c.E - dy2));
    return {static_cast<double>(sx), static_cast<double>(sy)};
}

BulgeGeometry::Point BulgeGeometry::source(int x, int y) const {
    return source(column(x), x, y);
}

double BulgeGeometry::centreRowSource(int x) const {
    const std::int32_t dx = sub32(cx_, x);
    const ext R = R_;
    return static_cast<double>(stored(cx_ - (R - h_) * dx / std::sqrt(R * R - sq32(dx))));
}

double BulgeGeometry::centreColumnSource(int y) const {
    const std::int32_t dy = sub32(cy_, y);
    const ext R = R_;
    return static_cast<double>(stored(cy_ - (R - h_) * dy / std::sqrt(R * R - sq32(dy))));
}

WarpDestination Sphericalpengzhang(const Picture& picture, int cx, int cy, int r, int h,
                                   ProgressSink& progress) {
    if (picture.isEmpty()) return {};
    fpflags::clear();
    const BulgeGeometry g(cx, cy, r, h);
    fpflags::check();
    WarpDestination dest = WarpDestination::aroundDisc(picture, cx, cy, r);
    const int W = picture.width();
    const int H = picture.height();

    // The four quadrants, one progress step per column: upper left, upper right, lower
    // right, lower left.
    auto quadrant = [&](int first, int last, bool above) {
        for (int x = first; x <= last; ++x) {
            const BulgeGeometry::Column c = g.column(x);
            const std::int64_t top = above ? Round(cy - c.m) + 1 : cy + 1LL;
            const std::int64_t bottom = above ? cy - 1LL : Round(cy + c.m) - 1;
            for (std::int64_t y = top; y <= bottom; ++y) {
                const BulgeGeometry::Point s = g.source(c, x, static_cast<int>(y));
                dest.set(x, y, xiangsujuhe(foldcolumn(s.x, W), foldrow(s.y, H), picture));
            }
            fpflags::check();
            progress.step();
        }
    };
    quadrant(cx - r + 1, cx - 1, true);
    quadrant(cx + 1, cx + r - 1, true);
    quadrant(cx + 1, cx + r - 1, false);
    quadrant(cx - r + 1, cx - 1, false);

    // The centre row and column take whole source pixels: no fold, no interpolation, so a
    // source outside the picture reads the invalid colour and stores black.
    for (int x = cx - r + 1; x <= cx + r - 1; ++x)
        if (x != cx) dest.set(x, cy, picture.pixel(Round(g.centreRowSource(x)), cy));
    for (int y = cy - r + 1; y <= cy + r - 1; ++y)
        if (y != cy) dest.set(cx, y, picture.pixel(cx, Round(g.centreColumnSource(y))));
    fpflags::check();
    return dest;
}

}  // namespace pindle::reference
