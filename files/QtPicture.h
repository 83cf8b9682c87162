#pragma once

#include <QImage>
#include <QString>

#include <string>

#include "picture/Picture.h"

namespace pindle::files {

// The picture as a QImage (RGB888, an independent copy), for drawing on screen or paper.
QImage toQImage(const Picture& picture);

// A QImage as a 24-bit picture, drawn on white: each pixel's colour blended with white by
// its alpha (an opaque image is copied exactly). Throws PictureTooLarge beyond the limit.
// An image handed over (moved in) is converted in place where its format allows, so the
// picture is made beside one image, not two.
Picture fromQImageOnWhite(QImage image);

// File names: the file system's bytes for the readers and writers, and back for messages.
std::string localFileName(const QString& name);
QString displayFileName(const std::string& name);

}  // namespace pindle::files
