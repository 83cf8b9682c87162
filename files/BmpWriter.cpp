#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "files/ByteSource.h"
#include "files/FileErrors.h"
#include "files/Writers.h"

namespace pindle::files {

namespace {

void put16(std::uint8_t*& p, std::uint16_t v) {
    *p++ = static_cast<std::uint8_t>(v);
    *p++ = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t*& p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

void writeBmp(const Picture& picture, std::FILE* out) {
    if (picture.isEmpty()) throw EmptyPictureError();
    const int width = picture.width();
    const int height = picture.height();
    // Within the picture limit (2^28 pixels) every size below fits its 32-bit field.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    std::uint8_t header[54];
    std::uint8_t* p = header;
    *p++ = 'B';
    *p++ = 'M';
    put32(p, 54 + imageSize);  // file size
    put32(p, 0);               // reserved
    put32(p, 54);              // offset of the pixels
    put32(p, 40);              // info header size
    put32(p, static_cast<std::uint32_t>(width));
    put32(p, static_cast<std::uint32_t>(height));  // positive: bottom-up
    put16(p, 1);                                   // planes
    put16(p, 24);                                  // bits per pixel
    put32(p, 0);                                   // uncompressed
    put32(p, imageSize);
    put32(p, 0);  // pixels per metre, x and y: not given
    put32(p, 0);
    put32(p, 0);  // colours used, important
    put32(p, 0);
    auto put = [out](const void* data, std::size_t size) {
        if (std::fwrite(data, 1, size, out) != size) throw FileError(systemErrorText(errno));
    };
    put(header, sizeof header);

    // A piece of a row at a time, so the buffer stays small for any width; the padding
    // follows the row's last piece.
    constexpr int kPiecePixels = 4096;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(width, kPiecePixels)) * 3);
    const std::uint8_t padding[3] = {0, 0, 0};
    for (int y = height - 1; y >= 0; --y) {
        for (int x0 = 0; x0 < width; x0 += kPiecePixels) {
            const int count = std::min(kPiecePixels, width - x0);
            picture.readRow(y, x0, count, piece.data());
            for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
                std::swap(piece[i * 3], piece[i * 3 + 2]);  // blue, green, red
            put(piece.data(), static_cast<std::size_t>(count) * 3);
        }
        put(padding, stride - static_cast<std::size_t>(width) * 3);
    }
}

}  // namespace pindle::files
