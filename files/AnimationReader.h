// Reading animations with every frame and its time: animated GIF through giflib (in the
// program, as the GIF reader), animated WebP in the picture decoder helper. A still GIF or
// WebP is an animation of one frame.
#pragma once

#include <cstdint>
#include <string>

#include "files/Animation.h"
#include "files/ByteSource.h"
#include "files/Readers.h"
#include "picture/PictureLimits.h"

namespace pindle::files {

// The pixels of every frame together are at most this many: an animation is held whole.
inline constexpr std::int64_t kMaxAnimationPixels = kMaxPixels;

// Whether the first bytes are a GIF or a WebP, which readAnimation reads.
bool isAnimationContent(const std::uint8_t* head, std::size_t size);

// The frames of a GIF or WebP file, chosen by its content, drawn out in full on the canvas
// (what a frame leaves transparent shows the frames below it, and white at the bottom), each
// with its duration in milliseconds. Throws FileError for a damaged file, another format or
// frames beyond maxTotalPixels together, PictureTooLarge for a canvas beyond `limits`,
// std::bad_alloc when memory runs out.
Animation readAnimation(ByteSource& source, const ReadLimits& limits = {},
                        std::int64_t maxTotalPixels = kMaxAnimationPixels);
Animation readAnimationFile(const std::string& name, const ReadLimits& limits = {},
                            std::int64_t maxTotalPixels = kMaxAnimationPixels);

// The GIF reader alone (fuzzed).
Animation readGifAnimation(ByteSource& source, const ReadLimits& limits,
                           std::int64_t maxTotalPixels);

}  // namespace pindle::files
