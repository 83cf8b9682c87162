// Animations: every frame and its time through the writers and readers, GIF frames drawn on
// the canvas as their disposal says, and damaged or oversized files refused.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "files/AnimationReader.h"
#include "files/AnimationWriter.h"
#include "files/ByteSource.h"
#include "files/FileErrors.h"

namespace pindle::files {
namespace {

constexpr Colour kRed = rgb(255, 0, 0), kGreen = rgb(0, 255, 0), kBlue = rgb(0, 0, 255);

Picture filled(int w, int h, Colour colour) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, colour);
    return p;
}

// Frames of few colours, so that GIF's colour tables keep them exactly.
Animation threeFrames() {
    Animation animation;
    animation.loopCount = 3;
    const Colour colours[] = {kRed, kGreen, kBlue};
    const int durations[] = {40, 100, 250};
    for (int i = 0; i < 3; ++i) {
        Picture p = filled(20, 12, kWhite);
        for (int x = 0; x < 20; ++x) p.setPixel(x, 2 + 3 * i, colours[i]);
        animation.frames.push_back({p, durations[i]});
    }
    return animation;
}

Animation roundTrip(const Animation& animation, AnimationFormat format) {
    AnimationOptions options;
    options.loopCount = animation.loopCount;
    options.lossless = true;
    AnimationWriter writer(format, animation.width(), animation.height(), options);
    for (const AnimationFrame& frame : animation.frames)
        writer.add(frame.picture, frame.durationMs);
    const std::vector<std::uint8_t> bytes = writer.finish();
    MemorySource source(bytes);
    return readAnimation(source);
}

TEST(Animation, FramesTimesAndLoopsComeBackFromWebpAndGif) {
    const Animation original = threeFrames();
    for (const AnimationFormat format : {AnimationFormat::Webp, AnimationFormat::Gif}) {
        const Animation back = roundTrip(original, format);
        ASSERT_EQ(back.frames.size(), original.frames.size());
        EXPECT_EQ(back.loopCount, 3);
        for (std::size_t i = 0; i < back.frames.size(); ++i) {
            EXPECT_EQ(back.frames[i].durationMs, original.frames[i].durationMs) << i;
            EXPECT_TRUE(back.frames[i].picture == original.frames[i].picture) << i;
        }
    }
}

TEST(Animation, WriterRefusesAFrameOfAnotherSize) {
    AnimationWriter writer(AnimationFormat::Webp, 10, 10);
    writer.add(filled(10, 10, kRed), 100);
    EXPECT_THROW(writer.add(filled(10, 11, kRed), 100), FileError);
    AnimationWriter empty(AnimationFormat::Gif, 10, 10);
    EXPECT_THROW(empty.finish(), FileError);
}

// A GIF made with giflib, frame by frame: each frame a box of one colour index with its
// disposal, delay and transparent index.
struct GifFrame {
    int left, top, width, height;
    std::vector<GifPixelType> pixels;
    int disposal;
    int transparent;  // -1: none
};

std::vector<std::uint8_t> makeGif(int width, int height, const std::vector<GifFrame>& frames) {
    std::vector<std::uint8_t> bytes;
    auto write = [](GifFileType* gif, const GifByteType* data, int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
        out->insert(out->end(), data, data + length);
        return length;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, write, &error);
    EGifSetGifVersion(gif, true);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EXPECT_NE(EGifPutScreenDesc(gif, width, height, 2, 0, map), GIF_ERROR);
    for (const GifFrame& f : frames) {
        GraphicsControlBlock control{};
        control.DisposalMode = f.disposal;
        control.DelayTime = 7;
        control.TransparentColor = f.transparent < 0 ? NO_TRANSPARENT_COLOR : f.transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EXPECT_NE(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_ERROR);
        EXPECT_NE(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr),
                  GIF_ERROR);
        std::vector<GifPixelType> pixels = f.pixels;
        for (int y = 0; y < f.height; ++y)
            EXPECT_NE(EGifPutLine(gif, pixels.data() + y * f.width, f.width), GIF_ERROR);
    }
    EXPECT_NE(EGifCloseFile(gif, &error), GIF_ERROR);
    GifFreeMapObject(map);
    return bytes;
}

TEST(Animation, GifFramesAreDrawnOnTheCanvasAsTheirDisposalSays) {
    // 1: the whole 4 x 4 red. 2: a green 2 x 2 box at (1, 1) whose pixel (1, 1) is transparent,
    // then put back to the background. 3: a blue pixel at (0, 0), then put back to what was
    // before it. 4: a black pixel at (3, 3).
    const std::vector<std::uint8_t> gif =
        makeGif(4, 4,
                {{0, 0, 4, 4, std::vector<GifPixelType>(16, 0), DISPOSE_DO_NOT, -1},
                 {1, 1, 2, 2, {3, 1, 1, 1}, DISPOSE_BACKGROUND, 3},
                 {0, 0, 1, 1, {2}, DISPOSE_PREVIOUS, -1},
                 {3, 3, 1, 1, {3}, DISPOSE_DO_NOT, -1}});
    MemorySource source(gif);
    const Animation animation = readAnimation(source);
    ASSERT_EQ(animation.frames.size(), 4u);
    EXPECT_EQ(animation.loopCount, 1);  // no NETSCAPE2.0 block: played once
    auto at = [&](std::size_t frame, int x, int y) {
        return animation.frames[frame].picture.pixel(x, y);
    };
    EXPECT_EQ(animation.frames[1].durationMs, 70);
    EXPECT_EQ(at(0, 1, 1), kRed);
    EXPECT_EQ(at(1, 1, 1), kRed);  // transparent: the frame below shows
    EXPECT_EQ(at(1, 2, 2), kGreen);
    EXPECT_EQ(at(2, 0, 0), kBlue);
    EXPECT_EQ(at(2, 2, 2), kWhite);  // the green box went back to the background
    EXPECT_EQ(at(2, 3, 3), kRed);
    EXPECT_EQ(at(3, 0, 0), kRed);  // the blue pixel went back to what was before it
    EXPECT_EQ(at(3, 3, 3), 0x000000u);
    EXPECT_EQ(at(3, 1, 1), kWhite);
}

TEST(Animation, DamagedAndOversizedAnimationsAreRefused) {
    for (const AnimationFormat format : {AnimationFormat::Webp, AnimationFormat::Gif}) {
        AnimationOptions options;
        options.lossless = true;
        AnimationWriter writer(format, 20, 12, options);
        for (const AnimationFrame& frame : threeFrames().frames)
            writer.add(frame.picture, frame.durationMs);
        const std::vector<std::uint8_t> whole = writer.finish();
        for (const std::size_t keep : {whole.size() / 2, std::size_t{40}, std::size_t{13}}) {
            const std::vector<std::uint8_t> cut(whole.begin(),
                                                whole.begin() + static_cast<long>(keep));
            MemorySource source(cut);
            EXPECT_THROW(readAnimation(source), FileError) << keep;
        }
        // Two frames' pixels allowed, three in the file.
        MemorySource source(whole);
        EXPECT_THROW(readAnimation(source, {}, 2 * 20 * 12), FileError);
    }
}

}  // namespace
}  // namespace pindle::files
