// The arithmetic floor of each pass: the same extended-precision square roots and divisions
// per pixel, and the bilinear blend of one sample, in a loop that touches no picture (the
// four neighbours are a few bytes in the first-level cache). The passes' benchmarks report
// their CPU time per pixel beside these, so the ratio to the floor shows in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "picture/Colour.h"
#include "picture/Precision.h"

namespace {

using namespace pindle;

// The blend of xiangsujuhe without the reads: weights from the truncated coordinates, three
// channels rounded and clamped (a point inside the picture needs no range test).
Colour blend(double x, double y, const std::uint8_t* p) {
    const std::int64_t x0 = Trunc(x);
    const std::int64_t y0 = Trunc(y);
    const ext wy0 = static_cast<ext>(y0 + 1) - y;
    const ext wy1 = static_cast<ext>(y) - static_cast<ext>(y0);
    const ext wx0 = static_cast<ext>(x0 + 1) - x;
    const ext wx1 = static_cast<ext>(x) - static_cast<ext>(x0);
    Colour result = 0;
    for (int c = 0; c < 3; ++c) {
        const ext col0 = p[c] * wy0 + p[6 + c] * wy1;
        const ext col1 = p[3 + c] * wy0 + p[9 + c] * wy1;
        const ext v = col0 * wx0 + col1 * wx1;
        result |= static_cast<Colour>(std::clamp<long long>(std::llrint(v), 0, 255)) << (8 * c);
    }
    return result;
}

// Per pixel: `roots` square roots and `divisions` divisions in two independent chains (as the
// two source coordinates of a pass are), each rounded to a double, then one blend. Eight
// pixels are worked side by side, step by step, as the passes work a column's pixels.
template <int roots, int divisions>
void floorLoop(benchmark::State& state) {
    const std::uint8_t neighbours[12] = {10, 200, 30, 40, 50, 160, 70, 80, 90, 100, 110, 120};
    constexpr int kLanes = 8;
    std::uint32_t sum = 0;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4096; i += kLanes) {
            ext v[kLanes], a[kLanes], b[kLanes];
            for (int l = 0; l < kLanes; ++l) {
                v[l] = 250000.0L + ((i + l) & 511);
                a[l] = 40 + ((i + l) & 7) * 0.25L;
                b[l] = 70 + ((i + l) & 15) * 0.125L;
            }
            for (int k = 0; k < roots; ++k)
                for (int l = 0; l < kLanes; ++l) {
                    if (k % 2 == 0)
                        a[l] = a[l] + std::sqrt(v[l] - k * 77);
                    else
                        b[l] = b[l] + std::sqrt(v[l] - k * 91);
                }
            for (int k = 0; k < divisions; ++k)
                for (int l = 0; l < kLanes; ++l) {
                    if (k % 2 == 0)
                        a[l] = (a[l] * 13) / (v[l] + k);
                    else
                        b[l] = (b[l] * 17) / (v[l] - k);
                }
            // Points inside the block, as a pass's folded source points are.
            for (int l = 0; l < kLanes; ++l) {
                const double x =
                    static_cast<double>(100 + (a[l] - static_cast<std::int64_t>(a[l])));
                const double y =
                    static_cast<double>(200 + (b[l] - static_cast<std::int64_t>(b[l])));
                sum += blend(x, y, neighbours);
            }
        }
        pixels += 4096;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["per_pixel"] = benchmark::Counter(
        static_cast<double>(pixels), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Bulge: sx and sy, one root and one division each.
void BM_FloorBulge(benchmark::State& s) {
    floorLoop<2, 2>(s);
}
// Pinch: two roots and three divisions per coordinate.
void BM_FloorPinch(benchmark::State& s) {
    floorLoop<4, 6>(s);
}
// Twirl: the distance, the profile, and the two offsets with their roots.
void BM_FloorTwirl(benchmark::State& s) {
    floorLoop<4, 4>(s);
}
// Expand: one root and one division.
void BM_FloorExpand(benchmark::State& s) {
    floorLoop<1, 1>(s);
}
// Shrink: two roots and two divisions of one coordinate.
void BM_FloorShrink(benchmark::State& s) {
    floorLoop<2, 2>(s);
}
// Smear, oblique drag: the chord's crossing, its half-length and shift, the end point and the
// distance from it, the stretch and the two components.
void BM_FloorSmear(benchmark::State& s) {
    floorLoop<3, 7>(s);
}
BENCHMARK(BM_FloorBulge);
BENCHMARK(BM_FloorPinch);
BENCHMARK(BM_FloorTwirl);
BENCHMARK(BM_FloorExpand);
BENCHMARK(BM_FloorShrink);
BENCHMARK(BM_FloorSmear);

}  // namespace
