#include "files/PicturePrint.h"

#include <QPainter>
#include <QPrinter>

#include "files/FileErrors.h"
#include "files/QtPicture.h"

namespace pindle::files {

PrintRect printPicture(const Picture& picture, QPrinter& printer) {
    if (picture.isEmpty()) throw EmptyPictureError();
    // The paint device's size is the printable area; the painter's origin is its corner.
    const PrintRect rect =
        printPlacement(printer.width(), printer.height(), picture.width(), picture.height());
    const QImage image = toQImage(picture);
    if (image.isNull()) throw std::bad_alloc();
    QPainter painter;
    if (!painter.begin(&printer)) throw FileError("The printer could not start the print job");
    // The page gets the picture's own pixels: Qt's PDF output (which printing goes through)
    // would otherwise store a photo as a JPEG of its own.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRectF(static_cast<qreal>(rect.left), static_cast<qreal>(rect.top),
                             static_cast<qreal>(rect.width), static_cast<qreal>(rect.height)),
                      image);
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw FileError("The printer could not finish the print job");
    return rect;
}

}  // namespace pindle::files
