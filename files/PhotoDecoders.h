#pragma once

// Decoding WebP, TIFF and HEIF/AVIF in this process. libwebp, libtiff and libheif with its
// codecs are large C and C++ decoders, so the program never calls these itself: the readers
// of Readers.h run them in the picture decoder helper (pindle-decoder), a child process with
// limits. The helper and the fuzz targets call them directly.

#include <cstdint>
#include <functional>
#include <vector>

#include "files/Photo.h"
#include "files/Readers.h"

namespace pindle::files {

// WebpAnimation: every frame of an animated WebP, answered frame by frame.
enum class DecoderKind : std::uint8_t { Webp = 1, Tiff = 2, Heif = 3, WebpAnimation = 4 };

// Files for the decoders are read whole; beyond this size a file is refused.
inline constexpr std::uint64_t kMaxDecoderInputBytes = 512u << 20;

// A decoded photo as stored: its colours not converted, not turned by EXIF (a HEIF's own
// boxes are applied by libheif). `grey`: the picture's channels are equal grey values.
struct DecodedPhoto {
    Photo photo;
    bool grey = false;
};

// Each throws as the readers do (Readers.h).
DecodedPhoto decodeWebp(const std::vector<std::uint8_t>& data, const ReadLimits& limits);
DecodedPhoto decodeTiff(const std::vector<std::uint8_t>& data, const ReadLimits& limits);
DecodedPhoto decodeHeif(const std::vector<std::uint8_t>& data, const ReadLimits& limits);
// Every frame of an animated WebP, composed on the canvas, to `onFrame` with its duration in
// milliseconds, in order; returns the loop count (0: for ever).
int decodeWebpAnimation(const std::vector<std::uint8_t>& data, const ReadLimits& limits,
                        const std::function<void(const Picture&, int)>& onFrame);
DecodedPhoto decodePhoto(DecoderKind kind, const std::vector<std::uint8_t>& data,
                         const ReadLimits& limits);

}  // namespace pindle::files
