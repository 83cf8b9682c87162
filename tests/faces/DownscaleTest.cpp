// The small copies the networks see: sizes, nearest-neighbour picks, and regions that reach
// outside the picture.
#include <gtest/gtest.h>

#include "faces/Downscale.h"

namespace pindle::faces {
namespace {

TEST(DownscaleTest, FittedSizeKeepsTheShapeAndNeverEnlarges) {
    struct Case {
        int w, h, maxSide, fw, fh;
    };
    const Case cases[] = {{6000, 4000, 1024, 1024, 683}, {4000, 6000, 1024, 683, 1024},
                          {512, 512, 1024, 512, 512},    {5000, 1, 1000, 1000, 1},
                          {1, 5000, 100, 1, 100},        {0, 0, 100, 1, 1}};
    for (const Case& c : cases) {
        const Size s = fittedSize(c.w, c.h, c.maxSide);
        EXPECT_EQ(s.width, c.fw) << c.w << " x " << c.h;
        EXPECT_EQ(s.height, c.fh) << c.w << " x " << c.h;
    }
}

// A picture whose pixel (x, y) has red x and green y.
Picture coordinates(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, rgb(x, y, 7));
    return p;
}

TEST(DownscaleTest, NearestTakesThePixelUnderEachCellsCentre) {
    const Picture picture = coordinates(200, 100);
    // A quarter: cell i covers picture columns 4i .. 4i + 3, its centre in column 4i + 2.
    const RgbImage small = sampleNearest(picture, {0, 0, 200, 100}, {50, 25});
    ASSERT_EQ(small.pixels.size(), 50u * 25 * 3);
    for (int j = 0; j < 25; ++j)
        for (int i = 0; i < 50; ++i) {
            const std::uint8_t* p = &small.pixels[(j * 50 + i) * 3];
            EXPECT_EQ(p[0], 4 * i + 2);
            EXPECT_EQ(p[1], 4 * j + 2);
            EXPECT_EQ(p[2], 7);
        }
    // The same size: an exact copy of the region.
    const RgbImage same = sampleNearest(picture, {10, 20, 30, 40}, {30, 40});
    EXPECT_EQ(same.pixels[0], 10);
    EXPECT_EQ(same.pixels[1], 20);
    EXPECT_EQ(same.pixels[(39 * 30 + 29) * 3], 39);
}

TEST(DownscaleTest, OutsideThePictureIsBlack) {
    const Picture picture = coordinates(50, 50);
    const RgbImage out = sampleNearest(picture, {-10, 40, 20, 20}, {20, 20});
    auto at = [&](int i, int j) { return &out.pixels[(j * 20 + i) * 3]; };
    EXPECT_EQ(at(0, 0)[2], 0);    // left of the picture
    EXPECT_EQ(at(15, 15)[2], 0);  // below it
    EXPECT_EQ(at(15, 5)[0], 5);   // inside: column 5, row 45
    EXPECT_EQ(at(15, 5)[1], 45);
    EXPECT_EQ(at(15, 5)[2], 7);
    // Wholly outside: all black, nothing read.
    const RgbImage none = sampleNearest(picture, {100, 100, 10, 10}, {5, 5});
    for (std::uint8_t b : none.pixels) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace pindle::faces
