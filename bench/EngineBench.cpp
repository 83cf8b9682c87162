// The stretch effects and the smear along their click path (pass, commit into a picture whose
// storage is shared with a history copy, and the copy the history push makes); the wave; the
// sketch; one step of the threshold slider, beside a plain copy of the same picture's pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/BenchPictures.h"
#include "filters/Sobel.h"
#include "filters/Threshold.h"
#include "picture/Picture.h"
#include "warp/Horizontal.h"
#include "warp/Smear.h"
#include "warp/Vertical.h"
#include "warp/Wave.h"

namespace {

using namespace pindle;
using bench::noisePicture;

// Smooth shading with a few hard-edged discs: the kind of content whose sketch is mostly
// white with lines along the edges.
Picture shapes(int w, int h) {
    Picture p(w, h);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    const int cx[] = {w / 4, w / 2, 3 * w / 4};
    const int cy[] = {h / 3, 2 * h / 3, h / 2};
    const int r = h / 6;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int v = 60 + 120 * x / w + 60 * y / h;
            for (int i = 0; i < 3; ++i)
                if ((x - cx[i]) * (x - cx[i]) + (y - cy[i]) * (y - cy[i]) < r * r) v = 30 + 50 * i;
            std::uint8_t* px = &row[static_cast<std::size_t>(x) * 3];
            px[0] = static_cast<std::uint8_t>(v);
            px[1] = static_cast<std::uint8_t>(v / 2 + 40);
            px[2] = static_cast<std::uint8_t>(255 - v);
        }
        p.writeRow(y, 0, w, row.data());
    }
    return p;
}

int heightFor(int w) {
    return w == 605 ? 469 : 4000;
}

const Picture& noisePhoto(int w) {
    if (w == 605) {
        static const Picture small = noisePicture(605, 469);
        return small;
    }
    static const Picture large = noisePicture(6000, 4000);
    return large;
}

template <typename Effect>
void clickPath(benchmark::State& state, Effect effect, double reach = 1.0) {
    const int w = static_cast<int>(state.range(0));
    const int h = heightFor(w);
    const int r = static_cast<int>(state.range(1));
    Picture picture = noisePhoto(w);
    Picture history = picture;  // the history shares every tile with the picture
    NoProgress progress;
    for (auto _ : state) {
        WarpDestination dest = effect(picture, w / 2, h / 2, r, r / 3, progress);
        dest.commitInto(picture);
        history = picture;  // push
        benchmark::DoNotOptimize(history);
    }
    bench::countPixels(state, bench::discPixels(reach * r));
}

void discSizes(benchmark::internal::Benchmark* b) {
    for (int w : {605, 6000})
        for (int r : {100, 500}) b->Args({w, r});
    // The passes run on several threads: the CPU column adds up all of them.
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

void pictureSizes(benchmark::internal::Benchmark* b) {
    b->Arg(605)->Arg(6000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

void BM_VerticalExpand(benchmark::State& s) {
    clickPath(s, Verticalpengzhang);
}
void BM_VerticalShrink(benchmark::State& s) {
    clickPath(s, Verticalshousuo);
}
void BM_HorizontalExpand(benchmark::State& s) {
    clickPath(s, Horizontalpengzhang);
}
void BM_HorizontalShrink(benchmark::State& s) {
    clickPath(s, Horizontalshousuo);
}

// A drag from the centre, down and to the right, longer than R/2 so that it is capped: the
// widest smear of that radius.
void BM_Smear(benchmark::State& state) {
    clickPath(
        state,
        [](const Picture& picture, int cx, int cy, int r, int, ProgressSink& p) {
            return tumopic(picture, cx, cy, cx + r, cy + r / 2, r, p).destination;
        },
        1.25);  // the affected circle: R + d/2 with d capped at R/2
}

BENCHMARK(BM_VerticalExpand)->Apply(discSizes);
BENCHMARK(BM_VerticalShrink)->Apply(discSizes);
BENCHMARK(BM_HorizontalExpand)->Apply(discSizes);
BENCHMARK(BM_HorizontalShrink)->Apply(discSizes);
BENCHMARK(BM_Smear)->Apply(discSizes);

// The wave button: the whole picture, committed and pushed.
void BM_Wave(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    Picture picture = noisePhoto(w);
    Picture history = picture;
    NoProgress progress;
    for (auto _ : state) {
        WaveWrap(picture, 2, 6, 2, progress)->commitInto(picture);
        history = picture;
        benchmark::DoNotOptimize(history);
    }
}
BENCHMARK(BM_Wave)->Apply(pictureSizes);

// Entering the sketch page: the sketch source and what the threshold prepares from it.
void BM_Sketch(benchmark::State& state) {
    const Picture& picture = noisePhoto(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Picture sketch = picsobel(picture);
        benchmark::DoNotOptimize(sketch);
    }
}
void BM_SketchSourcePreparation(benchmark::State& state) {
    const Picture sketch = picsobel(noisePhoto(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        SketchSource source(sketch);
        benchmark::DoNotOptimize(source);
    }
}
// Both together: what entering the sketch page costs.
void BM_EnterSketchPage(benchmark::State& state) {
    const Picture& picture = noisePhoto(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SketchSource source(picsobel(picture));
        benchmark::DoNotOptimize(source);
    }
}
BENCHMARK(BM_Sketch)->Apply(pictureSizes);
BENCHMARK(BM_EnterSketchPage)->Apply(pictureSizes);
BENCHMARK(BM_SketchSourcePreparation)->Apply(pictureSizes);

// One step of the threshold slider: the picture is replaced by the sketch source thresholded
// at the next value, the slider dragged one value at a time between 100 and 200. Noise is
// the hard case (every tile holds nearly every grey, so every tile changes at every step);
// the shapes are closer to a photograph. The jump moves the threshold by about half its range
// at every step, so that even a tile of a few greys is drawn again.
void thresholdSteps(benchmark::State& state, const Picture& picture, int stride) {
    const SketchSource source(picsobel(picture));
    Picture shown = twovalue(source, 100);
    int threshold = 100;
    for (auto _ : state) {
        threshold = 100 + (threshold - 100 + stride) % 101;
        shown = twovalue(source, threshold);
        benchmark::DoNotOptimize(shown);
    }
}
void BM_ThresholdStepNoise(benchmark::State& state) {
    thresholdSteps(state, noisePhoto(static_cast<int>(state.range(0))), 1);
}
void BM_ThresholdStepShapes(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    thresholdSteps(state, shapes(w, heightFor(w)), 1);
}
void BM_ThresholdJumpNoise(benchmark::State& state) {
    thresholdSteps(state, noisePhoto(static_cast<int>(state.range(0))), 51);
}
BENCHMARK(BM_ThresholdStepNoise)->Apply(pictureSizes);
BENCHMARK(BM_ThresholdStepShapes)->Apply(pictureSizes);
BENCHMARK(BM_ThresholdJumpNoise)->Apply(pictureSizes);

// What the threshold step is measured against: a plain copy of the picture's pixels, row by
// row, from one packed buffer into another.
void BM_PlainCopy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = heightFor(w);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    std::vector<std::uint8_t> from(rowBytes * static_cast<std::size_t>(h));
    const Picture& picture = noisePhoto(w);
    for (int y = 0; y < h; ++y)
        picture.readRow(y, 0, w, &from[rowBytes * static_cast<std::size_t>(y)]);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state) {
        for (int y = 0; y < h; ++y)
            std::memcpy(&to[rowBytes * static_cast<std::size_t>(y)],
                        &from[rowBytes * static_cast<std::size_t>(y)], rowBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopy)->Apply(pictureSizes);

}  // namespace
