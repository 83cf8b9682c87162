#pragma once

#include <cstdint>

#include "picture/Picture.h"

namespace pindle {

// Half the height of the pen's disc of radius p on the column dx away from its centre:
// Round(sqrt(p^2 - dx^2)), the argument formed in integers. Expects |dx| <= p.
int discHalfHeight(int p, int dx);

// Stamps the pen's disc of radius p around (x, y) in colour c: every column c from x - p
// to x + p gets the pixels from y - h to y + h, h = discHalfHeight(p, c - x). Pixels outside
// the picture are skipped. Radius 3 covers 33 pixels, radius 1 a plus of 5.
void stampDisc(Picture& picture, std::int64_t x, std::int64_t y, int p, Colour c);

}  // namespace pindle
