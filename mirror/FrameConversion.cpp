#include "mirror/FrameConversion.h"

#include <algorithm>
#include <vector>

namespace pindle::mirror {

Picture pictureFromImage(const QImage& image, bool mirrored) {
    if (image.isNull()) return {};
    // RGB888 rows are the picture's own byte order; most frames come as 32-bit RGB, which this
    // converts in one pass.
    const QImage rgb = image.format() == QImage::Format_RGB888
                           ? image
                           : image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width(), height = rgb.height();
    Picture out(width, height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = rgb.constScanLine(y);
        if (!mirrored) {
            out.writeRow(y, 0, width, line);
            continue;
        }
        for (int x = 0; x < width; ++x)
            std::copy_n(line + static_cast<std::size_t>(width - 1 - x) * 3, 3, &row[x * 3]);
        out.writeRow(y, 0, width, row.data());
    }
    return out;
}

Picture pictureFromVideoFrame(const QVideoFrame& frame, bool mirrored) {
    return pictureFromImage(frame.toImage(), mirrored);
}

QImage imageFromPicture(const Picture& picture) {
    QImage out(picture.width(), picture.height(), QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        picture.readRow(y, 0, picture.width(), out.scanLine(y));
    return out;
}

}  // namespace pindle::mirror
