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

// Keeps what a photo's segments carry as the decoder reads them: the first EXIF and XMP blocks
// and the chunks of a profile (255 at most, the most a chain can number). Every other APP1 and
// APP2 segment is skipped, not stored, so a file of thousands of segments costs no memory.
class MetadataCollector {
  public:
    MetadataCollector() { segment_.reserve(kMaxSegment); }

    // Reads the segment whose marker the decoder has just read (APP1 or APP2) through the
    // decoder's data source, which must not suspend. For the decoder's marker processor.
    // Returns false when memory ran out (nothing is thrown from inside the decoder).
    bool readSegment(j_decompress_ptr cinfo);
    bool outOfMemory() const { return outOfMemory_; }

    // The blocks kept. A profile whose chunks do not number 1 to n exactly once each is left
    // out.
    PhotoMetadata take();

  private:
    static constexpr std::size_t kMaxSegment = 65533;
    struct Chunk {
        unsigned number, count;
        std::vector<std::uint8_t> data;
    };
    void keep(int marker);

    std::vector<std::uint8_t> segment_;  // the segment read, reserved for the largest
    PhotoMetadata metadata_;
    std::vector<Chunk> chunks_;
    bool tooManyChunks_ = false;
    bool outOfMemory_ = false;
};

struct MarkerSegment {
    int marker;  // JPEG_APP0 + n
    std::vector<std::uint8_t> bytes;
};

// The segments that carry a photo's metadata in a saved file, to follow the JFIF header: the
// EXIF block made for saving (orientation 1, no thumbnail, sRGB), the XMP packet (orientation
// 1 as well), and an sRGB
// profile unless the EXIF block says sRGB itself. A block too large for one segment is left
// out. None for empty metadata. The EXIF block gives the saved picture's width and height.
std::vector<MarkerSegment> metadataSegments(const PhotoMetadata& metadata, int width = 0,
                                            int height = 0);

}  // namespace pindle::files
