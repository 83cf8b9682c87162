// The metafile readers run in the metafile helper (pindle-metafile).
#include "files/MetafileHelper.h"

#include <string>
#include <vector>

#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/HelperProcess.h"

namespace pindle::files {

// Looks the helper up by its program name and two build-time settings; an empty string means no
// helper was found.
std::string metafileHelperPath() {
    return helperPath("pindle-metafile", PINDLE_HELPER_FROM_BINDIR, PINDLE_HELPER_IN_BUILD_TREE);
}

Picture drawInHelper(MetafileKind kind, const std::vector<std::uint8_t>& data,
                     const ReadLimits& limits) {
    const std::string path = metafileHelperPath();
    // A missing helper refuses the file with a FileError.
    if (path.empty()) throw FileError("The metafile reader (pindle-metafile) is not installed");
    // The kind travels as its one-byte value, the kind byte of the request.
    const HelperCall call{path, "metafile reader", static_cast<std::uint8_t>(kind), false};
    return runHelper(call, data, limits).picture;
}

Picture readWmf(ByteSource& source, const ReadLimits& limits) {
    // The whole file is read, up to kMaxMetafileBytes (256 MiB); a larger file fails with the
    // given reason.
    std::vector<std::uint8_t> data = source.all(kMaxMetafileBytes, "The metafile is too large");
    // An empty file is refused before any helper process is started.
    if (data.empty()) throw FileError("The file is empty");
    return drawInHelper(MetafileKind::Wmf, data, limits);
}

Picture readEmf(ByteSource& source, const ReadLimits& limits) {
    std::vector<std::uint8_t> data = source.all(kMaxMetafileBytes, "The metafile is too large");
    if (data.empty()) throw FileError("The file is empty");
    return drawInHelper(MetafileKind::Emf, data, limits);
}

}  // namespace pindle::files
