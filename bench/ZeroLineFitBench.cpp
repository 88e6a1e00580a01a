// The pieces of a zero-line fit that run for every candidate and for every curve: the fit cost against a
// measured curve and the initial polyline of a curve; and the zero lines of every curve of a long ride.

#include "calclib/profile/VZeroLineFitCost.h"

#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/profile/VZeroLineTraits.h"
#include "calclib/profile/VZeroLineVariants.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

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

// The zero lines of every level curve of a 500 km ride, each fitted by fact and by passport on worker threads:
// the time per ride and the cost evaluations per curve.
void BM_LevelZeroLinesOfA500KmRide(benchmark::State& state)
{
    VDetectOptions::Instance().SetDefaults();
    VDetectOptions::SetInitialized();
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(1, std::vector<double>(500, 1000));
    ride.AddSpeed({0, 500000, 120, 80});
    for (double start = 1000; start + 1000 < 500000; start += 2000)
        ride.AddCurve({start, 60, 300, 60, 800, 90, start < 250000 ? 1 : -1});
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);

    struct VCurveSeries
    {
        VPointList level;
        VPointList directions;
        VSpeeds speeds;
    };
    std::vector<VCurveSeries> curves;
    for (const testkit::VSyntheticCurve& curve : ride.GetCurves())
    {
        VCurveSeries series;
        for (std::uint64_t i = ride.GetFrame(curve.start - 100); i <= ride.GetFrame(curve.End() + 100); ++i)
        {
            series.level.push_back({ride.GetCoord(i), ride.Value(PRM_LEVEL, i)});
            series.directions.push_back({ride.GetCoord(i), static_cast<double>(curve.orientation)});
        }
        series.speeds = aprinfo.GetMinSpeedsInRange(curve.start, curve.End());
        curves.push_back(std::move(series));
    }

    const auto passportLine = [&]()
    {
        VZeroLine line = VZeroLine::FromLevelCurves(aprinfo.GetAllPassportLevelCurves(), VPassportUse::Repository);
        line.SetTraits(std::make_shared<VZeroLineTraitsLevel>());
        return line;
    };
    const auto inputsOf = [](const VCurveSeries& c)
    { return VZeroLineVariantInputs{c.level, c.level, c.directions, c.level, {}, 10, 10, c.speeds, false, true}; };
    for (auto _ : state)
    {
        VZeroLine line = passportLine();
        for (const VCurveSeries& c : curves)
            benchmark::DoNotOptimize(BuildFromVariants(line, inputsOf(c)));
    }
    // The same fits once more, untimed, for their evaluation counts.
    std::size_t evaluations = 0;
    const VZeroLine line = passportLine();
    for (const VCurveSeries& c : curves)
        for (const auto& [key, variant] : ComputeVariants(line, inputsOf(c)))
            evaluations += variant.evaluations;
    state.counters["curves"] = static_cast<double>(curves.size());
    state.counters["evaluations_per_curve"] = static_cast<double>(evaluations) / static_cast<double>(curves.size());
}
BENCHMARK(BM_LevelZeroLinesOfA500KmRide)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
