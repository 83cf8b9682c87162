// Small copies of a picture for the networks. Area-averaging a 24-megapixel photo down to a
// thousand pixels costs about 110 ms; taking every n-th pixel down to four times the size
// wanted first, then averaging, costs a few and looks the same to the networks.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/Picture.h"

namespace pindle::faces {

// Packed red, green, blue bytes, row after row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// A rectangle of picture pixels: [left, left + width) x [top, top + height).
struct Region {
    int left = 0, top = 0, width = 0, height = 0;
};

// The size of `region` scaled so that its longer side is at most `maxSide` (never enlarged);
// each side at least 1.
struct Size {
    int width = 0, height = 0;
};
Size fittedSize(int width, int height, int maxSide);

// The region of the picture sampled at `size` by nearest neighbour: output pixel (i, j) is
// the picture pixel holding the point at the centre of its cell. Parts of the region outside
// the picture come out black.
RgbImage sampleNearest(const Picture& picture, const Region& region, Size size);

}  // namespace pindle::faces
