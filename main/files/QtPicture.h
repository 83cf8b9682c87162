#pragma once

#include <QImage>

#include "picture/Picture.h"

namespace pindle::files {

// The picture as a QImage (RGB888, an independent copy), for drawing on screen or paper.
QImage toQImage(const Picture& picture);

// A QImage as a 24-bit picture, drawn on white: each pixel's colour blended with white by
// its alpha (an opaque image is copied exactly). Throws PictureTooLarge beyond the limit.
Picture fromQImageOnWhite(const QImage& image);

}  // namespace pindle::files
