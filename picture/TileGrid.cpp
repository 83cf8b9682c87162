/*
 * Picks a tile shape from the picture's size, then derives the tile counts and the cut last column
 * and row from it.
 */
#include "picture/TileGrid.h"

#include <bit>

namespace pindle {

namespace {

// The exponent of the smallest power of two at or above n (n >= 1).
int shiftCovering(int n) {
    return std::bit_width(static_cast<unsigned>(n - 1));
}

}  // namespace

TileGrid::TileGrid(int width, int height) : width_(width), height_(height) {
    const int covering = 1 << kSquareShift;
    if (width >= covering && height >= covering) {
        columnShift_ = rowShift_ = kSquareShift;
    } else if (width < height) {
        // For example, 5 x 1000 gives shiftCovering(5) = 3, so tiles are 8 wide and 512 high.
        columnShift_ = shiftCovering(width);
        rowShift_ = kTileAreaShift - columnShift_;
    } else {
        rowShift_ = shiftCovering(height);
        columnShift_ = kTileAreaShift - rowShift_;
    }
    // Widened to 64 bits so adding tileWidth - 1 to a width near INT_MAX cannot overflow.
    across_ =
        static_cast<int>((static_cast<std::int64_t>(width) + tileWidth() - 1) >> columnShift_);
    down_ = static_cast<int>((static_cast<std::int64_t>(height) + tileHeight() - 1) >> rowShift_);
    // For example, a width of 100 with 64-wide tiles gives 2 columns, and the last one is 36 wide.
    lastColumnWidth_ = width - ((across_ - 1) << columnShift_);
    lastRowHeight_ = height - ((down_ - 1) << rowShift_);
}

}  // namespace pindle
