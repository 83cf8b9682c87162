#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "picture/Picture.h"

namespace pindle::bench {

// A picture of random pixels: the worst case for anything that shares or skips uniform
// areas, and the same picture in every run.
inline Picture noisePicture(int w, int h) {
    Picture p(w, h);
    std::mt19937 rng(7);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (auto& b : row) b = static_cast<std::uint8_t>(rng());
        p.writeRow(y, 0, w, row.data());
    }
    return p;
}

}  // namespace pindle::bench
