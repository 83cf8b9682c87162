// zoompic: sizes by the extended product truncated, area-averaging resampling.
#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "filters/Zoom.h"
#include "picture/PictureLimits.h"

namespace pindle {
namespace {

TEST(Zoom, SizesAreTheExtendedProductTruncated) {
    struct Case {
        int w, h;
        ext factor;
        std::int64_t newW, newH;
    };
    const Case cases[] = {
        {605, 469, kZoomOutFactor, 484, 375}, {484, 375, kZoomInFactor, 605, 468},
        {605, 469, kZoomInFactor, 756, 586},  {5, 1, kZoomOutFactor, 4, 0},
        {1, 1, kZoomInFactor, 1, 1},          {4, 4, kZoomInFactor, 5, 5},
        {10, 10, kZoomOutFactor, 8, 8},
    };
    for (const Case& c : cases) {
        const ZoomSize s = zoomedSize(c.w, c.h, c.factor, c.factor);
        EXPECT_EQ(s.width, c.newW) << c.w << " x " << c.h;
        EXPECT_EQ(s.height, c.newH) << c.w << " x " << c.h;
    }
    // Out and back loses a row: 605 x 469 -> 484 x 375 -> 605 x 468.
    const Picture back = zoompic(zoompic(Picture(605, 469), kZoomOutFactor, kZoomOutFactor),
                                 kZoomInFactor, kZoomInFactor);
    EXPECT_EQ(back.width(), 605);
    EXPECT_EQ(back.height(), 468);
}

TEST(Zoom, ConstantPictureStaysConstant) {
    Picture p(37, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) p.setPixel(x, y, rgb(12, 200, 77));
    for (ext factor : {kZoomOutFactor, kZoomInFactor}) {
        const Picture z = zoompic(p, factor, factor);
        for (int y = 0; y < z.height(); ++y)
            for (int x = 0; x < z.width(); ++x) ASSERT_EQ(z.pixel(x, y), rgb(12, 200, 77));
    }
}

// Reducing 5 columns to 4: new column d covers [1.25 d, 1.25 (d + 1)) of the old ones, so
// each is the area-weighted mean of what it covers. Enlarging 4 to 5 repeats columns and
// blends only where a new pixel straddles two old ones.
TEST(Zoom, ReducingAveragesTheCoveredAreaEnlargingRepeats) {
    Picture five(5, 1);
    const int values[5] = {0, 100, 200, 40, 255};
    for (int x = 0; x < 5; ++x) five.setPixel(x, 0, rgb(values[x], 0, 0));
    const Picture four = zoompic(five, kZoomOutFactor, 1.0L);
    ASSERT_EQ(four.width(), 4);
    // (0 * 1 + 100 * 0.25) / 1.25 = 20; (100 * 0.75 + 200 * 0.5) / 1.25 = 140;
    // (200 * 0.5 + 40 * 0.75) / 1.25 = 104; (40 * 0.25 + 255 * 1) / 1.25 = 212.
    const int reduced[4] = {20, 140, 104, 212};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(redOf(four.pixel(x, 0)), reduced[x]) << x;

    Picture small(4, 1);
    const int v4[4] = {0, 80, 160, 240};
    for (int x = 0; x < 4; ++x) small.setPixel(x, 0, rgb(v4[x], 0, 0));
    const Picture big = zoompic(small, kZoomInFactor, 1.0L);
    ASSERT_EQ(big.width(), 5);
    // New pixel d covers [0.8 d, 0.8 (d + 1)): 0; 0*.2+80*.6 -> 60; 80*.4+160*.4 -> 120;
    // 160*.6+240*.2 -> 180; 240.
    const int enlarged[5] = {0, 60, 120, 180, 240};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(redOf(big.pixel(x, 0)), enlarged[x]) << x;
}

TEST(Zoom, EmptyStaysEmptyAndASideMayReachZero) {
    const Picture empty;
    EXPECT_TRUE(zoompic(empty, kZoomInFactor, kZoomInFactor).isEmpty());
    const Picture one(1, 1);
    const Picture zero = zoompic(one, kZoomOutFactor, kZoomOutFactor);
    EXPECT_EQ(zero.width(), 0);
    EXPECT_EQ(zero.height(), 0);
}

// Zoom in refuses a result beyond the picture limit before allocating it; the limit itself
// is allowed.
TEST(Zoom, ResultBeyondTheLimitIsRefused) {
    const Picture atLimit(16384, 16384);  // 2^28 pixels, every tile shared: cheap
    try {
        zoompic(atLimit, kZoomInFactor, kZoomInFactor);
        ADD_FAILURE() << "zoomed beyond the limit";
    } catch (const PictureTooLarge& e) {
        EXPECT_EQ(e.width(), 20480);
        EXPECT_EQ(e.height(), 20480);
    }
    EXPECT_THROW(zoompic(Picture(15000, 15000), kZoomInFactor, kZoomInFactor), PictureTooLarge);
}

}  // namespace
}  // namespace pindle
