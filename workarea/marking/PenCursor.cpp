#include "workarea/marking/PenCursor.h"

#include <QBitmap>
#include <QImage>

namespace pindle {

namespace {

// A one-bit picture as a cursor plane, or a null bitmap if it is missing or the wrong size.
QBitmap readPlane(const QString& path) {
    const QImage image(path);
    if (image.isNull() || image.size() != QSize(kPenCursorSize, kPenCursorSize)) return {};
    return QBitmap::fromImage(image, Qt::MonoOnly | Qt::ThresholdDither);
}

}  // namespace

QCursor loadPenCursor(const QString& bitmapPath, const QString& maskPath) {
    const QBitmap bitmap = readPlane(bitmapPath);
    const QBitmap mask = readPlane(maskPath);
    if (bitmap.isNull() || mask.isNull()) return QCursor(Qt::CrossCursor);
    return QCursor(bitmap, mask, kPenCursorHotSpot.x(), kPenCursorHotSpot.y());
}

QCursor makePenCursor() {
    return loadPenCursor(QString::fromLatin1(kPenCursorBitmapResource),
                         QString::fromLatin1(kPenCursorMaskResource));
}

}  // namespace pindle
