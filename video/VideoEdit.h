// A video through edits: every frame read, edited and encoded in order with its own time,
// the sound copied as stored; the output as many frames as the input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "picture/Picture.h"
#include "video/VideoReader.h"

namespace pindle::video {

// What is done to each frame. One editor sees every frame of a video in order, so it may
// keep what it learnt from the frames before (where the faces were). `seconds`: the frame's
// time in the video.
class FrameEditor {
  public:
    virtual ~FrameEditor() = default;
    virtual Picture edit(Picture frame, std::int64_t index, double seconds) = 0;
};

struct VideoEditOptions {
    int encoderThreads = 1;
    // Frames edited at once, each thread with an editor of its own (editors that need the
    // frames before theirs, such as a face follower, want 1).
    int frameThreads = 1;
    VideoLimits limits;
};

// Makes the editor of one frame thread.
using FrameEditorFactory = std::function<std::unique_ptr<FrameEditor>()>;

struct VideoEditResult {
    std::int64_t frames = 0;
    std::int64_t soundPackets = 0;
};

// Reads `in`, edits and writes `out` (its ending chooses the container), under a temporary
// name in out's folder renamed when whole; a failure leaves no output. `onFrame(done, total)`
// after each frame (total: the frames the container announces, or 0). Throws VideoError with
// the reason (the caller names the file), or the editor's errors.
VideoEditResult editVideo(const std::string& in, const std::string& out, FrameEditor& editor,
                          const VideoEditOptions& options = {},
                          const std::function<void(std::int64_t, std::int64_t)>& onFrame = {});
// The same with options.frameThreads editors made by `editors`: frame i goes to editor
// i % frameThreads, and the frames are written in their order.
VideoEditResult editVideo(const std::string& in, const std::string& out,
                          const FrameEditorFactory& editors, const VideoEditOptions& options = {},
                          const std::function<void(std::int64_t, std::int64_t)>& onFrame = {});

}  // namespace pindle::video
