#include <benchmark/benchmark.h>

#include <filesystem>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

// The test kit writes a 10 km ride (40,401 frames, every measured channel, the a-priori block) for many
// tests: it has to take well under a second.
static void BM_WriteTenKilometreRide(benchmark::State& state)
{
    const std::filesystem::path path = TemporaryScratchPath("tg-bench-synthetic-ride-", ".c4f");
    testkit::VSyntheticRide ride;
    ride.AddDefect({PRM_WIDTH, 2500, 8, 14});
    for (auto _ : state)
        ride.Write(path);
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteTenKilometreRide)->Unit(benchmark::kMillisecond);
