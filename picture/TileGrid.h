#pragma once

#include <cstddef>
#include <cstdint>

namespace pindle {

// How a picture is cut into tiles. A full tile holds 4096 pixels: 64 x 64 when the picture
// is at least 64 pixels wide and high. A narrower (or lower) picture gets tiles as wide (or
// as high) as itself, rounded up to a power of two, and as much longer the other way, so a
// one-row picture still has tiles of 4096 pixels rather than 64 tiles' worth of white rows.
// Tiles in the last column and the last row are cut at the picture's edge: every tile holds
// only pixels inside the picture, packed row after row at the tile's own width.
class TileGrid {
  public:
    static constexpr int kTileAreaShift = 12;  // 4096 pixels in a full tile
    static constexpr int kSquareShift = 6;     // 64 x 64 where the picture allows

    TileGrid() = default;
    // Width and height at least 1.
    TileGrid(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int tileWidth() const { return 1 << columnShift_; }
    int tileHeight() const { return 1 << rowShift_; }
    int across() const { return across_; }
    int down() const { return down_; }
    std::size_t count() const {
        return static_cast<std::size_t>(across_) * static_cast<std::size_t>(down_);
    }

    // Tile column and row of a pixel column and row inside the picture.
    int column(int x) const { return x >> columnShift_; }
    int row(int y) const { return y >> rowShift_; }
    std::size_t index(int tx, int ty) const {
        return static_cast<std::size_t>(ty) * static_cast<std::size_t>(across_) +
               static_cast<std::size_t>(tx);
    }
    std::size_t indexAt(int x, int y) const { return index(column(x), row(y)); }

    // The part of a tile column or row inside the picture.
    int columnWidth(int tx) const { return tx == across_ - 1 ? lastColumnWidth_ : tileWidth(); }
    int rowHeight(int ty) const { return ty == down_ - 1 ? lastRowHeight_ : tileHeight(); }
    std::size_t tilePixels(int tx, int ty) const {
        return static_cast<std::size_t>(columnWidth(tx)) * static_cast<std::size_t>(rowHeight(ty));
    }

    // Where pixel (x, y) lies among the packed pixels of its tile.
    std::size_t offsetInTile(int x, int y) const {
        return static_cast<std::size_t>(y & rowMask()) *
                   static_cast<std::size_t>(columnWidth(column(x))) +
               static_cast<std::size_t>(x & columnMask());
    }
    // Pixels held by the tiles before tile (tx, ty) in tile order (row of tiles after row):
    // where that tile starts in storage laid out like the tiles, one value per pixel.
    std::size_t pixelsBefore(int tx, int ty) const {
        return static_cast<std::size_t>(ty) * static_cast<std::size_t>(tileHeight()) *
                   static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(tx) * static_cast<std::size_t>(tileWidth()) *
                   static_cast<std::size_t>(rowHeight(ty));
    }
    // Where pixel (x, y) lies in such storage.
    std::size_t storageIndex(int x, int y) const {
        return pixelsBefore(column(x), row(y)) + offsetInTile(x, y);
    }

    bool operator==(const TileGrid&) const = default;

  private:
    int columnMask() const { return tileWidth() - 1; }
    int rowMask() const { return tileHeight() - 1; }

    int width_ = 0;
    int height_ = 0;
    int columnShift_ = 0;
    int rowShift_ = 0;
    int across_ = 0;
    int down_ = 0;
    int lastColumnWidth_ = 0;
    int lastRowHeight_ = 0;
};

}  // namespace pindle
