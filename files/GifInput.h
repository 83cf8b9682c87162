// What the GIF readers share: giflib reading from a ByteSource, closing the file, and its
// error as the reader's message.
#pragma once

#include <gif_lib.h>

#include <cstdint>

#include "files/ByteSource.h"

namespace pindle::files {

// giflib's input: the source and how far it has been read.
struct GifInput {
    ByteSource* source;
    std::uint64_t at = 0;
};

// giflib's read function over a GifInput in the file's UserData; 0 bytes on a read error.
int readGifInput(GifFileType* gif, GifByteType* out, int length);

// Closes the file when it goes out of scope.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser();
};

// Throws FileError "Damaged GIF file: " with giflib's text for the error.
[[noreturn]] void damagedGif(int error);

}  // namespace pindle::files
