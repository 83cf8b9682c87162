// How each kind of input is turned into its output in a run over many inputs.
#pragma once

#include "batch/BatchInputs.h"
#include "batch/BatchRun.h"

namespace pindle::batch {

// The writer of a picture, an animation or a video input.
ItemWriter writerFor(InputKind kind);

// The threads that OpenCV's own pool (the face finder's networks) may use, for the whole
// program.
void limitLibraryThreads(int threads);

}  // namespace pindle::batch
