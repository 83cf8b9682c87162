// Reading a video file: the frames and the sound's packets as the video decoder helper
// (pindle-video-decoder, a child process with limits) sends them, one record at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/Picture.h"

namespace pindle::video {

// A video that cannot be read: what() is the reason ("damaged video file (...)", "the video
// decoder stopped (signal 11)").
class VideoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Rational {
    int num = 0;
    int den = 1;
};

// The sound stream as stored, to be copied unchanged.
struct SoundStream {
    int codecId = 0;  // FFmpeg's AVCodecID
    Rational timeBase;
    int sampleRate = 0;
    int channels = 0;
    std::uint64_t channelMask = 0;
    int frameSize = 0;
    int blockAlign = 0;
    int initialPadding = 0;
    int bitsPerCodedSample = 0;
    std::int64_t bitRate = 0;
    std::vector<std::uint8_t> extradata;
};

struct VideoInfo {
    int width = 0;
    int height = 0;
    Rational timeBase;
    Rational frameRate;                // 0/0 when unknown
    std::int64_t announcedFrames = 0;  // 0 when the container does not say
    std::int64_t durationMicroseconds = 0;
    int rotation = 0;  // degrees that the file asks players to turn the frames
    bool hasSound = false;
    SoundStream sound;
};

// One record of the video in file order: a frame or a sound packet.
struct VideoRecord {
    enum class Kind { Frame, Sound, End } kind = Kind::End;
    std::int64_t pts = 0;
    std::int64_t dts = 0;
    std::int64_t duration = 0;
    Picture frame;                   // Frame
    int flags = 0;                   // Sound: FFmpeg's packet flags
    std::vector<std::uint8_t> data;  // Sound: the packet's bytes
};

struct VideoLimits {
    std::uint64_t memoryBytes = std::uint64_t{2} << 30;  // the helper's address space
    int cpuSeconds = 24 * 3600;  // the helper's CPU time, whatever the video's length
    int silenceSeconds = 60;     // the longest wait for the next record: a hang
};

// Starts the helper on the file. Throws VideoError for a file that cannot be opened or that
// the helper refuses.
class VideoReader {
  public:
    explicit VideoReader(const std::string& path, const VideoLimits& limits = {});
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    const VideoInfo& info() const { return info_; }
    // The next record; Kind::End once every frame has come. Throws VideoError.
    VideoRecord next();

    class Helper;

  private:
    std::unique_ptr<Helper> helper_;
    VideoInfo info_;
};

// Where the helper is: beside the program, in ../libexec/pindle/ from it, or in the build tree.
std::string videoDecoderPath();

}  // namespace pindle::video
