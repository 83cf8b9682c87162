#pragma once

#include <cstdint>

namespace pindle {

// Where a picture goes on a printed page, in printer pixels.
struct PrintRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const PrintRect&) const = default;
};

// The picture doubled in size until one side reaches half the page's side (never reduced:
// one that already reaches it stays at 1 printer pixel per picture pixel), then centred by
// integer halves, truncated toward zero; a picture larger than the page gets a negative
// left or top. On a 4800 x 6600 page, 605 x 469 is placed at 1190, 2362 as 2420 x 1876.
// An empty picture (a side of 0) gives an empty rectangle: there is nothing to print.
PrintRect printPlacement(std::int64_t pageWidth, std::int64_t pageHeight, std::int64_t pictureWidth,
                         std::int64_t pictureHeight);

}  // namespace pindle
