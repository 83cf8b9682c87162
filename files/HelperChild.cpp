// The helper's side of a helper process: its limits, and the answer on standard output.
#include "files/HelperChild.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "files/FileErrors.h"
#include "files/MetafileProtocol.h"
#include "picture/PictureLimits.h"

namespace pindle::files::helper {

namespace {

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

}  // namespace

[[noreturn]] void badStart() {
    std::_Exit(kBadStartExit);
}

void send(const void* data, std::size_t size) {
    if (!writeFully(STDOUT_FILENO, data, size)) std::_Exit(1);
}

void sendReason(Status status, const std::string& text) {
    const std::string reason = text.substr(0, kMaxReasonBytes);
    const auto length = static_cast<std::uint32_t>(reason.size());
    send(&status, 1);
    send(&length, sizeof length);
    send(reason.data(), reason.size());
}

// The answer for the exception being handled.
void answerFailure(const char* fallback) {
    try {
        throw;
    } catch (const PictureTooLarge& e) {
        const std::uint8_t status = kTooLarge;
        const std::int64_t size[2] = {e.width(), e.height()};
        send(&status, 1);
        send(size, sizeof size);
    } catch (const std::bad_alloc&) {
        const std::uint8_t status = kOutOfMemory;
        send(&status, 1);
    } catch (const std::exception& e) {
        sendReason(kFileError, e.what());
    } catch (...) {
        sendReason(kFileError, fallback);
    }
}

bool readRequest(int argc, char** argv, std::uint8_t& kind, std::int64_t& maxPixels,
                 std::uint64_t& size, std::uint64_t maxSize) {
    setLimits(argc, argv);
    std::uint8_t header[kRequestHeaderBytes];
    if (!readFully(STDIN_FILENO, header, sizeof header) ||
        std::memcmp(header, kRequestMagic, 4) != 0)
        return false;
    kind = header[4];
    std::memcpy(&maxPixels, header + 8, 8);
    std::memcpy(&size, header + 16, 8);
    return size > 0 && size <= maxSize && maxPixels >= 0;
}

}  // namespace pindle::files::helper
