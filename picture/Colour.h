#pragma once

#include <cstdint>

namespace pindle {

// A colour is 0x00BBGGRR: red in the low byte.
using Colour = std::uint32_t;

// What reading outside a picture yields; written, it stores black.
inline constexpr Colour kInvalidColour = 0xFFFFFFFFu;
inline constexpr Colour kWhite = 0x00FFFFFFu;
inline constexpr Colour kBlack = 0x00000000u;

constexpr int redOf(Colour c) {
    return static_cast<int>(c & 0xFFu);
}
constexpr int greenOf(Colour c) {
    return static_cast<int>((c >> 8) & 0xFFu);
}
constexpr int blueOf(Colour c) {
    return static_cast<int>((c >> 16) & 0xFFu);
}
constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>(r & 0xFF) | static_cast<Colour>(g & 0xFF) << 8 |
           static_cast<Colour>(b & 0xFF) << 16;
}

}  // namespace pindle
