#include "video/VideoEdit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "video/VideoWriter.h"

namespace pindle::video {

namespace {

// The records of the reader, read ahead on a thread of their own so that decoding (in the
// helper) goes on while a frame is edited and encoded. At most kAhead frames wait.
class ReadAhead {
  public:
    static constexpr std::size_t kAhead = 3;

    explicit ReadAhead(VideoReader& reader) : reader_(reader), thread_([this] { run(); }) {}
    ~ReadAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    VideoRecord next() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !queue_.empty() || error_; });
        if (queue_.empty()) std::rethrow_exception(error_);
        VideoRecord record = std::move(queue_.front());
        queue_.pop_front();
        if (record.kind == VideoRecord::Kind::Frame) --frames_;
        changed_.notify_all();
        return record;
    }

  private:
    void run() {
        try {
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    changed_.wait(lock, [&] { return stop_ || frames_ < kAhead; });
                    if (stop_) return;
                }
                VideoRecord record = reader_.next();
                const bool end = record.kind == VideoRecord::Kind::End;
                std::lock_guard<std::mutex> lock(mutex_);
                if (record.kind == VideoRecord::Kind::Frame) ++frames_;
                queue_.push_back(std::move(record));
                changed_.notify_all();
                if (end) return;
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = std::current_exception();
            changed_.notify_all();
        }
    }

    VideoReader& reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<VideoRecord> queue_;
    std::size_t frames_ = 0;
    std::exception_ptr error_;
    bool stop_ = false;
    std::thread thread_;
};

// A temporary name beside `out` with its ending, which tells FFmpeg nothing (the muxer is
// chosen by the final name) but keeps the file recognisable.
std::string temporaryBeside(const std::string& out) {
    const std::size_t slash = out.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    const std::size_t dot = out.find_last_of('.');
    const std::string ending =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? out.substr(dot)
                                                                                : "";
    std::string name = folder + ".pindle-video-XXXXXX" + ending;
    const int fd = ::mkstemps(name.data(), static_cast<int>(ending.size()));
    if (fd < 0) throw VideoError(std::string("cannot write ") + out + ": " + std::strerror(errno));
    ::close(fd);
    return name;
}

}  // namespace

VideoEditResult editVideo(const std::string& in, const std::string& out, FrameEditor& editor,
                          const VideoEditOptions& options,
                          const std::function<void(std::int64_t, std::int64_t)>& onFrame) {
    if (!writableVideoName(out))
        throw VideoError("videos are written as .mp4, .mov, .mkv or .webm");
    VideoReader reader(in, options.limits);
    const VideoInfo& info = reader.info();
    const std::string temporary = temporaryBeside(out);
    VideoEditResult result;
    try {
        VideoWriter writer(temporary, info, {options.encoderThreads});
        ReadAhead records(reader);
        for (;;) {
            VideoRecord record = records.next();
            if (record.kind == VideoRecord::Kind::End) break;
            if (record.kind == VideoRecord::Kind::Sound) {
                writer.addSound(record);
                ++result.soundPackets;
                continue;
            }
            const Picture edited = editor.edit(std::move(record.frame), result.frames);
            writer.addFrame(edited, record.pts, record.duration);
            ++result.frames;
            if (onFrame) onFrame(result.frames, info.announcedFrames);
        }
        // A file cut short ends early without an error of its own.
        if (info.announcedFrames > 0 && result.frames < info.announcedFrames)
            throw VideoError("the video is cut short: " + std::to_string(result.frames) + " of " +
                             std::to_string(info.announcedFrames) + " frames");
        writer.finish();
        // The output is whole on disk before it takes the final name.
        const int fd = ::open(temporary.c_str(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temporary.c_str(), 0666 & ~mask);
        if (std::rename(temporary.c_str(), out.c_str()) != 0)
            throw VideoError(std::string("cannot write ") + out + ": " + std::strerror(errno));
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    return result;
}

}  // namespace pindle::video
