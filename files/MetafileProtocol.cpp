/*
 * Moves whole buffers over a descriptor, looping because one read or write call may transfer fewer
 * bytes than asked.
 */
#include "files/MetafileProtocol.h"

#include <unistd.h>

#include <cerrno>

namespace pindle::files::helper {

bool readFully(int fd, void* data, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        // A call broken off by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        // Zero from read means the other end closed before the buffer was full.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFully(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace pindle::files::helper
