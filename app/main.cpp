#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <cstdio>

#include "app/PindleApplication.h"
#include "main/CommandLine.h"
#include "main/HelpPages.h"
#include "main/PindleMain.h"
#include "picture/MemoryReuse.h"
#include "platform/QtPlatform.h"

namespace {

void print(std::FILE* out, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), out);
}

// --help and --version answer before any window exists, so they work without a display.
int answerEarly(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const pindle::CommandLine line = pindle::parseCommandLine(arguments);
    if (line.action == pindle::CommandLine::Action::Help) {
        QCoreApplication core(argc, argv);
        print(stdout, pindle::helpText(pindle::helpFolder()));
        return 0;
    }
    if (line.action == pindle::CommandLine::Action::Version) {
        print(stdout, pindle::versionText());
        return 0;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answerEarly(argc, argv); status >= 0) return status;

    pindle::keepFreedMemoryForReuse();
    QApplication application(argc, argv);
    // What is left once Qt has taken its own options.
    const pindle::CommandLine line = pindle::parseCommandLine(application.arguments().mid(1));
    if (line.action == pindle::CommandLine::Action::Error) {
        print(stderr, QStringLiteral("pindle: %1\nTry 'pindle --help'.\n").arg(line.error));
        return 2;
    }
    // The desktop entry and the icon installed with the program.
    QGuiApplication::setDesktopFileName(QStringLiteral(PINDLE_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(PINDLE_APP_ID)));

    pindle::useProgramFont();
    pindle::useProgramLanguage(pindle::chooseLanguage(line.language));
    pindle::QtPlatform platform;
    pindle::PindleApplication program(platform);
    program.start();
    if (line.mirror) {
        // The live mirror on the video file, or on the default camera.
        const QString video =
            line.fileName.isEmpty() ? QString() : QFileInfo(line.fileName).absoluteFilePath();
        QTimer::singleShot(0, program.form1.get(), [&program, video] {
            program.form1->run([&program, video] { program.form1->startMirror(video); });
        });
    } else if (!line.fileName.isEmpty()) {
        // Once the windows are up, as if the user had chosen the file in the open dialog
        // (which gives a full name).
        const QString fileName = QFileInfo(line.fileName).absoluteFilePath();
        QTimer::singleShot(0, program.form1.get(),
                           [&program, fileName] { program.form1->openFile(fileName); });
    }
    return application.exec();
}
