/*
 * Encodes animations frame by frame. AnimationWriter checks the canvas size, each frame's size and
 * the frame count, and passes every frame on to an Encoder. WebpEncoder feeds libwebp's animation
 * encoder with running timestamps. GifEncoder writes giflib output into an in-memory byte vector,
 * giving each frame its own colour table. The sequence is: construct, call add for each frame,
 * then call finish once for the bytes. writeAnimationFile picks the format from the name's ending,
 * encodes every frame, and only then writes the file.
 */
#include "files/AnimationWriter.h"

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "files/FileErrors.h"
#include "files/Writers.h"

namespace pindle::files {

namespace {

// Largest side each format accepts, checked in the encoder constructors before any encoding.
constexpr int kMaxWebpSide = 16383;
constexpr int kMaxGifSide = 65535;

// Packs the picture's rows into one contiguous buffer, w * 3 bytes per row, as the encoders'
// import calls expect.
std::vector<std::uint8_t> rgbOf(const Picture& picture) {
    const int w = picture.width();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3 *
                                  static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        picture.readRow(y, 0, w, rgb.data() + static_cast<std::size_t>(y) * w * 3);
    return rgb;
}

// Takes the text after the last dot, lowercased, but only when that dot comes after the last
// slash. "a/B.GIF" gives "gif", while "dir.x/file" and "file" give an empty string.
std::string lowerEnding(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ending = name.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending;
}

}  // namespace

// The format-specific half of AnimationWriter: add is called once per frame, then finish is called
// once for the file's bytes.
class AnimationWriter::Encoder {
  public:
    virtual ~Encoder() = default;
    virtual void add(const Picture& frame, int durationMs) = 0;
    virtual std::vector<std::uint8_t> finish() = 0;
};

namespace {

class WebpEncoder : public AnimationWriter::Encoder {
  public:
    // The same config_ applies to every frame, and loop_count is passed straight through, so 0
    // means for ever, as in AnimationOptions.
    WebpEncoder(int width, int height, const AnimationOptions& options) {
        if (width > kMaxWebpSide || height > kMaxWebpSide)
            throw FileError("A WebP file holds at most 16383 x 16383 pixels");
        WebPAnimEncoderOptions encoderOptions;
        if (!WebPAnimEncoderOptionsInit(&encoderOptions) || !WebPConfigInit(&config_))
            throw FileError("The WebP encoder does not match its library");
        encoderOptions.anim_params.loop_count = options.loopCount;
        config_.lossless = options.lossless ? 1 : 0;
        config_.quality = options.quality;
        encoder_ = WebPAnimEncoderNew(width, height, &encoderOptions);
        if (encoder_ == nullptr) throw std::bad_alloc();
    }
    ~WebpEncoder() override { WebPAnimEncoderDelete(encoder_); }

    // Each frame goes into a temporary ARGB WebPPicture, which is freed whether or not encoding
    // succeeds.
    void add(const Picture& frame, int durationMs) override {
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) throw FileError("The WebP encoder cannot start");
        picture.width = frame.width();
        picture.height = frame.height();
        picture.use_argb = 1;
        const std::vector<std::uint8_t> rgb = rgbOf(frame);
        const bool ok = WebPPictureImportRGB(&picture, rgb.data(), frame.width() * 3) &&
                        WebPAnimEncoderAdd(encoder_, &picture, timestampMs_, &config_);
        WebPPictureFree(&picture);
        if (!ok)
            throw FileError(std::string("The WebP frame cannot be encoded: ") +
                            WebPAnimEncoderGetError(encoder_));
        // Each frame starts where the previous one ended. Durations 100 and 150 give timestamps 0,
        // 100 and 250, and a negative duration counts as 0.
        timestampMs_ += std::max(0, durationMs);
    }

    // The final add with no frame gives libwebp the end time, which fixes the last frame's
    // duration. Assemble then builds the file.
    std::vector<std::uint8_t> finish() override {
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAdd(encoder_, nullptr, timestampMs_, nullptr) ||
            !WebPAnimEncoderAssemble(encoder_, &data))
            throw FileError(std::string("The WebP animation cannot be put together: ") +
                            WebPAnimEncoderGetError(encoder_));
        // The bytes are copied out of libwebp's buffer before WebPDataClear releases it.
        std::vector<std::uint8_t> bytes(data.bytes, data.bytes + data.size);
        WebPDataClear(&data);
        return bytes;
    }

