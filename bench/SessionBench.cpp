// The click path through the session's door: the edit applied, committed, recorded and, at the
// press's end, pushed. To set beside BM_Bulge's pass, commit and push alone.
#include <benchmark/benchmark.h>

#include "bench/BenchPictures.h"
#include "session/Session.h"

namespace {

using namespace pindle;

void BM_SessionClick(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = width == 605 ? 469 : 4000;
    const int radius = static_cast<int>(state.range(1));
    Session session;
    session.setPicture(bench::noisePicture(width, height));
    session.resetHistory();
    session.enterPage(DeformPage);
    const Edit click =
        Edit::click(*findEffect("bulge"), {width / 2, height / 2, radius, radius / 3});
    for (auto _ : state) {
        session.apply(click);
        session.pressEnded();
    }
    bench::countPixels(state, bench::discPixels(radius));
}
BENCHMARK(BM_SessionClick)
    ->Args({605, 100})
    ->Args({6000, 100})
    ->Args({6000, 500})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
