/*
 * Encodes frames into an animated WebP as they arrive, and reads back when each frame starts.
 * WebpClip creates libwebp's animation encoder on the first add, which fixes the clip's size. Each
 * later add packs the frame into a reused RGB buffer, imports it and hands it to the encoder at a
 * strictly rising time. write closes the animation with an end time, assembles it and writes it
 * under a temporary name that is then renamed to the target. writeAnimatedWebp drives a WebpClip
 * over a ready list of frames; readWebpTimeline decodes a file and turns each frame's end time
 * into its start.
 */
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

// Lets unique_ptr free the encoder through libwebp's own delete function.
struct EncoderDeleter {
    void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

[[noreturn]] void fail(const std::string& file, const std::string& why) {
    throw std::runtime_error(file + ": " + why);
}

}  // namespace

// Kept behind a pointer, so the header names no libwebp types; rgb is one buffer of width * height
// * 3 bytes, reused for every frame.
struct WebpClip::Encoder {
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder;
    WebPConfig config;
    std::vector<std::uint8_t> rgb;
};

WebpClip::WebpClip(float quality) : quality_(quality) {}

WebpClip::~WebpClip() = default;

void WebpClip::add(const Picture& frame, std::int64_t milliseconds) {
    const std::string what = "the clip";
    if (!encoder_) {
        width_ = frame.width();
        height_ = frame.height();
        auto encoder = std::make_unique<Encoder>();
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options)) fail(what, "libwebp version mismatch");
        options.anim_params.loop_count = 0;  // loops forever, as a clip to share does
        encoder->encoder.reset(WebPAnimEncoderNew(width_, height_, &options));
        if (!encoder->encoder) fail(what, "cannot start the WebP animation encoder");
        if (!WebPConfigInit(&encoder->config)) fail(what, "libwebp version mismatch");
        encoder->config.quality = quality_;
        encoder->config.method = 2;  // quick: a 30 s clip is 900 frames
        encoder->rgb.resize(static_cast<std::size_t>(width_) * height_ * 3);
        encoder_ = std::move(encoder);
    }
    if (frame.width() != width_ || frame.height() != height_)
        fail(what, "frames of different sizes");
    // Times are measured from the first frame: a first add at 5000 gives from = 5000 and at =
    // max(0, -1 + 1) = 0.
    const std::int64_t from = times_.empty() ? milliseconds : times_.front();
    // Two frames within one millisecond: the later one a millisecond on, since the encoder
    // takes rising times only.
    const std::int64_t at = std::max(milliseconds - from, last_ + 1);
    for (int y = 0; y < height_; ++y)
        frame.readRow(y, 0, width_,
                      encoder_->rgb.data() + static_cast<std::size_t>(y) * width_ * 3);
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) fail(what, "libwebp version mismatch");
    picture.width = width_;
    picture.height = height_;
    picture.use_argb = 1;
    // The stride is width * 3, since the buffer packs rows without padding.
    const bool imported = WebPPictureImportRGB(&picture, encoder_->rgb.data(), width_ * 3);
    const bool added = imported && WebPAnimEncoderAdd(encoder_->encoder.get(), &picture,
                                                      static_cast<int>(at), &encoder_->config);
    // The picture is freed whether or not the add worked; the error text is read from the encoder
    // afterwards.
    WebPPictureFree(&picture);
    if (!added)
        fail(what, std::string("encoding a frame failed: ") +
                       WebPAnimEncoderGetError(encoder_->encoder.get()));
    // last_ holds the time actually given to the encoder, while times_ keeps the caller's value.
    last_ = at;
    times_.push_back(milliseconds);
}

void WebpClip::write(const std::string& file) {
    if (!encoder_) fail(file, "no frames to write");
    // The end time: the last frame lasts as long as the one before it.
    const std::size_t n = times_.size();
    // Frames at 0, 33 and 66 give end = 66 + 33 = 99; a single frame lasts 100 ms; two frames at
    // the same time still give the last one 1 ms.
    const std::int64_t end =
        last_ + (n > 1 ? std::max<std::int64_t>(1, times_[n - 1] - times_[n - 2]) : 100);
    WebPAnimEncoder* encoder = encoder_->encoder.get();
    // A null frame ends the animation at `end`, which sets how long the last frame lasts.
    if (!WebPAnimEncoderAdd(encoder, nullptr, static_cast<int>(end), &encoder_->config))
        fail(file, "ending the animation failed");
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder, &data)) fail(file, "assembling the animation failed");
    // Because the whole file goes to this name first, the target is replaced only after every byte
    // has been written.
    const std::string temporary = file + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.bytes),
                  static_cast<std::streamsize>(data.size));
        // Cleared before the stream is checked, so the assembled data is freed on both the failing
        // and the succeeding path.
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
        // The same error code is reused here; a failed removal is not reported, only the failed
        // rename.
        std::filesystem::remove(temporary, error);
        fail(file, "cannot write the file");
    }
}

void writeAnimatedWebp(const std::string& file, const std::vector<TimedFrame>& frames,
                       float quality) {
    if (frames.empty()) fail(file, "no frames to write");
    WebpClip clip(quality);
    for (const TimedFrame& f : frames) clip.add(f.picture, f.milliseconds);
    clip.write(file);
}

WebpTimeline readWebpTimeline(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened yields no bytes, and the decoder is then given empty data.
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
        // Stops at the first frame that fails to decode; the starts gathered up to then are kept.
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &end)) break;
        // End times of 33, 66 and 99 give starts of 0, 33 and 66.
        out.starts.push_back(previousEnd);
        previousEnd = end;
    }
    WebPAnimDecoderDelete(decoder);
    return out;
}

}  // namespace pindle::mirror
