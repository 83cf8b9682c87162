#include "warp/Smear.h"

#include <algorithm>
#include <cmath>

#include "picture/Precision.h"
#include "warp/PassItems.h"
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
SmearGeometry::Point SmearGeometry::source(std::int64_t x, std::int64_t y) const {
    if (oblique()) {
        const ext k = k_;
        const ext ux = stored(((my_ - y) + x * k + mxOverK_) / slopeSum_);
        const ext uy = stored(my_ - (ux - mx_) / k);
        const ext t2 = (ux - mx_) * (ux - mx_) + (uy - my_) * (uy - my_);
        const ext w = halfChord(t2);
        const ext e = shift(t2);
        const ext gx = stored(sx_ > 0 ? ux + e / n_ : ux - e / n_);
        // Beyond G in the drag direction: the release side. p, U and G lie on one line along
        // the drag, whose x component is never 0 here.
        const bool release = sx_ > 0 ? x > gx : x < gx;
        const ext reach = release ? w : -w;
        const ext Ex = stored(sx_ > 0 ? ux + reach / n_ : ux - reach / n_);
        const ext Ey = stored(uy + (Ex - ux) * k);
        const ext D = stored(std::sqrt((x - Ex) * (x - Ex) + (y - Ey) * (y - Ey)));
        const ext m = release ? stored(w * D / (w - e)) - D : D - stored(w * D / (w + e));
        return {static_cast<double>(stored(x - sx_ * m / rootX_)),
                static_cast<double>(stored(y - sy_ * m / rootY_))};
    }
    // Straight drags: only the coordinate along the drag moves.
    const bool horizontal = case_ == 5 || case_ == 6;
    const int sign = horizontal ? sx_ : sy_;
    const ext p = horizontal ? x : y;
    const ext middle = horizontal ? mx_ : my_;
    const ext t = std::abs(horizontal ? y - my_ : x - mx_);
    const ext w = halfChord(t * t);
    const ext e = shift(t * t);
    const ext g = stored(middle + sign * e);
    const bool release = sign > 0 ? p > g : p < g;
    const ext E = stored(release ? middle + sign * w : middle - sign * w);
    const ext D = stored(std::abs(p - E));
    const ext m = release ? stored(w * D / (w - e)) - D : D - stored(w * D / (w + e));
    const double moved = static_cast<double>(stored(p - sign * m));
    if (horizontal) return {moved, static_cast<double>(y)};
    return {static_cast<double>(x), moved};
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
        for (std::int64_t y = rows.first; y <= rows.last; ++y) {
            const SmearGeometry::Point s = g.source(x, y);
            if ((!columnInside || y < 0 || y >= H) && fitsInt64(s.x) && fitsInt64(s.y)) continue;
            destination.set(x, y, xiangsujuhe(s.x, s.y, picture));
        }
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
