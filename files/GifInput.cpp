/*
 * Lets giflib read from a ByteSource: readGifInput reads at the GifInput's position and moves it
 * on, GifCloser closes the file when it goes out of scope, and damagedGif turns giflib's error
 * code into a FileError.
 */
#include "files/GifInput.h"

#include <exception>
#include <string>

#include "files/FileErrors.h"

namespace pindle::files {

int readGifInput(GifFileType* gif, GifByteType* out, int length) {
    auto& in = *static_cast<GifInput*>(gif->UserData);
    if (length <= 0) return 0;
    try {
        const std::size_t got = in.source->readAt(in.at, static_cast<std::size_t>(length), out);
        // Advancing by what was actually read keeps the next call right after a short read.
        in.at += got;
        return static_cast<int>(got);
    } catch (const std::exception&) {
        // No exception passes back into giflib; 0 bytes read ends its reading.
        return 0;
    }
}

GifCloser::~GifCloser() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
}

void damagedGif(int error) {
    // A code giflib has no text for reads "unreadable".
    const char* text = GifErrorString(error);
    throw FileError(std::string("Damaged GIF file: ") + (text != nullptr ? text : "unreadable"));
}

}  // namespace pindle::files
