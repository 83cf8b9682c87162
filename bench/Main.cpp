// The benchmarks run with the programs' memory settings.
#include <benchmark/benchmark.h>

#include "picture/MemoryReuse.h"

int main(int argc, char** argv) {
    pindle::keepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
