#pragma once

#include <vector>

#include "faces/FaceAdjustments.h"

namespace pindle::faces {

// A named set of slider values for the face page's preset buttons and pindle-batch.
struct FacePreset {
    const char* id;       // "big-eyes", "big-nose", "small-face", "caricature"
    const char* caption;  // English caption (the window translates it)
    FaceSliders sliders;
};

const std::vector<FacePreset>& facePresets();

}  // namespace pindle::faces
