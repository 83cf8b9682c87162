// Zoom and picture-file speed on a photo-sized picture (12 megapixels).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "files/ByteSource.h"
#include "files/Readers.h"
#include "files/Writers.h"
#include "filters/Zoom.h"

namespace {

using namespace pindle;

const Picture& photo() {
    static const Picture picture = [] {
        Picture p(4000, 3000);
        std::mt19937 rng(7);
        std::vector<std::uint8_t> row(4000 * 3);
        for (int y = 0; y < 3000; ++y) {
            for (int x = 0; x < 4000; ++x) {
                row[x * 3] = static_cast<std::uint8_t>(x / 16 + rng() % 8);
                row[x * 3 + 1] = static_cast<std::uint8_t>(y / 12 + rng() % 8);
                row[x * 3 + 2] = static_cast<std::uint8_t>((x + y) / 28);
            }
            p.writeRow(y, 0, 4000, row.data());
        }
        return p;
    }();
    return picture;
}

std::vector<std::uint8_t> encoded(void (*write)(const Picture&, std::FILE*)) {
    std::FILE* file = std::tmpfile();
    write(photo(), file);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

void BM_ZoomOut(benchmark::State& state) {
    photo();
    for (auto _ : state) benchmark::DoNotOptimize(zoompic(photo(), kZoomOutFactor, kZoomOutFactor));
}
BENCHMARK(BM_ZoomOut)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ZoomIn(benchmark::State& state) {
    photo();
    for (auto _ : state) benchmark::DoNotOptimize(zoompic(photo(), kZoomInFactor, kZoomInFactor));
}
BENCHMARK(BM_ZoomIn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ReadJpeg(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = encoded(files::writeJpeg);
    for (auto _ : state) {
        files::MemorySource source(bytes);
        benchmark::DoNotOptimize(files::readJpeg(source));
    }
}
BENCHMARK(BM_ReadJpeg)->Unit(benchmark::kMillisecond);

void BM_ReadBmp(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = encoded(files::writeBmp);
    for (auto _ : state) {
        files::MemorySource source(bytes);
        benchmark::DoNotOptimize(files::readBmp(source));
    }
}
BENCHMARK(BM_ReadBmp)->Unit(benchmark::kMillisecond);

void BM_WriteJpeg(benchmark::State& state) {
    for (auto _ : state) {
        std::FILE* file = std::fopen("/dev/null", "wb");
        files::writeJpeg(photo(), file);
        std::fclose(file);
    }
}
BENCHMARK(BM_WriteJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
