#pragma once

// Turning a decoded picture into what a photo viewer shows.

#include "files/Photo.h"

namespace pindle::files {

struct FinishOptions {
    // Apply the EXIF orientation (tag 0x0112, values 1 to 8) of metadata.exif. Off for
    // formats whose own boxes already placed the picture upright (HEIF/AVIF).
    bool applyExifOrientation = true;
    // Convert colours from metadata.icc to sRGB. Off where the reader converted already
    // (a CMYK JPEG converts inside the decoder).
    bool applyProfile = true;
    // The picture's channels are equal grey values, to go through a grey profile.
    bool grey = false;
};

// Converts the picture's colours from the embedded profile to sRGB (perceptual intent, black
// point compensation) and turns it upright by its EXIF orientation. A damaged or unusable
// EXIF block or profile is ignored: the picture stays as stored. Never throws but
// std::bad_alloc.
void finishPhoto(Photo& photo, const FinishOptions& options = {});

}  // namespace pindle::files
