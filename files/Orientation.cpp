/*
 * Places the rows of a stored picture into the picture to show, by EXIF orientation. OrientedRows
 * takes stored rows one by one, top to bottom, through write() and then needs one finish(). For
 * orientations 1 to 4 each row goes straight to its target row: the index is flipped for 3 and 4,
 * and the row is mirrored through run_ for 2 and 3. For 5 to 8, stored rows gather in band_, and
 * each flush writes one target row piece per stored column. orientPicture drives OrientedRows for
 * 5 to 8 and turns 2 to 4 in place.
 */
#include "files/Orientation.h"

#include <algorithm>
#include <cstring>

namespace pindle::files {

namespace {

// Reverses the order of `count` packed pixels.
void mirrorPixels(std::uint8_t* rgb, int count) {
    // The indices meet in the middle, so a count of 0 or 1 swaps nothing.
    for (int a = 0, b = count - 1; a < b; ++a, --b)
        for (int c = 0; c < 3; ++c) std::swap(rgb[a * 3 + c], rgb[b * 3 + c]);
}

bool mirrorsRows(int orientation) {
    return orientation == 2 || orientation == 3;
}
bool flipsRows(int orientation) {
    return orientation == 3 || orientation == 4;
}

}  // namespace

bool orientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// An orientation outside 1..8 acts as 1. A band of stored rows becomes that many target columns,
// so it is one target tile wide; the max keeps a tile width of 0 from giving an empty band.
OrientedRows::OrientedRows(Picture& target, int storedWidth, int storedHeight, int orientation)
    : target_(target),
      width_(storedWidth),
      height_(storedHeight),
      orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1),
      bandRows_(orientationSwapsSides(orientation_) ? std::max(1, target.grid().tileWidth()) : 0) {
    if (bandRows_ > 0) {
        // band_ holds bandRows_ whole stored rows; run_ holds one target row piece of bandRows_
        // pixels.
        band_.resize(static_cast<std::size_t>(bandRows_) * static_cast<std::size_t>(width_) * 3);
        run_.resize(static_cast<std::size_t>(bandRows_) * 3);
    } else {
        // Without a band, run_ is a copy of one stored row, because the caller's row is const and
        // has to be mirrored.
        run_.resize(static_cast<std::size_t>(width_) * 3);
    }
}

void OrientedRows::write(int y, const std::uint8_t* rgb) {
    if (bandRows_ == 0) {
        // Orientations 3 and 4 send row y to the opposite end: with height 10, row 0 goes to row
        // 9.
        const int targetY = flipsRows(orientation_) ? height_ - 1 - y : y;
        if (!mirrorsRows(orientation_)) {
            target_.writeRow(targetY, 0, width_, rgb);
            return;
        }
        std::memcpy(run_.data(), rgb, run_.size());
        mirrorPixels(run_.data(), width_);
        target_.writeRow(targetY, 0, width_, run_.data());
        return;
    }
    // bandFirst_ is taken from the band's first row, so rows must arrive consecutively for the
    // band's columns to be right.
    if (bandCount_ == 0) bandFirst_ = y;
    std::memcpy(band_.data() + static_cast<std::size_t>(bandCount_) * width_ * 3, rgb,
                static_cast<std::size_t>(width_) * 3);
    if (++bandCount_ == bandRows_) flushBand();
}

void OrientedRows::finish() {
    // The last band may be shorter: with height 10 and tile width 4 the bands hold 4, 4 and 2
    // rows.
    if (bandCount_ > 0) flushBand();
}

// Stored row y becomes target column y (5, 8) or height - 1 - y (6, 7); stored column x
// becomes target row x (5, 6) or width - 1 - x (7, 8).
void OrientedRows::flushBand() {
    const bool columnsReversed = orientation_ == 6 || orientation_ == 7;
    const bool rowsReversed = orientation_ == 7 || orientation_ == 8;
    // With columns reversed the band lands at the mirrored place: orientation 6, height 10,
    // bandFirst_ 8, bandCount_ 2 gives targetX0 0, and stored rows 8 and 9 become target columns 1
    // and 0.
    const int targetX0 = columnsReversed ? height_ - bandFirst_ - bandCount_ : bandFirst_;
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    for (int x = 0; x < width_; ++x) {
        const std::uint8_t* column = band_.data() + static_cast<std::size_t>(x) * 3;
        for (int i = 0; i < bandCount_; ++i) {
            // Within a reversed band the rows are read last to first, so the band's last stored
            // row lands leftmost.
            const int row = columnsReversed ? bandCount_ - 1 - i : i;
            std::memcpy(run_.data() + static_cast<std::size_t>(i) * 3, column + row * stride, 3);
        }
        target_.writeRow(rowsReversed ? width_ - 1 - x : x, targetX0, bandCount_, run_.data());
    }
    // The band is emptied so the next write() starts a new band and records its first row.
    bandCount_ = 0;
}

Picture orientPicture(Picture picture, int orientation) {
    // Orientation 1, any value outside 2..8 and an empty picture come back unchanged.
    if (orientation < 2 || orientation > 8 || picture.isEmpty()) return picture;
    const int width = picture.width();
    const int height = picture.height();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    if (orientationSwapsSides(orientation)) {
        // The result has the stored sides swapped and receives every row through OrientedRows.
        Picture shown(height, width);
        OrientedRows rows(shown, width, height, orientation);
        for (int y = 0; y < height; ++y) {
            picture.readRow(y, 0, width, row.data());
            rows.write(y, row.data());
        }
        rows.finish();
        return shown;
    }
    if (orientation == 2) {
        for (int y = 0; y < height; ++y) {
            picture.readRow(y, 0, width, row.data());
            mirrorPixels(row.data(), width);
            picture.writeRow(y, 0, width, row.data());
        }
        return picture;
    }
    // 3 and 4: rows swapped top for bottom, mirrored as well for 3.
    std::vector<std::uint8_t> other(row.size());
    // Rows are swapped in pairs from both ends; with an odd height the loop ends on the middle
    // row, where top equals bottom.
    for (int top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
        picture.readRow(top, 0, width, row.data());
        picture.readRow(bottom, 0, width, other.data());
        if (orientation == 3) {
            mirrorPixels(row.data(), width);
            mirrorPixels(other.data(), width);
        }
        picture.writeRow(top, 0, width, other.data());
        // On the middle row both buffers hold the same row, so writing it once from `other` is
        // enough.
        if (bottom != top) picture.writeRow(bottom, 0, width, row.data());
    }
    return picture;
}

}  // namespace pindle::files
