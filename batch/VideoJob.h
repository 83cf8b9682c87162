// Videos through pindle-batch: every frame edited by the run's edits, times and sound kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "batch/PictureJob.h"

namespace pindle::batch {

// Whether `path` names a video to read (its ending: .mp4, .m4v, .mov, .mkv, .webm, .avi) and
// is no picture by its content.
bool isVideoInput(const std::string& path);
// Whether `path` names a video to write (.mp4, .m4v, .mov, .mkv, .webm).
bool isVideoOutput(const std::string& path);

// Edits every frame of `in` with the job and writes `out`; the encoder and the passes share
// `threads` cores. Throws FileError naming the file, or the job's errors.
void editVideoFile(const std::string& in, const std::string& out, PictureJob& job, int threads,
                   const std::function<void(std::int64_t, std::int64_t)>& onFrame = {});
// The same with `threads` frames edited at once, each thread with a job of its own (`note`
// may be called from any of them), and the encoder on as many threads.
void editVideoFile(const std::string& in, const std::string& out, const Edits& edits,
                   const std::function<void(const std::string&)>& note, int threads,
                   const std::function<void(std::int64_t, std::int64_t)>& onFrame = {});

}  // namespace pindle::batch
