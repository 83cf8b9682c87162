#include "warp/Twirl.h"

#include <algorithm>
#include <cmath>

#include "picture/Precision.h"
#include "warp/PassItems.h"
#include "warp/PixelGroups.h"
#include "warp/Sampler.h"

namespace pindle {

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
//
// The source points of the N pixels (x, y0) to (x, y0 + N - 1), worked out step by step side
// by side so that the processor overlaps their chains of roots and divisions; each pixel's
// operations and their order are those of the one-pixel formula.
template <int N>
void TwirlGeometry::sources(int x, int y0, Point* out) const {
    const std::int32_t u = sub32(x, cx_);
    const int su = sign(u);
    std::int32_t v[N];
    ext rho[N], T[N], d[N], a[N], b[N];
    for (int l = 0; l < N; ++l) v[l] = sub32(cy_, y0 + l);
    for (int l = 0; l < N; ++l) rho[l] = std::sqrt(static_cast<ext>(add32(sq32(u), sq32(v[l]))));
    for (int l = 0; l < N; ++l)
        T[l] = stored(static_cast<ext>(-static_cast<std::int64_t>(u)) / v[l]);
    for (int l = 0; l < N; ++l) d[l] = displacement(rho[l]);
    for (int l = 0; l < N; ++l) a[l] = d[l] / std::sqrt(T[l] * T[l] + 1);
    for (int l = 0; l < N; ++l) b[l] = d[l] / std::sqrt(1 / (T[l] * T[l]) + 1);
    for (int l = 0; l < N; ++l) {
        const int sv = sign(v[l]);
        const ext Du = stored(clockwise_ ? u - a[l] * sv : u + a[l] * sv);
        const ext Dv = stored(clockwise_ ? v[l] + b[l] * su : v[l] - b[l] * su);
        out[l] = {static_cast<double>(stored(cx_ + Du)), static_cast<double>(stored(cy_ - Dv))};
    }
}

TwirlGeometry::Point TwirlGeometry::source(int x, int y) const {
    Point p;
    sources<1>(x, y, &p);
    return p;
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
    // (cy + 1 .. Round(cy + m) - 1), m the half chord; one progress step per column. The
    // quadrants in order: upper right, lower right, lower left, upper left; item i is column
    // i % n of quadrant i / n.
    //
    // A pixel outside the picture is left out when its arithmetic cannot fault: the profile's
    // circle clears the disc by a pixel (S >= r/2 + 1, so S^2 - q^2 > 0 for every distance
    // below r), and the offsets are small enough that their squares do not wrap round.
    const bool outsideIsQuiet = r <= 46340 && g.profileRadius() >= r / 2.0 + 1;
    const std::int64_t n = std::max<std::int64_t>(0, static_cast<std::int64_t>(r) - 1);
    auto column = [&](std::int64_t item) {
        const std::int64_t quadrant = item / n;
        const bool above = quadrant == 0 || quadrant == 3;
        const int x = static_cast<int>((quadrant < 2 ? cx + 1 : cx - r + 1) + item % n);
        const double m = g.halfChord(x);
        const std::int64_t top = above ? Round(cy - static_cast<ext>(m)) + 1 : cy + 1LL;
        const std::int64_t bottom = above ? cy - 1LL : Round(cy + static_cast<ext>(m)) - 1;
        std::int64_t first = top;
        std::int64_t last = bottom;
        if (outsideIsQuiet) {
            if (x < 0 || x >= W) return;
            first = std::max<std::int64_t>(first, 0);
            last = std::min<std::int64_t>(last, H - 1);
        }
        auto sample = [&](std::int64_t y, const TwirlGeometry::Point& s) {
            dest.set(x, y, xiangsujuhe(foldcolumn(s.x, W), foldrow(s.y, H), picture));
        };
        constexpr int kLanes = 8;
        runPixelGroups<kLanes>(
            first, last,
            [&](std::int64_t y) {
                TwirlGeometry::Point s[kLanes];
                g.sources<kLanes>(x, static_cast<int>(y), s);
                for (int l = 0; l < kLanes; ++l)
                    if (!fitsInt64(s[l].x) || !fitsInt64(s[l].y)) return false;
                for (int l = 0; l < kLanes; ++l) sample(y + l, s[l]);
                return true;
            },
            [&](std::int64_t y) {
                TwirlGeometry::Point s;
                g.sources<1>(x, static_cast<int>(y), &s);
                sample(y, s);
            });
    };
    runPassItems(4 * n, progress, ProgressStep::Step, column);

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

}  // namespace pindle
