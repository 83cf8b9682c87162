// What the mirror does to each frame: the face sliders and the click effects placed on it.
#pragma once

#include <string>
#include <vector>

#include "faces/FaceAdjustments.h"

namespace pindle::mirror {

// A click effect placed on the live picture. On a face it keeps its place on the face: its
// centre along the eyes (u) and down the face (v) from the eyes' midpoint, and its radius, in
// the face's eye distances. Beside the faces it stays at its place in the frame.
struct PlacedEffect {
    std::string effect;  // "bulge", "pinch", "twirlright" or "twirlleft"
    int radius = 0;      // as placed, in frame pixels
    int depth = 0;
    int faceId = 0;  // 0: fixed in the frame
    double u = 0, v = 0, radiusPerEye = 0;
    int x = 0, y = 0;
};

struct LiveSettings {
    faces::FaceSliders sliders;
    std::vector<PlacedEffect> placed;
};

}  // namespace pindle::mirror
