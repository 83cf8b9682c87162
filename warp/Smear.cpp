#include "warp/Smear.h"

#include <algorithm>
#include <cmath>

#include "picture/Precision.h"
#include "warp/PassItems.h"
#include "warp/PixelGroups.h"
#include "warp/Sampler.h"

namespace pindle {

SmearGeometry::SmearGeometry(int cx, int cy, int qx, int qy, int R) : R_(R) {
    if (qx < cx && qy < cy)
        case_ = 1;
    else if (qx > cx && qy > cy)
        case_ = 2;
    else if (qx > cx && qy < cy)
        case_ = 3;
    else if (qx < cx && qy > cy)
        case_ = 4;
    else if (qx < cx)
        case_ = 5;
    else if (qx > cx)
        case_ = 6;
    else if (qy > cy)
        case_ = 7;
    else if (qy < cy)
        case_ = 8;
    else
        return;

    sx_ = qx > cx ? 1 : (qx < cx ? -1 : 0);
    sy_ = qy > cy ? 1 : (qy < cy ? -1 : 0);

    // The drag's length, capped at R/2 (taken exactly, so it may end in .5).
    if (oblique())
        d_ = stored(std::sqrt(static_cast<ext>(add32(sq32(sub32(cx, qx)), sq32(sub32(cy, qy))))));
    else
        d_ = std::abs(static_cast<ext>(sx_ != 0 ? sub32(qx, cx) : sub32(qy, cy)));
    const ext halfR = static_cast<ext>(R) / 2;
    if (halfR < d_) d_ = halfR;

    if (oblique()) {
        // The slope comes from the release point itself, before any capping; each offset of
        // the end point from the press point is rounded on its own.
        k_ = stored(static_cast<ext>(sub32(cy, qy)) / sub32(cx, qx));
        n_ = std::sqrt(k_ * k_ + 1);
        ex_ = cx + sx_ * Round(d_ / n_);
        ey_ = cy + sy_ * Round(d_ * std::abs(k_) / n_);
        mx_ = stored(static_cast<ext>(cx + ex_) / 2);
        my_ = stored(static_cast<ext>(cy + ey_) / 2);
    } else if (case_ == 5 || case_ == 6) {
        ex_ = cx + sx_ * Round(d_);
        ey_ = cy;
        // Left: d/2 from the press point; right: d/2 before the rounded end point, which
        // differs by half a pixel when a capped d ends in .5.
        mx_ = stored(case_ == 5 ? cx - d_ / 2 : ex_ - d_ / 2);
        my_ = cy;
    } else {
        ex_ = cx;
        ey_ = cy + sy_ * Round(d_);
        mx_ = cx;
        my_ = stored(case_ == 7 ? cy + d_ / 2 : cy - d_ / 2);
    }

    // The profile's circle passes through (-(R + d/2), 0), (0, d/2) and (R + d/2, 0).
    const ext A = R + d_ / 2;
    const ext B = R + d_;
    s_ = stored((2 * (A * A) - B * B) / d_);

    reach2_ = A * A;
    const ext F = (R + d_) + s_;
    profile2_ = F * F;
    if (oblique()) {
        mxOverK_ = mx_ / k_;
        slopeSum_ = 1 / k_ + k_;
        rootX_ = std::sqrt(k_ * k_ + 1);
        rootY_ = std::sqrt(1 / (k_ * k_) + 1);
    }
}

double SmearGeometry::shift(long double t2) const {
    return static_cast<double>(stored(std::sqrt(profile2_ - t2) - d_ / 2 - R_ - s_));
}

double SmearGeometry::halfChord(long double t2) const {
    return static_cast<double>(stored(std::sqrt(reach2_ - t2)));
}

SmearGeometry::Span SmearGeometry::columns() const {
    return {Round(mx_ - d_ / 2 - R_) + 1, Round(mx_ + d_ / 2 + R_) - 1};
}

SmearGeometry::Span SmearGeometry::rows(std::int64_t x) const {
    const ext reach = d_ / 2 + R_;
    const ext dx = mx_ - x;
    const ext h = std::sqrt(reach * reach - dx * dx);
    return {Round(my_ - h) + 1, Round(my_ + h) - 1};
}

// Along the chord through p parallel to the drag: U is where it crosses the middle line, G
// where U's colour goes (e further on), E the chord's end on p's side of G. The stretch from
// E to G takes the stretch from E to U evenly, so p's source lies w*D/(w -/+ e) from E.
//
// The source points of N pixels of one column, rows y0 to y0 + N - 1. Each pixel's formula is
// one long chain of dependent roots and divisions; working N pixels step by step side by side
// lets the processor overlap their chains. Every pixel's operations and their order are those
// of the one-pixel formula.
template <int N>
void SmearGeometry::sources(std::int64_t x, std::int64_t y0, Point* out) const {
    if (oblique()) {
        const ext k = k_;
        const ext xk = x * k;
        ext ux[N], uy[N], t2[N], w[N], e[N], Ex[N], D[N], m[N];
        bool release[N];
        for (int l = 0; l < N; ++l) ux[l] = stored(((my_ - (y0 + l)) + xk + mxOverK_) / slopeSum_);
        for (int l = 0; l < N; ++l) uy[l] = stored(my_ - (ux[l] - mx_) / k);
        for (int l = 0; l < N; ++l)
            t2[l] = (ux[l] - mx_) * (ux[l] - mx_) + (uy[l] - my_) * (uy[l] - my_);
        for (int l = 0; l < N; ++l) w[l] = halfChord(t2[l]);
        for (int l = 0; l < N; ++l) e[l] = shift(t2[l]);
        // Beyond G in the drag direction: the release side. p, U and G lie on one line along
        // the drag, whose x component is never 0 here.
        for (int l = 0; l < N; ++l) {
            const ext gx = stored(sx_ > 0 ? ux[l] + e[l] / n_ : ux[l] - e[l] / n_);
            release[l] = sx_ > 0 ? x > gx : x < gx;
        }
        for (int l = 0; l < N; ++l) {
            const ext reach = release[l] ? w[l] : -w[l];
            Ex[l] = stored(sx_ > 0 ? ux[l] + reach / n_ : ux[l] - reach / n_);
        }
        for (int l = 0; l < N; ++l) {
            const ext Ey = stored(uy[l] + (Ex[l] - ux[l]) * k);
            const ext y = y0 + l;
            D[l] = stored(std::sqrt((x - Ex[l]) * (x - Ex[l]) + (y - Ey) * (y - Ey)));
        }
        for (int l = 0; l < N; ++l)
            m[l] = release[l] ? stored(w[l] * D[l] / (w[l] - e[l])) - D[l]
                              : D[l] - stored(w[l] * D[l] / (w[l] + e[l]));
        for (int l = 0; l < N; ++l)
            out[l] = {static_cast<double>(stored(x - sx_ * m[l] / rootX_)),
                      static_cast<double>(stored((y0 + l) - sy_ * m[l] / rootY_))};
        return;
    }
    // Straight drags: only the coordinate along the drag moves.
    const bool horizontal = case_ == 5 || case_ == 6;
    const int sign = horizontal ? sx_ : sy_;
    const ext middle = horizontal ? mx_ : my_;
    ext w[N], e[N], D[N], m[N];
    bool release[N];
    for (int l = 0; l < N; ++l) {
        const std::int64_t y = y0 + l;
        const ext t = std::abs(horizontal ? y - my_ : x - mx_);
        w[l] = halfChord(t * t);
        e[l] = shift(t * t);
    }
    for (int l = 0; l < N; ++l) {
        const ext p = horizontal ? x : y0 + l;
        const ext g = stored(middle + sign * e[l]);
        release[l] = sign > 0 ? p > g : p < g;
        const ext E = stored(release[l] ? middle + sign * w[l] : middle - sign * w[l]);
        D[l] = stored(std::abs(p - E));
    }
    for (int l = 0; l < N; ++l)
        m[l] = release[l] ? stored(w[l] * D[l] / (w[l] - e[l])) - D[l]
                          : D[l] - stored(w[l] * D[l] / (w[l] + e[l]));
    for (int l = 0; l < N; ++l) {
        const ext p = horizontal ? x : y0 + l;
        const double moved = static_cast<double>(stored(p - sign * m[l]));
        out[l] = horizontal ? Point{moved, static_cast<double>(y0 + l)}
                            : Point{static_cast<double>(x), moved};
    }
}

SmearGeometry::Point SmearGeometry::source(std::int64_t x, std::int64_t y) const {
    Point p;
    sources<1>(x, y, &p);
    return p;
}

// One item per column. A pixel outside the picture is written nowhere: its source point is
// still worked out (its arithmetic may fault), but not sampled when it fits a 64-bit integer,
// since sampling such a point cannot fault.
bool smearInto(const Picture& picture, int cx, int cy, int qx, int qy, int R,
               WarpDestination& destination, ProgressSink& progress) {
    fpflags::clear();
    const SmearGeometry g(cx, cy, qx, qy, R);
    fpflags::check();
    if (g.direction() == 0) return false;
    const int W = picture.width();
    const int H = picture.height();
    const SmearGeometry::Span columns = g.columns();
    const std::int64_t count = std::max<std::int64_t>(0, columns.last - columns.first + 1);
    auto column = [&](std::int64_t item) {
        const std::int64_t x = columns.first + item;
        const SmearGeometry::Span rows = g.rows(x);
        const bool columnInside = x >= 0 && x < W;
        auto sample = [&](std::int64_t y, const SmearGeometry::Point& s) {
            if ((!columnInside || y < 0 || y >= H) && fitsInt64(s.x) && fitsInt64(s.y)) return;
            destination.set(x, y, xiangsujuhe(s.x, s.y, picture));
        };
        constexpr int kLanes = 8;
        runPixelGroups<kLanes>(
            rows.first, rows.last,
            [&](std::int64_t y) {
                SmearGeometry::Point s[kLanes];
                g.sources<kLanes>(x, y, s);
                for (int l = 0; l < kLanes; ++l)
                    if (!fitsInt64(s[l].x) || !fitsInt64(s[l].y)) return false;
                for (int l = 0; l < kLanes; ++l) sample(y + l, s[l]);
                return true;
            },
            [&](std::int64_t y) {
                SmearGeometry::Point s;
                g.sources<1>(x, y, &s);
                sample(y, s);
            });
    };
    runPassItems(count, progress, ProgressStep::Step, column);
    fpflags::check();
    return true;
}

SmearResult tumopic(const Picture& picture, int cx, int cy, int qx, int qy, int R,
                    ProgressSink& progress) {
    if (picture.isEmpty()) return {WarpDestination(), false};
    // The affected circle has radius R + d/2 <= 1.25 R around the stroke's middle, which lies
    // within R/4 of the press point; the box adds a pixel of margin on each side.
    const std::int64_t reach = R + (R > 0 ? R / 2 : 0) + 2;
    WarpDestination destination = WarpDestination::aroundDisc(picture, cx, cy, reach);
    const bool applied = smearInto(picture, cx, cy, qx, qy, R, destination, progress);
    return {applied ? std::move(destination) : WarpDestination(), applied};
}

}  // namespace pindle
