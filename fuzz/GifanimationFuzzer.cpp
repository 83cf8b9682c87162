// libFuzzer target: the animated GIF reader (every frame drawn out in full) on arbitrary bytes.
#include "files/AnimationReader.h"
#include "files/ByteSource.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pindle::files::MemorySource source(data, size);
    try {
        // A small budget of pixels over all frames keeps each input quick.
        const pindle::files::Animation animation = pindle::files::readGifAnimation(
            source, pindle::fuzz::fuzzLimits(), std::int64_t{1} << 24);
        // Touch the last pixel of every frame so wrong storage shows here, not later.
        for (const pindle::files::AnimationFrame& frame : animation.frames) {
            const pindle::Picture& p = frame.picture;
            if (p.width() <= 0 || p.height() <= 0) continue;
            std::uint8_t pixel[3];
            p.readRow(p.height() - 1, p.width() - 1, 1, pixel);
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::exception&) {
    }
    return 0;
}
