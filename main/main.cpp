/*
 * Sets up Qt, the program's font and language, starts the program on a Qt platform and runs Qt's
 * event loop.
 */
#include <QApplication>

#include "main/PindleApplication.h"
#include "platform/QtPlatform.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    pindle::useProgramFont();
    pindle::useProgramLanguage();
    pindle::QtPlatform platform;
    pindle::PindleApplication program(platform);
    program.start();
    return application.exec();
}
