#pragma once

#include <atomic>
#include <cstdint>

#include "files/ByteSource.h"
#include "files/Photo.h"
#include "picture/Picture.h"
#include "picture/PictureLimits.h"

namespace pindle::files {

// What a helper process (the metafile helper, the picture decoder) may use before it is
// stopped (HelperProcess.h).
struct HelperLimits {
    std::uint64_t memoryBytes = std::uint64_t{2} << 30;  // address space
    int cpuSeconds = 60;
    int wallSeconds = 90;
    // Set by another thread when the picture is no longer wanted (an Open cancelled): the
    // helper is stopped at once and the read fails with kReadDroppedText.
    const std::atomic<bool>* dropped = nullptr;
};

inline constexpr const char* kReadDroppedText = "the reading was cancelled";

// How large a picture a reader may build. The size a file claims is checked against it
// before anything is allocated (PictureTooLarge); an open dialog's preview can ask for less.
struct ReadLimits {
    std::int64_t maxPixels = kMaxPixels;
    HelperLimits helper;
};

// Throws PictureTooLarge when width x height is beyond the limit.
void checkPictureSize(std::int64_t width, std::int64_t height, const ReadLimits& limits);

// The readers. Each gives a 24-bit picture or throws: FileError with the reason,
// PictureTooLarge for a size claim beyond the limit, std::bad_alloc when memory runs out.

// BMP: 1, 2, 4, 8-bit palettes, RLE4, RLE8 (and OS/2 RLE24), 16 and 32-bit with or without
// bit fields, 24-bit; bottom-up and top-down; Windows and OS/2 headers. Channel values are
// scaled exactly (a 5-bit 31 is 255). Alpha is ignored: the stored colours are the picture.
Picture readBmp(ByteSource& source, const ReadLimits& limits = {});

// JPEG through libjpeg: full size, floating-point inverse DCT, block smoothing; colour,
// greyscale and CMYK/YCCK files. Recoverable damage (libjpeg warnings) gives the picture as
// libjpeg decodes it, as its own tools do.
Picture readJpeg(ByteSource& source, const ReadLimits& limits = {});
// The same, with the file's EXIF, XMP and colour profile, the picture upright and in sRGB.
Photo readJpegPhoto(ByteSource& source, const ReadLimits& limits = {});

// ICO: the largest image of the file, of those the deepest, drawn on white. Every failure
// is an IconError.
Picture readIcon(ByteSource& source, const ReadLimits& limits = {});

// Windows metafiles, drawn on white at their own size at 96 pixels per inch (a placeable
// WMF's box, an EMF's frame), by the metafile helper process (MetafileHelper.h).
Picture readWmf(ByteSource& source, const ReadLimits& limits = {});
Picture readEmf(ByteSource& source, const ReadLimits& limits = {});

// PNG through libpng, every kind (palette, grey, 1 to 16 bits, interlaced), transparency
// drawn on white; a gAMA without a colour profile is applied as libpng's tools do. The
// eXIf, iCCP and XMP (iTXt) blocks go into the metadata as stored, and the picture is
// finished with them (PhotoFinish.h): upright and in sRGB.
Photo readPngPhoto(ByteSource& source, const ReadLimits& limits = {});

// GIF: the first frame, transparency drawn on white.
Picture readGif(ByteSource& source, const ReadLimits& limits = {});

// WebP, TIFF and HEIF/AVIF are decoded by the picture decoder helper (DecoderHelper.h), a
// process of its own with limits, and finished here (PhotoFinish.h).
// WebP: lossy, lossless, with alpha (on white), the first frame of an animation.
Photo readWebpPhoto(ByteSource& source, const ReadLimits& limits = {});
// TIFF: the first page, 8 or 16 bits, the common compressions; its orientation tag comes as
// an EXIF block of that tag alone.
Photo readTiffPhoto(ByteSource& source, const ReadLimits& limits = {});
// HEIF, HEIC, AVIF: the primary image (grids included), 8 to 12 bits, alpha on white,
// already turned and cropped by the file's own boxes.
Photo readHeifPhoto(ByteSource& source, const ReadLimits& limits = {});

// Little-endian fields of a byte buffer; the caller checks the bounds.
inline std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t le32s(const std::uint8_t* p) {
    return static_cast<std::int32_t>(le32(p));
}

}  // namespace pindle::files
