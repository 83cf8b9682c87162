#include "mirror/AnimatedWebp.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace pindle::mirror {

namespace {

struct EncoderDeleter {
    void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

[[noreturn]] void fail(const std::string& file, const std::string& why) {
    throw std::runtime_error(file + ": " + why);
}

}  // namespace

void writeAnimatedWebp(const std::string& file, const std::vector<TimedFrame>& frames,
                       float quality) {
    if (frames.empty()) fail(file, "no frames to write");
    const int width = frames.front().picture.width(), height = frames.front().picture.height();
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) fail(file, "libwebp version mismatch");
    options.anim_params.loop_count = 0;  // loops forever, as a clip to share does
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(
        WebPAnimEncoderNew(width, height, &options));
    if (!encoder) fail(file, "cannot start the WebP animation encoder");
    WebPConfig config;
    if (!WebPConfigInit(&config)) fail(file, "libwebp version mismatch");
    config.quality = quality;
    config.method = 2;  // quick: a 30 s clip is 900 frames

    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    const std::int64_t start = frames.front().milliseconds;
    // Two frames within one millisecond: the later one a millisecond on, since the encoder
    // takes rising times only.
    std::int64_t last = -1;
    for (const TimedFrame& f : frames) {
        const std::int64_t at = std::max(f.milliseconds - start, last + 1);
        last = at;
        if (f.picture.width() != width || f.picture.height() != height)
            fail(file, "frames of different sizes");
        for (int y = 0; y < height; ++y)
            f.picture.readRow(y, 0, width, rgb.data() + static_cast<std::size_t>(y) * width * 3);
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) fail(file, "libwebp version mismatch");
        picture.width = width;
        picture.height = height;
        picture.use_argb = 1;
        const bool imported = WebPPictureImportRGB(&picture, rgb.data(), width * 3);
        const bool added =
            imported && WebPAnimEncoderAdd(encoder.get(), &picture, static_cast<int>(at), &config);
        WebPPictureFree(&picture);
        if (!added)
            fail(file,
                 std::string("encoding a frame failed: ") + WebPAnimEncoderGetError(encoder.get()));
    }
    // The end time: the last frame lasts as long as the one before it.
    std::int64_t end = last;
    end += frames.size() > 1 ? std::max<std::int64_t>(1, frames.back().milliseconds -
                                                             frames[frames.size() - 2].milliseconds)
                             : 100;
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, static_cast<int>(end), &config))
        fail(file, "ending the animation failed");
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data))
        fail(file, "assembling the animation failed");
    const std::string temporary = file + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.bytes),
                  static_cast<std::streamsize>(data.size));
        WebPDataClear(&data);
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            fail(file, "cannot write the file");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        fail(file, "cannot write the file");
    }
}

WebpTimeline readWebpTimeline(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) fail(file, "not an animated WebP");
    WebpTimeline out;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    out.width = static_cast<int>(info.canvas_width);
    out.height = static_cast<int>(info.canvas_height);
    // The decoder gives each frame's end time; a frame starts where the one before it ended.
    std::int64_t previousEnd = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* pixels = nullptr;
        int end = 0;
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &end)) break;
        out.starts.push_back(previousEnd);
        previousEnd = end;
    }
    WebPAnimDecoderDelete(decoder);
    return out;
}

}  // namespace pindle::mirror
