// The click path of the local effects: pass, commit into a picture whose storage is shared
// with a history copy, and the copy that the history push makes. Its cost must follow the
// disc, not the picture.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/BenchPictures.h"
#include "picture/Picture.h"
#include "warp/Bulge.h"
#include "warp/Pinch.h"
#include "warp/Twirl.h"

namespace {

using namespace pindle;
using bench::noisePicture;

const Picture& photo(int w) {
    static const Picture small = noisePicture(605, 469);
    static const Picture large = noisePicture(6000, 4000);
    return w == 605 ? small : large;
}

template <typename Effect>
void clickPath(benchmark::State& state, Effect effect, int depthDivisor) {
    const int w = static_cast<int>(state.range(0));
    const int h = w == 605 ? 469 : 4000;
    const int r = static_cast<int>(state.range(1));
    Picture picture = photo(w);
    Picture history = picture;  // the history shares every tile with the picture
    NoProgress progress;
    for (auto _ : state) {
        WarpDestination dest = effect(picture, w / 2, h / 2, r, r / depthDivisor, progress);
        dest.commitInto(picture);
        history = picture;  // push
        benchmark::DoNotOptimize(history);
    }
    bench::countPixels(state, bench::discPixels(r));
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int w : {605, 6000})
        for (int r : {100, 500}) b->Args({w, r});
    // The passes run on several threads: the CPU column adds up all of them.
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

void BM_Bulge(benchmark::State& s) {
    clickPath(s, Sphericalpengzhang, 3);
}
void BM_Pinch(benchmark::State& s) {
    clickPath(s, Sphericalshousuo, 3);
}
void BM_TwirlRight(benchmark::State& s) {
    clickPath(s, Sphericalyouxuan, 10);
}
void BM_TwirlLeft(benchmark::State& s) {
    clickPath(s, Sphericalzuoxuan, 10);
}

BENCHMARK(BM_Bulge)->Apply(sizes);
BENCHMARK(BM_Pinch)->Apply(sizes);
BENCHMARK(BM_TwirlRight)->Apply(sizes);
BENCHMARK(BM_TwirlLeft)->Apply(sizes);

}  // namespace
