#pragma once

// A colour profile for the colour description that HEIF and AVIF files give as code points
// (an nclx box: primaries and transfer characteristics) instead of an ICC profile, so that
// such a picture goes through the same conversion to sRGB as a profiled one.

#include <cstdint>
#include <vector>

namespace pindle::files {

struct NclxColours {
    int primaries = 2;  // ITU-T H.273 colour primaries (1 BT.709, 2 unspecified, 12 P3 D65, ...)
    int transfer = 2;   // ITU-T H.273 transfer characteristics (13 sRGB, 1 BT.709, ...)
    // The primaries' and the white point's chromaticities.
    double redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
};

// An ICC profile (LittleCMS) of those primaries and that transfer curve. Empty where the
// colours are sRGB's already (BT.709 or unspecified primaries with an sRGB-like curve) or
// cannot be described by a profile (PQ and HLG high dynamic range).
std::vector<std::uint8_t> nclxProfile(const NclxColours& colours);

}  // namespace pindle::files
