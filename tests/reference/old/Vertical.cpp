#include "tests/reference/old/Vertical.h"

#include <cmath>

#include "picture/Precision.h"
#include "tests/reference/old/Sampler.h"
#include "tests/reference/old/ShrinkColumn.h"

namespace pindle::reference {

ExpandGeometry::ExpandGeometry(int centre, int R, int D)
    : centre_(centre), D_(D), C_(capSphereRadius(R, D)) {}

// h = sqrt(C^2 - t^2) - C + D; S = (h + C) - D, which is sqrt(C^2 - t^2) again after one
// more rounding; E = sqrt(((C - D) + h)^2 - (C - D)^2), which is sqrt(R^2 - t^2).
ExpandGeometry::Line ExpandGeometry::line(int t) const {
    const ext C = C_;
    const ext h = stored(std::sqrt(C * C - sq32(t)) - C + D_);
    const ext S = stored((h + C) - D_);
    const ext up = (C - D_) + h;
    const ext depth = C - D_;
    const ext E = stored(std::sqrt(up * up - depth * depth));
    return {h, S, E};
}

ExpandGeometry::Span ExpandGeometry::span(const Line& line) const {
    return {Round(centre_ - line.E), Round(centre_ + line.E)};
}

// G is centre - p, formed through E so that it is the same double the chord gives; S - h is
// C - D up to rounding. The end rows of a chord can lie up to half a pixel beyond E, so
// S*S - G*G can be negative (or 0 with G = S): the square root or the 0/0 then raises the
// invalid operation that stops the pass.
double ExpandGeometry::source(const Line& line, std::int64_t p) const {
    const ext G = stored(line.E - ((p + line.E) - centre_));
    return static_cast<double>(
        stored(centre_ - (line.S - line.h) * G / std::sqrt(line.S * line.S - G * G)));
}

void verticalExpandInto(const Picture& picture, int a, int b, int R, int D,
                        WarpDestination& destination, ProgressSink& progress) {
    fpflags::clear();
    const ExpandGeometry g(b, R, D);
    fpflags::check();
    const int W = picture.width();
    const int H = picture.height();
    for (int x = a - R + 1; x <= a + R - 1; ++x) {
        const ExpandGeometry::Line line = g.line(a - x);
        const ExpandGeometry::Span rows = g.span(line);
        const double X = foldcolumn(x, W);
        for (std::int64_t y = rows.first; y <= rows.last; ++y) {
            const double Y = foldrow(g.source(line, y), H);
            destination.set(x, y, xiangsujuhe(X, Y, picture));
        }
        fpflags::check();
        progress.step();
    }
    fpflags::check();
}

// Passes 1 and 2: the columns left and then right of the centre, each moving rows within its
// band; passes 3 and 4: the centre column above and below row b, sampled without a fold.
void verticalShrinkInto(const Picture& picture, int a, int b, int R, int D,
                        WarpDestination& destination, ProgressSink& progress) {
    fpflags::clear();
    const ShrinkGeometry g(a, b, R, D);
    fpflags::check();
    const int W = picture.width();
    const int H = picture.height();
    auto columns = [&](int first, int last) {
        for (int x = first; x <= last; ++x) {
            const ShrinkGeometry::Line column = g.column(x);
            const std::int64_t n = g.bandRows(column);
            auto pixel = [&](std::int64_t y) {
                const int v = static_cast<int>(b - y);
                const double X = foldcolumn(x, W);
                const double Y = foldrow(ShrinkGeometry::moved(static_cast<int>(y), column, v), H);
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

    for (int y = b - R + 1; y <= b - 1; ++y)
        destination.set(a, y, xiangsujuhe(a, g.centreColumnSource(y), picture));
    for (int y = b + 1; y <= b + R - 1; ++y)
        destination.set(a, y, xiangsujuhe(a, g.centreColumnSource(y), picture));
    fpflags::check();
}

// The expand's rows reach Round(b +/- E) with E <= R; the shrink's stay within R - 1 of b.
WarpDestination Verticalpengzhang(const Picture& picture, int a, int b, int R, int D,
                                  ProgressSink& progress) {
    if (picture.isEmpty()) return {};
    WarpDestination destination = WarpDestination::aroundDisc(picture, a, b, R);
    verticalExpandInto(picture, a, b, R, D, destination, progress);
    return destination;
}

WarpDestination Verticalshousuo(const Picture& picture, int a, int b, int R, int D,
                                ProgressSink& progress) {
    if (picture.isEmpty()) return {};
    WarpDestination destination = WarpDestination::aroundDisc(picture, a, b, R);
    verticalShrinkInto(picture, a, b, R, D, destination, progress);
    return destination;
}

}  // namespace pindle::reference
