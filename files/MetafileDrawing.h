#pragma once

// Drawing Windows metafiles in this process. libwmf and libemf2svg are C libraries with a
// long record of memory-safety faults, so the program never calls these itself: readWmf and
// readEmf (Readers.h) run them in the metafile helper, a child process with limits. The
// helper and the fuzz targets call them directly.

#include <cstdint>
#include <vector>

#include "files/Readers.h"
#include "picture/Picture.h"

namespace pindle::files {

enum class MetafileKind : std::uint8_t { Wmf = 1, Emf = 2 };

// Metafiles are read whole; beyond this size a file is refused.
inline constexpr std::uint64_t kMaxMetafileBytes = 256u << 20;

// The file's bytes drawn on white at its own size at 96 pixels per inch (a placeable WMF's
// box, an EMF's frame). Both need a QGuiApplication: text is drawn with the system's fonts.
// Throw as the readers do (Readers.h).
Picture drawWmf(const std::vector<std::uint8_t>& data, const ReadLimits& limits);
Picture drawEmf(const std::vector<std::uint8_t>& data, const ReadLimits& limits);
Picture drawMetafile(MetafileKind kind, const std::vector<std::uint8_t>& data,
                     const ReadLimits& limits);

}  // namespace pindle::files
