#pragma once

#include <vector>

#include "picture/Picture.h"

namespace pindle::files {

// One frame of an animation: the whole picture as shown (every frame the animation's size),
// and how long it shows.
struct AnimationFrame {
    Picture picture;
    int durationMs = 0;
};

// An animated GIF or WebP, its frames drawn out in full.
struct Animation {
    std::vector<AnimationFrame> frames;
    int loopCount = 0;  // times played; 0 plays for ever
    int width() const { return frames.empty() ? 0 : frames.front().picture.width(); }
    int height() const { return frames.empty() ? 0 : frames.front().picture.height(); }
};

}  // namespace pindle::files
