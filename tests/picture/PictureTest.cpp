#include <gtest/gtest.h>

#include "picture/Picture.h"
#include "picture/PictureLimits.h"

namespace pindle {
namespace {

TEST(Picture, NewPictureIsWhite) {
    const Picture p(70, 65);
    EXPECT_EQ(p.width(), 70);
    EXPECT_EQ(p.height(), 65);
    for (int y : {0, 63, 64, 64})
        for (int x : {0, 63, 64, 69}) EXPECT_EQ(p.pixel(x, y), kWhite) << x << "," << y;
}

TEST(Picture, AccessContractOutside) {
    Picture p(3, 2);
    p.setPixel(1, 1, rgb(1, 2, 3));
    struct Case {
        long long x, y;
    };
    for (Case c : {Case{-1, 0}, Case{0, -1}, Case{3, 0}, Case{0, 2}, Case{1LL << 40, 0},
                   Case{-(1LL << 40), 1}}) {
        EXPECT_EQ(p.pixel(c.x, c.y), kInvalidColour) << c.x << "," << c.y;
        p.setPixel(c.x, c.y, kBlack);  // does nothing
    }
    const Picture untouched = [] {
        Picture q(3, 2);
        q.setPixel(1, 1, rgb(1, 2, 3));
        return q;
    }();
    EXPECT_EQ(p, untouched);
    EXPECT_EQ(p.pixel(1, 1), 0x030201u);  // 0x00BBGGRR
}

TEST(Picture, WritingInvalidColourStoresBlack) {
    Picture p(2, 2);
    p.setPixel(0, 1, kInvalidColour);
    EXPECT_EQ(p.pixel(0, 1), kBlack);
    EXPECT_EQ(p.pixel(1, 1), kWhite);
}

TEST(Picture, CopiesAreIndependentAndShareUntilWritten) {
    Picture a(200, 130);  // 4 x 3 tiles
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 200; ++x) a.setPixel(x, y, rgb(x, y, x ^ y));
    Picture b = a;
    EXPECT_EQ(b.sharedTileCount(a), a.tileCount());
    b.setPixel(70, 70, kBlack);  // tile (1, 1)
    EXPECT_EQ(a.pixel(70, 70), rgb(70, 70, 70 ^ 70));
    EXPECT_EQ(b.pixel(70, 70), kBlack);
    EXPECT_EQ(b.sharedTileCount(a), a.tileCount() - 1);
    EXPECT_FALSE(a == b);
    b.setPixel(70, 70, a.pixel(70, 70));
    EXPECT_TRUE(a == b);
}

TEST(Picture, RowSpansCrossTiles) {
    Picture p(150, 3);
    std::vector<std::uint8_t> row(140 * 3);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7);
    p.writeRow(1, 5, 140, row.data());
    std::vector<std::uint8_t> back(140 * 3);
    p.readRow(1, 5, 140, back.data());
    EXPECT_EQ(back, row);
    EXPECT_EQ(p.pixel(4, 1), kWhite);
    EXPECT_EQ(p.pixel(145, 1), kWhite);
    EXPECT_EQ(p.pixel(5, 1), rgb(row[0], row[1], row[2]));
}

TEST(Picture, SizeLimitRefusedBeforeAllocation) {
    EXPECT_THROW(Picture(70000, 70000), PictureTooLarge);
    EXPECT_TRUE(pictureSizeAllowed(16384, 16384));
    EXPECT_FALSE(pictureSizeAllowed(16385, 16384));
    const Picture empty(0, 5);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.pixel(0, 0), kInvalidColour);
}

}  // namespace
}  // namespace pindle
