// Frames between Qt and the picture: the sink's video frames and images into pictures, turned
// left-right on the way when the mirror is, and pictures back into images for the view.
#pragma once

#include <QImage>
#include <QVideoFrame>

#include "picture/Picture.h"

namespace pindle::mirror {

// The image as a picture, turned left-right when `mirrored`. A null image gives an empty one.
Picture pictureFromImage(const QImage& image, bool mirrored);

// The video frame as a picture: 4:2:0 frames (NV12, NV21, YUV420P, YV12) converted here with
// the matrix and range their format names, others through Qt's conversion.
Picture pictureFromVideoFrame(const QVideoFrame& frame, bool mirrored);

// The picture as an RGB888 image.
QImage imageFromPicture(const Picture& picture);

}  // namespace pindle::mirror