  private:
    WebPAnimEncoder* encoder_ = nullptr;
    WebPConfig config_;
    int timestampMs_ = 0;
};

// Every frame is written as a full-canvas image at 0,0 with no transparency and no disposal, so
// each frame replaces the previous one completely.
class GifEncoder : public AnimationWriter::Encoder {
  public:
    GifEncoder(int width, int height, const AnimationOptions& options)
        : width_(width), height_(height) {
        if (width > kMaxGifSide || height > kMaxGifSide)
            throw FileError("A GIF file holds at most 65535 x 65535 pixels");
        int error = 0;
        // bytes_ becomes giflib's user data, and writeBytes appends everything giflib outputs to
        // it.
        gif_ = EGifOpen(&bytes_, writeBytes, &error);
        if (gif_ == nullptr) fail(error);
        // Requests the GIF89 version, which the graphics control and application extensions
        // written later belong to.
        EGifSetGifVersion(gif_, true);
        // No global colour table: each frame carries its own.
        if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) fail();
        // The NETSCAPE2.0 block: how many times the animation plays; without it, once.
        if (options.loopCount == 1) return;
        const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block id 1, then the count in little-endian order. For example, 300 gives {1, 0x2C,
        // 0x01}. A count of 1 writes no block, matching the reader's default of one play.
        const GifByteType loops[] = {1, static_cast<GifByteType>(options.loopCount & 0xFF),
                                     static_cast<GifByteType>((options.loopCount >> 8) & 0xFF)};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof name, name) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof loops, loops) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            fail();
    }
    ~GifEncoder() override {
        if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    }

    void add(const Picture& frame, int durationMs) override {
        // Each frame with a colour table of its own: its own colours, or giflib's median cut.
        const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
        std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indices(pixels);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width_) * 3);
        for (int y = 0; y < height_; ++y) {
            frame.readRow(y, 0, width_, row.data());
            for (int x = 0; x < width_; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
                red[at] = row[x * 3 + 0];
                green[at] = row[x * 3 + 1];
                blue[at] = row[x * 3 + 2];
            }
        }
        // On input, the most colours the quantizer may use. GifQuantizeBuffer overwrites it with
        // the number it actually used.
        int colours = 256;
        std::vector<GifColorType> table(256);
        // The median cut runs only when the frame has more than 256 distinct colours. It then
        // overwrites every index that exactTable had written.
        if (!exactTable(red, green, blue, indices, table) &&
            GifQuantizeBuffer(static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                              &colours, red.data(), green.data(), blue.data(), indices.data(),
                              table.data()) == GIF_ERROR)
            throw std::bad_alloc();
        // The map always has 256 entries, and entries the frame does not use stay zeroed.
        ColorMapObject* map = GifMakeMapObject(256, table.data());
        if (map == nullptr) throw std::bad_alloc();

        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        // Rounded to hundredths of a second: 125 ms gives 13, and 4 ms gives 0.
        control.DelayTime = std::max(0, static_cast<int>(std::lround(durationMs / 10.0)));
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                                   extension) != GIF_ERROR &&
                  EGifPutImageDesc(gif_, 0, 0, width_, height_, false, map) != GIF_ERROR;
        GifFreeMapObject(map);
        // ok stops the loop at the first failed row, and fail then reports giflib's error.
        for (int y = 0; ok && y < height_; ++y)
            ok = EGifPutLine(gif_, indices.data() + static_cast<std::size_t>(y) * width_, width_) !=
                 GIF_ERROR;
        if (!ok) fail();
    }

    std::vector<std::uint8_t> finish() override {
        int error = 0;
        const int result = EGifCloseFile(gif_, &error);
        // Cleared right away, because EGifCloseFile frees the handle even on error, and the
        // destructor must not close it a second time.
        gif_ = nullptr;
        if (result == GIF_ERROR) fail(error);
        return std::move(bytes_);
    }

  private:
    // A frame of at most 256 colours keeps them exactly (giflib's median cut works on 5 bits
    // a channel); false for more.
    static bool exactTable(const std::vector<GifByteType>& red,
                           const std::vector<GifByteType>& green,
                           const std::vector<GifByteType>& blue, std::vector<GifByteType>& indices,
                           std::vector<GifColorType>& table) {
        // Colours get indices in order of first appearance. Pixels red, blue, red give table[0]
        // red, table[1] blue and indices 0, 1, 0.
        std::unordered_map<std::uint32_t, GifByteType> index;
        for (std::size_t i = 0; i < red.size(); ++i) {
            const std::uint32_t key =
                std::uint32_t{red[i]} << 16 | std::uint32_t{green[i]} << 8 | blue[i];
            auto found = index.find(key);
            if (found == index.end()) {
                // The 257th distinct colour stops the search, and the frame goes to the quantizer
                // instead.
                if (index.size() == 256) return false;
                const auto next = static_cast<GifByteType>(index.size());
                table[next] = {red[i], green[i], blue[i]};
                found = index.emplace(key, next).first;
            }
            indices[i] = found->second;
        }
        return true;
    }

    // Returning the full length tells giflib that every byte was taken.
    static int writeBytes(GifFileType* gif, const GifByteType* data, int length) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
        bytes->insert(bytes->end(), data, data + length);
        return length;
    }
    // Uses the code passed in, or the handle's last error, and falls back to fixed text when
    // giflib has no message for it.
    [[noreturn]] void fail(int error = 0) const {
        if (error == 0 && gif_ != nullptr) error = gif_->Error;
        const char* text = GifErrorString(error);
        throw FileError(std::string("The GIF file cannot be encoded: ") +
                        (text != nullptr ? text : "giflib failed"));
    }

    // The canvas size, written as every image's extent in add.
    int width_;
    int height_;
    std::vector<std::uint8_t> bytes_;
    GifFileType* gif_ = nullptr;
};

}  // namespace

