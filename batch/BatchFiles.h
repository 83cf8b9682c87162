#pragma once

#include <stdexcept>
#include <string>

#include "picture/Picture.h"

namespace pindle::batch {

// A file that cannot be read or written; what() names the file and the reason.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads PNG (".png"), binary PPM (P6, maxval 255; ".ppm"), both in any case, or any
// picture file the program opens, with the reader its name selects (BMP, JPEG, ICO, WMF,
// EMF).
Picture readPictureFile(const std::string& path);

// Writes 24-bit PNG (".png"), binary PPM (".ppm"), or 24-bit BMP (".bmp") or JPEG (".jpg",
// ".jpeg") as the program saves them, by the name's ending in any case. The file is
// replaced only when complete.
void writePictureFile(const std::string& path, const Picture& picture);

}  // namespace pindle::batch
