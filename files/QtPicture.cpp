#include "files/QtPicture.h"

#include <QFile>

#include <vector>

namespace pindle::files {

QImage toQImage(const Picture& picture) {
    QImage image(picture.width(), picture.height(), QImage::Format_RGB888);
    if (image.isNull()) return image;
    for (int y = 0; y < picture.height(); ++y)
        picture.readRow(y, 0, picture.width(), image.scanLine(y));
    return image;
}

Picture fromQImageOnWhite(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    Picture picture(width, argb.height());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const unsigned a = static_cast<unsigned>(qAlpha(in[x]));
            const unsigned white = 255 * (255 - a);
            // Exact blend, rounded to nearest: c * a / 255 + 255 * (1 - a / 255).
            auto blend = [&](int c) {
                return static_cast<std::uint8_t>((static_cast<unsigned>(c) * a + white + 127) /
                                                 255);
            };
            row[static_cast<std::size_t>(x) * 3] = blend(qRed(in[x]));
            row[static_cast<std::size_t>(x) * 3 + 1] = blend(qGreen(in[x]));
            row[static_cast<std::size_t>(x) * 3 + 2] = blend(qBlue(in[x]));
        }
        picture.writeRow(y, 0, width, row.data());
    }
    return picture;
}

std::string localFileName(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QString displayFileName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

}  // namespace pindle::files
