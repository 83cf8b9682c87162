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

// Shapes around the tile sizes: one row, one column, thinner and thicker than a tile, edges
// one pixel past a tile, exactly whole tiles.
struct Shape {
    int width, height;
};
const Shape kShapes[] = {{1, 1},    {1, 9000},  {9000, 1}, {3, 5000}, {5000, 3},
                         {10, 700}, {700, 10},  {63, 65},  {65, 63},  {64, 64},
                         {65, 65},  {130, 200}, {200, 129}};

// Every pixel has one place in tile storage, and the places fill the storage exactly: edge
// tiles hold no pixel outside the picture and no two pixels share a byte.
TEST(TileGrid, StorageHoldsEachPixelOnceAndNothingElse) {
    for (Shape s : kShapes) {
        const TileGrid grid(s.width, s.height);
        const std::size_t pixels = static_cast<std::size_t>(s.width) * s.height;
        std::vector<char> used(pixels, 0);
        std::size_t tilePixels = 0;
        for (int ty = 0; ty < grid.down(); ++ty)
            for (int tx = 0; tx < grid.across(); ++tx) {
                tilePixels += grid.tilePixels(tx, ty);
                EXPECT_LE(grid.tilePixels(tx, ty), 4096u);
            }
        EXPECT_EQ(tilePixels, pixels) << s.width << "x" << s.height;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const std::size_t at = grid.storageIndex(x, y);
                ASSERT_LT(at, pixels) << x << "," << y << " of " << s.width << "x" << s.height;
                ASSERT_EQ(used[at]++, 0) << x << "," << y << " of " << s.width << "x" << s.height;
                // The place lies inside the pixel's own tile.
                const int tx = grid.column(x), ty = grid.row(y);
                ASSERT_GE(at, grid.pixelsBefore(tx, ty));
                ASSERT_LT(at, grid.pixelsBefore(tx, ty) + grid.tilePixels(tx, ty));
            }
    }
}

// A thin picture gets long tiles: a one-row or one-column picture of 9000 pixels needs three
// tiles, not 141 tiles of 64 x 64.
TEST(TileGrid, ThinPicturesGetLongTiles) {
    EXPECT_EQ(TileGrid(9000, 1).count(), 3u);
    EXPECT_EQ(TileGrid(1, 9000).count(), 3u);
    EXPECT_EQ(TileGrid(700, 10).tileWidth() * TileGrid(700, 10).tileHeight(), 4096);
    EXPECT_EQ(TileGrid(6000, 4000).tileWidth(), 64);
    EXPECT_EQ(TileGrid(6000, 4000).tileHeight(), 64);
}

// Pixels written one by one and by row spans read back the same at every shape, through
// both kinds of access, and a copy keeps them after the original is overwritten.
TEST(Picture, PixelsRoundTripAtEveryShape) {
    for (Shape s : kShapes) {
        auto colourAt = [](int x, int y) { return rgb(x * 7 + y, y * 13 + x / 3, (x ^ y) & 0xFF); };
        Picture p(s.width, s.height);
        for (int y = 0; y < s.height; ++y)
            if (y % 2 == 0) {
                for (int x = 0; x < s.width; ++x) p.setPixel(x, y, colourAt(x, y));
            } else {
                std::vector<std::uint8_t> row(static_cast<std::size_t>(s.width) * 3);
                for (int x = 0; x < s.width; ++x) {
                    const Colour c = colourAt(x, y);
                    row[x * 3u] = static_cast<std::uint8_t>(redOf(c));
                    row[x * 3u + 1] = static_cast<std::uint8_t>(greenOf(c));
                    row[x * 3u + 2] = static_cast<std::uint8_t>(blueOf(c));
                }
                p.writeRow(y, 0, s.width, row.data());
            }
        const Picture copy = p;
        for (int y = 0; y < s.height; ++y) p.writeRow(y, 0, 1, std::vector<std::uint8_t>(3).data());
        std::vector<std::uint8_t> row(static_cast<std::size_t>(s.width) * 3);
        for (int y = 0; y < s.height; ++y) {
            copy.readRow(y, 0, s.width, row.data());
            for (int x = 0; x < s.width; ++x) {
                ASSERT_EQ(copy.pixel(x, y), colourAt(x, y))
                    << x << "," << y << " of " << s.width << "x" << s.height;
                ASSERT_EQ(rgb(row[x * 3u], row[x * 3u + 1], row[x * 3u + 2]), colourAt(x, y))
                    << x << "," << y << " of " << s.width << "x" << s.height;
            }
            ASSERT_EQ(p.pixel(0, y), kBlack);
        }
        EXPECT_EQ(copy.pixel(s.width, 0), kInvalidColour);
        EXPECT_EQ(copy.pixel(0, s.height), kInvalidColour);
    }
}

// A difference in the last pixel (in the corner tile, cut at both edges) is seen.
TEST(Picture, EqualityLooksAtEdgeTiles) {
    for (Shape s : kShapes) {
        const Picture a(s.width, s.height);
        Picture b = a;
        b.setPixel(s.width - 1, s.height - 1, kBlack);
        EXPECT_FALSE(a == b) << s.width << "x" << s.height;
        b.setPixel(s.width - 1, s.height - 1, kWhite);
        EXPECT_TRUE(a == b) << s.width << "x" << s.height;
    }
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
