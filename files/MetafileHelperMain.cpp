// pindle-metafile: draws one metafile for the program, in a process of its own.
//
//   pindle-metafile --memory BYTES --cpu SECONDS
//
// The limits are set first, before a byte of the file is read. The request comes on standard
// input, the answer goes to standard output (MetafileProtocol.h); nothing else is read or
// written. A crash here costs the program nothing but this file.
#include <QGuiApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/MetafileDrawing.h"
#include "files/MetafileProtocol.h"
#include "picture/PictureLimits.h"

namespace {

using namespace pindle;
using namespace pindle::files;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

[[noreturn]] void badStart() {
    std::_Exit(helper::kBadStartExit);
}

void setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    if (::setrlimit(resource, &limit) != 0) badStart();
}

// Memory as address space: every mapping counts, so no library can go around it. (An
// AddressSanitizer build maps terabytes of shadow memory and goes without.) CPU time: at the
// soft limit SIGXCPU ends the process, the hard one kills it if that is caught. No core files.
void setLimits(int argc, char** argv) {
    std::uint64_t memory = 0;
    long cpu = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--memory") == 0)
            memory = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--cpu") == 0)
            cpu = std::strtol(argv[i + 1], nullptr, 10);
        else
            badStart();
    }
    if (memory == 0 || cpu <= 0) badStart();
    if (!kAddressSanitizer) setLimit(RLIMIT_AS, memory, memory);
    setLimit(RLIMIT_CPU, static_cast<rlim_t>(cpu), static_cast<rlim_t>(cpu) + 2);
    setLimit(RLIMIT_CORE, 0, 0);
}

void send(const void* data, std::size_t size) {
    if (!helper::writeFully(STDOUT_FILENO, data, size)) std::_Exit(1);
}

void sendReason(helper::Status status, const std::string& text) {
    const std::string reason = text.substr(0, helper::kMaxReasonBytes);
    const auto length = static_cast<std::uint32_t>(reason.size());
    send(&status, 1);
    send(&length, sizeof length);
    send(reason.data(), reason.size());
}

// Sends the drawing as it comes, row by row: the helper never holds a second copy. Short rows
// are gathered first, so that a tall, narrow picture is not millions of writes.
class AnswerSink : public RowSink {
  public:
    void start(int width, int height) override {
        const std::uint8_t status = helper::kPicture;
        const std::int32_t size[2] = {width, height};
        send(&status, 1);
        send(size, sizeof size);
        rowBytes_ = static_cast<std::size_t>(width) * 3;
        lastRow_ = height - 1;
        started_ = true;
    }
    void row(int y, const std::uint8_t* rgb) override {
        if (rowBytes_ >= kGather) {
            send(rgb, rowBytes_);
            return;
        }
        gathered_.insert(gathered_.end(), rgb, rgb + rowBytes_);
        if (gathered_.size() >= kGather || y == lastRow_) flush();
    }
    void flush() {
        send(gathered_.data(), gathered_.size());
        gathered_.clear();
    }
    // Once the picture has begun, a failure can no longer be answered: the program sees the
    // answer cut off and this process end with a failure.
    bool started() const { return started_; }

  private:
    static constexpr std::size_t kGather = std::size_t{1} << 16;
    std::size_t rowBytes_ = 0;
    int lastRow_ = -1;
    bool started_ = false;
    std::vector<std::uint8_t> gathered_;
};

// The answer for the exception being handled.
void answerFailure() {
    try {
        throw;
    } catch (const PictureTooLarge& e) {
        const std::uint8_t status = helper::kTooLarge;
        const std::int64_t size[2] = {e.width(), e.height()};
        send(&status, 1);
        send(size, sizeof size);
    } catch (const std::bad_alloc&) {
        const std::uint8_t status = helper::kOutOfMemory;
        send(&status, 1);
    } catch (const std::exception& e) {
        sendReason(helper::kFileError, e.what());
    } catch (...) {
        sendReason(helper::kFileError, "the metafile reader failed");
    }
}

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv) {
    setLimits(argc, argv);

    std::uint8_t header[helper::kRequestHeaderBytes];
    if (!helper::readFully(STDIN_FILENO, header, sizeof header) ||
        std::memcmp(header, helper::kRequestMagic, 4) != 0)
        badStart();
    const auto kind = static_cast<MetafileKind>(header[4]);
    if (kind != MetafileKind::Wmf && kind != MetafileKind::Emf) badStart();
    std::int64_t maxPixels = 0;
    std::uint64_t size = 0;
    std::memcpy(&maxPixels, header + 8, 8);
    std::memcpy(&size, header + 16, 8);
    if (size == 0 || size > kMaxMetafileBytes || maxPixels < 0) badStart();

    AnswerSink sink;
    try {
        std::vector<std::uint8_t> data(size);
        if (!helper::readFully(STDIN_FILENO, data.data(), data.size())) badStart();
        ::close(STDIN_FILENO);

        // Text is drawn with the machine's fonts, which needs the application object; the
        // offscreen platform needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(dropMessage);
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);

        ReadLimits limits;
        limits.maxPixels = maxPixels;
        drawMetafile(kind, data, limits, sink);
    } catch (...) {
        if (sink.started()) std::_Exit(1);
        answerFailure();
    }
    // Nothing is left to tidy that the system does not take back.
    std::_Exit(0);
}