// A zero or negative size throws before any encoder is built.
AnimationWriter::AnimationWriter(AnimationFormat format, int width, int height,
                                 const AnimationOptions& options)
    : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw EmptyPictureError();
    if (format == AnimationFormat::Webp)
        encoder_ = std::make_unique<WebpEncoder>(width, height, options);
    else
        encoder_ = std::make_unique<GifEncoder>(width, height, options);
}

AnimationWriter::~AnimationWriter() = default;

// The size check runs before the encoder sees the frame, so a rejected frame does not change
// frames_.
void AnimationWriter::add(const Picture& frame, int durationMs) {
    if (frame.width() != width_ || frame.height() != height_)
        throw FileError("A frame of " + std::to_string(frame.width()) + " x " +
                        std::to_string(frame.height()) + " pixels in an animation of " +
                        std::to_string(width_) + " x " + std::to_string(height_));
    encoder_->add(frame, durationMs);
    ++frames_;
}

// Refuses to finish when no frame was added, before the encoder does anything.
std::vector<std::uint8_t> AnimationWriter::finish() {
    if (frames_ == 0) throw FileError("An animation needs at least one frame");
    return encoder_->finish();
}

// format is set only when the function returns true.
bool animationFormatForName(const std::string& name, AnimationFormat& format) {
    const std::string ending = lowerEnding(name);
    if (ending == "webp") {
        format = AnimationFormat::Webp;
        return true;
    }
    if (ending == "gif") {
        format = AnimationFormat::Gif;
        return true;
    }
    return false;
}

void writeAnimationFile(const std::string& name, const Animation& animation,
                        const AnimationOptions& options) {
    AnimationFormat format{};
    if (!animationFormatForName(name, format))
        throw FileError("Cannot write " + name + ": animations are written as .webp or .gif");
    if (animation.frames.empty()) throw EmptyPictureError();
    std::vector<std::uint8_t> bytes;
    // The error is rethrown with the file name added in front. std::bad_alloc passes through
    // unchanged.
    try {
        AnimationWriter writer(format, animation.width(), animation.height(), options);
        for (const AnimationFrame& frame : animation.frames)
            writer.add(frame.picture, frame.durationMs);
        bytes = writer.finish();
    } catch (const FileError& e) {
        throw FileError("Cannot write " + name + ": " + e.what());
    }
    // The file is opened only after encoding has succeeded, so an encoding error leaves nothing on
    // disk.
    writeFileSafely(name, [&](std::FILE* out) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            throw FileError("the file cannot be written");
    });
}

}  // namespace pindle::files
