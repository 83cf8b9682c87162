#pragma once

// The marker segments of a JPEG file that carry a photo's metadata: APP1 with EXIF
// ("Exif\0\0") or XMP (Adobe's namespace name), APP2 with an ICC profile in numbered chunks.

#include <cstdint>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "files/Photo.h"

namespace pindle::files {

// Asks the decoder to keep APP1 and APP2 segments; call before jpeg_read_header.
void saveMetadataMarkers(jpeg_decompress_struct& cinfo);

// The first EXIF and XMP blocks and the profile of the kept segments. A profile whose chunks
// do not number 1 to n exactly once each is left out.
PhotoMetadata metadataOf(const jpeg_decompress_struct& cinfo);

struct MarkerSegment {
    int marker;  // JPEG_APP0 + n
    std::vector<std::uint8_t> bytes;
};

// The segments that carry a photo's metadata in a saved file, to follow the JFIF header: the
// EXIF block made for saving (orientation 1, no thumbnail, sRGB), the XMP packet (orientation
// 1 as well), and an sRGB
// profile unless the EXIF block says sRGB itself. A block too large for one segment is left
// out. None for empty metadata.
std::vector<MarkerSegment> metadataSegments(const PhotoMetadata& metadata);

}  // namespace pindle::files
