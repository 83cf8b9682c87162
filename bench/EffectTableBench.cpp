// Every effect of the table, as the front ends apply it: through the table's function, the
// commit, and the copy a history push makes. An effect added to the table is measured here
// without another line: BM_Table/<name>/<width>, at its default numbers around the middle.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "effects/EffectTable.h"

namespace {

using namespace pindle;

// Positions in the middle (a drag toward the lower right for a release point), every other
// number its default (the wave its button's).
std::vector<int> middleArguments(const Effect& effect, int width, int height) {
    std::vector<int> values;
    for (const EffectArgument& a : effect.arguments) {
        const std::string name = a.name;
        if (name == "cx" || name == "qx")
            values.push_back(width / 2 + (name == "qx" ? 60 : 0));
        else if (name == "cy" || name == "qy")
            values.push_back(height / 2 + (name == "qy" ? 30 : 0));
        else
            values.push_back(a.defaultValue);
    }
    return values;
}

void applyThroughTable(benchmark::State& state, const Effect& effect) {
    const int width = static_cast<int>(state.range(0));
    const int height = width == 605 ? 469 : 4000;
    static const Picture small = bench::noisePicture(605, 469);
    static const Picture large = bench::noisePicture(6000, 4000);
    const Picture& original = width == 605 ? small : large;
    const std::vector<int> arguments = middleArguments(effect, width, height);
    Picture picture;
    Picture history;
    NoProgress progress;
    for (auto _ : state) {
        // Each application starts from the photo (a zoom would grow it otherwise); the copy
        // shares its tiles, as the picture shares them with the history after a push.
        picture = original;
        applyEffect(effect, picture, arguments, progress);
        history = picture;  // push
        benchmark::DoNotOptimize(history);
    }
}

const bool registered = [] {
    for (const Effect& effect : effects())
        if (effect.run)  // the face caricature has benchmarks of its own
            benchmark::RegisterBenchmark(
                (std::string("BM_Table/") + effect.name).c_str(),
                [&effect](benchmark::State& s) { applyThroughTable(s, effect); })
                ->Arg(605)
                ->Arg(6000)
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime();
    return true;
}();

}  // namespace
