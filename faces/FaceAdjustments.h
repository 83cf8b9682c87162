// The face caricature: six sliders turned into applications of the existing effects (bulge,
// pinch, vertical and horizontal expand and shrink) at points derived from a face, so that
// the result is exact and can be recorded and replayed as plain effect operations.
#pragma once

#include <vector>

#include "faces/Face.h"
#include "picture/Picture.h"
#include "warp/WarpPass.h"

namespace pindle::faces {

inline constexpr int kSliderMinimum = -100;
inline constexpr int kSliderMaximum = 100;

// Each -100 .. 100; 0 leaves that part unchanged. Positive enlarges (eyes, nose), widens
// (mouth, face width) or lengthens (chin, forehead); negative does the opposite.
struct FaceSliders {
    int eyes = 0;
    int nose = 0;
    int mouth = 0;
    int chin = 0;
    int width = 0;
    int forehead = 0;
    bool operator==(const FaceSliders&) const = default;
};

enum class EffectKind {
    Bulge,             // Sphericalpengzhang (x, y, radius, depth)
    Pinch,             // Sphericalshousuo
    VerticalExpand,    // Verticalpengzhang
    VerticalShrink,    // Verticalshousuo
    HorizontalExpand,  // Horizontalpengzhang
    HorizontalShrink,  // Horizontalshousuo
};

// The pindle-batch operation name of an effect ("bulge", "pinch", "vexpand", "vshrink",
// "hexpand", "hshrink").
const char* operationName(EffectKind kind);

// One effect at one place: the centre (x, y), the radius and the depth (the bulge's and
// pinch's H, the expands' and shrinks' D), as the effect functions take them.
struct EffectApplication {
    EffectKind kind = EffectKind::Bulge;
    int x = 0, y = 0, radius = 0, depth = 0;
    bool operator==(const EffectApplication&) const = default;
};

// The effects that make the sliders' change to one face, in the order they are applied:
// right eye, left eye, nose, mouth, chin, forehead, face width; a slider at 0 adds nothing.
// Sliders outside -100 .. 100 count as the nearest end.
std::vector<EffectApplication> faceAdjustments(const Face& face, const FaceSliders& sliders);

// Runs one application on the picture and commits it. Throws ArithmeticError as the effect
// does; the picture is unchanged then.
void applyEffect(Picture& picture, const EffectApplication& application, ProgressSink& progress);

// Every face's adjustments, face after face in the given order, each computed from the faces
// as found (not from the picture as the earlier faces left it). The window's face page and
// pindle-batch's face: operation both come here, so they give the same picture. On an error
// the picture may hold the applications made before it; callers work on a copy.
void applyFaceAdjustments(Picture& picture, const std::vector<Face>& faces,
                          const FaceSliders& sliders);

}  // namespace pindle::faces
