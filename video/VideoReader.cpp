/*
 * Runs the video decoder helper as a child process and turns its output into a VideoInfo and a
 * series of VideoRecords. VideoReader's constructor starts a Helper, which spawns the helper with
 * the file on descriptor 3 and a pipe as its standard output, and then reads the stream
 * description. After that, each next() call reads one record. Every read goes through
 * Helper::read, which buffers the pipe and turns a silent, dead or killed helper into a VideoError
 * that names the cause. Each length the helper sends is checked against its cap before anything is
 * allocated for it.
 */
#include "video/VideoReader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "picture/PictureLimits.h"
#include "video/VideoProtocol.h"

// Passed to posix_spawn so that the helper gets this process's environment.
extern char** environ;

namespace pindle::video {

namespace {

// For "a/b/prog" this gives "a/b"; a name with no slash gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

// Tries the running executable's own folder first, then a folder fixed relative to it at build
// time, then the build-tree path. The first candidate that can be executed wins, and an empty
// string means none was found.
std::string videoDecoderPath() {
    std::vector<char> self(4096);
    // readlink adds no terminating zero, so the name is built from exactly the n bytes it
    // returned.
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n > 0) {
        const std::string folder = folderOf(std::string(self.data(), static_cast<std::size_t>(n)));
        for (const std::string& candidate :
             {folder + "/pindle-video-decoder",
              folder + "/" PINDLE_HELPER_FROM_BINDIR "/pindle-video-decoder"})
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (::access(PINDLE_VIDEO_DECODER_IN_BUILD_TREE, X_OK) == 0)
        return PINDLE_VIDEO_DECODER_IN_BUILD_TREE;
    return {};
}

// The running helper and our end of its output.
class VideoReader::Helper {
  public:
    Helper(const std::string& path, const VideoLimits& limits) : limits_(limits) {
        // The file is opened here, in this process, so the helper never needs the path; it only
        // gets the open descriptor.
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) throw VideoError(std::strerror(errno));
        int fds[2];
        // Both pipe ends are close-on-exec so that no other child started meanwhile inherits them;
        // the dup2 below gives the helper its own copy without that flag.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            ::close(file);
            throw VideoError(std::string("the video decoder cannot be started: ") +
                             std::strerror(errno));
        }
        out_ = fds[0];
        const std::string helper = videoDecoderPath();
        if (helper.empty()) {
            ::close(file);
            ::close(fds[1]);
            throw VideoError("the video decoder (pindle-video-decoder) is not installed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The helper sees /dev/null as standard input and error, the pipe's write end as standard
        // output and the file as descriptor 3. Every descriptor above 3 is closed, so it inherits
        // nothing else.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, file, protocol::kVideoDescriptor);
        posix_spawn_file_actions_addclosefrom_np(&actions, protocol::kVideoDescriptor + 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // An empty signal mask and the default action for every signal undo whatever this process
        // blocks or ignores, so a SIGXCPU really ends the helper; stopped() reports that case as
        // running out of time.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const std::string memory = std::to_string(limits.memoryBytes);
        const std::string cpu = std::to_string(limits.cpuSeconds);
        std::vector<char*> argv = {const_cast<char*>(helper.c_str()), const_cast<char*>("--memory"),
                                   const_cast<char*>(memory.c_str()), const_cast<char*>("--cpu"),
                                   const_cast<char*>(cpu.c_str()),    nullptr};
        const int error =
            ::posix_spawn(&pid_, helper.c_str(), &actions, &attributes, argv.data(), environ);
        // After the spawn this process closes its copies of the file and of the pipe's write end.
        // If the write end stayed open here, reads would never see end of output when the helper
        // dies.
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(file);
        ::close(fds[1]);
        if (error != 0) {
            pid_ = -1;
            throw VideoError(std::string("the video decoder cannot be started: ") +
                             std::strerror(error));
        }
    }
    // Closing the read end, then killing and reaping the helper, ends one that is still writing
    // and leaves no zombie. The loop retries waitpid when a signal interrupts it.
    ~Helper() {
        ::close(out_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // Copies size bytes out of the 64 KiB buffer and refills it each time it empties, so one call
    // may span several pipe reads and several small reads may share one fill.
    void read(void* data, std::size_t size) {
        auto* p = static_cast<std::uint8_t*>(data);
        while (size > 0) {
            if (start_ == end_) fill();
            const std::size_t n = std::min(size, end_ - start_);
            std::memcpy(p, buffer_.data() + start_, n);
            start_ += n;
            p += n;
            size -= n;
        }
    }
    // Numbers are copied raw in the machine's byte order, which is how the protocol sends them.
    template <typename T>
    T read() {
        T value{};
        read(&value, sizeof value);
        return value;
    }

  private:
    // Waits at most silenceSeconds for data; with the default of 60 the poll timeout is 60000 ms.
    // A timeout kills the helper and reports a hang, while end of output or a read error reports
    // how the helper ended. Interrupted calls are retried.
    void fill() {
        for (;;) {
            pollfd p{out_, POLLIN, 0};
            const int r = ::poll(&p, 1, limits_.silenceSeconds * 1000);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) {
                ::kill(pid_, SIGKILL);
                stopped(true);
            }
            const ssize_t n = ::read(out_, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) stopped(false);
            start_ = 0;
            end_ = static_cast<std::size_t>(n);
            return;
        }
    }

    // The helper's output ended in the middle of a record: how it ended says why.
    [[noreturn]] void stopped(bool hung) {
        // Reaping here and setting pid_ to -1 keeps the destructor from signalling a process that
        // has already been waited for, whose id could be reused.
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (hung || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
            throw VideoError("the video decoder ran out of time");
        if (WIFSIGNALED(status))
            throw VideoError("the video decoder stopped (signal " +
                             std::to_string(WTERMSIG(status)) + ")");
        throw VideoError("the video decoder stopped without an answer");
    }

    VideoLimits limits_;
    int out_ = -1;
    pid_t pid_ = -1;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(std::size_t{1} << 16);
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

namespace {

[[noreturn]] void damaged() {
    throw VideoError("the video decoder gave a damaged answer");
}

Rational readRational(VideoReader::Helper& helper) {
    Rational r;
    r.num = helper.read<std::int32_t>();
    r.den = helper.read<std::int32_t>();
    return r;
}

// A refusal in place of a record.
[[noreturn]] void readRefusal(VideoReader::Helper& helper) {
    // The length is checked against 1024 before the string is allocated, so a broken stream cannot
    // ask for a huge buffer.
    const auto length = helper.read<std::uint32_t>();
    if (length > protocol::kMaxReasonBytes) damaged();
    std::string reason(length, '\0');
    helper.read(reason.data(), length);
    throw VideoError(reason);
}

}  // namespace

// Reads the description in the protocol's order. Any value out of range throws as a damaged
// answer, and the Helper is destroyed along with the half-built reader.
VideoReader::VideoReader(const std::string& path, const VideoLimits& limits)
    : helper_(std::make_unique<Helper>(path, limits)) {
    Helper& h = *helper_;
    char magic[4];
    // Only the first byte is read at first, because the helper may refuse with a kError record
    // before any description; kError (4) cannot be the magic's first byte.
    h.read(magic, 1);
    if (magic[0] == protocol::kError) readRefusal(h);
    h.read(magic + 1, 3);
    if (std::memcmp(magic, protocol::kMagic, 4) != 0) damaged();
    info_.width = h.read<std::int32_t>();
    info_.height = h.read<std::int32_t>();
    if (info_.width <= 0 || info_.height <= 0 || !pictureSizeAllowed(info_.width, info_.height))
        damaged();
    info_.timeBase = readRational(h);
    // Time bases must be positive. The frame rate is not checked, since 0/0 means unknown.
    if (info_.timeBase.num <= 0 || info_.timeBase.den <= 0) damaged();
    info_.frameRate = readRational(h);
    info_.announcedFrames = h.read<std::int64_t>();
    info_.durationMicroseconds = h.read<std::int64_t>();
    info_.rotation = h.read<std::int32_t>();
    info_.hasSound = h.read<std::uint8_t>() != 0;
    if (info_.hasSound) {
        SoundStream& s = info_.sound;
        s.codecId = h.read<std::int32_t>();
        s.timeBase = readRational(h);
        if (s.timeBase.num <= 0 || s.timeBase.den <= 0) damaged();
        s.sampleRate = h.read<std::int32_t>();
        s.channels = h.read<std::int32_t>();
        s.channelMask = h.read<std::uint64_t>();
        s.frameSize = h.read<std::int32_t>();
        s.blockAlign = h.read<std::int32_t>();
        s.initialPadding = h.read<std::int32_t>();
        s.bitsPerCodedSample = h.read<std::int32_t>();
        s.bitRate = h.read<std::int64_t>();
        const auto extra = h.read<std::uint32_t>();
        // Extradata is capped at 1 MiB before the vector is resized.
        if (extra > protocol::kMaxExtradataBytes) damaged();
        s.extradata.resize(extra);
        h.read(s.extradata.data(), extra);
    }
}

VideoReader::~VideoReader() = default;

// Reads one kind byte and then that record's fields. A frame is built at the size from the
// description, so every frame has the same size.
VideoRecord VideoReader::next() {
    Helper& h = *helper_;
    VideoRecord record;
    switch (h.read<std::uint8_t>()) {
        case protocol::kFrame: {
            record.kind = VideoRecord::Kind::Frame;
            record.pts = h.read<std::int64_t>();
            record.duration = h.read<std::int64_t>();
            record.frame = Picture(info_.width, info_.height);
            // Each row arrives as width × 3 bytes and passes through one reused row buffer; a
            // 1920×1080 frame takes 1080 reads of 5760 bytes.
            std::vector<std::uint8_t> row(static_cast<std::size_t>(info_.width) * 3);
            for (int y = 0; y < info_.height; ++y) {
                h.read(row.data(), row.size());
                record.frame.writeRow(y, 0, info_.width, row.data());
            }
            return record;
        }
        case protocol::kSound: {
            record.kind = VideoRecord::Kind::Sound;
            record.pts = h.read<std::int64_t>();
            record.dts = h.read<std::int64_t>();
            record.duration = h.read<std::int64_t>();
            record.flags = h.read<std::int32_t>();
            const auto size = h.read<std::uint32_t>();
            // Packets are capped at 16 MiB before the data is resized.
            if (size > protocol::kMaxSoundPacketBytes) damaged();
            record.data.resize(size);
            h.read(record.data.data(), size);
            return record;
        }
        // kEnd returns the default record, whose kind is End.
        case protocol::kEnd:
            return record;
        case protocol::kError:
            readRefusal(h);
        // Any other kind byte means the stream is out of step.
        default:
            damaged();
    }
}

}  // namespace pindle::video
