#pragma once

#include <benchmark/benchmark.h>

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

// Reports the CPU time per pixel of the disc (all threads together) beside the floors of
// FloorBench.cpp; `pixels` is the number of pixels one iteration works out.
inline void countPixels(benchmark::State& state, double pixels) {
    state.counters["per_pixel"] =
        benchmark::Counter(pixels * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

inline double discPixels(double radius) {
    return 3.14159265358979 * radius * radius;
}

}  // namespace pindle::bench
