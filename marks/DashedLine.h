#pragma once

#include <QPoint>

#include "picture/Picture.h"

namespace pindle {

// Draws the straight line of the line tool from `from` to `to` into the picture: dashed,
// `width` pixels wide, in colour c, without antialiasing. Only the line's pixels change;
// the parts of the line outside the picture are dropped.
void drawDashedLine(Picture& picture, QPoint from, QPoint to, int width, Colour c);

}  // namespace pindle
