#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/Colour.h"
#include "picture/TileGrid.h"

namespace pindle {

// A 24-bit picture. Pixels live in tiles of 4096 pixels (see TileGrid); copies of a picture
// share their tiles until one of them writes, and a write copies only the tile it touches. So
// a picture held in the history and the one on screen share everything an edit did not
// change, and an edit of a small disc costs the same on a small or a large photo. Tiles hold
// only pixels inside the picture, so a picture costs its pixels (3 bytes each) and a few
// bytes a tile, whatever its shape.
//
// Pixel access: reading outside the picture gives kInvalidColour, writing outside does
// nothing, and writing kInvalidColour stores black.
class Picture {
  public:
    Picture() = default;
    // A white picture. Throws PictureTooLarge beyond kMaxPixels, std::bad_alloc when
    // memory runs out, std::invalid_argument for a negative size.
    Picture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    bool contains(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }

    Colour pixel(std::int64_t x, std::int64_t y) const {
        if (!contains(x, y)) return kInvalidColour;
        const std::uint8_t* p = pixelPointer(static_cast<int>(x), static_cast<int>(y));
        return rgb(p[0], p[1], p[2]);
    }

    void setPixel(std::int64_t x, std::int64_t y, Colour c) {
        if (!contains(x, y)) return;
        if (c == kInvalidColour) c = kBlack;
        std::uint8_t* p = writablePixelPointer(static_cast<int>(x), static_cast<int>(y));
        p[0] = static_cast<std::uint8_t>(redOf(c));
        p[1] = static_cast<std::uint8_t>(greenOf(c));
        p[2] = static_cast<std::uint8_t>(blueOf(c));
    }

    // The pixel (x, y) with its neighbours to the right, below and below right, when all four
    // lie inside the picture and in one tile: a pointer to the red byte of (x, y), and in
    // rowBytes the distance from a pixel to the one below it. nullptr otherwise. For samplers
    // that read a 2 x 2 block many times; the pointer is valid while the picture is not written.
    const std::uint8_t* block2x2(std::int64_t x, std::int64_t y, std::size_t& rowBytes) const {
        if (x < 0 || y < 0 || x + 1 >= width_ || y + 1 >= height_) return nullptr;
        const int xi = static_cast<int>(x);
        const int yi = static_cast<int>(y);
        if (((xi + 1) & (grid_.tileWidth() - 1)) == 0 || ((yi + 1) & (grid_.tileHeight() - 1)) == 0)
            return nullptr;
        rowBytes = static_cast<std::size_t>(grid_.columnWidth(grid_.column(xi))) * 3;
        return pixelPointer(xi, yi);
    }

    // Row spans as packed red, green, blue bytes; the span must lie inside the picture.
    void readRow(int y, int x0, int count, std::uint8_t* rgbOut) const;
    void writeRow(int y, int x0, int count, const std::uint8_t* rgbIn);

    // How the picture is cut into tiles (empty grid for an empty picture).
    const TileGrid& grid() const { return grid_; }

    // The packed pixels of the tile in tile column tx and tile row ty, for writing:
    // grid().rowHeight(ty) rows of grid().columnWidth(tx) pixels (red, green, blue), row after
    // row. The tile becomes this picture's own first. For filters that draw whole tiles,
    // where a row at a time through writeRow would touch every tile of the row for each row.
    std::uint8_t* writableTilePixels(int tx, int ty) { return writableTile(grid_.index(tx, ty)); }

    // Makes the tile in tile column tx and tile row ty this picture's own without copying what
    // it held: its pixels are undefined until written. For a writer that is about to write
    // every pixel of the tile that lies inside the picture (a whole picture's rows, a box
    // that covers the tile). Tiles of different tile rows may be written on different threads
    // at once.
    void discardTile(int tx, int ty);

    // Pixel equality (size and every pixel).
    bool operator==(const Picture& other) const;

    // How many tiles this picture shares with another; for tests and benchmarks of the
    // storage sharing.
    std::size_t sharedTileCount(const Picture& other) const;
    std::size_t tileCount() const { return tiles_.size(); }

  private:
    using Tile = std::shared_ptr<std::uint8_t[]>;

    const std::uint8_t* pixelPointer(int x, int y) const {
        return tiles_[grid_.indexAt(x, y)].get() + grid_.offsetInTile(x, y) * 3;
    }
    std::uint8_t* writablePixelPointer(int x, int y) {
        return writableTile(grid_.indexAt(x, y)) + grid_.offsetInTile(x, y) * 3;
    }
    std::uint8_t* writableTile(std::size_t index) {
        Tile& tile = tiles_[index];
        if (tile.use_count() > 1) makeOwnTile(index);
        return tile.get();
    }
    void makeOwnTile(std::size_t index);
    std::size_t tileBytes(std::size_t index) const;

    int width_ = 0;
    int height_ = 0;
    TileGrid grid_;
    std::vector<Tile> tiles_;
};

}  // namespace pindle
