// Writing animations: animated WebP (libwebp's animation encoder) and animated GIF (giflib),
// a frame at a time, so that a recording or a long animation never holds every frame as
// pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/Animation.h"
#include "picture/Picture.h"

namespace pindle::files {

enum class AnimationFormat { Webp, Gif };

struct AnimationOptions {
    int loopCount = 0;  // 0: for ever
    // WebP: lossless (the pixels come back exactly), or lossy at `quality` (0..100), the size
    // that suits photos and camera frames.
    bool lossless = false;
    float quality = 90;
};

// Takes the frames one after the other, with the time each shows, and gives the file's bytes
// at the end. Every frame has the size given at the start. Throws FileError for a frame of
// another size, a size the format cannot hold (WebP: 16383 pixels a side; GIF: 65535) or a
// failure of the encoder; std::bad_alloc when memory runs out.
class AnimationWriter {
  public:
    AnimationWriter(AnimationFormat format, int width, int height,
                    const AnimationOptions& options = {});
    ~AnimationWriter();
    AnimationWriter(const AnimationWriter&) = delete;
    AnimationWriter& operator=(const AnimationWriter&) = delete;

    // GIF keeps times in hundredths of a second: a duration is rounded to them.
    void add(const Picture& frame, int durationMs);
    int frameCount() const { return frames_; }
    // The whole file. Throws FileError when no frame was added.
    std::vector<std::uint8_t> finish();

    class Encoder;

  private:
    std::unique_ptr<Encoder> encoder_;
    int width_;
    int height_;
    int frames_ = 0;
};

// The format a file name's ending selects (".webp", ".gif", any case), if either.
bool animationFormatForName(const std::string& name, AnimationFormat& format);

// Writes the animation to `name` in the format its ending selects, under a temporary name
// renamed when complete (writeFileSafely). Throws FileError naming the file.
void writeAnimationFile(const std::string& name, const Animation& animation,
                        const AnimationOptions& options = {});

}  // namespace pindle::files
