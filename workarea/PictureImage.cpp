#include "workarea/PictureImage.h"

namespace pindle {

QImage pictureArea(const Picture& picture, const QRect& area) {
    const QRect r = area.intersected(QRect(0, 0, picture.width(), picture.height()));
    if (r.isEmpty()) return {};
    QImage image(r.size(), QImage::Format_RGB888);
    for (int y = 0; y < r.height(); ++y)
        picture.readRow(r.top() + y, r.left(), r.width(), image.scanLine(y));
    return image;
}

Picture pictureFromImage(const QImage& image) {
    const QImage rgbImage = image.convertToFormat(QImage::Format_RGB888);
    Picture picture(rgbImage.width(), rgbImage.height());
    for (int y = 0; y < rgbImage.height(); ++y)
        picture.writeRow(y, 0, rgbImage.width(), rgbImage.constScanLine(y));
    return picture;
}

}  // namespace pindle
