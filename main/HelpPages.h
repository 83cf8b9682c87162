#pragma once

#include <QString>

namespace pindle {

// The folder that holds the help pages, found from the folder of the program: help/ beside
// it (the build folder), else the installed data folder at its place relative to the
// program (bin/../share/pindle/help). When neither exists, the one beside the program.
QString helpFolder(const QString& programFolder);

// The help folder of the running program.
QString helpFolder();

}  // namespace pindle
