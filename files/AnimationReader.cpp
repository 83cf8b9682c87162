/*
 * Reads an animation into memory, every frame drawn out in full. readAnimation sniffs the first 64
 * bytes and picks a path. GIF is decoded here with giflib: each frame is drawn onto a running
 * canvas, and a copy of the canvas is kept. A still WebP becomes a single frame. An animated WebP
 * is read whole and handed to the pindle-decoder helper process. Across all GIF frames, the canvas
 * area is summed and checked against maxTotalPixels.
 */
#include "files/AnimationReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "files/FileErrors.h"
#include "files/GifInput.h"
#include "files/HelperProcess.h"
#include "files/PhotoDecoders.h"
#include "files/PictureFormats.h"

namespace pindle::files {

namespace {

// What a graphic control extension says of the next frame.
struct FrameControl {
    // -1 stands for no transparent colour: a GIF index is never negative, so no pixel is skipped.
    int transparent = -1;
    int disposal = 0;  // 2: the frame's box goes back to the background; 3: to what it was
    int delayCentiseconds = 0;
};

// Worked example: bytes {4, 0x09, 0x0A, 0x00, 5} give disposal (0x09 >> 2) & 7 = 2, a delay of 10
// hundredths (100 ms), and transparent index 5, because bit 0 of 0x09 is set.
FrameControl frameControl(const GifByteType* block) {
    // Block: length 4, packed fields, delay (2 bytes, little-endian), transparent index.
    FrameControl control;
    // A missing or short block keeps the defaults: no transparency, no disposal and no delay.
    if (block == nullptr || block[0] < 4) return control;
    control.disposal = (block[1] >> 2) & 0x07;
    control.delayCentiseconds = block[2] | (block[3] << 8);
    control.transparent = (block[1] & 0x01) != 0 ? block[4] : -1;
    return control;
}

// Clips the box to the canvas. For example, left -5 and width 10 on a canvas 100 wide fill columns
// 0 to 4. A box entirely off the canvas writes nothing.
void fillWhite(Picture& canvas, int left, int top, int width, int height) {
    const int x0 = std::max(0, left), x1 = std::min(canvas.width(), left + width);
    const int y0 = std::max(0, top), y1 = std::min(canvas.height(), top + height);
    if (x1 <= x0) return;
    const std::vector<std::uint8_t> white(static_cast<std::size_t>(x1 - x0) * 3, 255);
    for (int y = y0; y < y1; ++y) canvas.writeRow(y, x0, x1 - x0, white.data());
}

[[noreturn]] void tooLong(std::size_t frames, int width, int height) {
    throw FileError("The animation is too long: more than " + std::to_string(frames) +
                    " frames of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels");
}

// Offset 12 holds the first chunk's tag and offset 20 its flags byte. Only a VP8X chunk with the
// animation bit set counts as animated, so a plain VP8 or VP8L file is read as a still.
bool isAnimatedWebp(const std::uint8_t* head, std::size_t size) {
    return size >= 21 && std::memcmp(head + 12, "VP8X", 4) == 0 && (head[20] & 0x02) != 0;
}

}  // namespace

Animation readGifAnimation(ByteSource& source, const ReadLimits& limits,
                           std::int64_t maxTotalPixels) {
    GifInput input{&source};
    int error = 0;
    GifCloser file{DGifOpen(&input, readGifInput, &error)};
    if (file.gif == nullptr) damagedGif(error);
    GifFileType* gif = file.gif;

    Animation animation;
    animation.loopCount = 1;  // without a NETSCAPE2.0 block, a GIF plays once
    Picture canvas;
    // Canvas pixels summed over every frame so far, since each frame is stored as a full canvas
    // copy.
    std::int64_t total = 0;
    // Set by a graphics control extension and used by the next image only.
    FrameControl control;
    std::vector<GifPixelType> line;
    std::vector<std::uint8_t> rgb;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) damagedGif(gif->Error);
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) damagedGif(gif->Error);
            // The application block whose 11-byte name marks the loop count. The count itself
            // arrives in a later sub-block.
            const bool looping = code == APPLICATION_EXT_FUNC_CODE && block != nullptr &&
                                 block[0] >= 11 &&
                                 (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                                  std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
            if (code == GRAPHICS_EXT_FUNC_CODE) control = frameControl(block);
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) damagedGif(gif->Error);
                // The loop sub-block has id 1, followed by a little-endian count. For example,
                // bytes {3, 1, 0x2C, 0x01} give 300 plays, and 0 means for ever.
                if (looping && block != nullptr && block[0] >= 3 && block[1] == 1)
                    animation.loopCount = block[2] | (block[3] << 8);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif) == GIF_ERROR) damagedGif(gif->Error);
        const GifImageDesc frame = gif->Image;
        if (frame.Width <= 0 || frame.Height <= 0)
            throw FileError("Damaged GIF file: an empty frame");
        // The canvas is made once, at the first image, and then carried from frame to frame.
        if (canvas.isEmpty()) {
            // The logical screen; a file that leaves it out gets the first frame's extent.
            const int width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
            const int height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
            checkPictureSize(width, height, limits);
            canvas = Picture(width, height);
            fillWhite(canvas, 0, 0, width, height);
        }
        const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
        if (map == nullptr || map->Colors == nullptr)
            throw FileError("Damaged GIF file: no colour table");
        // The budget is checked before the frame is decoded. With a 1000 x 1000 canvas and
        // maxTotalPixels 100,000,000, frame 101 throws.
        total += std::int64_t{canvas.width()} * canvas.height();
        if (total > maxTotalPixels)
            tooLong(animation.frames.size(), canvas.width(), canvas.height());

        std::optional<Picture> before;
        if (control.disposal == 3) before = canvas;  // shares its storage until drawn on
        // The part of each frame row on the canvas; transparent pixels keep what is below.
        const int x0 = std::max(0, frame.Left);
        const int x1 = std::min(canvas.width(), frame.Left + frame.Width);
        // The buffer holds the frame's whole row, because DGifGetLine always delivers Width
        // pixels, even when part of them falls off the canvas.
        line.resize(static_cast<std::size_t>(frame.Width));
        rgb.resize(static_cast<std::size_t>(std::max(0, x1 - x0)) * 3);
        auto place = [&](int row) {
            const int y = frame.Top + row;
            if (y < 0 || y >= canvas.height() || x1 <= x0) return;
            canvas.readRow(y, x0, x1 - x0, rgb.data());
            for (int x = x0; x < x1; ++x) {
                const int index = line[static_cast<std::size_t>(x - frame.Left)];
                if (index == control.transparent) continue;
                std::uint8_t* p = &rgb[static_cast<std::size_t>(x - x0) * 3];
                // An index beyond the colour table is painted white rather than read outside the
                // table.
                if (index >= map->ColorCount) {
                    p[0] = p[1] = p[2] = 255;
                } else {
                    p[0] = map->Colors[index].Red;
                    p[1] = map->Colors[index].Green;
                    p[2] = map->Colors[index].Blue;
                }
            }
            canvas.writeRow(y, x0, x1 - x0, rgb.data());
        };
        auto readLine = [&] {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) damagedGif(gif->Error);
        };
        // Interlaced rows arrive in four passes: every 8th row from 0, every 8th from 4, every 4th
        // from 2, then every 2nd from 1. Each line is read in file order and placed at its own
        // row.
        if (frame.Interlace) {
            static const int kStart[4] = {0, 4, 2, 1};
            static const int kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) {
                    readLine();
                    place(row);
                }
        } else {
            for (int row = 0; row < frame.Height; ++row) {
                readLine();
                place(row);
            }
        }
        // Stores a copy of the canvas as it is now, before disposal. Hundredths become
        // milliseconds: a delay of 7 gives 70 ms.
        animation.frames.push_back({canvas, control.delayCentiseconds * 10});
        // Disposal 2 whitens the frame's box. Disposal 3 restores the canvas saved before drawing.
        // Anything else leaves the frame in place for the next one.
        if (control.disposal == 2)
            fillWhite(canvas, frame.Left, frame.Top, frame.Width, frame.Height);
        else if (before)
            canvas = std::move(*before);
        // Resets the control, so an image without its own graphics control extension gets no
        // transparency, no disposal and no delay.
        control = FrameControl{};
    }
    if (animation.frames.empty()) throw FileError("Damaged GIF file: no picture in it");
    return animation;
}

