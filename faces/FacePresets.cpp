/*
 * Defines the named slider sets offered as presets, in a fixed order.
 */
#include "faces/FacePresets.h"

namespace pindle::faces {

// Built on first call; every caller gets a reference to one shared vector.
const std::vector<FacePreset>& facePresets() {
    // Sliders: eyes, nose, mouth, chin, width, forehead.
    static const std::vector<FacePreset> presets = {
        {"big-eyes", "Big eyes", {85, 0, 0, 0, 0, 0}},
        {"big-nose", "Big nose", {0, 90, 0, 0, 0, 0}},
        {"small-face", "Small face", {0, 0, -20, -50, -70, 0}},
        {"caricature", "Caricature", {80, 90, 60, 50, -40, 50}},
    };
    return presets;
}

}  // namespace pindle::faces
