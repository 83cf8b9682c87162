/*
 * Presents a ByteSource as a read-only, random-access QIODevice, so Qt's image readers read at the
 * device position on demand, and raises Qt's image allocation limit to the program's own.
 */
#include "files/SourceDevice.h"

#include <QImageReader>

#include "files/FileErrors.h"
#include "picture/PictureLimits.h"

namespace pindle::files {

SourceDevice::SourceDevice(ByteSource& source) : source_(source) {
    open(QIODevice::ReadOnly);
}

qint64 SourceDevice::readData(char* data, qint64 maxSize) {
    try {
        return static_cast<qint64>(source_.readAt(static_cast<std::uint64_t>(pos()),
                                                  static_cast<std::size_t>(maxSize),
                                                  reinterpret_cast<std::uint8_t*>(data)));
    } catch (const FileError& e) {
        // A FileError becomes the device's error string and -1, Qt's value for a failed read.
        setErrorString(QString::fromStdString(e.what()));
        return -1;
    }
}

void allowQtPictureSizes() {
    constexpr int kLimitMb = static_cast<int>(kMaxPixels * 4 >> 20);
    if (QImageReader::allocationLimit() < kLimitMb) QImageReader::setAllocationLimit(kLimitMb);
}

}  // namespace pindle::files
