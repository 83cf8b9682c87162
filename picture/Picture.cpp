#include "picture/Picture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "picture/PictureLimits.h"

namespace pindle {

Picture::Picture(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
    if (!pictureSizeAllowed(width, height)) throw PictureTooLarge(width, height);
    if (width == 0 || height == 0) {
        width_ = width;
        height_ = height;
        return;
    }
    const int across = (width + kTileSize - 1) >> kTileShift;
    const int down = (height + kTileSize - 1) >> kTileShift;
    // Every tile starts as the same white tile; the first write to each makes it its own.
    auto white = std::make_shared<Tile>();
    white->rgb.fill(0xFF);
    tiles_.assign(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), white);
    width_ = width;
    height_ = height;
    tilesAcross_ = across;
}

std::uint8_t* Picture::writableTile(std::size_t index) {
    std::shared_ptr<Tile>& tile = tiles_[index];
    if (tile.use_count() > 1) tile = std::make_shared<Tile>(*tile);
    return tile->rgb.data();
}

void Picture::discardTile(int tx, int ty) {
    std::shared_ptr<Tile>& tile =
        tiles_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tilesAcross_) +
               static_cast<std::size_t>(tx)];
    if (tile.use_count() > 1) tile = std::make_shared_for_overwrite<Tile>();
}

void Picture::readRow(int y, int x0, int count, std::uint8_t* rgbOut) const {
    while (count > 0) {
        const int run = std::min(count, kTileSize - (x0 & kTileMask));
        std::memcpy(rgbOut, pixelPointer(x0, y), static_cast<std::size_t>(run) * 3);
        rgbOut += run * 3;
        x0 += run;
        count -= run;
    }
}

void Picture::writeRow(int y, int x0, int count, const std::uint8_t* rgbIn) {
    while (count > 0) {
        const int run = std::min(count, kTileSize - (x0 & kTileMask));
        std::memcpy(writablePixelPointer(x0, y), rgbIn, static_cast<std::size_t>(run) * 3);
        rgbIn += run * 3;
        x0 += run;
        count -= run;
    }
}

bool Picture::operator==(const Picture& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i] == other.tiles_[i]) continue;
        // Compare only the part of an edge tile that lies inside the picture.
        const int tx = static_cast<int>(i % static_cast<std::size_t>(tilesAcross_)) << kTileShift;
        const int ty = static_cast<int>(i / static_cast<std::size_t>(tilesAcross_)) << kTileShift;
        const int w = std::min(kTileSize, width_ - tx);
        const int h = std::min(kTileSize, height_ - ty);
        for (int y = 0; y < h; ++y) {
            const std::size_t off = static_cast<std::size_t>(y * kTileSize) * 3;
            if (std::memcmp(tiles_[i]->rgb.data() + off, other.tiles_[i]->rgb.data() + off,
                            static_cast<std::size_t>(w) * 3) != 0)
                return false;
        }
    }
    return true;
}

std::size_t Picture::sharedTileCount(const Picture& other) const {
    if (width_ != other.width_ || height_ != other.height_) return 0;
    std::size_t shared = 0;
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i] == other.tiles_[i]) ++shared;
    return shared;
}

}  // namespace pindle
