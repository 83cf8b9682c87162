// Every frame of an animated WebP through libwebp's animation decoder, which composes each on
// the canvas; transparency is drawn on white. Runs in the picture decoder helper.
#include <webp/demux.h>

#include <memory>
#include <vector>

#include "files/FileErrors.h"
#include "files/OnWhite.h"
#include "files/PhotoDecoders.h"

namespace pindle::files {

namespace {

// Deletes the decoder on every exit, including throws.
struct AnimDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

}  // namespace

int decodeWebpAnimation(const std::vector<std::uint8_t>& data, const ReadLimits& limits,
                        const std::function<void(const Picture&, int)>& onFrame) {
    // Points at the caller's bytes; nothing is copied.
    const WebPData bytes{data.data(), data.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        throw FileError("The WebP decoder does not match its library");
    options.color_mode = MODE_RGBA;
    // Frames are decoded on the calling thread only.
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDeleter> decoder(WebPAnimDecoderNew(&bytes, &options));
    if (!decoder) throw FileError("Damaged WebP file: not a WebP animation");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info))
        throw FileError("Damaged WebP file: no animation header");
    // The canvas is checked against the limits before any frame is allocated.
    checkPictureSize(info.canvas_width, info.canvas_height, limits);
    const int width = static_cast<int>(info.canvas_width);
    const int height = static_cast<int>(info.canvas_height);
    // Four bytes a pixel in the decoder's RGBA canvas: a width of 300 gives 1200 bytes a row.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    int previous = 0;
    int frames = 0;
    std::vector<std::uint8_t> piece;
    while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
        std::uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp))
            throw FileError("Damaged WebP file: frame " + std::to_string(frames + 1) +
                            " cannot be decoded");
        // A fresh Picture for each frame, since the decoder's RGBA canvas is overwritten by the
        // next call.
        Picture frame(width, height);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = rgba + stride * static_cast<std::size_t>(y);
            writeRowInPieces(frame, y, piece, [&](int x0, int count, std::uint8_t* rgb) {
                for (int i = 0; i < count; ++i) {
                    const std::uint8_t* p = row + (x0 + i) * 4;
                    rgb[i * 3] = onWhite(p[0], p[3]);
                    rgb[i * 3 + 1] = onWhite(p[1], p[3]);
                    rgb[i * 3 + 2] = onWhite(p[2], p[3]);
                }
            });
        }
        // The decoder gives each frame's end time; its duration is the step from the last.
        onFrame(frame, std::max(0, timestamp - previous));
        // Timestamps of 100, 250 and 250 give durations of 100, 150 and 0; a timestamp that goes
        // back also gives 0.
        previous = timestamp;
        ++frames;
    }
    // With no frames, nothing reached onFrame, so an empty animation is an error rather than an
    // empty result.
    if (frames == 0) throw FileError("Damaged WebP file: no frame in it");
    // A loop_count of 0 means loop forever, as in the WebP format.
    return static_cast<int>(info.loop_count);
}

}  // namespace pindle::files
