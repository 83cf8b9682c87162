/*
 * Holds a warp pass's output either as a packed RGB copy of a box clipped to the picture or as a
 * whole replacement picture, and puts it into the picture on commit. The box keeps picture
 * coordinates, so the commit needs a picture at least as large as the one it was clipped to.
 */
#include "warp/WarpPass.h"

#include <algorithm>
#include <stdexcept>

namespace pindle {

bool WarpDestination::clip(const Picture& picture, std::int64_t left, std::int64_t top,
                           std::int64_t right, std::int64_t bottom) {
    left = std::clamp<std::int64_t>(left, 0, picture.width());
    right = std::clamp<std::int64_t>(right, 0, picture.width());
    top = std::clamp<std::int64_t>(top, 0, picture.height());
    bottom = std::clamp<std::int64_t>(bottom, 0, picture.height());
    // A box wholly off the picture (left -5 and right -1 both clamp to 0) returns false with the
    // fields untouched, so the destination stays empty.
    if (right <= left || bottom <= top) return false;
    left_ = static_cast<int>(left);
    right_ = static_cast<int>(right);
    top_ = static_cast<int>(top);
    bottom_ = static_cast<int>(bottom);
    // Three bytes per pixel, row after row with a stride of (right_ - left_) * 3, as set() indexes
    // them.
    pixels_ = std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(right_ - left_) * static_cast<std::size_t>(bottom_ - top_) * 3);
    return true;
}

WarpDestination::WarpDestination(const Picture& picture, std::int64_t left, std::int64_t top,
                                 std::int64_t right, std::int64_t bottom) {
    if (!clip(picture, left, top, right, bottom)) return;
    const int w = right_ - left_;
    for (int y = top_; y < bottom_; ++y)
        picture.readRow(y, left_, w, &pixels_[static_cast<std::size_t>((y - top_) * w) * 3]);
}

WarpDestination WarpDestination::unfilled(const Picture& picture, std::int64_t left,
                                          std::int64_t top, std::int64_t right,
                                          std::int64_t bottom) {
    WarpDestination d;
    d.clip(picture, left, top, right, bottom);
    return d;
}

WarpDestination WarpDestination::replacing(Picture whole) {
    WarpDestination d;
    if (whole.isEmpty()) return d;
    // left_ and top_ stay 0, so the box is the whole picture.
    d.right_ = whole.width();
    d.bottom_ = whole.height();
    d.whole_ = std::make_unique<Picture>(std::move(whole));
    return d;
}

WarpDestination WarpDestination::aroundDisc(const Picture& picture, std::int64_t cx,
                                            std::int64_t cy, std::int64_t reach) {
    // The right and bottom ends are exclusive, hence + 1: reach 3 around column 10 gives columns 7
    // to 13.
    return WarpDestination(picture, cx - reach, cy - reach, cx + reach + 1, cy + reach + 1);
}

void WarpDestination::commitInto(Picture& picture) const {
    if (isEmpty()) return;
    if (right_ > picture.width() || bottom_ > picture.height())
        throw std::logic_error("warp destination does not fit the picture");
    if (whole_) {
        picture = *whole_;
        return;
    }
    // A tile that the box covers (all of it that lies inside the picture) is taken over without
    // copying what it held, when another picture shares it.
    const TileGrid& grid = picture.grid();
    const int TW = grid.tileWidth();
    const int TH = grid.tileHeight();
    // Rounding up gives the first tile starting at or below top_ (top_ 10 with TH 8 gives tile 2,
    // from row 16), so a tile cut by the box's edge is kept.
    for (int ty = (top_ + TH - 1) / TH; ty < grid.down() && ty * TH < bottom_; ++ty) {
        if (ty * TH + grid.rowHeight(ty) > bottom_) break;
        for (int tx = (left_ + TW - 1) / TW; tx < grid.across() && tx * TW < right_; ++tx) {
            if (tx * TW + grid.columnWidth(tx) > right_) break;
            picture.discardTile(tx, ty);
        }
    }
    // Every row of the box is written after the discards, so each discarded tile, lying wholly
    // inside it, gets all its pixels back.
    const int w = right_ - left_;
    for (int y = top_; y < bottom_; ++y)
        picture.writeRow(y, left_, w, &pixels_[static_cast<std::size_t>((y - top_) * w) * 3]);
}

}  // namespace pindle
