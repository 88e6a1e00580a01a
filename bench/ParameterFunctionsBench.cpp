// The functions of the parameter expression language over a 2-million-point channel (a frame every 0.25 m,
// 500 km), in points per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VParameterFunctions.h"

namespace
{

// Times four VParameterFunctions calls, each writing its output into one shared result array.
// Every benchmark goes through Run, which fetches the channel built on first use and repeats the
// given call in the timed loop. The input and coordinates are filled once and serve all the
// benchmarks, so a call must leave them unchanged.
constexpr std::uint64_t POINTS = 2000000;

struct Channel
{
    VAbsCoordData coords;
    VParameter p;
    VParameter result;

    Channel()
    {
        coords.Create(POINTS, 0, 0.0);
        p.Create(POINTS, 0, 0.0f);
        result.Create(POINTS, 0, 0.0f);
        for (std::uint64_t i = 0; i < POINTS; ++i)
        {
            coords.GetItem(i) = 0.25 * static_cast<double>(i);
            // Swings between 5 and 15 with a period of 2π / 0.003, about 2094 points or 524 m at
            // the 0.25 m step.
            p.GetItem(i) = 10.0f + static_cast<float>(5 * std::sin(static_cast<double>(i) * 0.003));
        }
        p.ResetCaches();
    }
};

Channel& Shared()
{
    static Channel channel;
    return channel;
}

void Run(benchmark::State& state, const std::function<void(Channel&)>& call)
{
    // Fetched before the loop, so that filling the arrays stays out of the measured time.
    Channel& c = Shared();
    for (auto _ : state)
    {
        call(c);
        benchmark::DoNotOptimize(c.result.GetItem(POINTS / 2));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINTS));
}

void Derivative(benchmark::State& state)
{
    const auto w = static_cast<double>(state.range(0));
    Run(state, [w](Channel& c) { VParameterFunctions::CalcDerivative(c.p, w, c.result, c.coords); });
}

void Integral(benchmark::State& state)
{
    const auto w = static_cast<double>(state.range(0));
    Run(state, [w](Channel& c) { VParameterFunctions::CalcIntegral(c.p, w, c.result, c.coords); });
}

void WaveletThreshold(benchmark::State& state)
{
    Run(state, [](Channel& c) { VParameterFunctions::CalcDwtf(c.p, 0.5, c.result); });
}

void GeoSum(benchmark::State& state)
{
    // The same channel serves as both inputs, so only one input array is read.
    Run(state, [](Channel& c) { VParameterFunctions::CalcGeoSum(c.p, c.p, c.result); });
}

} // namespace

// Each Arg is a separate run, reaching the function as w through state.range(0).
BENCHMARK(Derivative)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(Integral)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(WaveletThreshold)->Unit(benchmark::kMillisecond);
BENCHMARK(GeoSum)->Unit(benchmark::kMillisecond);
