// Zoom and picture-file speed on a photo-sized picture (12 megapixels), and reading a
// 24-megapixel photo as cameras write it: plain, with a colour profile, turned.
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <cstdio>
#include <random>
#include <vector>

#include "files/ByteSource.h"
#include "files/Readers.h"
#include "files/Writers.h"
#include "filters/Zoom.h"

namespace {

using namespace pindle;

// Built once on first use from a fixed seed, so every run reads and writes the same 4000 x 3000
// picture: red rises along x, green along y, blue along the diagonal, and red and green each get
// up to 7 of noise.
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

// Encodes the photo into a temporary file and reads it back. The writer must leave the file
// position at the end, because ftell is taken as the size. The resize keeps only the bytes fread
// actually returned.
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
    // Builds the static photo here so that its one-time construction falls outside the timed loop.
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
    // The encoding is done once, before the loop, so each iteration times only making a source
    // over the bytes and decoding them.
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
        // Writing to /dev/null keeps disk speed out of the figure, so mostly the encoding is
        // timed.
        std::FILE* file = std::fopen("/dev/null", "wb");
        files::writeJpeg(photo(), file);
        std::fclose(file);
    }
}
BENCHMARK(BM_WriteJpeg)->Unit(benchmark::kMillisecond);

// A Display P3 profile (P3 primaries, sRGB's curve), as phones embed.
std::vector<std::uint8_t> displayP3() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    const double srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    // Parametric type 4 takes five numbers: the exponent 2.4, then a, b, c and the break point d
    // of the sRGB curve. All three channels share this one curve.
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    // The first call, with no buffer, only reports the size. The second call fills a buffer of
    // exactly that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// A 6000 x 4000 camera photo. 0: plain; 1: with a Display P3 profile; 2: with EXIF
// orientation 6 (turned a quarter on reading).
std::vector<std::uint8_t> cameraJpeg(int kind) {
    // Same gradient-plus-noise scheme as photo(), at 6000 x 4000 with gentler slopes and seed 5,
    // so the two pictures differ.
    Picture picture(6000, 4000);
    std::mt19937 rng(5);
    std::vector<std::uint8_t> row(6000 * 3);
    for (int y = 0; y < 4000; ++y) {
        for (int x = 0; x < 6000; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(x / 24 + rng() % 8);
            row[x * 3 + 1] = static_cast<std::uint8_t>(y / 16 + rng() % 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>((x + y) / 40);
        }
        picture.writeRow(y, 0, 6000, row.data());
    }
    std::FILE* file = std::tmpfile();
    files::writeJpeg(picture, file);
    // The same read-back as encoded(): size from ftell after the write, then as many bytes as
    // fread returns.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::vector<std::uint8_t> segment;
    if (kind == 1) {
        const std::uint8_t header[] = {0xFF, 0xE2, 0,   0,   'I', 'C', 'C', '_', 'P',
                                       'R',  'O',  'F', 'I', 'L', 'E', 0,   1,   1};
        segment.assign(header, header + sizeof header);
        const std::vector<std::uint8_t> profile = displayP3();
        segment.insert(segment.end(), profile.begin(), profile.end());
    } else if (kind == 2) {
        // "Exif\0\0", then a little-endian TIFF header and IFD0 with the orientation alone.
        segment = {0xFF, 0xE1, 0,    0,    'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                   1,    0,    0x12, 0x01, 3,   0,   1,   0,   0, 0, 6,   0,   0,  0, 0, 0, 0, 0};
    }
    // Kind 0 leaves the segment empty and the file untouched. Otherwise the length field is
    // big-endian and excludes the two marker bytes, so a 300-byte segment gets 298, stored as 0x01
    // and 0x2A. The segment is inserted right after the first two bytes of the file.
    if (!segment.empty()) {
        segment[2] = static_cast<std::uint8_t>((segment.size() - 2) >> 8);
        segment[3] = static_cast<std::uint8_t>(segment.size() - 2);
        bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    }
    return bytes;
}

void BM_ReadCameraJpeg(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = cameraJpeg(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        files::MemorySource source(bytes);
        benchmark::DoNotOptimize(files::readJpeg(source));
    }
    // Names each case in the output, since the argument alone is only a number.
    state.SetLabel(state.range(0) == 0 ? "plain" : state.range(0) == 1 ? "Display P3" : "turned");
}
// DenseRange runs kinds 0, 1 and 2. Wall-clock time is reported.
BENCHMARK(BM_ReadCameraJpeg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
