#pragma once

// A picture file's bytes as a Qt device, for the readers that go through Qt's image plug-ins.

#include <QIODevice>

#include "files/ByteSource.h"

namespace pindle::files {

// Reads on demand through the ByteSource, which refuses folders, pipes and devices before
// anything is read.
class SourceDevice : public QIODevice {
  public:
    explicit SourceDevice(ByteSource& source);
    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(source_.size()); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    ByteSource& source_;
};

// Qt refuses to allocate images beyond its own limit (128 MB by default); this raises it to
// the picture limit as 32-bit pixels. The readers check a file's claimed size first.
void allowQtPictureSizes();

}  // namespace pindle::files
