/*
 * A picture is a grid of tiles of packed 3-byte pixels, each held by a shared pointer in the tile
 * slabs. Tiles may be shared within a new picture and between pictures. Before a write, a shared
 * tile is replaced by its own copy (makeOwnTile) or by fresh storage (discardTile). readRow and
 * writeRow split a row at tile column edges, and comparisons test pointers before bytes.
 */
#include "picture/Picture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "picture/PictureLimits.h"
#include "picture/TileAllocator.h"

namespace pindle {

namespace {

// A tile's pixels, undefined until written, with their use count in one block of the tile
// slabs.
std::shared_ptr<std::uint8_t[]> newTile(std::size_t bytes) {
    return std::allocate_shared_for_overwrite<std::uint8_t[]>(TileStorageAllocator<std::uint8_t>{},
                                                              bytes);
}

}  // namespace

Picture::Picture(int width, int height) {
    // Negative sizes are rejected before the size limit is checked. A zero width or height gives a
    // picture with no tiles and a default grid.
    if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
    if (!pictureSizeAllowed(width, height)) throw PictureTooLarge(width, height);
    if (width == 0 || height == 0) {
        width_ = width;
        height_ = height;
        return;
    }
    const TileGrid grid(width, height);
    // Every tile starts as a white tile of its size, shared by all tiles of that size (inner
    // tiles, the last column, the last row, the corner); the first write to each makes it its
    // own.
    Tile white[2][2];
    auto whiteTile = [&](int tx, int ty) -> const Tile& {
        // The four shapes are picked by whether the tile is in the last column and whether it is
        // in the last row; each is allocated at most once.
        Tile& tile = white[tx == grid.across() - 1][ty == grid.down() - 1];
        if (!tile) {
            // The tile takes 3 bytes per pixel, all set to 0xFF for white.
            const std::size_t bytes = grid.tilePixels(tx, ty) * 3;
            tile = newTile(bytes);
            std::memset(tile.get(), 0xFF, bytes);
        }
        return tile;
    };
    std::vector<Tile> tiles;
    tiles.reserve(grid.count());
    for (int ty = 0; ty < grid.down(); ++ty)
        for (int tx = 0; tx < grid.across(); ++tx) tiles.push_back(whiteTile(tx, ty));
    tiles_ = std::move(tiles);
    grid_ = grid;
    width_ = width;
    height_ = height;
}

std::size_t Picture::tileBytes(std::size_t index) const {
    const std::size_t across = static_cast<std::size_t>(grid_.across());
    return grid_.tilePixels(static_cast<int>(index % across), static_cast<int>(index / across)) * 3;
}

void Picture::makeOwnTile(std::size_t index) {
    const std::size_t bytes = tileBytes(index);
    Tile own = newTile(bytes);
    // The tile's current bytes, shared or not, are copied into the new tile before it replaces the
    // old one in this picture.
    std::memcpy(own.get(), tiles_[index].get(), bytes);
    tiles_[index] = std::move(own);
}

void Picture::discardTile(int tx, int ty) {
    const std::size_t index = grid_.index(tx, ty);
    // Only a shared tile gets new storage, and its bytes are undefined, so the caller must
    // overwrite the whole tile. A tile this picture alone holds keeps its old bytes.
    if (tiles_[index].use_count() > 1) tiles_[index] = newTile(tileBytes(index));
}

void Picture::readRow(int y, int x0, int count, std::uint8_t* rgbOut) const {
    // For example, with a tile width of 256, x0 250 and a count of 20, the first run copies 6
    // pixels up to 256 and the second copies the remaining 14. The span must lie inside one row of
    // the picture.
    while (count > 0) {
        const int tileEnd = (grid_.column(x0) + 1) * grid_.tileWidth();
        const int run = std::min(count, tileEnd - x0);
        std::memcpy(rgbOut, pixelPointer(x0, y), static_cast<std::size_t>(run) * 3);
        rgbOut += run * 3;
        x0 += run;
        count -= run;
    }
}

void Picture::writeRow(int y, int x0, int count, const std::uint8_t* rgbIn) {
    while (count > 0) {
        const int tileEnd = (grid_.column(x0) + 1) * grid_.tileWidth();
        const int run = std::min(count, tileEnd - x0);
        std::memcpy(writablePixelPointer(x0, y), rgbIn, static_cast<std::size_t>(run) * 3);
        rgbIn += run * 3;
        x0 += run;
        count -= run;
    }
}

bool Picture::operator==(const Picture& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // Pointer-identical tiles are equal without reading their bytes. Equal sizes mean equal
        // grids, so the tile lists line up index by index.
        if (tiles_[i] == other.tiles_[i]) continue;
        if (std::memcmp(tiles_[i].get(), other.tiles_[i].get(), tileBytes(i)) != 0) return false;
    }
    return true;
}

// Only tiles held by the same pointer count; equal bytes in separate storage do not.
std::size_t Picture::sharedTileCount(const Picture& other) const {
    if (width_ != other.width_ || height_ != other.height_) return 0;
    std::size_t shared = 0;
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i] == other.tiles_[i]) ++shared;
    return shared;
}

}  // namespace pindle
