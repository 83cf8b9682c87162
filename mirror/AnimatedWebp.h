// A clip written as an animated WebP through libwebp's animation encoder: each frame shown
// from its own time until the next frame's, lossy at a quality that keeps faces sharp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/Picture.h"

namespace pindle::mirror {

struct TimedFrame {
    Picture picture;
    std::int64_t milliseconds = 0;  // when it was shown, from the clip's start
};

// Writes the frames (all of one size, times rising) to `file`; the last frame lasts as long as
// the one before it. Written under a temporary name and renamed when whole. Throws
// std::runtime_error naming the file and the reason.
void writeAnimatedWebp(const std::string& file, const std::vector<TimedFrame>& frames,
                       float quality = 80);

// The frames' times as a reader sees them: each frame's start, from the clip's start, and
// the frame count. For the tests and the batch.
struct WebpTimeline {
    int width = 0, height = 0;
    std::vector<std::int64_t> starts;
};
WebpTimeline readWebpTimeline(const std::string& file);

}  // namespace pindle::mirror
