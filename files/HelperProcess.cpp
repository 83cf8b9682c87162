// The program's side of a helper process: start it, hand it the bytes, take the pixels or
// the reason, and turn whatever else happens to it into a refusal of the file.
#include "files/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/MetafileProtocol.h"
#include "picture/PictureLimits.h"

extern char** environ;

namespace pindle::files {

namespace {

using Clock = std::chrono::steady_clock;

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

// Why the exchange with the helper ended early; the helper's exit says more.
struct ChannelClosed {};
struct ChannelTimedOut {};
struct ChannelDropped {};

// The program's end of the socket, with one deadline for the whole exchange.
class Channel {
  public:
    Channel(int fd, Clock::time_point deadline, const std::atomic<bool>* dropped)
        : fd_(fd), deadline_(deadline), dropped_(dropped) {}

    void write(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        while (size > 0) {
            wait(POLLOUT);
            const ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) throw ChannelClosed{};
            p += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    // Reads through a buffer: a tall, narrow picture comes as millions of short rows.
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

    template <typename T>
    T read() {
        T value{};
        read(&value, sizeof value);
        return value;
    }

  private:
    void fill() {
        for (;;) {
            wait(POLLIN);
            const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) throw ChannelClosed{};
            start_ = 0;
            end_ = static_cast<std::size_t>(n);
            return;
        }
    }

    void wait(short events) {
        for (;;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
            if (left.count() <= 0) throw ChannelTimedOut{};
            if (dropped_ && dropped_->load()) throw ChannelDropped{};
            // A read that may be dropped looks at its flag ten times a second.
            const long long most = dropped_ ? 100 : 1000;
            const long long wait = std::min<long long>(left.count(), most);
            pollfd p{fd_, events, 0};
            const int r = ::poll(&p, 1, static_cast<int>(wait));
            if (r < 0 && errno != EINTR) throw ChannelClosed{};
            if (r > 0) return;  // ready, or closed: the read or write tells
        }
    }

    int fd_;
    Clock::time_point deadline_;
    const std::atomic<bool>* dropped_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(std::size_t{1} << 16);
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

// The running helper. Whatever way the read ends, the process is gone afterwards: killed if
// it still runs, and always waited for.
class HelperProcess {
  public:
    HelperProcess(const std::string& path, const std::string& what, const HelperLimits& limits) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw FileError("The " + what + " cannot be started: " + systemErrorText(errno));
        ours_.reset(fds[0]);
        Descriptor theirs(fds[1]);

        // The socket is its standard input and output, standard error goes nowhere, and no
        // other descriptor of ours reaches it.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, theirs.get(), 0);
        posix_spawn_file_actions_adddup2(&actions, theirs.get(), 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        // Signals the program ignores or blocks are the helper's defaults again.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        const std::string memory = std::to_string(limits.memoryBytes);
        const std::string cpu = std::to_string(limits.cpuSeconds);
        std::vector<char*> argv = {const_cast<char*>(path.c_str()),   const_cast<char*>("--memory"),
                                   const_cast<char*>(memory.c_str()), const_cast<char*>("--cpu"),
                                   const_cast<char*>(cpu.c_str()),    nullptr};
        const int error =
            ::posix_spawn(&pid_, path.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) {
            pid_ = -1;
            throw FileError("The " + what + " cannot be started: " + systemErrorText(error));
        }
    }
    ~HelperProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitForExit();
        }
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    int socket() const { return ours_.get(); }

    // Closes our end, waits for the helper to end until the deadline and kills it then, and
    // gives how it ended.
    struct Exit {
        int status = 0;
        bool killedForTime = false;
    };
    Exit finish(Clock::time_point deadline) {
        ours_.reset();
        Exit exit;
        for (;;) {
            const pid_t r = ::waitpid(pid_, &exit.status, WNOHANG);
            if (r == pid_ || (r < 0 && errno != EINTR)) break;
            if (Clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                exit.status = waitForExit();
                exit.killedForTime = true;
                break;
            }
            ::usleep(1000);
        }
        pid_ = -1;
        return exit;
    }

