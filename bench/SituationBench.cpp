// Lookups of the track situation on a synthetic passport of 500 km (a curve every 5 km, speeds changing every
// 10 km): kilometre, speeds and zero-line values of a million coordinates, in coordinate order (the table
// cursors hit) and at random (every call searches). The figures are items per second: a million calls take
// 1e6 / rate seconds.

#include <benchmark/benchmark.h>

#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSituation.h"

#include <random>
#include <vector>

namespace
{

constexpr int KILOMETRES = 500;
// The 1000.0 makes the length a double, so the coordinate arithmetic in InOrder is not done in
// integers.
constexpr double WAY_LENGTH = KILOMETRES * 1000.0;
constexpr std::size_t CALLS = 1000000;

// One situation serves all the benchmarks. Run asks for it before its timed loop, so building the
// passport is in no figure.
const VSituation& Situation()
{
    static const VSituation situation = []
    {
        VDetectOptions::SetInitialized();
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, std::vector<double>(KILOMETRES, 1000.0));
        // 100 curves starting at 1000, 6000 and so on to 496,000. The fifth value goes from 600 to
        // 990 and repeats after 40 curves; the sign is −1 for even i and 1 for odd.
        for (int i = 0; i < KILOMETRES / 5; ++i)
            ride.AddCurve({i * 5000.0 + 1000, 60, 300, 60, 600 + 10.0 * (i % 40), 80, i % 2 ? 1 : -1});
        // 50 stretches laid end to end from 0 to 500,000, so no coordinate falls into a gap. The
        // pair of speeds repeats after 15 stretches: i = 7 gives 80 + 20 = 100 and 60 + 5 = 65.
        for (int i = 0; i < KILOMETRES / 10; ++i)
            ride.AddSpeed({i * 10000.0, (i + 1) * 10000.0, 80 + 10 * (i % 5), 60 + 5 * (i % 3)});
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        return VSituation::Build(aprinfo);
    }();
    return situation;
}

std::vector<double> InOrder()
{
    std::vector<double> coords(CALLS);
    // The step is 500,000 / 1,000,000 = 0.5 m, so 2000 calls in a row fall on one kilometre. The
    // last coordinate is 499,999.5, short of the end of the way.
    for (std::size_t i = 0; i < CALLS; ++i)
        coords[i] = WAY_LENGTH * static_cast<double>(i) / CALLS;
    return coords;
}

std::vector<double> AtRandom()
{
    // The fixed seed gives every random benchmark the same coordinates in the same order; the
    // range leaves out WAY_LENGTH itself.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coord(0, WAY_LENGTH);
    std::vector<double> coords(CALLS);
    for (double& x : coords)
        x = coord(random);
    return coords;
}

// The coordinates are made by the caller before the loop, so only the lookups are timed. Lookup is
// a template parameter, which lets the compiler inline the lambda instead of calling through a
// pointer a million times.
template <class Lookup> void Run(benchmark::State& state, const std::vector<double>& coords, Lookup lookup)
{
    const VSituation& situation = Situation();
    for (auto _ : state)
    {
        for (double x : coords)
            benchmark::DoNotOptimize(lookup(situation, x));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * coords.size()));
}

void KmNumInOrder(benchmark::State& state)
{
    Run(state, InOrder(), [](const VSituation& s, double x) { return s.GetKmNum(x); });
}

void KmNumAtRandom(benchmark::State& state)
{
    Run(state, AtRandom(), [](const VSituation& s, double x) { return s.GetKmNum(x); });
}

void SpeedsInOrder(benchmark::State& state)
{
    Run(state, InOrder(), [](const VSituation& s, double x) { return s.GetSpeeds(x).GetMaxSpeed().GetValue(); });
}

void SpeedsAtRandom(benchmark::State& state)
{
    Run(state, AtRandom(), [](const VSituation& s, double x) { return s.GetSpeeds(x).GetMaxSpeed().GetValue(); });
}

void PlanRadiusAtRandom(benchmark::State& state)
{
    Run(state, AtRandom(), [](const VSituation& s, double x) { return s.GetPlanRadius(x); });
}

void KmAndDivisionInOrder(benchmark::State& state)
{
    Run(state, InOrder(), [](const VSituation& s, double x) { return s.GetKmAndDivisionIndex(x); });
}

} // namespace

BENCHMARK(KmNumInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(KmNumAtRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(SpeedsInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(SpeedsAtRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanRadiusAtRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(KmAndDivisionInOrder)->Unit(benchmark::kMillisecond);
