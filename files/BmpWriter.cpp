#include <cerrno>
#include <cstdint>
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

    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3);
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = height - 1; y >= 0; --y) {
        picture.readRow(y, 0, width, rgb.data());
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            row[x * 3] = rgb[x * 3 + 2];
            row[x * 3 + 1] = rgb[x * 3 + 1];
            row[x * 3 + 2] = rgb[x * 3];
        }
        put(row.data(), row.size());
    }
}

}  // namespace pindle::files
