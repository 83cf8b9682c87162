/*
 * Draws the pen's marks. A disc is stamped column by column, each column's half height taken from
 * the integer circle formula, and only the columns and rows inside the picture are visited. A
 * stroke walks Bresenham's line between two pointer positions and stamps that disc at each step,
 * so neighbouring discs overlap into an unbroken line.
 */
#include "marks/PenDisc.h"

#include <algorithm>
#include <cmath>

#include "picture/Precision.h"

namespace pindle {

int discHalfHeight(int p, int dx) {
    const std::int32_t squared = sub32(sq32(p), sq32(dx));
    return static_cast<int>(Round(std::sqrt(static_cast<ext>(squared))));
}

void stampDisc(Picture& picture, std::int64_t x, std::int64_t y, int p, Colour c) {
    if (p < 0 || picture.isEmpty()) return;
    // Only the columns and rows inside the picture are visited: a press far outside it
    // costs nothing.
    const std::int64_t firstColumn = std::max<std::int64_t>(x - p, 0);
    const std::int64_t lastColumn = std::min<std::int64_t>(x + p, picture.width() - 1);
    for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
        // The loop runs from x - p to x + p, so |x - column| <= p and discHalfHeight's
        // precondition holds; clipping to the picture only narrows that range.
        const int h = discHalfHeight(p, static_cast<int>(x - column));
        const std::int64_t top = std::max<std::int64_t>(y - h, 0);
        const std::int64_t bottom = std::min<std::int64_t>(y + h, picture.height() - 1);
        for (std::int64_t row = top; row <= bottom; ++row) picture.setPixel(column, row, c);
    }
}

void stampStroke(Picture& picture, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                 std::int64_t y1, int p, Colour c) {
    // Bresenham's line, one pixel step at a time in the longer direction.
    const std::int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const std::int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const std::int64_t sx = x0 < x1 ? 1 : -1;
    const std::int64_t sy = y0 < y1 ? 1 : -1;
    // From (0,0) to (3,1): dx = 3, dy = 1, error starts at 2, and the steps land on (1,0), (2,1),
    // (3,1); the end point is stamped last and the start never.
    std::int64_t error = dx - dy;
    std::int64_t x = x0;
    std::int64_t y = y0;
    while (x != x1 || y != y1) {
        const std::int64_t twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += sx;
        }
        if (twice < dx) {
            error += dx;
            y += sy;
        }
        stampDisc(picture, x, y, p, c);
    }
}

}  // namespace pindle