// True for still files as well, since only the format is sniffed.
bool isAnimationContent(const std::uint8_t* head, std::size_t size) {
    for (const PictureFormat format : {PictureFormat::Gif, PictureFormat::Webp}) {
        const FormatRecord& record = formatRecord(format);
        if (record.sniff != nullptr && record.sniff(head, size)) return true;
    }
    return false;
}

Animation readAnimation(ByteSource& source, const ReadLimits& limits, std::int64_t maxTotalPixels) {
    std::array<std::uint8_t, 64> head{};
    const std::size_t got = source.readAt(0, head.size(), head.data());
    const FormatRecord& gif = formatRecord(PictureFormat::Gif);
    if (gif.sniff(head.data(), got)) return readGifAnimation(source, limits, maxTotalPixels);
    const FormatRecord& webp = formatRecord(PictureFormat::Webp);
    if (!webp.sniff(head.data(), got)) throw FileError("Not an animated GIF or WebP file");
    // A still WebP becomes one frame with duration 0, read by the ordinary WebP reader.
    if (!isAnimatedWebp(head.data(), got)) {
        Animation still;
        still.frames.push_back({readWebpPhoto(source, limits).picture, 0});
        return still;
    }
    // The animated WebP goes to the helper process as bytes, so the whole file is read, up to
    // kMaxDecoderInputBytes.
    std::vector<std::uint8_t> data =
        source.all(kMaxDecoderInputBytes, "The file is too large to be decoded");
    const std::string path =
        helperPath("pindle-decoder", PINDLE_HELPER_FROM_BINDIR, PINDLE_DECODER_IN_BUILD_TREE);
    if (path.empty()) throw FileError("The picture decoder (pindle-decoder) is not installed");
    return runAnimationHelper(
        {path, "picture decoder", static_cast<std::uint8_t>(DecoderKind::WebpAnimation), false},
        data, limits, maxTotalPixels);
}

Animation readAnimationFile(const std::string& name, const ReadLimits& limits,
                            std::int64_t maxTotalPixels) {
    InputFile file(name);
    return readAnimation(file, limits, maxTotalPixels);
}

}  // namespace pindle::files
