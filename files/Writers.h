#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "files/Photo.h"
#include "picture/Picture.h"

namespace pindle::files {

// JPEG through libjpeg: the library's defaults (JFIF, YCbCr, standard Huffman tables), the
// floating-point forward DCT, quality 90 with baseline tables forced, not progressive.
// Throws EmptyPictureError for a 0 x 0 picture, FileError when libjpeg fails (a side over
// 65500 pixels, say, or a write error).
void writeJpeg(const Picture& picture, std::FILE* out);
// The same, carrying a photo's EXIF and XMP over (orientation 1, no thumbnail, sRGB).
// Empty metadata writes exactly what writeJpeg(picture, out) writes.
void writeJpeg(const Picture& picture, std::FILE* out, const PhotoMetadata& metadata);

// An uncompressed 24-bit BMP with the 14-byte file header and the 40-byte info header,
// rows bottom-up. Throws EmptyPictureError for a 0 x 0 picture.
void writeBmp(const Picture& picture, std::FILE* out);

// 8-bit RGB PNG through libpng, lossless, not interlaced. Throws EmptyPictureError for a
// 0 x 0 picture, FileError when libpng fails.
void writePng(const Picture& picture, std::FILE* out);

// Lossless WebP through libwebp (the pixels come back exactly), with the photo's EXIF (its
// orientation set to 1: the pixels are upright) and XMP as chunks. Throws EmptyPictureError
// for a 0 x 0 picture, FileError when libwebp fails (a side over 16383 pixels, say).
void writeWebp(const Picture& picture, std::FILE* out, const PhotoMetadata& metadata = {});

// Writes a file through `write` into a new temporary file in the target's folder and
// renames it over `target` only when everything was written and flushed to the disk, so a
// failure (disk full, no such folder, the target is a folder, ...) leaves any existing file
// as it was and no partial file behind. The new file gets the permissions of the file it
// replaces, or the usual ones for a new file. Throws FileError naming the file and the
// reason; exceptions from `write` pass through after the temporary file is removed.
void writeFileSafely(const std::string& target, const std::function<void(std::FILE*)>& write);

}  // namespace pindle::files
