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

// Binary PPM (P6, maxval 255) and 24-bit uncompressed BMP, chosen by the name's ending.
Picture readPictureFile(const std::string& path);
void writePictureFile(const std::string& path, const Picture& picture);

}  // namespace pindle::batch
