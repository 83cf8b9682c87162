// Animated GIF and WebP through pindle-batch: every frame edited, the times kept.
#pragma once

#include <functional>
#include <string>

#include "batch/PictureJob.h"

namespace pindle::batch {

// Whether the file is a GIF or an animated WebP, by its first bytes.
bool isAnimationFile(const std::string& path);

// Reads every frame of `in` (GIF or WebP), applies the job to each and writes them with their
// durations and loop count to `out` (".webp": lossless animated WebP, ".gif"), under a
// temporary name renamed when whole. `onFrame(done, total)` after each frame. Throws
// FileError naming the file, or the job's errors.
void editAnimationFile(const std::string& in, const std::string& out, PictureJob& job,
                       const std::function<void(int, int)>& onFrame = {});

}  // namespace pindle::batch
