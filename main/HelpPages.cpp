/*
 * Finds the help folder. It tries help/ beside the program, then PINDLE_HELP_FROM_PROGRAM relative
 * to the program, cleaned; the second overload starts from the running program's folder.
 */
#include "main/HelpPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pindle {

QString helpFolder(const QString& programFolder) {
    const QDir program(programFolder);
    const QString beside = program.filePath(QStringLiteral("help"));
    if (QFileInfo(beside).isDir()) return beside;
    const QString installed =
        QDir::cleanPath(program.filePath(QStringLiteral(PINDLE_HELP_FROM_PROGRAM)));
    if (QFileInfo(installed).isDir()) return installed;
    return beside;
}

QString helpFolder() {
    return helpFolder(QCoreApplication::applicationDirPath());
}

}  // namespace pindle
