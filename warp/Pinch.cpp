#include "warp/Pinch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/Precision.h"
#include "warp/PassItems.h"
#include "warp/Sampler.h"

namespace pindle {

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
    return source(column, row(y), x, y);
}

PinchGeometry::Point PinchGeometry::source(const Line& column, const Line& r, int x, int y) const {
    const ext sx = pinchAxis(x, r, sq32(sub32(cx_, x)), x < cx_);
    const ext sy = pinchAxis(y, column, sq32(sub32(cy_, y)), y < cy_);
    return {static_cast<double>(sx), static_cast<double>(sy)};
}

namespace {

// A line of the sphere with the faults that working it out raised, and whether values that
// come from it stay far from every limit (so that pixels using it cannot fault).
struct CheckedLine {
    PinchGeometry::Line line;
    int faults;
    bool tame;
};

constexpr ext kTameMagnitude = 1099511627776.0L;  // 2^40

CheckedLine checkedLine(const PinchGeometry& g, bool isRow, int coordinate) {
    fpflags::clear();
    const PinchGeometry::Line line = isRow ? g.row(coordinate) : g.column(coordinate);
    const int faults = fpflags::raised();
    const bool tame = faults == 0 && std::fabs(line.L) < kTameMagnitude &&
                      std::fabs(line.K) < kTameMagnitude && std::fabs(line.P) < kTameMagnitude;
    return {line, faults, tame};
}

}  // namespace

WarpDestination Sphericalshousuo(const Picture& picture, int cx, int cy, int r, int h,
                                 ProgressSink& progress) {
    if (picture.isEmpty()) return {};
    fpflags::clear();
    const PinchGeometry g(cx, cy, r, h);
    fpflags::check();
    WarpDestination dest = WarpDestination::aroundDisc(picture, cx, cy, r);
    const int W = picture.width();
    const int H = picture.height();

    // Each row's line, worked out once for all the columns that cross it; the faults it
    // raised are raised again where a pixel uses it. Rows beyond the table (every row, for a
    // radius far beyond any picture) are worked out in place.
    const std::int64_t firstRow = static_cast<std::int64_t>(cy) - r - 1;
    const std::int64_t rowCount =
        r >= 0 && r <= (1 << 16) ? 2 * static_cast<std::int64_t>(r) + 3 : 0;
    std::vector<CheckedLine> rows;
    rows.reserve(static_cast<std::size_t>(rowCount));
    for (std::int64_t i = 0; i < rowCount; ++i)
        rows.push_back(checkedLine(g, true, static_cast<int>(firstRow + i)));
    fpflags::clear();

    // Each column from its top rows to its bottom rows, left columns first; the rows are
    // counted from the centre, so a column covers cy - n + 1 .. cy + n - 1 without cy.
    const std::int64_t n = std::max<std::int64_t>(0, static_cast<std::int64_t>(r) - 1);
    auto columnItem = [&](std::int64_t item) {
        const int x = static_cast<int>(item < n ? cx - r + 1 + item : cx + 1 + (item - n));
        const PinchGeometry::Line column = g.column(x);
        const std::int64_t rowsHalf = Round(g.halfHeight(column));
        // Outside the picture a pixel is left out when nothing it works out can fault: its
        // row and column lines are fault-free and tame, and its offsets are not 0 (nor
        // so large that their squares wrap round).
        const bool columnTame = r <= 46340 && fpflags::raised() == 0 &&
                                std::fabs(column.L) < kTameMagnitude &&
                                std::fabs(column.K) < kTameMagnitude;
        const bool columnInside = x >= 0 && x < W;
        const std::int32_t dx2 = sq32(sub32(cx, x));
        auto pixel = [&](std::int64_t y) {
            const std::int64_t index = y - firstRow;
            if (index < 0 || index >= rowCount) {
                const PinchGeometry::Point s = g.source(column, x, static_cast<int>(y));
                dest.set(x, y, xiangsujuhe(foldcolumn(s.x, W), foldrow(s.y, H), picture));
                return;
            }
            const CheckedLine& row = rows[static_cast<std::size_t>(index)];
            if ((!columnInside || y < 0 || y >= H) && columnTame && row.tame && dx2 > 0) return;
            fpflags::raise(row.faults);
            const PinchGeometry::Point s = g.source(column, row.line, x, static_cast<int>(y));
            dest.set(x, y, xiangsujuhe(foldcolumn(s.x, W), foldrow(s.y, H), picture));
        };
        for (std::int64_t y = cy - rowsHalf + 1; y <= cy - 1; ++y) pixel(y);
        for (std::int64_t y = cy + 1LL; y <= cy + rowsHalf - 1; ++y) pixel(y);
    };
    runPassItems(2 * n, progress, ProgressStep::Step, columnItem);

    // The centre row and column take whole source pixels, unfolded: a source outside the
    // picture reads the invalid colour and stores black.
    for (int x = cx - r + 1; x <= cx + r - 1; ++x)
        if (x != cx) dest.set(x, cy, picture.pixel(Round(g.column(x).P), cy));
    for (int y = cy - r + 1; y <= cy + r - 1; ++y)
        if (y != cy) dest.set(cx, y, picture.pixel(cx, Round(g.row(y).P)));
    fpflags::check();
    return dest;
}

}  // namespace pindle
