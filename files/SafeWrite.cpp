/*
 * Saves through a temporary file made with mkstemp beside the target, which the caller's callback
 * fills. Only after the stream is flushed, given its mode and synced is it renamed over the
 * target, so a failed save leaves an existing file as it was. Any failure removes the temporary
 * file and throws a FileError that names the target.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/Writers.h"

namespace pindle::files {

namespace {

mode_t newFileMode() {
    // umask can only be read by setting it, so it is put straight back; a umask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void writeFileSafely(const std::string& target, const std::function<void(std::FILE*)>& write) {
    auto fail = [&](const std::string& why) -> void {
        throw FileError("Cannot write " + target + ": " + why);
    };
    if (target.empty()) throw FileError("No file name was given");
    const std::size_t slash = target.find_last_of('/');
    if (slash == target.size() - 1) fail("this is a folder name, not a file name");
    // The folder keeps its slash, so "pics/a.png" gives "pics/" and the temporary name appends to
    // it directly.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);

    mode_t mode = newFileMode();
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) fail("a folder of that name exists");
        // An existing regular file keeps its permission bits.
        if (S_ISREG(existing.st_mode)) mode = existing.st_mode & 07777;
    }

    std::string temporary = folder + ".pindle-save-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) fail(systemErrorText(errno));
    std::FILE* out = ::fdopen(fd, "wb");
    if (out == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        fail(systemErrorText(error));
    }
    auto discard = [&] {
        std::fclose(out);
        ::unlink(temporary.c_str());
    };
    try {
        write(out);
    } catch (const FileError& e) {
        discard();
        fail(e.what());
    } catch (...) {
        discard();
        throw;
    }
    // fchmod and fsync need the descriptor, so they come before fclose, which closes it. The
    // rename comes last so the target is replaced only by synced data.
    int error = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) error = errno != 0 ? errno : EIO;
    if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (std::fclose(out) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        fail(systemErrorText(error));
    }
}

}  // namespace pindle::files
