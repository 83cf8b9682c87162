// A clip written as an animated WebP through libwebp's animation encoder: each frame shown
// from its own time until the next frame's, lossy at a quality that keeps faces sharp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/Picture.h"

namespace pindle::mirror {

struct TimedFrame {
    Picture picture;
    std::int64_t milliseconds = 0;  // when it was shown, from the clip's start
};

// A clip being recorded: each frame is encoded as it is added, so that only the compressed
// clip is kept (a 30 s recording at 1280 x 720 would hold 2.5 GB as pixels).
class WebpClip {
  public:
    explicit WebpClip(float quality = 80);
    ~WebpClip();
    WebpClip(const WebpClip&) = delete;
    WebpClip& operator=(const WebpClip&) = delete;

    // Adds a frame shown at `milliseconds` from the clip's start. The first frame sets the
    // size. Throws std::runtime_error for a frame of another size or a failing encoder.
    void add(const Picture& frame, std::int64_t milliseconds);
    // The frames' times as added, from the first frame's.
    const std::vector<std::int64_t>& times() const { return times_; }
    // Ends the clip (the last frame lasts as long as the one before it) and writes it to
    // `file` under a temporary name renamed when whole. Throws std::runtime_error naming the
    // file and the reason, also when no frame was added.
    void write(const std::string& file);

  private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
    float quality_;
    int width_ = 0, height_ = 0;
    std::vector<std::int64_t> times_;
    std::int64_t last_ = -1;  // the last time given to the encoder
};

// Writes the frames (all of one size, times rising) to `file` as one clip.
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
