#pragma once

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>

#include "picture/Picture.h"

namespace pindle {

// The part `area` of the picture (clipped to it) as an RGB888 image, for drawing.
QImage pictureArea(const Picture& picture, const QRect& area);

// The part `viewRect` of the picture as shown at view scale `scale`, as an RGB888 image of
// viewRect's size. View pixel (u, v) shows the picture pixel under its middle when the view
// enlarges (whole pixels, visibly), and the mean of the picture pixels it covers when the
// view reduces (smooth, without the aliasing of point sampling). Parts of
// viewRect beyond the picture are left black.
QImage viewArea(const Picture& picture, const QRect& viewRect, double scale);

// The picture column or row under the middle of view column or row u at `scale`: what an
// enlarged view shows there, and the pixel a pointer there stands for.
inline int pictureOfView(int u, double scale) {
    return static_cast<int>(std::floor((u + 0.5) / scale));
}
// Where the picture columns or rows that view column or row u covers begin, when the view
// reduces: u covers [viewBlockStart(u), viewBlockStart(u + 1)).
inline int viewBlockStart(int u, double scale) {
    return static_cast<int>(std::floor(u / scale));
}
// The view's size for a picture side at `scale`: every picture pixel shows.
inline int viewOfPictureSize(int size, double scale) {
    return size <= 0 ? 0 : std::max(1, static_cast<int>(std::ceil(size * scale)));
}

// A 24-bit picture of an image's colours (alpha dropped).
Picture pictureFromImage(const QImage& image);

}  // namespace pindle
