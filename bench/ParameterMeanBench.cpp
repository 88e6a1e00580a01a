// Moving mean of a parameter over consecutive windows, with and without the running sum cache: with it
// the cost per window is the values that leave and enter, not the window length.

#include <benchmark/benchmark.h>

#include <cmath>

#include "calclib/params/VParameter.h"

namespace
{

void MovingMean(benchmark::State& state, bool cached)
{
    const std::uint64_t count = 100000;
    const auto window = static_cast<std::uint64_t>(state.range(0));
    VParameter p;
    p.Create(count, 0, 0.0f);
    for (std::uint64_t i = 0; i < count; ++i)
        p.GetItem(i) = 1.0f + static_cast<float>(std::sin(static_cast<double>(i) * 0.01));
    p.ResetCaches();
    p.SetMeanCacheEnabled(cached);
    for (auto _ : state)
    {
        double total = 0;
        for (std::uint64_t a = 0; a + window < count; ++a)
            total += p.GetMean(a, a + window);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (count - window)));
}

void MovingMeanCached(benchmark::State& state)
{
    MovingMean(state, true);
}

void MovingMeanFresh(benchmark::State& state)
{
    MovingMean(state, false);
}

} // namespace

BENCHMARK(MovingMeanCached)->Arg(16)->Arg(256);
BENCHMARK(MovingMeanFresh)->Arg(16)->Arg(256);
