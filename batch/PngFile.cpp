#include "batch/PngFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/QtPicture.h"
#include "files/Readers.h"
#include "files/Writers.h"

namespace pindle::batch {

namespace {

// Qt refuses to allocate images beyond its own limit (128 MB by default); ours is the
// picture limit as 32-bit pixels.
constexpr int kQtAllocationLimitMb = static_cast<int>(kMaxPixels * 4 >> 20);

// The file's bytes as a Qt device, read on demand through the file library, which refuses
// folders, pipes and devices before anything is read.
class SourceDevice : public QIODevice {
  public:
    explicit SourceDevice(files::ByteSource& source) : source_(source) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(source_.size()); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        try {
            return static_cast<qint64>(source_.readAt(static_cast<std::uint64_t>(pos()),
                                                      static_cast<std::size_t>(maxSize),
                                                      reinterpret_cast<std::uint8_t*>(data)));
        } catch (const files::FileError& e) {
            setErrorString(QString::fromStdString(e.what()));
            return -1;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    files::ByteSource& source_;
};

// libpng reports a damaged file on standard error by itself before Qt's reader gives up;
// the tool's own message says the same, naming the file, so that line is not shown.
class SilentStandardError {
  public:
    SilentStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~SilentStandardError() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    SilentStandardError(const SilentStandardError&) = delete;
    SilentStandardError& operator=(const SilentStandardError&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace

Picture readPng(const std::string& path) {
    files::InputFile file(path);
    SourceDevice device(file);
    QImageReader reader(&device, "png");
    if (!reader.canRead()) throw files::FileError("This is not a PNG file");
    QImage image;
    {
        SilentStandardError quiet;
        const QSize size = reader.size();
        if (!size.isValid()) throw files::FileError("Damaged PNG file: no valid header");
        files::checkPictureSize(size.width(), size.height(), files::ReadLimits{});
        if (QImageReader::allocationLimit() < kQtAllocationLimitMb)
            QImageReader::setAllocationLimit(kQtAllocationLimitMb);
        image = reader.read();
    }
    if (image.isNull())
        throw files::FileError("Damaged PNG file: " + reader.errorString().toStdString());
    return files::fromQImageOnWhite(image);
}

void writePng(const std::string& path, const Picture& picture) {
    if (picture.isEmpty()) throw files::EmptyPictureError();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // An RGB888 image is written as 8-bit RGB, without alpha.
        if (!writer.write(files::toQImage(picture)))
            throw files::FileError("Cannot write " + path + ": " +
                                   writer.errorString().toStdString());
    }
    files::writeFileSafely(path, [&](std::FILE* out) {
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
    });
}

}  // namespace pindle::batch
