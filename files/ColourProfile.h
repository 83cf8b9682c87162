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
    explicit operator bool() const;
    // Whether every colour converts to itself (an sRGB profile, or a grey one with sRGB's
    // curve): converting changes nothing. Worked out on the first call for the profile, by
    // trying every colour (as long as converting 16 megapixels), and remembered.
    bool identity() const;
    // Whether identity() has been worked out already.
    bool identityKnown() const;
    // Converts `count` samples to packed red, green, blue. For Rgb `in` may be `rgbOut`.
    void convert(const std::uint8_t* in, std::uint8_t* rgbOut, std::size_t count) const;

    // What conversions of the same profile share.
    struct State;

  private:
    std::size_t sampleBytes_;
    SampleKind kind_;
    std::shared_ptr<State> state_;
};

// Converts the picture's colours from the profile to sRGB in place, tile by tile. `grey`:
// the channels are equal grey values, for a grey profile. Returns false, the picture
// unchanged, when the profile cannot be used for such a picture. A profile found to give
// every colour back is skipped; whether it does is asked only for pictures of 16 megapixels
// or more (where finding out costs no more than converting) or once known.
bool convertToSrgb(Picture& picture, const std::vector<std::uint8_t>& profile, bool grey);

// A small sRGB profile (made by LittleCMS) for a saved file to say what its colours are; the
// same bytes in every run (its creation date is a fixed one).
const std::vector<std::uint8_t>& srgbProfileBytes();

}  // namespace pindle::files
