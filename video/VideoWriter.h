// Writing a video file with FFmpeg's libraries: H.264 in MP4, MOV or MKV, VP9 in WebM, by the
// name's ending, with the frames' own times, and the input's sound packets copied unchanged.
#pragma once

#include <memory>
#include <string>

#include "video/VideoReader.h"

namespace pindle::video {

// Whether a name's ending is one the writer writes (.mp4, .m4v, .mov, .mkv, .webm, any case).
bool writableVideoName(const std::string& path);

struct VideoEncoding {
    int threads = 1;  // the encoder's threads
};

class VideoWriter {
  public:
    // Opens `path` (written as given; the caller renames) for frames of the input's size and
    // times, with the input's sound when it has one. Throws VideoError: a sound codec the
    // container cannot hold, an encoder missing, the file not writable.
    VideoWriter(const std::string& path, const VideoInfo& input, const VideoEncoding& encoding);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // A frame at `pts` in the input's time base.
    void addFrame(const Picture& frame, std::int64_t pts, std::int64_t duration);
    // A sound packet as read (times in the sound's time base).
    void addSound(const VideoRecord& packet);
    // Flushes the encoder and finishes the file.
    void finish();

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pindle::video
