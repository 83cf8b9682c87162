#include "faces/FaceAdjustments.h"

#include <algorithm>
#include <cmath>

#include "warp/Bulge.h"
#include "warp/Horizontal.h"
#include "warp/Pinch.h"
#include "warp/Vertical.h"

namespace pindle::faces {

namespace {

// Where each part's effect goes and how large it is, in eye distances d. With
//   R, L  the right and left eye,  M = (R + L) / 2,  e = (L - R) / d  (along the eyes),
//   n     e turned a quarter toward the mouth  (down the face),
//   N     the nose tip,  O  the mouth centre,
// the centres are
//   eyes      R and L               radius 0.42 d (the two discs never meet)
//   nose      N                     radius 0.40 d
//   mouth     O                     radius 0.65 d, along e
//   chin      O + 0.55 d n          radius 0.60 d, along n
//   forehead  M - 0.85 d n          radius 0.75 d, along n
//   width     (M + O) / 2           radius 1.35 d, along e
// Every radius is at least 10 pixels, the smallest the tool panel offers. The depth grows
// linearly with the slider's size |s| / 100 up to the deepest the panel offers for that
// radius: H = |s| / 100 * 2r / 3 for a bulge or pinch (kept within 1 .. r - 1, which the
// sphere needs), D = |s| / 100 * r / 3 for an expand or shrink (at least 1). So a slider
// value gives the same shape, scaled, on a small and a large face. "Along e" is the
// horizontal effect when the eyes lie closer to a row than to a column, else the vertical
// one; "along n" the other way round.
constexpr double kEyeRadius = 0.42;
constexpr double kNoseRadius = 0.40;
constexpr double kMouthRadius = 0.65;
constexpr double kChinOffset = 0.55, kChinRadius = 0.60;
constexpr double kForeheadOffset = 0.85, kForeheadRadius = 0.75;
constexpr double kWidthRadius = 1.35;
constexpr int kMinimumRadius = 10;

int radiusFor(double eyeDistance, double factor) {
    return std::max(kMinimumRadius, static_cast<int>(std::lround(eyeDistance * factor)));
}

int toPixel(double v) {
    return static_cast<int>(std::lround(v));
}

double strength(int slider) {
    return std::clamp(slider, kSliderMinimum, kSliderMaximum) / 100.0;
}

void addSphere(std::vector<EffectApplication>& out, int slider, Point at, int radius) {
    const double t = strength(slider);
    if (t == 0) return;
    const int depth =
        std::clamp(static_cast<int>(std::lround(std::fabs(t) * radius * 2 / 3)), 1, radius - 1);
    out.push_back({t > 0 ? EffectKind::Bulge : EffectKind::Pinch, toPixel(at.x), toPixel(at.y),
                   radius, depth});
}

void addStretch(std::vector<EffectApplication>& out, int slider, Point at, int radius,
                bool horizontal) {
    const double t = strength(slider);
    if (t == 0) return;
    const int depth = std::max(1, static_cast<int>(std::lround(std::fabs(t) * radius / 3)));
    const EffectKind kind =
        horizontal ? (t > 0 ? EffectKind::HorizontalExpand : EffectKind::HorizontalShrink)
                   : (t > 0 ? EffectKind::VerticalExpand : EffectKind::VerticalShrink);
    out.push_back({kind, toPixel(at.x), toPixel(at.y), radius, depth});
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

    addSphere(out, sliders.eyes, R, radiusFor(d, kEyeRadius));
    addSphere(out, sliders.eyes, L, radiusFor(d, kEyeRadius));
    addSphere(out, sliders.nose, N, radiusFor(d, kNoseRadius));
    addStretch(out, sliders.mouth, O, radiusFor(d, kMouthRadius), eyesAlongRow);
    addStretch(out, sliders.chin, {O.x + kChinOffset * d * n.x, O.y + kChinOffset * d * n.y},
               radiusFor(d, kChinRadius), !eyesAlongRow);
    addStretch(out, sliders.forehead,
               {M.x - kForeheadOffset * d * n.x, M.y - kForeheadOffset * d * n.y},
               radiusFor(d, kForeheadRadius), !eyesAlongRow);
    addStretch(out, sliders.width, {(M.x + O.x) / 2, (M.y + O.y) / 2}, radiusFor(d, kWidthRadius),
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