  private:
    int waitForExit() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    Descriptor ours_;
    pid_t pid_ = -1;
};

// The reason for a helper that ended without a proper answer.
[[noreturn]] void failedHelper(const std::string& what, int status, bool timedOut) {
    if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
        throw FileError("the " + what + " ran out of time");
    if (WIFSIGNALED(status))
        throw FileError("the " + what + " stopped (signal " + std::to_string(WTERMSIG(status)) +
                        ")");
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        throw FileError("the " + what + " stopped (exit status " +
                        std::to_string(WEXITSTATUS(status)) + ")");
    throw FileError("the " + what + " stopped without an answer");
}

// Reads a picture's size and rows; the size is checked against what we asked for, so a
// helper gone wrong cannot make us allocate more than a file could.
Picture readPicture(Channel& channel, const ReadLimits& limits, const std::string& damaged) {
    const auto width = channel.read<std::int32_t>();
    const auto height = channel.read<std::int32_t>();
    if (width <= 0 || height <= 0 || height > std::min(limits.maxPixels, kMaxPixels) / width)
        throw FileError(damaged);
    Picture picture(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        channel.read(row.data(), row.size());
        picture.writeRow(y, 0, width, row.data());
    }
    return picture;
}

// A refusal of the file by the helper (its status byte already read): thrown as the
// readers in the program throw it.
[[noreturn]] void refuse(Channel& channel, std::uint8_t status, const HelperCall& call) {
    const std::string damaged = "the " + call.what + " gave a damaged answer";
    switch (status) {
        case helper::kFileError: {
            const auto length = channel.read<std::uint32_t>();
            if (length > helper::kMaxReasonBytes) throw FileError(damaged);
            std::string reason(length, '\0');
            channel.read(reason.data(), length);
            throw FileError(reason);
        }
        case helper::kTooLarge: {
            const auto width = channel.read<std::int64_t>();
            const auto height = channel.read<std::int64_t>();
            throw PictureTooLarge(width, height);
        }
        case helper::kOutOfMemory:
            throw FileError("the " + call.what + " ran out of memory");
        default:
            throw FileError(damaged);
    }
}

// Reads the answer: a picture (with the metadata when asked for) or a refusal.
HelperAnswer readAnswer(Channel& channel, const HelperCall& call, const ReadLimits& limits) {
    const auto status = channel.read<std::uint8_t>();
    if (status != helper::kPicture) refuse(channel, status, call);
    HelperAnswer answer;
    answer.picture = readPicture(channel, limits, "the " + call.what + " gave a damaged answer");
    if (call.withMetadata) {
        answer.grey = channel.read<std::uint8_t>() != 0;
        for (std::vector<std::uint8_t>* block :
             {&answer.metadata.exif, &answer.metadata.xmp, &answer.metadata.icc}) {
            const auto length = channel.read<std::uint32_t>();
            if (length > helper::kMaxMetadataBytes)
                throw FileError("the " + call.what + " gave a damaged answer");
            block->resize(length);
            channel.read(block->data(), length);
        }
    }
    return answer;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool isExecutable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string helperPath(const std::string& name, const std::string& fromBindir,
                       const std::string& inBuildTree) {
    std::vector<char> self(4096);
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n > 0) {
        const std::string folder = folderOf(std::string(self.data(), static_cast<std::size_t>(n)));
        for (const std::string& candidate :
             {folder + "/" + name, folder + "/" + fromBindir + "/" + name})
            if (isExecutable(candidate)) return candidate;
    }
    if (isExecutable(inBuildTree)) return inBuildTree;
    return {};
}

namespace {

// One exchange with a helper: the request, then the answer read by `readBody`; whatever goes
// wrong with the helper on the way becomes a FileError.
template <typename Body>
auto exchange(const HelperCall& call, const std::vector<std::uint8_t>& data,
              const ReadLimits& limits, const Body& readBody)
    -> decltype(readBody(std::declval<Channel&>())) {
    if (call.path.empty()) throw FileError("The " + call.what + " is not installed");
    HelperProcess process(call.path, call.what, limits.helper);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(limits.helper.wallSeconds);
    Channel channel(process.socket(), deadline, limits.helper.dropped);
    try {
        std::uint8_t header[helper::kRequestHeaderBytes] = {};
        std::memcpy(header, helper::kRequestMagic, 4);
        header[4] = call.kind;
        const std::int64_t maxPixels = std::min(limits.maxPixels, kMaxPixels);
        const std::uint64_t size = data.size();
        std::memcpy(header + 8, &maxPixels, 8);
        std::memcpy(header + 16, &size, 8);
        channel.write(header, sizeof header);
        channel.write(data.data(), data.size());
        auto answer = readBody(channel);
        const auto exit = process.finish(deadline);
        if (exit.killedForTime || !WIFEXITED(exit.status) || WEXITSTATUS(exit.status) != 0)
            failedHelper(call.what, exit.status, exit.killedForTime);
        return answer;
    } catch (const ChannelClosed&) {
        // The helper closed its end: it crashed or was stopped; how it ended says which.
        const auto exit = process.finish(deadline);
        failedHelper(call.what, exit.status, exit.killedForTime);
    } catch (const ChannelTimedOut&) {
        const auto exit = process.finish(Clock::now());
        failedHelper(call.what, exit.status, true);
    } catch (const ChannelDropped&) {
        process.finish(Clock::now());  // killed and waited for
        throw FileError(kReadDroppedText);
    } catch (const FileError&) {
        // A refusal from the helper, which then ends by itself; if it did not end well, how
        // it ended is the better reason.
        const auto exit = process.finish(deadline);
        if (!exit.killedForTime && WIFEXITED(exit.status) && WEXITSTATUS(exit.status) == 0) throw;
        failedHelper(call.what, exit.status, exit.killedForTime);
    }
}

}  // namespace

HelperAnswer runHelper(const HelperCall& call, const std::vector<std::uint8_t>& data,
                       const ReadLimits& limits) {
    return exchange(call, data, limits,
                    [&](Channel& channel) { return readAnswer(channel, call, limits); });
}

Animation runAnimationHelper(const HelperCall& call, const std::vector<std::uint8_t>& data,
                             const ReadLimits& limits, std::int64_t maxTotalPixels) {
    const std::string damaged = "the " + call.what + " gave a damaged answer";
    return exchange(call, data, limits, [&](Channel& channel) {
        Animation animation;
        std::int64_t total = 0;
        for (;;) {
            const auto status = channel.read<std::uint8_t>();
            if (status == helper::kEndOfFrames) {
                animation.loopCount = channel.read<std::int32_t>();
                if (animation.frames.empty() || animation.loopCount < 0) throw FileError(damaged);
                return animation;
            }
            if (status != helper::kPicture) refuse(channel, status, call);
            Picture frame = readPicture(channel, limits, damaged);
            const auto duration = channel.read<std::int32_t>();
            if (duration < 0) throw FileError(damaged);
            if (!animation.frames.empty() &&
                (frame.width() != animation.width() || frame.height() != animation.height()))
                throw FileError(damaged);
            total += std::int64_t{frame.width()} * frame.height();
            if (total > maxTotalPixels)
                throw FileError("The animation is too long: more than " +
                                std::to_string(animation.frames.size()) + " frames of " +
                                std::to_string(frame.width()) + " x " +
                                std::to_string(frame.height()) + " pixels");
            animation.frames.push_back({std::move(frame), duration});
        }
    });
}

}  // namespace pindle::files
