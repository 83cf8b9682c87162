// pindle-metafile: draws one metafile for the program, in a process of its own.
//
//   pindle-metafile --memory BYTES --cpu SECONDS
//
// The limits are set first, before a byte of the file is read. The request comes on standard
// input, the answer goes to standard output (MetafileProtocol.h); nothing else is read or
// written. A crash here costs the program nothing but this file.
#include <QGuiApplication>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "files/FileErrors.h"
#include "files/HelperChild.h"
#include "files/MetafileDrawing.h"
#include "files/MetafileProtocol.h"
#include "picture/PictureLimits.h"

namespace {

using namespace pindle;
using namespace pindle::files;

// Sends the drawing as it comes, row by row: the helper never holds a second copy. Short rows
// are gathered first, so that a tall, narrow picture is not millions of writes.
class AnswerSink : public RowSink {
  public:
    void start(int width, int height) override {
        const std::uint8_t status = helper::kPicture;
        const std::int32_t size[2] = {width, height};
        helper::send(&status, 1);
        helper::send(size, sizeof size);
        rowBytes_ = static_cast<std::size_t>(width) * 3;
        lastRow_ = height - 1;
        started_ = true;
    }
    void row(int y, const std::uint8_t* rgb) override {
        if (rowBytes_ >= kGather) {
            helper::send(rgb, rowBytes_);
            return;
        }
        gathered_.insert(gathered_.end(), rgb, rgb + rowBytes_);
        if (gathered_.size() >= kGather || y == lastRow_) flush();
    }
    void flush() {
        helper::send(gathered_.data(), gathered_.size());
        gathered_.clear();
    }
    // Once the picture has begun, a failure can no longer be answered: the program sees the
    // answer cut off and this process end with a failure.
    bool started() const { return started_; }

  private:
    static constexpr std::size_t kGather = std::size_t{1} << 16;
    std::size_t rowBytes_ = 0;
    int lastRow_ = -1;
    bool started_ = false;
    std::vector<std::uint8_t> gathered_;
};

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv) {
    std::uint8_t kindByte = 0;
    std::int64_t maxPixels = 0;
    std::uint64_t size = 0;
    if (!helper::readRequest(argc, argv, kindByte, maxPixels, size, kMaxMetafileBytes))
        helper::badStart();
    const auto kind = static_cast<MetafileKind>(kindByte);
    if (kind != MetafileKind::Wmf && kind != MetafileKind::Emf) helper::badStart();

    AnswerSink sink;
    try {
        std::vector<std::uint8_t> data(size);
        if (!helper::readFully(STDIN_FILENO, data.data(), data.size())) helper::badStart();
        ::close(STDIN_FILENO);

        // Text is drawn with the machine's fonts, which needs the application object; the
        // offscreen platform needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(dropMessage);
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);

        ReadLimits limits;
        limits.maxPixels = maxPixels;
        drawMetafile(kind, data, limits, sink);
    } catch (...) {
        if (sink.started()) std::_Exit(1);
        helper::answerFailure("the metafile reader failed");
    }
    // Nothing is left to tidy that the system does not take back.
    std::_Exit(0);
}
