// Moving mean of a parameter over consecutive windows from its window index, beside the plain sum of each window's
// points: from the index a window costs a few blocks whatever its length.

#include <benchmark/benchmark.h>

#include <cmath>

#include "calclib/params/VParameter.h"

namespace
{

double PlainMean(const VParameter& p, std::uint64_t a, std::uint64_t b)
{
    double sum = 0;
    for (std::uint64_t k = a; k <= b; ++k)
        sum += p.GetItem(k);
    return sum / static_cast<double>(b - a + 1);
}

void MovingMean(benchmark::State& state, bool indexed)
{
    const std::uint64_t count = 100000;
    const auto window = static_cast<std::uint64_t>(state.range(0));
    VParameter p;
    p.Create(count, 0, 0.0f);
    for (std::uint64_t i = 0; i < count; ++i)
        p.GetItem(i) = 1.0f + static_cast<float>(std::sin(static_cast<double>(i) * 0.01));
    p.ResetCaches();
    for (auto _ : state)
    {
        double total = 0;
        for (std::uint64_t a = 0; a + window < count; ++a)
            total += indexed ? p.GetMean(a, a + window) : PlainMean(p, a, a + window);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (count - window)));
}

void MovingMeanIndexed(benchmark::State& state)
{
    MovingMean(state, true);
}

void MovingMeanPlain(benchmark::State& state)
{
    MovingMean(state, false);
}

} // namespace

BENCHMARK(MovingMeanIndexed)->Arg(16)->Arg(256);
BENCHMARK(MovingMeanPlain)->Arg(16)->Arg(256);
