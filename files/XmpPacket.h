#pragma once

// The XMP packet of a photo (XML text), as a saved file carries it.

#include <cstdint>
#include <vector>

namespace pindle::files {

// The packet with every tiff:Orientation value (as an attribute, orientation="6", or an
// element, <tiff:Orientation>6</tiff:Orientation>) set to 1: the saved pixels are upright,
// and a viewer that reads the orientation from XMP must not turn them again. Everything else
// is kept as it came. For the JPEG and WebP writers.
std::vector<std::uint8_t> xmpForSaving(const std::vector<std::uint8_t>& xmp);

}  // namespace pindle::files
