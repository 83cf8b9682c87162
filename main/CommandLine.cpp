/*
 * Turns the window program's arguments into a CommandLine and gives the texts for --help and
 * --version. The list is first cut at its first "--"; help and version are looked for only before
 * that cut and answer at once, help winning over version. The options are then walked in order,
 * and the first bad language, unknown option or second file name ends the walk with an Error.
 * Names after "--" are added as files without any check.
 */
#include "main/CommandLine.h"

#include <QDir>

namespace pindle {

CommandLine parseCommandLine(const QStringList& arguments) {
    // indexOf gives -1 when there is no "--", and then every argument counts as an option.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    const QStringList options = end < 0 ? arguments : arguments.mid(0, end);
    CommandLine line;
    if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h"))) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (options.contains(QStringLiteral("--version")) || options.contains(QStringLiteral("-v"))) {
        line.action = CommandLine::Action::Version;
        return line;
    }

    QStringList files;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& option = options[i];
        if (option == QStringLiteral("--lang") || option.startsWith(QStringLiteral("--lang="))) {
            // Seven characters is the length of "--lang=", so "--lang=en_GB" gives "en_GB". For a
            // bare --lang the next argument is taken, even one starting with "-". At the end of
            // the list the value is empty and falls to the error below.
            QString value = option.mid(7);
            if (option == QStringLiteral("--lang"))
                value = i + 1 < options.size() ? options[++i] : QString();
            // Only the start of the value counts: "zh", "zh_TW" and "zh_CN" all give zh_CN, and
            // "en_GB" gives en.
            if (value.startsWith(QStringLiteral("zh")))
                line.language = QStringLiteral("zh_CN");
            else if (value.startsWith(QStringLiteral("en")))
                line.language = QStringLiteral("en");
            else {
                line.action = CommandLine::Action::Error;
                line.error = QStringLiteral("--lang takes zh_CN or en, not '%1'").arg(value);
                return line;
            }
            continue;
        }
        if (option == QStringLiteral("--mirror")) {
            line.mirror = true;
            continue;
        }
        // A lone "-" is kept as a file name, not read as an option.
        if (option.startsWith(QLatin1Char('-')) && option != QStringLiteral("-")) {
            line.action = CommandLine::Action::Error;
            line.error = QStringLiteral("unknown option %1").arg(option);
            return line;
        }
        files << option;
    }
    // Everything after "--" is a file, even "--help". For example, `a -- b` gives two files and
    // the error below.
    if (end >= 0) files << arguments.mid(end + 1);
    if (files.size() > 1) {
        line.action = CommandLine::Action::Error;
        line.error = QStringLiteral("opens one picture at a time, not %1").arg(files.size());
        return line;
    }
    // With no file, fileName stays empty and the program starts on its sample picture.
    if (!files.isEmpty()) line.fileName = files.front();
    return line;
}

// %1 becomes index.html inside helpFolder, as a path and not a URL.
QString helpText(const QString& helpFolder) {
    return QStringLiteral(
               "Usage: pindle [OPTION]... [FILE]\n"
               "       pindle --mirror [VIDEO]\n"
               "A picture-caricature program: reshape a photograph with the mouse.\n"
               "\n"
               "FILE is opened at start as the Open command opens it (BMP, JPEG, PNG, GIF,\n"
               "WebP, TIFF, HEIF, AVIF, icon, chosen by content; WMF or EMF by the name's\n"
               "ending); without FILE the program starts with its sample picture.\n"
               "\n"
               "  --mirror       open the live mirror: on FILE (a video file, played in a loop)\n"
               "                 or, without FILE, on the default camera\n"
               "  --lang LANG    the language of the texts: zh_CN (Chinese) or en (English);\n"
               "                 otherwise LANGUAGE, then the user's locale decides\n"
               "  -h, --help     show this text and exit\n"
               "  -v, --version  show the version and exit\n"
               "  --             end of the options (for a FILE whose name starts with \"-\")\n"
               "\n"
               "Qt's own options, such as -platform NAME or -display DISPLAY, are accepted too.\n"
               "Help pages: %1\n"
               "Picture files without a window: pindle-batch --help\n")
        .arg(QDir(helpFolder).filePath(QStringLiteral("index.html")));
}

QString versionText() {
    return QStringLiteral("pindle " PINDLE_VERSION "\n");
}

}  // namespace pindle
