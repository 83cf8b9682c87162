#pragma once

// The EXIF block of a photo: its TIFF structure (a header, then directories of tagged
// entries) read with every offset checked against the block. The directories read are IFD0,
// the chain after it (IFD1 holds the thumbnail), and IFD0's EXIF and GPS directories with the
// EXIF directory's interoperability directory. A directory that lies outside the block, is cut
// short or is reached twice (a loop) makes the whole block damaged; damage is never an error,
// the block is then simply not used.

#include <cstdint>
#include <vector>

namespace pindle::files {

// The orientation of the stored pixels, IFD0's tag 0x0112: 1 (as stored) to 8. 0 when the
// block has none, a value outside 1 to 8, or is damaged. A leading "Exif\0\0" (as JPEG's APP1
// stores it) is allowed.
int exifOrientation(const std::vector<std::uint8_t>& exif);

// The block to write with a picture that was turned upright and converted to sRGB: the
// orientation set to 1 and the colour-space tag (0xA001) to 1 (sRGB) where the block has
// them, the thumbnail dropped (IFD1 unlinked, its bytes cleared, and cut off where they end
// the block). Every other entry keeps its place, so offsets inside maker notes stay right.
// Empty when the block is damaged or empty. For the JPEG and WebP writers. With a size, the
// EXIF directory's pixel width and height (0xA002, 0xA003) where the block has them say that
// size: a photo turned upright or zoomed is no longer the size its camera wrote.
std::vector<std::uint8_t> exifForSaving(const std::vector<std::uint8_t>& exif, int width = 0,
                                        int height = 0);

// Whether exifForSaving(exif) carries a colour-space tag (then set to sRGB).
bool exifHasColourSpace(const std::vector<std::uint8_t>& exif);

}  // namespace pindle::files
