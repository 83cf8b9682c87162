#include "fuzz/FuzzSupport.h"

#include <QGuiApplication>

namespace pindle::fuzz {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

void startGui() {
    if (QCoreApplication::instance() != nullptr) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropMessage);
    static int argc = 1;
    static char name[] = "pindle-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: libFuzzer never returns from its loop.
    new QGuiApplication(argc, argv);
}

}  // namespace pindle::fuzz
