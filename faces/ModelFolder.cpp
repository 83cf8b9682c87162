/*
 * Finds the face network folder, trying beside the program first, then the installed path.
 */
#include "faces/ModelFolder.h"

#include <system_error>

#include "faces/Detector.h"

namespace pindle::faces {

namespace fs = std::filesystem;

fs::path modelFolder(const fs::path& programFolder) {
    const fs::path beside = programFolder / "models";
    const fs::path installed = (programFolder / PINDLE_MODELS_FROM_PROGRAM).lexically_normal();
    std::error_code error;
    for (const fs::path& folder : {beside, installed})
        if (fs::is_regular_file(folder / kBackNetworkFile, error)) return folder;
    return beside;
}

fs::path modelFolderOfThisProgram() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // Falls back to the current folder when the program's path cannot be read.
    return modelFolder(error ? fs::current_path(error) : program.parent_path());
}

}  // namespace pindle::faces
