#include <gtest/gtest.h>

#include <functional>

#include "filters/Sobel.h"

namespace pindle {
namespace {

Picture paint(int w, int h, const std::function<Colour(int, int)>& colour) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, colour(x, y));
    return p;
}

Colour inverted(Colour c) {
    return rgb(255 - redOf(c), 255 - greenOf(c), 255 - blueOf(c));
}

bool onFrame(const Picture& p, int x, int y) {
    return x == 0 || y == 0 || x == p.width() - 1 || y == p.height() - 1;
}

TEST(Sobel, UniformPictureIsWhiteInsideItsInvertedFrame) {
    const Colour c = rgb(10, 20, 30);
    const Picture picture = paint(9, 7, [&](int, int) { return c; });
    const Picture sketch = picsobel(picture);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(sketch.pixel(x, y), onFrame(sketch, x, y) ? inverted(c) : kWhite)
                << x << "," << y;
}

// A step from dark to bright, to the right or downward, becomes a dark line two pixels wide
// along the two lines that meet at the step; the reverse step leaves white. Only the line's
// own channel is drawn.
TEST(Sobel, StepsDrawOnlyWhereBrightnessRises) {
    struct Case {
        const char* name;
        std::function<Colour(int, int)> colour;
        std::function<bool(int, int)> onLine;
    };
    const Case cases[] = {
        {"dark left, bright right", [](int x, int) { return x < 5 ? kBlack : kWhite; },
         [](int x, int) { return x == 4 || x == 5; }},
        {"bright left, dark right", [](int x, int) { return x < 5 ? kWhite : kBlack; },
         [](int, int) { return false; }},
        {"dark above, bright below", [](int, int y) { return y < 4 ? kBlack : kWhite; },
         [](int, int y) { return y == 3 || y == 4; }},
        {"bright above, dark below", [](int, int y) { return y < 4 ? kWhite : kBlack; },
         [](int, int) { return false; }},
    };
    for (const Case& c : cases) {
        const Picture picture = paint(10, 8, c.colour);
        const Picture sketch = picsobel(picture);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const Colour expected = onFrame(sketch, x, y) ? inverted(picture.pixel(x, y))
                                        : c.onLine(x, y)      ? kBlack
                                                              : kWhite;
                ASSERT_EQ(sketch.pixel(x, y), expected) << c.name << " at " << x << "," << y;
            }
    }
    // A rise in red alone draws a line in red alone: cyan on white.
    const Picture red =
        paint(10, 8, [](int x, int) { return x < 5 ? rgb(0, 90, 0) : rgb(255, 90, 0); });
    EXPECT_EQ(picsobel(red).pixel(4, 3), rgb(0, 255, 255));
}

// The two gradients are clamped one by one and the larger kept; the centre has no weight.
TEST(Sobel, ClampedOneSidedGradientsPerChannel) {
    // Red channel, rows above / middle / below:
    //   0  0  0
    //   0 99 30      gy = (20 + 2*40 + 0) - 0 = 100, gx = (0 + 2*30 + 0) - (0 + 0 + 20) = 40
    //  20 40  0
    // Green: the columns swapped, so gx = 20 - 60 = -40, clamped to 0; gy = 100 again.
    // Blue: 255 everywhere but below-middle 0, so gy = -510 and gx = 0: both clamp to 0.
    const int red[3][3] = {{0, 0, 0}, {0, 99, 30}, {20, 40, 0}};
    const int green[3][3] = {{0, 0, 0}, {30, 99, 0}, {0, 40, 20}};
    const int blue[3][3] = {{255, 255, 255}, {255, 255, 255}, {255, 0, 255}};
    const Picture picture =
        paint(3, 3, [&](int x, int y) { return rgb(red[y][x], green[y][x], blue[y][x]); });
    EXPECT_EQ(picsobel(picture).pixel(1, 1), rgb(255 - 100, 255 - 100, 255 - 0));
    // Large rises saturate at 255 before the inversion.
    const Picture steep = paint(3, 3, [](int, int y) { return y == 2 ? kWhite : kBlack; });
    EXPECT_EQ(picsobel(steep).pixel(1, 1), kBlack);
}

TEST(Sobel, PicturesNarrowerOrLowerThanThreeAreInverted) {
    for (const auto& [w, h] :
         {std::pair{2, 5}, std::pair{5, 2}, std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 40}}) {
        const Picture picture =
            paint(w, h, [](int x, int y) { return rgb(x * 40 + 3, y * 5 + 1, (x + y) * 7); });
        const Picture sketch = picsobel(picture);
        ASSERT_EQ(sketch.width(), w);
        ASSERT_EQ(sketch.height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(sketch.pixel(x, y), inverted(picture.pixel(x, y))) << w << "x" << h;
    }
    const Picture empty = picsobel(Picture(0, 4));
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.height(), 4);
}

}  // namespace
}  // namespace pindle
