#pragma once

// Running the metafile readers in the metafile helper (pindle-metafile): a child process
// with its own limits on memory and time that gets the file's bytes and answers with the
// pixels or a reason. A crash, a limit or a hang there is a refusal of the file here.

#include <cstdint>
#include <string>
#include <vector>

#include "files/MetafileDrawing.h"
#include "files/Readers.h"

namespace pindle::files {

// Draws the metafile in a new helper process (one per read). Throws as the readers do; a
// helper that dies, hangs or runs out of memory gives a FileError: "the metafile reader
// stopped (signal 11)", "the metafile reader ran out of time", "the metafile reader ran
// out of memory".
Picture drawInHelper(MetafileKind kind, const std::vector<std::uint8_t>& data,
                     const ReadLimits& limits);

// Where the helper is: beside the running program, in libexec/pindle/ of the installed
// layout (relative to bin/), or in the build tree. Empty when there is none.
std::string metafileHelperPath();

}  // namespace pindle::files
