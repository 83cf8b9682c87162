/*
 * Copies a video while editing each frame. A VideoReader's records are read ahead on a thread of
 * their own, and frames are spread round-robin over one or more EditThreads, each with its own
 * FrameEditor. A VideoWriter writes the results in the order they were read, with sound packets in
 * place between them. Output goes to a temporary file beside the destination, which is synced,
 * given the usual permissions and renamed onto the final name only after every frame is written;
 * any exception deletes it. The single-editor overload wraps the caller's editor and forces one
 * frame thread.
 */
#include "video/VideoEdit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "video/VideoWriter.h"

namespace pindle::video {

namespace {

// The records of the reader, read ahead on a thread of their own so that decoding (in the
// helper) goes on while a frame is edited and encoded. At most kAhead frames wait.
class ReadAhead {
  public:
    // frames_ counts only frames in the queue, not sound records, so any number of sound packets
    // can wait between the queued frames.
    static constexpr std::size_t kAhead = 3;

    // thread_ is declared last, so the thread starts only after the mutex, the condition variable
    // and the queue it uses have been built.
    explicit ReadAhead(VideoReader& reader) : reader_(reader), thread_([this] { run(); }) {}
    // stop_ is set under the lock and then announced. run sees it at its next wait, so a
    // reader_.next() call already under way finishes before the join returns.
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
        // Records queued before a failure are handed out first; the stored exception is thrown
        // only once the queue is empty.
        changed_.wait(lock, [&] { return !queue_.empty() || error_; });
        if (queue_.empty()) std::rethrow_exception(error_);
        VideoRecord record = std::move(queue_.front());
        queue_.pop_front();
        // Taking a frame frees a slot, and the notify wakes the reading thread if it was waiting
        // for one.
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
                    // Blocks while kAhead frames are waiting: with 3 frames queued, reading stops
                    // until next() takes one.
                    changed_.wait(lock, [&] { return stop_ || frames_ < kAhead; });
                    if (stop_) return;
                }
                // The read happens outside the lock, so next() can hand out records while the
                // reader waits for the helper.
                VideoRecord record = reader_.next();
                const bool end = record.kind == VideoRecord::Kind::End;
                std::lock_guard<std::mutex> lock(mutex_);
                if (record.kind == VideoRecord::Kind::Frame) ++frames_;
                queue_.push_back(std::move(record));
                changed_.notify_all();
                // The thread ends after queuing End, so callers must stop calling next() once they
                // have received End.
                if (end) return;
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            // The exception is stored and the records already queued are kept for next().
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
    // For "/v/clip.mp4" the name is "/v/.pindle-video-XXXXXX.mp4", and for "clip" it is
    // ".pindle-video-XXXXXX". A dot that appears only in the folder, as in "/a.b/clip", gives no
    // ending.
    const std::size_t slash = out.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    const std::size_t dot = out.find_last_of('.');
    const std::string ending =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? out.substr(dot)
                                                                                : "";
    std::string name = folder + ".pindle-video-XXXXXX" + ending;
    // mkstemps replaces the six X's, leaving the last ending.size() characters as they are, and
    // creates the file. Only the name is kept; the descriptor is closed at once.
    const int fd = ::mkstemps(name.data(), static_cast<int>(ending.size()));
    if (fd < 0) throw VideoError(std::string("cannot write ") + out + ": " + std::strerror(errno));
    ::close(fd);
    return name;
}

// One frame thread: its own editor, its frames in the order given.
class EditThread {
  public:
    explicit EditThread(std::unique_ptr<FrameEditor> editor)
        : editor_(std::move(editor)), thread_([this] { run(); }) {}
    ~EditThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    EditThread(const EditThread&) = delete;
    EditThread& operator=(const EditThread&) = delete;

    // The job is queued on this thread, and the future receives the edited frame. Jobs on one
    // thread are edited in the order they were submitted.
    std::future<Picture> submit(Picture frame, std::int64_t index, double seconds) {
        Job job{std::move(frame), index, seconds, {}};
        std::future<Picture> result = job.result.get_future();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
        return result;
    }

  private:
    struct Job {
        Picture frame;
        std::int64_t index;
        double seconds;
        std::promise<Picture> result;
    };

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                // The thread returns only when the queue is empty, so jobs queued before stop_
                // still run and every future gets a value or an exception.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            try {
                // An exception from the editor is stored in the future, and get() throws it again
                // in writeFront.
                job.result.set_value(editor_->edit(std::move(job.frame), job.index, job.seconds));
            } catch (...) {
                job.result.set_exception(std::current_exception());
            }
        }
    }

    std::unique_ptr<FrameEditor> editor_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

// Passes the calls to an editor that someone else owns.
class BorrowedEditor : public FrameEditor {
  public:
    // Only a reference is held, so the caller's editor must outlive every use of this wrapper.
    explicit BorrowedEditor(FrameEditor& editor) : editor_(editor) {}
    Picture edit(Picture frame, std::int64_t index, double seconds) override {
        return editor_.edit(std::move(frame), index, seconds);
    }

  private:
    FrameEditor& editor_;
};

}  // namespace

