#include "tests/reference/old/Twirl.h"

#include <cmath>

#include "picture/Precision.h"
#include "tests/reference/old/Sampler.h"

namespace pindle::reference {

namespace {
int sign(std::int32_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
}  // namespace

// r/2 is taken exactly; h^2 and 2h are integers.
TwirlGeometry::TwirlGeometry(int cx, int cy, int r, int h, bool clockwise)
    : cx_(cx), cy_(cy), r_(r), h_(h), clockwise_(clockwise) {
    const ext half = static_cast<ext>(r) / 2;
    S_ = stored((half * half + sq32(h)) / mul32(2, h));
}

double TwirlGeometry::displacement(long double rho) const {
    const ext q = stored(rho - static_cast<ext>(r_) / 2);
    return static_cast<double>(stored(std::sqrt(S_ * S_ - q * q) + h_ - S_));
}

double TwirlGeometry::halfChord(int x) const {
    const std::int32_t u = sub32(x, cx_);
    return static_cast<double>(stored(std::sqrt(static_cast<ext>(sub32(sq32(r_), sq32(u))))));
}

// The offset is perpendicular to the pixel's direction from the centre and d long; it is
// formed through T = -u/v so that its rounding is fixed.
TwirlGeometry::Point TwirlGeometry::source(int x, int y) const {
    const std::int32_t u = sub32(x, cx_);
    const std::int32_t v = sub32(cy_, y);
    const ext rho = std::sqrt(static_cast<ext>(add32(sq32(u), sq32(v))));
    const ext T = stored(static_cast<ext>(-static_cast<std::int64_t>(u)) / v);
    const ext d = displacement(rho);
    const ext a = d / std::sqrt(T * T + 1);
    const ext b = d / std::sqrt(1 / (T * T) + 1);
    const ext Du = stored(clockwise_ ? u - a * sign(v) : u + a * sign(v));
    const ext Dv = stored(clockwise_ ? v + b * sign(u) : v - b * sign(u));
    return {static_cast<double>(stored(cx_ + Du)), static_cast<double>(stored(cy_ - Dv))};
}

// On the centre row and column only the other coordinate moves. Clockwise: right of the
// centre from above, below it from the right, left of it from below, above it from the left.
TwirlGeometry::Point TwirlGeometry::centreSource(int x, int y) const {
    const int turn = clockwise_ ? 1 : -1;
    ext sx = x;
    ext sy = y;
    if (y == cy_ && x > cx_) sy = cy_ - turn * static_cast<ext>(displacement(x - cx_));
    if (y == cy_ && x < cx_) sy = cy_ + turn * static_cast<ext>(displacement(cx_ - x));
    if (x == cx_ && y > cy_) sx = cx_ + turn * static_cast<ext>(displacement(y - cy_));
    if (x == cx_ && y < cy_) sx = cx_ - turn * static_cast<ext>(displacement(cy_ - y));
    return {static_cast<double>(stored(sx)), static_cast<double>(stored(sy))};
}

namespace {

WarpDestination twirl(const Picture& picture, int cx, int cy, int r, int h, bool clockwise,
                      ProgressSink& progress) {
    // A depth of 0 would put the profile's circle at infinity: nothing turns.
    if (picture.isEmpty() || h == 0) return {};
    fpflags::clear();
    const TwirlGeometry g(cx, cy, r, h, clockwise);
    fpflags::check();
    WarpDestination dest = WarpDestination::aroundDisc(picture, cx, cy, r);
    const int W = picture.width();
    const int H = picture.height();

    // Columns [first, last], rows above the centre (Round(cy - m) + 1 .. cy - 1) or below it
    // (cy + 1 .. Round(cy + m) - 1), m the half chord; one progress step per column.
    auto quadrant = [&](int first, int last, bool above) {
        for (int x = first; x <= last; ++x) {
            const double m = g.halfChord(x);
            const std::int64_t top = above ? Round(cy - static_cast<ext>(m)) + 1 : cy + 1LL;
            const std::int64_t bottom = above ? cy - 1LL : Round(cy + static_cast<ext>(m)) - 1;
            for (std::int64_t y = top; y <= bottom; ++y) {
                const TwirlGeometry::Point s = g.source(x, static_cast<int>(y));
                dest.set(x, y, xiangsujuhe(foldcolumn(s.x, W), foldrow(s.y, H), picture));
            }
            fpflags::check();
            progress.step();
        }
    };
    quadrant(cx + 1, cx + r - 1, true);
    quadrant(cx + 1, cx + r - 1, false);
    quadrant(cx - r + 1, cx - 1, false);
    quadrant(cx - r + 1, cx - 1, true);

    // Centre row right, centre column below, centre row left, centre column above: sampled
    // without a fold.
    auto centre = [&](int x, int y) {
        const TwirlGeometry::Point s = g.centreSource(x, y);
        dest.set(x, y, xiangsujuhe(s.x, s.y, picture));
    };
    for (int x = cx + 1; x <= cx + r - 1; ++x) centre(x, cy);
    for (int y = cy + 1; y <= cy + r - 1; ++y) centre(cx, y);
    for (int x = cx - r + 1; x <= cx - 1; ++x) centre(x, cy);
    for (int y = cy - r + 1; y <= cy - 1; ++y) centre(cx, y);
    fpflags::check();
    return dest;
}

}  // namespace

WarpDestination Sphericalyouxuan(const Picture& picture, int cx, int cy, int r, int h,
                                 ProgressSink& progress) {
    return twirl(picture, cx, cy, r, h, true, progress);
}

WarpDestination Sphericalzuoxuan(const Picture& picture, int cx, int cy, int r, int h,
                                 ProgressSink& progress) {
    return twirl(picture, cx, cy, r, h, false, progress);
}

}  // namespace pindle::reference
