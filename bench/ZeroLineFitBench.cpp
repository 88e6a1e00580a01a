// The pieces of a zero-line fit that run for every candidate and for every curve: the fit cost against a
// measured curve and the initial polyline of a curve.

#include "calclib/profile/VZeroLineFitCost.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// A curve of 1 km sampled every 0.25 m: 200 m straight, 150 m ramp to 80, 300 m flat, 150 m ramp down, 200 m
// straight, with a little noise.
VPointList CurveSeries()
{
    VPointList series;
    for (double x = 0; x <= 1000; x += 0.25)
    {
        double y = 0;
        if (x > 200 && x <= 350)
            y = 80 * (x - 200) / 150;
        else if (x > 350 && x <= 650)
            y = 80;
        else if (x > 650 && x < 800)
            y = 80 * (800 - x) / 150;
        series.push_back({x, y + std::sin(x * 0.7)});
    }
    return series;
}

void BM_FitCostOfOneCandidate(benchmark::State& state)
{
    const VPointList series = CurveSeries();
    const std::vector<double> weights(series.size(), 1.0);
    const VPointList candidate{{205, 0}, {348, 79}, {652, 79}, {795, 0}};
    const VZeroLineFitCost cost(10, 10, 0.005, 50, 1.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(cost.Evaluate(series, weights, candidate));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(series.size()));
}
BENCHMARK(BM_FitCostOfOneCandidate);

void BM_InitialZeroLineOfOneCurve(benchmark::State& state)
{
    const VPointList series = CurveSeries();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildInitialZeroLine(series));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(series.size()));
}
BENCHMARK(BM_InitialZeroLineOfOneCurve);

} // namespace