VideoEditResult editVideo(const std::string& in, const std::string& out, FrameEditor& editor,
                          const VideoEditOptions& options,
                          const std::function<void(std::int64_t, std::int64_t)>& onFrame) {
    // With one frame thread the factory is called once, so the caller's single editor is never
    // called from two threads at once.
    VideoEditOptions one = options;
    one.frameThreads = 1;
    return editVideo(
        in, out, [&] { return std::make_unique<BorrowedEditor>(editor); }, one, onFrame);
}

VideoEditResult editVideo(const std::string& in, const std::string& out,
                          const FrameEditorFactory& editors, const VideoEditOptions& options,
                          const std::function<void(std::int64_t, std::int64_t)>& onFrame) {
    // The name is checked before the input is opened or any file is created.
    if (!writableVideoName(out))
        throw VideoError("videos are written as .mp4, .mov, .mkv or .webm");
    VideoReader reader(in, options.limits);
    const VideoInfo& info = reader.info();
    // The temporary file is made before the try block, so a failure to create it leaves nothing to
    // delete. Every later failure reaches the catch, which unlinks it.
    const std::string temporary = temporaryBeside(out);
    VideoEditResult result;
    try {
        VideoWriter writer(temporary, info, {options.encoderThreads});
        std::vector<std::unique_ptr<EditThread>> threads;
        // There is at least one thread even when frameThreads is 0 or negative, and editors() is
        // called once for each thread.
        for (int i = 0; i < std::max(1, options.frameThreads); ++i)
            threads.push_back(std::make_unique<EditThread>(editors()));
        // Frames under way and the sound packets between them, written in the file's order.
        struct Pending {
            VideoRecord record;  // a sound packet, or a frame's times
            std::future<Picture> frame;
        };
        // Holds records in the order they were read, frames as futures, until each can be written.
        std::deque<Pending> pending;
        std::size_t framesUnderWay = 0;
        std::int64_t submitted = 0;
        // Writes the oldest pending record. For a frame, get() blocks until the edit is done and
        // throws again any exception the edit raised.
        auto writeFront = [&] {
            Pending& front = pending.front();
            if (front.record.kind == VideoRecord::Kind::Sound) {
                writer.addSound(front.record);
                ++result.soundPackets;
            } else {
                const Picture edited = front.frame.get();
                writer.addFrame(edited, front.record.pts, front.record.duration);
                --framesUnderWay;
                ++result.frames;
                if (onFrame) onFrame(result.frames, info.announcedFrames);
            }
            pending.pop_front();
        };
        ReadAhead records(reader);
        for (;;) {
            VideoRecord record = records.next();
            if (record.kind == VideoRecord::Kind::End) break;
            Pending item;
            if (record.kind == VideoRecord::Kind::Frame) {
                Picture frame = std::move(record.frame);
                // The pts is in the stream's time base: pts 3003 with a time base of 1/30000 gives
                // 0.1001 seconds.
                const double seconds =
                    static_cast<double>(record.pts) * info.timeBase.num / info.timeBase.den;
                // Round-robin: with 2 threads, frames 0, 1, 2 and 3 go to threads 0, 1, 0 and 1.
                item.frame = threads[static_cast<std::size_t>(submitted % threads.size())]->submit(
                    std::move(frame), submitted, seconds);
                ++submitted;
                ++framesUnderWay;
            }
            item.record = std::move(record);
            pending.push_back(std::move(item));
            // A sound packet at the front is written at once. Frames are written only while more
            // than threads.size() are under way, so with 2 threads up to 3 frames are in flight
            // before the oldest is awaited. Sound queued behind a frame waits for it, which keeps
            // the file's order.
            while (!pending.empty() && (pending.front().record.kind == VideoRecord::Kind::Sound ||
                                        framesUnderWay > threads.size()))
                writeFront();
        }
        while (!pending.empty()) writeFront();
        // A file cut short ends early without an error of its own.
        if (info.announcedFrames > 0 && result.frames < info.announcedFrames)
            throw VideoError("the video is cut short: " + std::to_string(result.frames) + " of " +
                             std::to_string(info.announcedFrames) + " frames");
        // The writer finishes only after every frame is written and the frame count has been
        // checked.
        writer.finish();
        // The output is whole on disk before it takes the final name.
        const int fd = ::open(temporary.c_str(), O_RDONLY);
        // The data is synced before the rename. If the file cannot be opened, the sync is skipped
        // without an error.
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        // The umask is read by setting it and putting it back. mkstemps created the file with mode
        // 0600, so chmod gives it the mode a normal create would, 0644 under a umask of 022.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temporary.c_str(), 0666 & ~mask);
        // The temporary file is in the same folder as the destination, so the rename replaces any
        // existing file in a single step.
        if (std::rename(temporary.c_str(), out.c_str()) != 0)
            throw VideoError(std::string("cannot write ") + out + ": " + std::strerror(errno));
    } catch (...) {
        ::unlink(temporary.c_str());
        // By the time the catch runs, the objects of the try block have been destroyed in reverse
        // order: the read-ahead, the edit threads, then the writer. The temporary file is removed
        // before the exception goes on.
        throw;
    }
    return result;
}

}  // namespace pindle::video
