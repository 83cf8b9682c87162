#pragma once

#include <string>

#include "picture/Picture.h"

namespace pindle::batch {

// PNG through Qt's reader and writer. Any PNG is read (palette, grey, 16-bit, with alpha:
// drawn on white); the size it claims is checked before anything is decoded. Throws
// files::FileError with the reason, PictureTooLarge, std::bad_alloc.
Picture readPng(const std::string& path);

// Writes 8-bit RGB (24 bits per pixel), the file replaced only when complete. Throws
// files::EmptyPictureError for a 0 x 0 picture, files::FileError naming the file.
void writePng(const std::string& path, const Picture& picture);

}  // namespace pindle::batch
