#include "filters/Sobel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture/WorkerPool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pindle {

namespace {

// One row of the sketch from the rows above, at and below it, per channel byte; the first and
// last pixel of the row (the frame) keep the picture's colours. Then every byte is inverted.
void sketchRow(const std::uint8_t* __restrict U, const std::uint8_t* __restrict M,
               const std::uint8_t* __restrict D, std::uint8_t* __restrict out, std::size_t rowBytes,
               bool frame) {
    if (frame || rowBytes < 9) {
        for (std::size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(255 - M[i]);
        return;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        out[i] = static_cast<std::uint8_t>(255 - M[i]);
        out[rowBytes - 3 + i] = static_cast<std::uint8_t>(255 - M[rowBytes - 3 + i]);
    }
    // i is one channel of column x; i - 3 and i + 3 are the same channel of the columns x - 1
    // and x + 1.
    std::size_t i = 3;
#if defined(__SSE2__)
    // Sixteen bytes at a time in 16-bit lanes: the gradients lie within -1020..1020.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    auto load = [](const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    auto half = [&](__m128i u0, __m128i u1, __m128i u2, __m128i m0, __m128i m2, __m128i d0,
                    __m128i d1, __m128i d2) {
        const __m128i gy =
            _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(d0, _mm_add_epi16(d1, d1)), d2),
                          _mm_add_epi16(_mm_add_epi16(u0, _mm_add_epi16(u1, u1)), u2));
        const __m128i gx =
            _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(u2, _mm_add_epi16(m2, m2)), d2),
                          _mm_add_epi16(_mm_add_epi16(u0, _mm_add_epi16(m0, m0)), d0));
        const __m128i cy = _mm_min_epi16(_mm_max_epi16(gy, zero), full);
        const __m128i cx = _mm_min_epi16(_mm_max_epi16(gx, zero), full);
        return _mm_sub_epi16(full, _mm_max_epi16(cy, cx));
    };
    for (; i + 19 <= rowBytes; i += 16) {
        const __m128i u0 = load(U + i - 3), u1 = load(U + i), u2 = load(U + i + 3);
        const __m128i m0 = load(M + i - 3), m2 = load(M + i + 3);
        const __m128i d0 = load(D + i - 3), d1 = load(D + i), d2 = load(D + i + 3);
        const __m128i low = half(_mm_unpacklo_epi8(u0, zero), _mm_unpacklo_epi8(u1, zero),
                                 _mm_unpacklo_epi8(u2, zero), _mm_unpacklo_epi8(m0, zero),
                                 _mm_unpacklo_epi8(m2, zero), _mm_unpacklo_epi8(d0, zero),
                                 _mm_unpacklo_epi8(d1, zero), _mm_unpacklo_epi8(d2, zero));
        const __m128i high = half(_mm_unpackhi_epi8(u0, zero), _mm_unpackhi_epi8(u1, zero),
                                  _mm_unpackhi_epi8(u2, zero), _mm_unpackhi_epi8(m0, zero),
                                  _mm_unpackhi_epi8(m2, zero), _mm_unpackhi_epi8(d0, zero),
                                  _mm_unpackhi_epi8(d1, zero), _mm_unpackhi_epi8(d2, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i + 3 < rowBytes; ++i) {
        const int gy = (D[i - 3] + 2 * D[i] + D[i + 3]) - (U[i - 3] + 2 * U[i] + U[i + 3]);
        const int gx = (U[i + 3] + 2 * M[i + 3] + D[i + 3]) - (U[i - 3] + 2 * M[i - 3] + D[i - 3]);
        out[i] = static_cast<std::uint8_t>(
            255 - std::max(std::clamp(gy, 0, 255), std::clamp(gx, 0, 255)));
    }
}

}  // namespace

// The rows are worked in bands of one tile row on the pool: each band writes only its
// own tiles.
Picture picsobel(const Picture& picture) {
    const int W = picture.width();
    const int H = picture.height();
    Picture sketch(W, H);
    if (picture.isEmpty()) return sketch;

    const std::size_t rowBytes = static_cast<std::size_t>(W) * 3;
    const TileGrid& grid = sketch.grid();
    // Every tile is written whole: each is made the sketch's own here, without copying the white
    // tile, so that the memory is taken on this thread rather than in a worker's arena.
    for (int ty = 0; ty < grid.down(); ++ty)
        for (int tx = 0; tx < grid.across(); ++tx) sketch.discardTile(tx, ty);
    WorkerPool::current().run(grid.down(), [&](std::int64_t band) {
        const int first = static_cast<int>(band) * grid.tileHeight();
        const int last = first + grid.rowHeight(static_cast<int>(band));
        std::vector<std::uint8_t> above(rowBytes), middle(rowBytes), below(rowBytes), out(rowBytes);
        if (first > 0) picture.readRow(first - 1, 0, W, above.data());
        picture.readRow(first, 0, W, middle.data());
        if (first + 1 < H) picture.readRow(first + 1, 0, W, below.data());
        for (int y = first; y < last; ++y) {
            if (y > first) {
                std::swap(above, middle);
                std::swap(middle, below);
                if (y + 1 < H) picture.readRow(y + 1, 0, W, below.data());
            }
            // The frame and pictures too small for the gradients keep their own colours.
            sketchRow(above.data(), middle.data(), below.data(), out.data(), rowBytes,
                      y < 1 || y > H - 2);
            sketch.writeRow(y, 0, W, out.data());
        }
    });
    return sketch;
}

}  // namespace pindle
