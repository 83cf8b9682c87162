#pragma once

#include <stdexcept>
#include <string>

#include "files/Photo.h"
#include "picture/Picture.h"

namespace pindle::batch {

// A file that cannot be read or written; what() names the file and the reason.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads binary PPM (P6, maxval 255; ".ppm" in any case), or any picture file the program
// opens, with the reader its content selects (BMP, JPEG, PNG, GIF, WebP, TIFF, HEIF/AVIF,
// ICO) or its name where the content says nothing (WMF, EMF), upright and in sRGB. The
// photo's EXIF, XMP and profile go to `metadata` when it is given.
Picture readPictureFile(const std::string& path, files::PhotoMetadata* metadata = nullptr);

// Writes 24-bit PNG (".png"), lossless WebP (".webp"), binary PPM (".ppm"), or 24-bit BMP
// (".bmp") or JPEG (".jpg", ".jpeg") as the program saves them, by the name's ending in any
// case, JPEG and WebP with the photo's metadata. The file is replaced only when complete.
void writePictureFile(const std::string& path, const Picture& picture,
                      const files::PhotoMetadata& metadata = {});

// What --help says of the formats read and written, from the formats' table: lines of at
// most 79 characters.
std::string formatsHelp();

}  // namespace pindle::batch
