/*
 * Converts between Picture and QImage, and between Qt file names and the file system's bytes.
 * toQImage copies picture rows into RGB888 scan lines. fromQImageOnWhite converts to ARGB32 and
 * blends each pixel with white into the picture, a piece of a row at a time.
 */
#include "files/QtPicture.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include "files/OnWhite.h"

namespace pindle::files {

QImage toQImage(const Picture& picture) {
    QImage image(picture.width(), picture.height(), QImage::Format_RGB888);
    // A null image means allocation failed or a side is zero. printPicture turns a null result
    // into std::bad_alloc.
    if (image.isNull()) return image;
    for (int y = 0; y < picture.height(); ++y)
        picture.readRow(y, 0, picture.width(), image.scanLine(y));
    return image;
}

Picture fromQImageOnWhite(QImage image) {
    image.convertTo(QImage::Format_ARGB32);
    const int width = image.width();
    Picture picture(width, image.height());
    // A piece of a row at a time: the buffer stays small for any width.
    constexpr int kPiecePixels = 4096;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(width, kPiecePixels)) * 3);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // A width of 10000 is written in pieces of 4096, 4096 and 1808 pixels.
        for (int x0 = 0; x0 < width; x0 += kPiecePixels) {
            const int count = std::min(kPiecePixels, width - x0);
            for (int i = 0; i < count; ++i) {
                const QRgb c = in[x0 + i];
                const unsigned a = static_cast<unsigned>(qAlpha(c));
                piece[static_cast<std::size_t>(i) * 3] = onWhite(static_cast<unsigned>(qRed(c)), a);
                piece[static_cast<std::size_t>(i) * 3 + 1] =
                    onWhite(static_cast<unsigned>(qGreen(c)), a);
                piece[static_cast<std::size_t>(i) * 3 + 2] =
                    onWhite(static_cast<unsigned>(qBlue(c)), a);
            }
            picture.writeRow(y, x0, count, piece.data());
        }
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
