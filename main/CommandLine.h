#pragma once

#include <QString>
#include <QStringList>

namespace pindle {

// What the window program is asked for on its command line: `pindle [FILE]`.
struct CommandLine {
    enum class Action { Start, Help, Version, Error };
    Action action = Action::Start;
    QString fileName;  // Start: the picture to open once the windows are up; empty for none
    QString language;  // --lang: "zh_CN" or "en"; empty when not given
    // --mirror: the live mirror opens at start, on FILE (a video file) or on the default camera
    bool mirror = false;
    QString error;  // Error: what is wrong, for the user
};

// Reads the arguments that follow the program's name. -h/--help and -v/--version answer
// wherever they stand before "--" (help before version), so they work beside options meant
// for Qt; otherwise one file name at most, and "--" ends the options, so that a file whose
// name starts with "-" can be opened. --lang zh_CN|en (or --lang=...) chooses the language of
// the texts; --mirror opens the live mirror on FILE or the camera. Any other option is an
// error.
CommandLine parseCommandLine(const QStringList& arguments);

// The answers to --help and --version. The help names where the help pages are.
QString helpText(const QString& helpFolder);
QString versionText();

}  // namespace pindle
