/*
 * Appends little-endian fields to a byte vector and builds a BMP's headers from them: the 14-byte
 * file header, the 40-byte information header and the colour table, leaving the pixel data for the
 * caller to append.
 */
#pragma once

// BMP files built in place for the memory tests.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace pindle::test {

inline void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// File header, 40-byte information header and a colour table of `colours` entries.
inline std::vector<std::uint8_t> bmpHeader(int width, int height, int bits, int compression,
                                           int colours, std::uint64_t pixelBytes) {
    std::vector<std::uint8_t> b = {'B', 'M'};
    // Pixel data starts after both headers and 4 bytes per colour entry: 4 colours give 14 + 40 +
    // 16 = 70.
    const std::uint32_t offBits = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
    // The file-size field holds 32 bits, so a larger declared file is clamped to its maximum.
    put32(b,
          static_cast<std::uint32_t>(std::min<std::uint64_t>(offBits + pixelBytes, 0xFFFFFFFFu)));
    put32(b, 0);
    put32(b, offBits);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(width));
    put32(b, static_cast<std::uint32_t>(height));
    put16(b, 1);
    put16(b, static_cast<unsigned>(bits));
    put32(b, static_cast<std::uint32_t>(compression));
    put32(b, 0);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, static_cast<std::uint32_t>(colours));
    put32(b, 0);
    for (int i = 0; i < colours; ++i) put32(b, 0x00102030u * static_cast<std::uint32_t>(i + 1));
    return b;
}

}  // namespace pindle::test
