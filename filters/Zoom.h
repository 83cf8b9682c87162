#pragma once

#include <cstdint>

#include "picture/Picture.h"
#include "picture/Precision.h"

namespace pindle {

// The zoom buttons' factors, for both directions: 0.8 as its nearest extended value.
inline constexpr ext kZoomOutFactor = 0.8L;
inline constexpr ext kZoomInFactor = 1.25L;

struct ZoomSize {
    std::int64_t width;
    std::int64_t height;
};

// The size a zoom gives: each side times its factor in extended precision, truncated
// (605 x 469 -> 484 x 375 at 0.8, and back at 1.25 to 605 x 468).
ZoomSize zoomedSize(int width, int height, ext xfactor, ext yfactor);

// zoompic: the picture resampled to zoomedSize. Each new pixel is the average of the part
// of the picture that falls on it, weighted by area (so a reduction averages every pixel
// it covers, an enlargement repeats pixels and blends them only along the seams). An empty
// picture stays empty; a side may reach 0. Throws PictureTooLarge when the new size is
// beyond the picture limit, before anything is allocated. Reads `picture`, returns the new
// one; the caller replaces the picture with it.
Picture zoompic(const Picture& picture, ext xfactor, ext yfactor);

}  // namespace pindle
