#include "warp/Vertical.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "picture/Precision.h"
#include "warp/PassItems.h"
#include "warp/PixelGroups.h"
#include "warp/Sampler.h"
#include "warp/ShrinkColumn.h"

namespace pindle {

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

namespace {

// Far from every limit: a quotient or offset below this rounds to a double and to a 64-bit
// integer without fault.
constexpr ext kSafeMagnitude = 1152921504606846976.0L;  // 2^60
constexpr ext kTameMagnitude = 1099511627776.0L;        // 2^40

}  // namespace

// The column's line (h, S, E) is worked out at the column's start; per pixel, G and the
// quotient with S - h and S*S taken once per column. A pixel outside the picture is written
// nowhere: it is left out when its own arithmetic cannot fault (the line fault-free, the
// radicand at least 1, the quotient far from any limit), so that the pass reports the same
// error as when every pixel is worked out.
void verticalExpandInto(const Picture& picture, int a, int b, int R, int D,
                        WarpDestination& destination, ProgressSink& progress) {
    fpflags::clear();
    const ExpandGeometry g(b, R, D);
    fpflags::check();
    const int W = picture.width();
    const int H = picture.height();
    const std::int64_t count = std::max<std::int64_t>(0, 2 * static_cast<std::int64_t>(R) - 1);
    auto column = [&](std::int64_t item) {
        const int x = static_cast<int>(a - R + 1 + item);
        const ExpandGeometry::Line line = g.line(a - x);
        const ExpandGeometry::Span rows = g.span(line);
        const bool lineQuiet = fpflags::raised() == 0;
        const double X = foldcolumn(x, W);
        const bool columnInside = x >= 0 && x < W;
        const ext SmH = line.S - line.h;
        const ext SS = line.S * line.S;
        auto pixel = [&](std::int64_t y) {
            const ext G = stored(line.E - ((y + line.E) - b));
            const ext radicand = SS - G * G;
            if ((!columnInside || y < 0 || y >= H) && lineQuiet && radicand >= 1 &&
                std::fabs(SmH * G) < kSafeMagnitude)
                return;
            const double Y = foldrow(static_cast<double>(b - SmH * G / std::sqrt(radicand)), H);
            destination.set(x, y, xiangsujuhe(X, Y, picture));
        };
        // Rows inside the picture eight at a time (see runPixelGroups), the rest one by one.
        constexpr int kLanes = 8;
        auto group = [&](std::int64_t y0) {
            double Y[kLanes];
            g.sources<kLanes>(line, y0, Y);
            for (int l = 0; l < kLanes; ++l)
                if (!fitsInt64(Y[l])) return false;
            for (int l = 0; l < kLanes; ++l)
                destination.set(x, y0 + l, xiangsujuhe(X, foldrow(Y[l], H), picture));
            return true;
        };
        runLine<kLanes>(rows.first, rows.last, columnInside ? 0 : 1, columnInside ? H - 1 : 0,
                        group, pixel);
    };
    runPassItems(count, progress, ProgressStep::Step, column);
    fpflags::check();
}

// Passes 1 and 2: the columns left and then right of the centre, each moving rows within its
// band; passes 3 and 4: the centre column above and below row b, sampled without a fold. A
// pixel outside the picture is left out when its column's line is fault-free and tame and its
// offset from row b is small enough that its square does not wrap: nothing it works out can
// fault then.
void verticalShrinkInto(const Picture& picture, int a, int b, int R, int D,
                        WarpDestination& destination, ProgressSink& progress) {
    fpflags::clear();
    const ShrinkGeometry g(a, b, R, D);
    fpflags::check();
    const int W = picture.width();
    const int H = picture.height();
    const std::int64_t n = std::max<std::int64_t>(0, static_cast<std::int64_t>(R) - 1);
    auto columnItem = [&](std::int64_t item) {
        const int x = static_cast<int>(item < n ? a - R + 1 + item : a + 1 + (item - n));
        const ShrinkGeometry::Line column = g.column(x);
        const std::int64_t bandRows = g.bandRows(column);
        const bool columnQuiet = fpflags::raised() == 0 &&
                                 std::fabs(column.radius) < kTameMagnitude &&
                                 std::fabs(column.Q) < kTameMagnitude;
        const bool columnInside = x >= 0 && x < W;
        const double X = foldcolumn(x, W);
        auto pixel = [&](std::int64_t y) {
            if ((!columnInside || y < 0 || y >= H) && columnQuiet && std::abs(b - y) <= 46340)
                return;
            const int v = static_cast<int>(b - y);
            const double Y = foldrow(ShrinkGeometry::moved(static_cast<int>(y), column, v), H);
            destination.set(x, y, xiangsujuhe(X, Y, picture));
        };
        // Rows inside the picture eight at a time (see runPixelGroups), the rest one by one.
        constexpr int kLanes = 8;
        auto group = [&](std::int64_t y0) {
            int ys[kLanes], ds[kLanes];
            const ShrinkGeometry::Line* lines[kLanes];
            double Y[kLanes];
            for (int l = 0; l < kLanes; ++l) {
                ys[l] = static_cast<int>(y0 + l);
                ds[l] = b - ys[l];
                lines[l] = &column;
            }
            ShrinkGeometry::movedGroup<kLanes>(ys, lines, ds, Y);
            for (int l = 0; l < kLanes; ++l)
                if (!fitsInt64(Y[l])) return false;
            for (int l = 0; l < kLanes; ++l)
                destination.set(x, y0 + l, xiangsujuhe(X, foldrow(Y[l], H), picture));
            return true;
        };
        auto rowsOf = [&](std::int64_t top, std::int64_t bottom) {
            runLine<kLanes>(top, bottom, columnInside ? 0 : 1, columnInside ? H - 1 : 0, group,
                            pixel);
        };
        rowsOf(b - bandRows + 1, b - 1LL);
        rowsOf(b + 1LL, b + bandRows - 1);
    };
    runPassItems(2 * n, progress, ProgressStep::Step, columnItem);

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

}  // namespace pindle
