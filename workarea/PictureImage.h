#pragma once

#include <QImage>
#include <QRect>

#include "picture/Picture.h"

namespace pindle {

// The part `area` of the picture (clipped to it) as an RGB888 image, for drawing.
QImage pictureArea(const Picture& picture, const QRect& area);

// A 24-bit picture of an image's colours (alpha dropped).
Picture pictureFromImage(const QImage& image);

}  // namespace pindle
