// Pixels with transparency drawn on white, and rows written into a picture a piece at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture/Picture.h"

namespace pindle::files {

// A channel value of alpha `alpha` (0..255, not premultiplied) drawn on white, exactly and
// rounded to nearest: v * a / 255 + 255 * (1 - a / 255).
inline std::uint8_t onWhite(unsigned value, unsigned alpha) {
    return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Pixels are gathered and written this many at a time, so a reader's buffer stays small
// however wide the picture is.
inline constexpr int kRowPiecePixels = 4096;

// Writes row y of `picture` in pieces: fill(x0, count, rgb) puts the red, green and blue
// bytes of the pixels x0 .. x0 + count - 1 into rgb.
template <class Fill>
void writeRowInPieces(Picture& picture, int y, std::vector<std::uint8_t>& piece, Fill&& fill) {
    const int width = picture.width();
    piece.resize(static_cast<std::size_t>(std::min(width, kRowPiecePixels)) * 3);
    for (int x0 = 0; x0 < width; x0 += kRowPiecePixels) {
        const int count = std::min(kRowPiecePixels, width - x0);
        fill(x0, count, piece.data());
        picture.writeRow(y, x0, count, piece.data());
    }
}

}  // namespace pindle::files
