// The longitudinal profile and its irregularities over a ride of 2 million frames (500 km at 0.25 m).

#include <benchmark/benchmark.h>

#include <cmath>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/profile/VProfile.h"
#include "calclib/situation/VPlanElemList.h"

namespace
{
constexpr std::uint64_t FRAMES = 2'000'000;
constexpr double STEP = 0.25; // m

// The input both benchmarks share; pitch, level and gps are never filled here, so the calls get
// them as default-constructed.
struct VLongRide
{
    VLongRide()
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        // One kilometre more than the frames cover: the last frame lies at 1,999,999 × 0.25 =
        // 499,999.75 m, so the passport and the second speed section, both up to 501,000 m, run
        // past it.
        ride.SetKilometres(1, std::vector<double>(501, 1000));
        ride.AddSpeed({0, 250'000, 160, 90});
        ride.AddSpeed({250'000, 501'000, 200, 90});
        ride.FillAprinfo(aprinfo);
        coords.Create(FRAMES, 0, 0.0);
        gradient.Create(FRAMES, 0, 0.0f);
        for (std::uint64_t i = 0; i < FRAMES; ++i)
        {
            const double x = static_cast<double>(i) * STEP;
            coords.GetItem(i) = x;
            // A long wave of about 4.4 km (2π × 700 m) carries a short one of about 145 m (2π × 23
            // m); the sum stays within ±3.4.
            gradient.GetItem(i) = static_cast<float>(3 * std::sin(x / 700) + 0.4 * std::sin(x / 23));
        }
    }
    VAprinfo aprinfo;
    VAbsCoordData coords;
    VParameter gradient;
    VParameter pitch;
    VParameter level;
    VTemplateParameter<double> gps;
};

VLongRide& Ride()
{
    // Built on the first call, which each benchmark makes before its timing loop, so filling 2
    // million frames is not measured.
    static VLongRide ride;
    return ride;
}

void BM_ProfileIntegrateAndCorrect(benchmark::State& state)
{
    VLongRide& ride = Ride();
    for (auto _ : state)
    {
        // Fresh in each iteration, so no result carries over to the next Build.
        VProfile profile;
        benchmark::DoNotOptimize(
            profile.Build(ride.gradient, ride.coords, ride.aprinfo, ride.gps, ride.pitch, ride.level, 1));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(FRAMES));
}
BENCHMARK(BM_ProfileIntegrateAndCorrect)->Unit(benchmark::kMillisecond);

void BM_ProfileIrregularities(benchmark::State& state)
{
    VLongRide& ride = Ride();
    const VSlopeList noSlopes;
    const VPlanElemList noPlanElements;
    for (auto _ : state)
    {
        VParameter jaggy;
        VParameter acceleration;
        VProfileOverstepList oversteps;
        // Must come first: the acceleration and the oversteps are both computed from the jaggy
        // filled here.
        ComputeJaggyProfile(jaggy, ride.gradient, ride.pitch, ride.coords, 1, ride.aprinfo, noSlopes, noPlanElements);
        ComputeJaggyAccelerationVertical(acceleration, jaggy, ride.coords, ride.aprinfo);
        DetectJaggyProfileOversteps(oversteps, jaggy, ride.coords, ride.aprinfo);
        benchmark::DoNotOptimize(oversteps.oversteps.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(FRAMES));
}
BENCHMARK(BM_ProfileIrregularities)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
