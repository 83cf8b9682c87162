// GIF files through Qt's reader: the first frame, transparency drawn on white.
#include <QImage>
#include <QImageReader>

#include "files/FileErrors.h"
#include "files/QtPicture.h"
#include "files/Readers.h"
#include "files/SourceDevice.h"

namespace pindle::files {

Picture readGif(ByteSource& source, const ReadLimits& limits) {
    SourceDevice device(source);
    QImageReader reader(&device, "gif");
    if (!reader.canRead()) throw FileError("Damaged GIF file: no valid header");
    const QSize size = reader.size();
    if (!size.isValid()) throw FileError("Damaged GIF file: no valid header");
    checkPictureSize(size.width(), size.height(), limits);
    allowQtPictureSizes();
    QImage image = reader.read();
    if (image.isNull()) throw FileError("Damaged GIF file: " + reader.errorString().toStdString());
    return fromQImageOnWhite(std::move(image));
}

}  // namespace pindle::files
