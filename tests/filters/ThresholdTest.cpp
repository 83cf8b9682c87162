#include <gtest/gtest.h>

#include <random>

#include "filters/Sobel.h"
#include "filters/Threshold.h"

namespace pindle {
namespace {

struct GreyCase {
    int r, g, b;
    int grey;
};

// The grey is summed in extended precision and rounded ties to even: 0.59 * 50 comes out
// just below 29.5, and 0.3 * 5 is exactly 1.5.
TEST(Threshold, GreyRounding) {
    const GreyCase cases[] = {{0, 50, 0, 29}, {5, 0, 0, 2}, {0, 0, 0, 0}, {255, 255, 255, 255}};
    for (const GreyCase& c : cases)
        EXPECT_EQ(SketchSource::grey(c.r, c.g, c.b), c.grey) << c.r << "," << c.g << "," << c.b;
}

// The prepared greys of every colour there is, one picture per blue value, agree with the
// extended-precision sum (the preparation takes a quicker road away from the halves).
TEST(Threshold, PreparedGreyOfEveryColour) {
    for (int b = 0; b < 256; ++b) {
        Picture colours(256, 256);
        std::vector<std::uint8_t> row(256 * 3);
        for (int g = 0; g < 256; ++g) {
            for (int r = 0; r < 256; ++r) {
                row[static_cast<std::size_t>(r) * 3] = static_cast<std::uint8_t>(r);
                row[static_cast<std::size_t>(r) * 3 + 1] = static_cast<std::uint8_t>(g);
                row[static_cast<std::size_t>(r) * 3 + 2] = static_cast<std::uint8_t>(b);
            }
            colours.writeRow(g, 0, 256, row.data());
        }
        const SketchSource sketch(colours);
        for (int g = 0; g < 256; ++g)
            for (int r = 0; r < 256; ++r)
                ASSERT_EQ(sketch.greyAt(r, g), SketchSource::grey(static_cast<std::uint8_t>(r),
                                                                  static_cast<std::uint8_t>(g),
                                                                  static_cast<std::uint8_t>(b)))
                    << r << "," << g << "," << b;
    }
}

// Strictly greater than the threshold is white.
TEST(Threshold, WhiteOnlyAboveTheThreshold) {
    Picture source(2, 1);
    source.setPixel(0, 0, rgb(0, 50, 0));
    source.setPixel(1, 0, rgb(5, 0, 0));
    const SketchSource sketch(source);
    struct Case {
        int threshold;
        Colour first, second;
    };
    for (const Case c : {Case{28, kWhite, kBlack}, Case{29, kBlack, kBlack},
                         Case{1, kWhite, kWhite}, Case{2, kWhite, kBlack}}) {
        const Picture result = twovalue(sketch, c.threshold);
        EXPECT_EQ(result.pixel(0, 0), c.first) << c.threshold;
        EXPECT_EQ(result.pixel(1, 0), c.second) << c.threshold;
    }
}

TEST(Threshold, At255EverythingIsBlack) {
    Picture source(70, 3);  // white, and a few darker pixels
    source.setPixel(3, 1, rgb(200, 10, 0));
    const Picture result = twovalue(SketchSource(source), 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 70; ++x) ASSERT_EQ(result.pixel(x, y), kBlack) << x << "," << y;
}

// Tiles that come out all white, all black or mixed, partial tiles at the right and bottom
// edges, and a tile whose only dark pixel sits exactly at the threshold: every pixel follows
// the rule, and moving the slider back gives the same picture again.
TEST(Threshold, EveryTileFollowsThePixelRule) {
    const int W = 150, H = 140;
    Picture source(W, H);
    std::mt19937 rng(3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int tile = (x >> 6) + 3 * (y >> 6);
            int v = 0;
            switch (tile % 4) {
                case 0:
                    v = 200;
                    break;  // all above 150
                case 1:
                    v = 100;
                    break;  // all below
                case 2:
                    v = static_cast<int>(rng() & 0xFF);
                    break;  // mixed
                case 3:
                    v = (x & 63) == 5 && (y & 63) == 9 ? 150 : 151;
                    break;
            }
            source.setPixel(x, y, rgb(v, v, v));
        }
    const SketchSource sketch(source);
    auto check = [&](int threshold, const Picture& result) {
        ASSERT_EQ(result.width(), W);
        ASSERT_EQ(result.height(), H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Colour c = source.pixel(x, y);
                const int grey = SketchSource::grey(redOf(c), greenOf(c), blueOf(c));
                ASSERT_EQ(sketch.greyAt(x, y), grey);
                ASSERT_EQ(result.pixel(x, y), grey > threshold ? kWhite : kBlack)
                    << "threshold " << threshold << " at " << x << "," << y;
            }
    };
    for (int threshold : {150, 0, 1, 99, 100, 199, 200, 254, 255, 150}) {
        SCOPED_TRACE(threshold);
        check(threshold, twovalue(sketch, threshold));
    }
    EXPECT_EQ(twovalue(sketch, 150), twovalue(sketch, 150));
}

// Results are drawn into pictures that the sketch source reuses in turn; a result that is
// still held (shown, pushed, copied) never changes afterwards, also when it was edited.
TEST(Threshold, ResultsHandedOutNeverChange) {
    const int W = 130, H = 70;
    Picture source(W, H);
    std::mt19937 rng(8);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int v = static_cast<int>(rng() % 40) + 100 * (x / 64);
            source.setPixel(x, y, rgb(v, v, v));
        }
    const SketchSource sketch(source);
    const int thresholds[] = {120, 10, 120, 150, 5, 255, -3, 120, 30, 31, 32, 160};
    std::vector<Picture> held;
    for (int threshold : thresholds) held.push_back(twovalue(sketch, threshold));
    held[3].setPixel(0, 0, rgb(1, 2, 3));  // an edit of one result is its own
    for (std::size_t i = 0; i < held.size(); ++i)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (i == 3 && x == 0 && y == 0) continue;
                const Colour expected = sketch.greyAt(x, y) > thresholds[i] ? kWhite : kBlack;
                ASSERT_EQ(held[i].pixel(x, y), expected)
                    << "result " << i << " at " << x << "," << y;
            }
    EXPECT_EQ(twovalue(sketch, 150).pixel(0, 0), sketch.greyAt(0, 0) > 150 ? kWhite : kBlack);
}

// The sketch source of a picture is kept as it was while the picture changes.
TEST(Threshold, SketchSourceKeepsItsOwnCopy) {
    Picture picture(80, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 40; x < 80; ++x) picture.setPixel(x, y, kBlack);
    const SketchSource sketch(picsobel(picture));
    const Picture first = twovalue(sketch, 150);
    picture = first;  // the picture now shows the thresholded sketch
    picture.setPixel(10, 10, kBlack);
    EXPECT_EQ(twovalue(sketch, 150), first);
    EXPECT_EQ(sketch.picture().pixel(10, 10), kWhite);
}

TEST(Threshold, EmptySource) {
    const Picture result = twovalue(SketchSource(Picture(0, 9)), 150);
    EXPECT_EQ(result.width(), 0);
    EXPECT_EQ(result.height(), 9);
}

}  // namespace
}  // namespace pindle
