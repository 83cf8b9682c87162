#pragma once

// A photo as a reader gives it: the picture and what the file carried besides the pixels.

#include <cstdint>
#include <vector>

#include "picture/Picture.h"

namespace pindle::files {

// The blocks a photo file carries besides its pixels, as stored in the file. They travel
// with the picture so that Save can write them again; a picture made in the program, or
// read from a file that had none, has them empty and is saved exactly as before.
struct PhotoMetadata {
    std::vector<std::uint8_t> exif;  // the EXIF TIFF structure ("II*\0" or "MM\0*" first)
    std::vector<std::uint8_t> xmp;   // the XMP packet (XML text)
    std::vector<std::uint8_t> icc;   // the embedded colour profile, as stored

    bool empty() const { return exif.empty() && xmp.empty() && icc.empty(); }
};

struct Photo {
    Picture picture;
    PhotoMetadata metadata;
};

}  // namespace pindle::files
