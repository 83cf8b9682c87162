/*
 * Builds the pen cursor from a bitmap and mask pair of one-bit resource pictures, trying the
 * double-size pair on scaled screens first, then the single size, then the cross-hair.
 */
#include "workarea/marking/PenCursor.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>

namespace pindle {

namespace {

// A one-bit picture as a cursor plane, or a null bitmap if it is missing or the wrong size.
QBitmap readPlane(const QString& path, int side) {
    const QImage image(path);
    // A wrong size yields a null bitmap: at scale 2 each file must be 64 x 64.
    if (image.isNull() || image.size() != QSize(side, side)) return {};
    return QBitmap::fromImage(image, Qt::MonoOnly | Qt::ThresholdDither);
}

}  // namespace

QCursor loadPenCursor(const QString& bitmapPath, const QString& maskPath, int scale) {
    const int side = kPenCursorSize * scale;
    const QBitmap bitmap = readPlane(bitmapPath, side);
    const QBitmap mask = readPlane(maskPath, side);
    if (bitmap.isNull() || mask.isNull()) return QCursor(Qt::CrossCursor);
    // The hot spot scales with the planes: at scale 2, (1, 30) becomes (2, 60).
    return QCursor(bitmap, mask, kPenCursorHotSpot.x() * scale, kPenCursorHotSpot.y() * scale);
}

QCursor makePenCursor() {
    if (qApp && qApp->devicePixelRatio() > 1) {
        const QCursor large = loadPenCursor(QString::fromLatin1(kPenCursorBitmapResource2x),
                                            QString::fromLatin1(kPenCursorMaskResource2x), 2);
        // Failure shows only as a cross-hair, so any other shape sends us on to the single-size
        // pair.
        if (large.shape() == Qt::BitmapCursor) return large;
    }
    return loadPenCursor(QString::fromLatin1(kPenCursorBitmapResource),
                         QString::fromLatin1(kPenCursorMaskResource));
}

}  // namespace pindle
