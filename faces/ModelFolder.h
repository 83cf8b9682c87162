#pragma once

#include <filesystem>

namespace pindle::faces {

// Where the face networks are for a program in `programFolder`: `models/` beside it (the
// build tree), else the installed `share/pindle/models` relative to it. The first when
// neither holds them, so that the error names a place.
std::filesystem::path modelFolder(const std::filesystem::path& programFolder);

// The same for the running program (its folder from /proc/self/exe).
std::filesystem::path modelFolderOfThisProgram();

}  // namespace pindle::faces
