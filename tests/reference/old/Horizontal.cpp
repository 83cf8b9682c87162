#include "tests/reference/old/Horizontal.h"

#include <optional>
#include <vector>

#include "picture/Precision.h"
#include "tests/reference/old/Sampler.h"
#include "tests/reference/old/ShrinkColumn.h"
#include "tests/reference/old/Vertical.h"

namespace pindle::reference {

void horizontalExpandInto(const Picture& picture, int a, int b, int R, int D,
                          WarpDestination& destination, ProgressSink& progress) {
    fpflags::clear();
    const ExpandGeometry g(a, R, D);
    fpflags::check();
    const int W = picture.width();
    const int H = picture.height();
    for (int y = b - R + 1; y <= b + R - 1; ++y) {
        const ExpandGeometry::Line line = g.line(b - y);
        const ExpandGeometry::Span columns = g.span(line);
        const double Y = foldrow(y, H);
        for (std::int64_t x = columns.first; x <= columns.last; ++x) {
            const double X = foldcolumn(g.source(line, x), W);
            destination.set(x, y, xiangsujuhe(X, Y, picture));
        }
        fpflags::check();
        progress.step();
    }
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

    // A row's line depends on the row alone; it is worked out the first time a band reaches
    // the row and kept, so each row's square roots are taken once. Bands lie within R - 1 of
    // row b; a row outside that range (or every row, for a radius far beyond any picture) is
    // worked out afresh each time.
    const std::int64_t firstRow = static_cast<std::int64_t>(b) - R + 1;
    const std::int64_t rowCount = 2 * static_cast<std::int64_t>(R) - 1;
    std::vector<std::optional<ShrinkGeometry::Line>> rows(
        static_cast<std::size_t>(rowCount > 0 && rowCount <= (1 << 20) ? rowCount : 0));
    auto rowLine = [&](std::int64_t y) -> ShrinkGeometry::Line {
        const std::int64_t index = y - firstRow;
        if (index < 0 || index >= static_cast<std::int64_t>(rows.size()))
            return g.row(static_cast<int>(y));
        std::optional<ShrinkGeometry::Line>& line = rows[static_cast<std::size_t>(index)];
        if (!line) line = g.row(static_cast<int>(y));
        return *line;
    };

    auto columns = [&](int first, int last) {
        for (int x = first; x <= last; ++x) {
            const std::int64_t n = g.bandRows(g.column(x));
            auto pixel = [&](std::int64_t y) {
                const double X = foldcolumn(ShrinkGeometry::moved(x, rowLine(y), a - x), W);
                const double Y = foldrow(static_cast<double>(y), H);
                destination.set(x, y, xiangsujuhe(X, Y, picture));
            };
            for (std::int64_t y = b - n + 1; y <= b - 1; ++y) pixel(y);
            for (std::int64_t y = b + 1LL; y <= b + n - 1; ++y) pixel(y);
            fpflags::check();
            progress.step();
        }
    };
    columns(a - R + 1, a - 1);
    columns(a + 1, a + R - 1);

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

}  // namespace pindle::reference
