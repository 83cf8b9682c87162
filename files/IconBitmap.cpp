// Bitmap (DIB) images of icon files: 1, 4 and 8-bit palettes with the AND mask, 24-bit with
// the AND mask, 32-bit with alpha. The image is at most 256 x 256 pixels (the format's own
// limit; larger claims are refused), drawn on white.
//
// What a DIB entry gives follows Qt's ICO reader, which this program used before, so icons
// read as they always did: the bit depth from the bitmap header (the directory's where the
// header says 0), the colour count from the header (more than 256 is refused), 16-bit
// images refused, the compression field ignored, 32-bit alpha premultiplied and back (a
// colour of low alpha keeps only what premultiplied storage holds), colour indices past the
// table transparent. Three faults of that reader are not kept: pixels start after the
// header's own size (a V4 or V5 header is not read as pixels), a 1-bit image with other
// than two colours is read as 1-bit (not as bytes), and a 24-bit image's AND mask makes its
// pixels white.
#include <QRgb>

#include <cstdint>
#include <vector>

#include "files/IconImages.h"
#include "files/OnWhite.h"
#include "files/Readers.h"

namespace pindle::files::icon {

namespace {

constexpr std::uint64_t kInfoHeaderBytes = 40;

std::uint64_t stride(int width, int bits) {
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
}

}  // namespace

std::optional<Picture> decodeBitmap(const std::vector<std::uint8_t>& file,
                                    const std::uint8_t* directoryEntry, int width, int height) {
    const std::uint64_t offset = le32(directoryEntry + 12);
    if (offset + kInfoHeaderBytes > file.size()) return std::nullopt;
    const std::uint8_t* header = file.data() + offset;
    const int bits = le16(header + 14) != 0 ? le16(header + 14) : le16(directoryEntry + 6);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    std::uint64_t colours = 0;
    if (bits <= 8) {
        const std::uint32_t used = le32(header + 32);
        colours = used != 0 ? used : 1u << bits;
        if (colours > 256) return std::nullopt;
    }
    if (width > 256 || height > 256) return std::nullopt;

    // Header, colour table, the rows bottom up, then the mask's rows (1 bit a pixel, set
    // where the icon is transparent); 32-bit images have no mask.
    const std::uint64_t tableAt = offset + std::max<std::uint64_t>(kInfoHeaderBytes, le32(header));
    const std::uint64_t pixelsAt = tableAt + colours * 4;
    const std::uint64_t rowBytes = stride(width, bits);
    const bool masked = bits != 32;
    const std::uint64_t maskAt = pixelsAt + rowBytes * static_cast<std::uint64_t>(height);
    const std::uint64_t maskRowBytes = stride(width, 1);
    const std::uint64_t end = maskAt + (masked ? maskRowBytes * height : 0);
    if (end > file.size()) return std::nullopt;

    // Table entries are opaque colours; indices past the table are transparent.
    std::vector<QRgb> table(256, 0);
    for (std::uint64_t i = 0; i < colours; ++i) {
        const std::uint8_t* c = file.data() + tableAt + i * 4;
        table[i] = qRgb(c[2], c[1], c[0]);
    }

    Picture picture(width, height);
    std::vector<std::uint8_t> piece;
    for (int y = 0; y < height; ++y) {
        const std::uint64_t fileRow = static_cast<std::uint64_t>(height - 1 - y);
        const std::uint8_t* in = file.data() + pixelsAt + fileRow * rowBytes;
        const std::uint8_t* mask = file.data() + maskAt + fileRow * maskRowBytes;
        writeRowInPieces(picture, y, piece, [&](int x0, int count, std::uint8_t* rgb) {
            for (int i = 0; i < count; ++i) {
                const int x = x0 + i;
                QRgb c = 0;
                switch (bits) {
                    case 1:
                        c = table[(in[x / 8] >> (7 - x % 8)) & 1];
                        break;
                    case 4:
                        c = table[(in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
                        break;
                    case 8:
                        c = table[in[x]];
                        break;
                    case 24:
                        c = qRgb(in[x * 3 + 2], in[x * 3 + 1], in[x * 3]);
                        break;
                    case 32: {
                        const std::uint8_t* p = in + x * 4;
                        c = qUnpremultiply(qPremultiply(qRgba(p[2], p[1], p[0], p[3])));
                        break;
                    }
                }
                if (masked && ((mask[x / 8] >> (7 - x % 8)) & 1) != 0) c = 0;
                const unsigned a = static_cast<unsigned>(qAlpha(c));
                rgb[i * 3] = onWhite(static_cast<unsigned>(qRed(c)), a);
                rgb[i * 3 + 1] = onWhite(static_cast<unsigned>(qGreen(c)), a);
                rgb[i * 3 + 2] = onWhite(static_cast<unsigned>(qBlue(c)), a);
            }
        });
    }
    return picture;
}

}  // namespace pindle::files::icon
