#pragma once

// Embedded colour profiles converted to sRGB with LittleCMS 2: perceptual intent with black
// point compensation, as photo viewers show them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/Picture.h"

namespace pindle::files {

// What the samples given to a conversion are.
enum class SampleKind {
    Rgb,             // red, green, blue
    Grey,            // one grey value
    Cmyk,            // cyan, magenta, yellow, black, 0 being full ink (as Adobe's JPEGs store it)
    UninvertedCmyk,  // the same, 0 being no ink (JPEGs without Adobe's marker)
};

// A conversion from one embedded profile to sRGB. It is unusable (false) when LittleCMS cannot
// open the profile, or the profile is not one of an input device, display, output device or
// colour space of the samples' kind. Conversions of the same profile bytes are shared (a batch
// of photos from one camera makes one), and convert() may run on several threads at once.
class SrgbConversion {
  public:
    SrgbConversion(const std::vector<std::uint8_t>& profile, SampleKind kind);
    explicit operator bool() const { return transform_ != nullptr; }
    // Whether every colour converts to itself (an sRGB profile, or a grey one with sRGB's
    // curve): converting changes nothing.
    bool identity() const { return identity_; }
    // Converts `count` samples to packed red, green, blue. For Rgb `in` may be `rgbOut`.
    void convert(const std::uint8_t* in, std::uint8_t* rgbOut, std::size_t count) const;

  private:
    std::size_t sampleBytes_;
    std::shared_ptr<void> transform_;
    bool identity_ = false;
};

// Converts the picture's colours from the profile to sRGB in place, tile by tile. `grey`:
// the channels are equal grey values, for a grey profile. Returns false, the picture
// unchanged, when the profile cannot be used for such a picture.
bool convertToSrgb(Picture& picture, const std::vector<std::uint8_t>& profile, bool grey);

// A small sRGB profile (made by LittleCMS) for a saved file to say what its colours are.
const std::vector<std::uint8_t>& srgbProfileBytes();

}  // namespace pindle::files
