#include "warp/Bulge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/Precision.h"
#include "warp/PassItems.h"
#include "warp/PixelGroups.h"
#include "warp/Sampler.h"

namespace pindle {

// R is the radius of the sphere whose cap over the disc of radius r has height h; the
// sum of squares is a 32-bit integer.
BulgeGeometry::BulgeGeometry(int cx, int cy, int r, int h)
    : cx_(cx),
      cy_(cy),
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

namespace {

// The quantities of one row, worked out once for all the columns that cross it: O - T and O*O
// for sx, dy and dy*dy for sy, and the faults that working out T and O raised.
struct BulgeRow {
    ext OmT, OO, dy, dy2;
    int faults;
};

// A sum or difference of whole coordinates and a quotient below this stays a whole number's
// distance from any limit: rounding it to a double and to a 64-bit integer cannot fail.
constexpr ext kSafeMagnitude = 1152921504606846976.0L;  // 2^60

}  // namespace

WarpDestination Sphericalpengzhang(const Picture& picture, int cx, int cy, int r, int h,
                                   ProgressSink& progress) {
    if (picture.isEmpty()) return {};
    fpflags::clear();
    const BulgeGeometry g(cx, cy, r, h);
    fpflags::check();
    WarpDestination dest = WarpDestination::aroundDisc(picture, cx, cy, r);
    const int W = picture.width();
    const int H = picture.height();
    const ext R = g.R_;

    // The rows a column can reach lie within r + 1 of the centre (its half chord m is about
    // sqrt(r^2 - dx^2)); a row outside the table, or every row for a radius far beyond any
    // picture (whose table would be too large to hold), is worked out in place.
    const std::int64_t firstRow = static_cast<std::int64_t>(cy) - r - 1;
    const std::int64_t rowCount =
        r >= 0 && r <= (1 << 16) ? 2 * static_cast<std::int64_t>(r) + 3 : 0;
    std::vector<BulgeRow> rows(static_cast<std::size_t>(rowCount));
    for (std::int64_t i = 0; i < rowCount; ++i) {
        const std::int32_t dy = sub32(cy, static_cast<int>(firstRow + i));
        const std::int32_t dy2 = sq32(dy);
        fpflags::clear();
        const ext T = stored(std::sqrt(R * R - dy2) - R + h);
        const ext O = stored(T + R - h);
        rows[static_cast<std::size_t>(i)] = {O - T, O * O, static_cast<ext>(dy),
                                             static_cast<ext>(dy2), fpflags::raised()};
    }
    fpflags::clear();

    // The four quadrants, one progress step per column: upper left, upper right, lower right,
    // lower left. Item i is column i % n of quadrant i / n.
    const int left = cx - r + 1;
    const int right = cx + 1;
    const std::int64_t n = std::max<std::int64_t>(0, static_cast<std::int64_t>(r) - 1);
    auto column = [&](std::int64_t item) {
        const std::int64_t quadrant = item / n;
        const bool above = quadrant < 2;
        const int x = static_cast<int>((quadrant == 0 || quadrant == 3 ? left : right) + item % n);
        const BulgeGeometry::Column c = g.column(x);
        const std::int64_t top = above ? Round(cy - c.m) + 1 : cy + 1LL;
        const std::int64_t bottom = above ? cy - 1LL : Round(cy + c.m) - 1;
        const std::int32_t dxi = sub32(cx, x);
        const ext dx = dxi;
        const ext dx2 = sq32(dxi);
        const ext EmL = c.E - c.L;
        const ext EE = c.E * c.E;
        const bool columnInside = x >= 0 && x < W;
        auto pixel = [&](std::int64_t y) {
            const std::int64_t index = y - firstRow;
            if (index < 0 || index >= rowCount) {
                const BulgeGeometry::Point s = g.source(c, x, static_cast<int>(y));
                dest.set(x, y, xiangsujuhe(foldcolumn(s.x, W), foldrow(s.y, H), picture));
                return;
            }
            const BulgeRow& row = rows[static_cast<std::size_t>(index)];
            // A pixel outside the picture is written nowhere; it is left out when working it
            // out could raise no fault (the radicands at least 1, the offsets far from any
            // limit), so that leaving it out cannot change which error the pass reports.
            if (!columnInside || y < 0 || y >= H) {
                if (row.faults == 0 && row.OO - dx2 >= 1 && EE - row.dy2 >= 1 &&
                    std::fabs(row.OmT * dx) < kSafeMagnitude &&
                    std::fabs(EmL * row.dy) < kSafeMagnitude)
                    return;
            }
            fpflags::raise(row.faults);
            const double sx = static_cast<double>(cx - row.OmT * dx / std::sqrt(row.OO - dx2));
            const double sy = static_cast<double>(cy - EmL * row.dy / std::sqrt(EE - row.dy2));
            dest.set(x, y, xiangsujuhe(foldcolumn(sx, W), foldrow(sy, H), picture));
        };
        // Inside the picture and the row table, eight pixels at a time (see runPixelGroups);
        // the rest one at a time.
        constexpr int kLanes = 8;
        runLine<kLanes>(
            top, bottom, columnInside ? std::max<std::int64_t>(0, firstRow) : 1,
            columnInside ? std::min<std::int64_t>(H - 1LL, firstRow + rowCount - 1) : 0,
            [&](std::int64_t y0) {
                const BulgeRow* row = &rows[static_cast<std::size_t>(y0 - firstRow)];
                int faults = 0;
                for (int l = 0; l < kLanes; ++l) faults |= row[l].faults;
                if (faults != 0) return false;
                double sx[kLanes], sy[kLanes];
                for (int l = 0; l < kLanes; ++l)
                    sx[l] = static_cast<double>(cx - row[l].OmT * dx / std::sqrt(row[l].OO - dx2));
                for (int l = 0; l < kLanes; ++l)
                    sy[l] = static_cast<double>(cy - EmL * row[l].dy / std::sqrt(EE - row[l].dy2));
                for (int l = 0; l < kLanes; ++l)
                    if (!fitsInt64(sx[l]) || !fitsInt64(sy[l])) return false;
                for (int l = 0; l < kLanes; ++l)
                    dest.set(x, y0 + l,
                             xiangsujuhe(foldcolumn(sx[l], W), foldrow(sy[l], H), picture));
                return true;
            },
            pixel);
    };
    runPassItems(4 * n, progress, ProgressStep::Step, column);

    // The centre row and column take whole source pixels: no fold, no interpolation, so a
    // source outside the picture reads the invalid colour and stores black.
    for (int x = cx - r + 1; x <= cx + r - 1; ++x)
        if (x != cx) dest.set(x, cy, picture.pixel(Round(g.centreRowSource(x)), cy));
    for (int y = cy - r + 1; y <= cy + r - 1; ++y)
        if (y != cy) dest.set(cx, y, picture.pixel(cx, Round(g.centreColumnSource(y))));
    fpflags::check();
    return dest;
}

}  // namespace pindle
