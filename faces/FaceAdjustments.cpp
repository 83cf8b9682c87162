#include "faces/FaceAdjustments.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "warp/Bulge.h"
#include "warp/Horizontal.h"
#include "warp/Pinch.h"
#include "warp/Vertical.h"

namespace pindle::faces {

namespace {

// Where each part's change goes and how far it reaches, in eye distances d. With
//   R, L  the right and left eye,  M = (R + L) / 2,  e = (L - R) / d  (along the eyes),
//   n     e turned a quarter toward the mouth  (down the face),
//   N     the nose tip,  O  the mouth centre,
// the centres are
//   eyes      R and L               reach 0.55 d
//   nose      N                     reach 0.48 d
//   mouth     O                     reach 0.75 d, along e
//   chin      O + 0.70 d n          reach 0.80 d, along n
//   forehead  M - 0.85 d n          reach 0.80 d, along n
//   width     (M + O) / 2           reach 1.35 d, along e
// "Along e" is the horizontal effect when the eyes lie closer to a row than to a column, else
// the vertical one; "along n" the other way round.
constexpr double kEyeReach = 0.55;
constexpr double kNoseReach = 0.48;
constexpr double kMouthReach = 0.75;
constexpr double kChinOffset = 0.70, kChinReach = 0.80;
constexpr double kForeheadOffset = 0.85, kForeheadReach = 0.80;
constexpr double kWidthReach = 1.35;

// How much a slider at +100 and at -100 enlarges (or shrinks) the middle of its part: the
// factor by which the effects together scale the picture at their centre.
struct Range {
    double enlarge, shrink;
};
constexpr Range kEyeRange{1.9, 1.7};
constexpr Range kNoseRange{1.8, 1.6};
constexpr Range kMouthRange{2.0, 1.7};
constexpr Range kChinRange{2.1, 1.7};
constexpr Range kForeheadRange{2.0, 1.6};
constexpr Range kWidthRange{1.6, 1.5};

// One bulge (or expand) scales the picture at its centre by m and squeezes the ring at its
// edge by m^2, where it meets the unchanged picture: at the strengths a slider needs that seam
// shows as a dark ring (eyes, lids and brows pushed together) or, for a pinch, as a part drawn
// into a point. So a part's change is made of nested applications of one effect, their radii
// spread evenly up to the reach, each scaling the centre by at most kStepScale: the change
// fades out in steps of at most kStepScale^2 in scale, which do not show. The bulge and pinch
// leave their own centre row and column as they are: nested spheres on one centre would leave
// a cross of the picture unchanged, so each has a centre of its own, a pixel apart.
constexpr double kStepScale = 1.18;
constexpr int kMostSteps = 6;
constexpr int kSmallestRadius = 3;

int toPixel(double v) {
    return static_cast<int>(std::lround(v));
}

double strength(int slider) {
    return std::clamp(slider, kSliderMinimum, kSliderMaximum) / 100.0;
}

// The nested applications for one slider: `grow` for positive values, `reduce` for negative.
// The centre scale wanted, m = range^|t|, is shared out equally: each application scales its
// centre by m^(1/K). A sphere or cap of radius r and height h scales its centre by
// m = (1 + f^2) / (1 - f^2) with f = h / r, so f = sqrt((m - 1) / (m + 1)).
void addNested(std::vector<EffectApplication>& out, int slider, Point at, double reach, Range range,
               EffectKind grow, EffectKind reduce, bool sphere) {
    const double t = strength(slider);
    if (t == 0) return;
    const double logScale = std::fabs(t) * std::log(t > 0 ? range.enlarge : range.shrink);
    const int outer = std::max(kSmallestRadius, toPixel(reach));
    const int wanted = static_cast<int>(std::ceil(logScale / std::log(kStepScale) - 1e-9));
    // Rings at least two pixels apart, and no more than the steps the centres can spread over.
    const int steps = std::clamp(std::min(wanted, outer / 2), 1, kMostSteps);
    const double stepScale = std::exp(logScale / steps);
    const double f = std::sqrt((stepScale - 1) / (stepScale + 1));
    // Centre offsets: -(K-1)/2 .. K/2 across, the same values in another order down, so that
    // no two spheres share a row or a column.
    const int half = (steps - 1) / 2;
    int stride = 1;
    for (int s = steps / 2 + 1; s < steps; ++s)
        if (std::gcd(s, steps) == 1) {
            stride = s;
            break;
        }
    for (int k = steps; k >= 1; --k) {
        const int radius =
            std::max(kSmallestRadius, toPixel(outer * static_cast<double>(k) / steps));
        // A sphere needs its height below its radius; an expand or shrink is kept within the
        // third of its radius that the panel offers.
        const int deepest = sphere ? radius - 1 : std::max(1, radius / 3);
        const int depth = std::clamp(toPixel(f * radius), 1, deepest);
        const int dx = sphere ? (k - 1) - half : 0;
        const int dy = sphere ? ((k - 1) * stride) % steps - half : 0;
        out.push_back(
            {t > 0 ? grow : reduce, toPixel(at.x) + dx, toPixel(at.y) + dy, radius, depth});
    }
}

void addSphere(std::vector<EffectApplication>& out, int slider, Point at, double reach,
               Range range) {
    addNested(out, slider, at, reach, range, EffectKind::Bulge, EffectKind::Pinch, true);
}

void addStretch(std::vector<EffectApplication>& out, int slider, Point at, double reach,
                Range range, bool horizontal) {
    if (horizontal)
        addNested(out, slider, at, reach, range, EffectKind::HorizontalExpand,
                  EffectKind::HorizontalShrink, false);
    else
        addNested(out, slider, at, reach, range, EffectKind::VerticalExpand,
                  EffectKind::VerticalShrink, false);
}

}  // namespace

const char* operationName(EffectKind kind) {
    switch (kind) {
        case EffectKind::Bulge:
            return "bulge";
        case EffectKind::Pinch:
            return "pinch";
        case EffectKind::VerticalExpand:
            return "vexpand";
        case EffectKind::VerticalShrink:
            return "vshrink";
        case EffectKind::HorizontalExpand:
            return "hexpand";
        case EffectKind::HorizontalShrink:
            return "hshrink";
    }
    return "";
}

std::vector<EffectApplication> faceAdjustments(const Face& face, const FaceSliders& sliders) {
    std::vector<EffectApplication> out;
    const Point R = face.point(kRightEye), L = face.point(kLeftEye);
    const Point N = face.point(kNose), O = face.point(kMouth);
    const double d = face.eyeDistance();
    if (!(d >= 1) || !std::isfinite(d)) return out;
    const Point e{(L.x - R.x) / d, (L.y - R.y) / d};
    const Point M{(R.x + L.x) / 2, (R.y + L.y) / 2};
    Point n{-e.y, e.x};
    if ((O.x - M.x) * n.x + (O.y - M.y) * n.y < 0) n = {-n.x, -n.y};
    const bool eyesAlongRow = std::fabs(e.x) >= std::fabs(e.y);

    addSphere(out, sliders.eyes, R, kEyeReach * d, kEyeRange);
    addSphere(out, sliders.eyes, L, kEyeReach * d, kEyeRange);
    addSphere(out, sliders.nose, N, kNoseReach * d, kNoseRange);
    addStretch(out, sliders.mouth, O, kMouthReach * d, kMouthRange, eyesAlongRow);
    addStretch(out, sliders.chin, {O.x + kChinOffset * d * n.x, O.y + kChinOffset * d * n.y},
               kChinReach * d, kChinRange, !eyesAlongRow);
    addStretch(out, sliders.forehead,
               {M.x - kForeheadOffset * d * n.x, M.y - kForeheadOffset * d * n.y},
               kForeheadReach * d, kForeheadRange, !eyesAlongRow);
    addStretch(out, sliders.width, {(M.x + O.x) / 2, (M.y + O.y) / 2}, kWidthReach * d, kWidthRange,
               eyesAlongRow);
    return out;
}

void applyEffect(Picture& picture, const EffectApplication& a, ProgressSink& progress) {
    WarpDestination (*effect)(const Picture&, int, int, int, int, ProgressSink&) = nullptr;
    switch (a.kind) {
        case EffectKind::Bulge:
            effect = Sphericalpengzhang;
            break;
        case EffectKind::Pinch:
            effect = Sphericalshousuo;
            break;
        case EffectKind::VerticalExpand:
            effect = Verticalpengzhang;
            break;
        case EffectKind::VerticalShrink:
            effect = Verticalshousuo;
            break;
        case EffectKind::HorizontalExpand:
            effect = Horizontalpengzhang;
            break;
        case EffectKind::HorizontalShrink:
            effect = Horizontalshousuo;
            break;
    }
    effect(picture, a.x, a.y, a.radius, a.depth, progress).commitInto(picture);
}

void applyFaceAdjustments(Picture& picture, const std::vector<Face>& faces,
                          const FaceSliders& sliders) {
    NoProgress progress;
    for (const Face& face : faces)
        for (const EffectApplication& a : faceAdjustments(face, sliders))
            applyEffect(picture, a, progress);
}

}  // namespace pindle::faces
