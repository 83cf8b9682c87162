// The decoders of one image of an icon file, behind the directory checks of IconReader.cpp.
// Each writes the image straight into the picture, drawn on white, a row (or a piece of a
// row) at a time, so reading needs the picture and a small constant beside the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "picture/Picture.h"

namespace pindle::files::icon {

// A bitmap (DIB) image of width x height (as the directory check found them: the
// directory's size, or the bitmap header's where the directory says 0). Reads from the
// whole file, from the entry's offset on. Nothing where the image cannot be decoded.
std::optional<Picture> decodeBitmap(const std::vector<std::uint8_t>& file,
                                    const std::uint8_t* directoryEntry, int width, int height);

// A PNG image of width x height (its header's size, checked): the entry's `bytes` bytes at
// `image`. Nothing where it cannot be decoded.
std::optional<Picture> decodePng(const std::uint8_t* image, std::size_t bytes, int width,
                                 int height);

}  // namespace pindle::files::icon
