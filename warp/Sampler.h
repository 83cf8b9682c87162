#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "picture/Colour.h"
#include "picture/Picture.h"
#include "picture/Precision.h"

namespace pindle {

// Bilinear sample of `source` at the fractional point (x, y). The four neighbours are read
// under the picture's access rule, so a neighbour outside the picture counts as 255 in each
// channel: samples between the last column or row and the edge blend toward white, and a
// coordinate between -1 and 0 (Trunc goes toward zero) is extrapolated from the first two
// columns or rows. Each channel is rounded ties-to-even and clamped to 0..255.
[[gnu::always_inline]] inline Colour xiangsujuhe(double x, double y, const Picture& source) {
    const std::int64_t x0 = Trunc(x);
    const std::int64_t y0 = Trunc(y);
    // Each weight is one subtraction of the coordinate from an integer, in extended precision.
    const ext wy0 = static_cast<ext>(y0 + 1) - y;
    const ext wy1 = static_cast<ext>(y) - static_cast<ext>(y0);
    const ext wx0 = static_cast<ext>(x0 + 1) - x;
    const ext wx1 = static_cast<ext>(x) - static_cast<ext>(x0);
    auto channel = [&](int c00, int c01, int c10, int c11) __attribute__((always_inline))->Colour {
        const ext col0 = c00 * wy0 + c01 * wy1;
        const ext col1 = c10 * wy0 + c11 * wy1;
        const ext v = col0 * wx0 + col1 * wx1;
        return static_cast<Colour>(std::clamp<std::int64_t>(Round(v), 0, 255));
    };

    // Most samples lie inside a tile: the four neighbours are read as one block. There the
    // point is not negative, so every weight lies in 0..1 and each channel's value in 0..255:
    // it is rounded without the range test.
    std::size_t below = 0;
    const std::uint8_t* p = nullptr;
    if (x >= 0 && y >= 0 && (p = source.block2x2(x0, y0, below)) != nullptr) {
        const std::uint8_t* q = p + below;
        auto inside = [&](int k) __attribute__((always_inline))->Colour {
            const ext col0 = p[k] * wy0 + q[k] * wy1;
            const ext col1 = p[k + 3] * wy0 + q[k + 3] * wy1;
            const ext v = col0 * wx0 + col1 * wx1;
            return static_cast<Colour>(std::clamp<long long>(std::llrint(v), 0, 255));
        };
        return inside(0) | inside(1) << 8 | inside(2) << 16;
    }
    const Colour p00 = source.pixel(x0, y0);
    const Colour p01 = source.pixel(x0, y0 + 1);
    const Colour p10 = source.pixel(x0 + 1, y0);
    const Colour p11 = source.pixel(x0 + 1, y0 + 1);
    Colour result = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= channel((p00 >> shift) & 0xFF, (p01 >> shift) & 0xFF, (p10 >> shift) & 0xFF,
                          (p11 >> shift) & 0xFF)
                  << shift;
    return result;
}

// Brings a source column back into 0..W-1 when it lies outside: beyond the right edge it
// wraps to the left, left of 0 it wraps to the right edge one place short of a true wrap.
// A coordinate inside (also between W-1 and W) is returned unchanged, fraction included.
inline double foldcolumn(double x, int width) {
    if (x < 0) {
        if (width == 0) throwIntegerDivisionByZero();
        return static_cast<double>((width - 1) - (-Round(x)) % width);
    }
    if (x >= width) {
        if (width == 0) throwIntegerDivisionByZero();
        return static_cast<double>(Round(x) % width);
    }
    return x;
}

// As foldcolumn, but a row beyond the bottom edge wraps by H - 1, not H (row H samples row
// 1). On a picture one row high that modulus is 0: such rows fold to row 0.
inline double foldrow(double y, int height) {
    if (y < 0) {
        if (height == 0) throwIntegerDivisionByZero();
        return static_cast<double>((height - 1) - (-Round(y)) % height);
    }
    if (y >= height) {
        if (height == 0) throwIntegerDivisionByZero();
        const std::int64_t row = Round(y);
        if (height == 1) return 0.0;
        return static_cast<double>(row % (height - 1));
    }
    return y;
}

}  // namespace pindle
