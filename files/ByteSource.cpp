/*
 * Gives random access to the bytes of a file or of memory. The shared helpers bytes() and all()
 * clamp each request to size() and hand it to readAt(). InputFile reads with pread at explicit
 * offsets, so reads never move a shared file position, and turns failures into FileError with the
 * C library's text.
 */
#include "files/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/FileErrors.h"

namespace pindle::files {

std::vector<std::uint8_t> ByteSource::bytes(std::uint64_t offset, std::size_t count) {
    const std::uint64_t total = size();
    if (offset >= total) return {};
    // Clamped to what remains: size 100, offset 90, count 50 gives 10 bytes.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, total - offset));
    std::vector<std::uint8_t> out(count);
    // A file shorter now than at opening makes readAt return fewer, and the vector shrinks to
    // match.
    out.resize(readAt(offset, count, out.data()));
    return out;
}

std::vector<std::uint8_t> ByteSource::all(std::uint64_t maxBytes, const char* tooLargeReason) {
    // Refused before anything is read.
    if (size() > maxBytes) throw FileError(tooLargeReason);
    return bytes(0, static_cast<std::size_t>(size()));
}

std::string systemErrorText(int errorNumber) {
    char buffer[256];
    // The GNU strerror_r returns the text (which need not be in the buffer).
    return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

InputFile::InputFile(const std::string& name) {
    if (name.empty()) throw FileError("No file name was given");
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below.
    fd_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        // errno is saved first, since the later calls may overwrite it.
        const int error = errno;
        if (error == ENOENT) throw FileError("The file does not exist");
        throw FileError("Cannot open the file: " + systemErrorText(error));
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        throw FileError("Cannot read the file: " + systemErrorText(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        if (S_ISDIR(info.st_mode)) throw FileError("This is a folder, not a file");
        throw FileError("This is not a regular file (a device, pipe or socket)");
    }
    // Fixed at opening; later growth of the file is not seen.
    size_ = static_cast<std::uint64_t>(info.st_size);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::readAt(std::uint64_t offset, std::size_t count, std::uint8_t* out) {
    std::size_t done = 0;
    while (done < count) {
        // Short reads resume at offset + done, an interrupted call is retried, and 0 (end of file)
        // stops with fewer bytes.
        const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("Cannot read the file: " + systemErrorText(errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t MemorySource::readAt(std::uint64_t offset, std::size_t count, std::uint8_t* out) {
    // An offset at or past the end reads nothing.
    if (offset >= size_) return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    std::memcpy(out, data_ + offset, count);
    return count;
}

}  // namespace pindle::files
