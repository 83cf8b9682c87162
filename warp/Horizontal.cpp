#include "warp/Horizontal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "picture/Precision.h"
#include "warp/PassItems.h"
#include "warp/PixelGroups.h"
#include "warp/Sampler.h"
#include "warp/ShrinkColumn.h"
#include "warp/Vertical.h"

namespace pindle {

namespace {

// Far from every limit: a quotient or offset below this rounds to a double and to a 64-bit
// integer without fault.
constexpr ext kSafeMagnitude = 1152921504606846976.0L;  // 2^60
constexpr ext kTameMagnitude = 1099511627776.0L;        // 2^40

}  // namespace

// The vertical expand with rows for columns: one item per row, and the same rule for leaving
// out pixels outside the picture.
void horizontalExpandInto(const Picture& picture, int a, int b, int R, int D,
                          WarpDestination& destination, ProgressSink& progress) {
    fpflags::clear();
    const ExpandGeometry g(a, R, D);
    fpflags::check();
    const int W = picture.width();
    const int H = picture.height();
    const std::int64_t count = std::max<std::int64_t>(0, 2 * static_cast<std::int64_t>(R) - 1);
    auto rowItem = [&](std::int64_t item) {
        const int y = static_cast<int>(b - R + 1 + item);
        const ExpandGeometry::Line line = g.line(b - y);
        const ExpandGeometry::Span columns = g.span(line);
        const bool lineQuiet = fpflags::raised() == 0;
        const double Y = foldrow(y, H);
        const bool rowInside = y >= 0 && y < H;
        const ext SmH = line.S - line.h;
        const ext SS = line.S * line.S;
        auto pixel = [&](std::int64_t x) {
            const ext G = stored(line.E - ((x + line.E) - a));
            const ext radicand = SS - G * G;
            if ((!rowInside || x < 0 || x >= W) && lineQuiet && radicand >= 1 &&
                std::fabs(SmH * G) < kSafeMagnitude)
                return;
            const double X = foldcolumn(static_cast<double>(a - SmH * G / std::sqrt(radicand)), W);
            destination.set(x, y, xiangsujuhe(X, Y, picture));
        };
        // Columns inside the picture eight at a time (see runPixelGroups), the rest one by one.
        constexpr int kLanes = 8;
        auto group = [&](std::int64_t x0) {
            double X[kLanes];
            g.sources<kLanes>(line, x0, X);
            for (int l = 0; l < kLanes; ++l)
                if (!fitsInt64(X[l])) return false;
            for (int l = 0; l < kLanes; ++l)
                destination.set(x0 + l, y, xiangsujuhe(foldcolumn(X[l], W), Y, picture));
            return true;
        };
        runLine<kLanes>(columns.first, columns.last, rowInside ? 0 : 1, rowInside ? W - 1 : 0,
                        group, pixel);
    };
    runPassItems(count, progress, ProgressStep::Step, rowItem);
    fpflags::check();
}

// Passes 1 and 2: the column bands of the vertical shrink, left and then right of the centre,
// each pixel moved along its row by the row's sphere; passes 3 and 4: the centre row left and
// right of column a, sampled without a fold.
void horizontalShrinkInto(const Picture& picture, int a, int b, int R, int D,
                          WarpDestination& destination, ProgressSink& progress) {
    fpflags::clear();
    const ShrinkGeometry g(a, b, R, D);
    fpflags::check();
    const int W = picture.width();
    const int H = picture.height();

    // A row's line depends on the row alone: it is worked out once, with the faults it raises,
    // which are raised again at each pixel that uses it (as working it out there would). Bands
    // lie within R - 1 of row b; a row outside that range (every row, for a
    // radius far beyond any picture) is worked out in place.
    struct RowLine {
        ShrinkGeometry::Line line;
        int faults;
        bool tame;
    };
    const std::int64_t firstRow = static_cast<std::int64_t>(b) - R + 1;
    const std::int64_t rowCount = 2 * static_cast<std::int64_t>(R) - 1;
    std::vector<RowLine> rows;
    if (rowCount > 0 && rowCount <= (1 << 17)) {
        rows.reserve(static_cast<std::size_t>(rowCount));
        for (std::int64_t i = 0; i < rowCount; ++i) {
            fpflags::clear();
            const ShrinkGeometry::Line line = g.row(static_cast<int>(firstRow + i));
            const int faults = fpflags::raised();
            rows.push_back({line, faults,
                            faults == 0 && std::fabs(line.radius) < kTameMagnitude &&
                                std::fabs(line.Q) < kTameMagnitude});
        }
        fpflags::clear();
    }

    const std::int64_t n = std::max<std::int64_t>(0, static_cast<std::int64_t>(R) - 1);
    auto columnItem = [&](std::int64_t item) {
        const int x = static_cast<int>(item < n ? a - R + 1 + item : a + 1 + (item - n));
        const std::int64_t bandRows = g.bandRows(g.column(x));
        const bool columnInside = x >= 0 && x < W;
        // Left out outside the picture: a pixel whose row line is fault-free and tame, with an
        // offset from column a whose square does not wrap; nothing it works out can fault.
        const bool offsetQuiet = std::abs(a - x) <= 46340;
        auto pixel = [&](std::int64_t y) {
            const std::int64_t index = y - firstRow;
            ShrinkGeometry::Line line;
            if (index >= 0 && index < static_cast<std::int64_t>(rows.size())) {
                const RowLine& row = rows[static_cast<std::size_t>(index)];
                if ((!columnInside || y < 0 || y >= H) && row.tame && offsetQuiet) return;
                fpflags::raise(row.faults);
                line = row.line;
            } else {
                line = g.row(static_cast<int>(y));
            }
            const double X = foldcolumn(ShrinkGeometry::moved(x, line, a - x), W);
            const double Y = foldrow(static_cast<double>(y), H);
            destination.set(x, y, xiangsujuhe(X, Y, picture));
        };
        // Rows inside the picture and the row table eight at a time (see runPixelGroups),
        // the rest one by one.
        constexpr int kLanes = 8;
        const int dx = a - x;
        auto group = [&](std::int64_t y0) {
            const RowLine* row = &rows[static_cast<std::size_t>(y0 - firstRow)];
            int xs[kLanes], ds[kLanes];
            const ShrinkGeometry::Line* lines[kLanes];
            double X[kLanes];
            for (int l = 0; l < kLanes; ++l) {
                if (row[l].faults != 0) return false;
                xs[l] = x;
                ds[l] = dx;
                lines[l] = &row[l].line;
            }
            ShrinkGeometry::movedGroup<kLanes>(xs, lines, ds, X);
            for (int l = 0; l < kLanes; ++l)
                if (!fitsInt64(X[l])) return false;
            for (int l = 0; l < kLanes; ++l)
                destination.set(x, y0 + l,
                                xiangsujuhe(foldcolumn(X[l], W),
                                            foldrow(static_cast<double>(y0 + l), H), picture));
            return true;
        };
        const std::int64_t tableLast = firstRow + static_cast<std::int64_t>(rows.size()) - 1;
        auto rowsOf = [&](std::int64_t top, std::int64_t bottom) {
            runLine<kLanes>(top, bottom, columnInside ? std::max<std::int64_t>(0, firstRow) : 1,
                            columnInside ? std::min<std::int64_t>(H - 1LL, tableLast) : 0, group,
                            pixel);
        };
        rowsOf(b - bandRows + 1, b - 1LL);
        rowsOf(b + 1LL, b + bandRows - 1);
    };
    runPassItems(2 * n, progress, ProgressStep::Step, columnItem);

    for (int x = a - R + 1; x <= a - 1; ++x)
        destination.set(x, b, xiangsujuhe(g.centreRowSource(x), b, picture));
    for (int x = a + 1; x <= a + R - 1; ++x)
        destination.set(x, b, xiangsujuhe(g.centreRowSource(x), b, picture));
    fpflags::check();
}

WarpDestination Horizontalpengzhang(const Picture& picture, int a, int b, int R, int D,
                                    ProgressSink& progress) {
    if (picture.isEmpty()) return {};
    WarpDestination destination = WarpDestination::aroundDisc(picture, a, b, R);
    horizontalExpandInto(picture, a, b, R, D, destination, progress);
    return destination;
}

WarpDestination Horizontalshousuo(const Picture& picture, int a, int b, int R, int D,
                                  ProgressSink& progress) {
    if (picture.isEmpty()) return {};
    WarpDestination destination = WarpDestination::aroundDisc(picture, a, b, R);
    horizontalShrinkInto(picture, a, b, R, D, destination, progress);
    return destination;
}

}  // namespace pindle
