#include "faces/FacePresets.h"

namespace pindle::faces {

const std::vector<FacePreset>& facePresets() {
    // Sliders: eyes, nose, mouth, chin, width, forehead.
    static const std::vector<FacePreset> presets = {
        {"big-eyes", "Big eyes", {70, 0, 0, 0, 0, 0}},
        {"big-nose", "Big nose", {0, 80, 0, 0, 0, 0}},
        {"small-face", "Small face", {0, 0, -20, -40, -60, 0}},
        {"caricature", "Caricature", {70, 80, 50, 40, -30, 40}},
    };
    return presets;
}

}  // namespace pindle::faces
