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

// Takes a drawing row by row, so that it needs no second copy on its way.
class RowSink {
  public:
    virtual ~RowSink() = default;
    // Called once, before the rows.
    virtual void start(int width, int height) = 0;
    // Row y, top row first, 3 bytes a pixel (red, green, blue).
    virtual void row(int y, const std::uint8_t* rgb) = 0;
};

// The file's bytes drawn on white at its own size at 96 pixels per inch (a placeable WMF's
// box, an EMF's frame), handed to `sink`. Both need a QGuiApplication: text is drawn with
// the system's fonts. Throw as the readers do (Readers.h).
void drawWmf(const std::vector<std::uint8_t>& data, const ReadLimits& limits, RowSink& sink);
void drawEmf(const std::vector<std::uint8_t>& data, const ReadLimits& limits, RowSink& sink);
void drawMetafile(MetafileKind kind, const std::vector<std::uint8_t>& data,
                  const ReadLimits& limits, RowSink& sink);

// The same, as a picture.
Picture drawMetafile(MetafileKind kind, const std::vector<std::uint8_t>& data,
                     const ReadLimits& limits);

}  // namespace pindle::files
