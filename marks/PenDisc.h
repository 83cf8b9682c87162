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

// The pen moved from (x0, y0) to (x1, y1): its disc stamped at every pixel step of the
// straight line between them, (x0, y0) excluded (it was stamped before), so a stroke stays
// unbroken however fast the pointer moves. For neighbouring positions this is the one disc
// at (x1, y1); for the same position, nothing.
void stampStroke(Picture& picture, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                 std::int64_t y1, int p, Colour c);

}  // namespace pindle
