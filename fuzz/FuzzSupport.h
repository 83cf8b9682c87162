#pragma once

// What every fuzz target shares: the bytes handed to a reader as Open hands a file's bytes
// to it, and the application object the metafile readers draw text with.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

#include "files/ByteSource.h"
#include "files/Readers.h"
#include "picture/Picture.h"

namespace pindle::fuzz {

// The picture limit of the targets: far above what any parsing needs, far below the
// program's, so that a few bytes claiming a huge picture are refused at once instead of
// spending seconds on pixels no parser looks at (a 199-byte progressive JPEG claiming
// 233 megapixels decodes for 10 s under the sanitizers). Reading large pictures is measured
// by the memory tests.
inline files::ReadLimits fuzzLimits() {
    files::ReadLimits limits;
    limits.maxPixels = std::int64_t{1} << 22;
    return limits;
}

// Makes the offscreen QGuiApplication once, quiet: what Qt logs is no finding.
void startGui();

// Runs `read` on the bytes. Refusals (the reader's exceptions) are the expected answer to
// most inputs; anything else (a crash, a sanitizer report, a hang) is the finding.
template <typename Reader>
int readBytes(Reader read, const std::uint8_t* data, std::size_t size) {
    files::MemorySource source(data, size);
    try {
        const Picture picture = read(source);
        // Touch the result so a picture with wrong storage shows here, not later.
        if (picture.width() > 0 && picture.height() > 0) {
            std::uint8_t pixel[3];
            picture.readRow(picture.height() - 1, picture.width() - 1, 1, pixel);
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::exception&) {
    }
    return 0;
}

}  // namespace pindle::fuzz
