// The whole evaluation network (the frame chain, the geometry, extra and service aggregators with the detectors the
// ride's chain factory makes, the kilometre processor and the rater) over a 500 km ride of 2 million frames with a defect every 250 m and a curve every 5 km, in
// frames per second (items_per_second). A car at 300 km/h gives about 333 frames a second; the aim is 1000
// times that on one core. The frames are made as the ride streams and dropped once the chain has passed them,
// as the decoder hands them over, so memory stays flat over the ride; making them is part of the time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <memory>
#include <numbers>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/kmscore/VRideEvaluation.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSituation.h"

namespace
{
constexpr std::uint64_t FRAMES = 2'000'000;
constexpr double STEP = 0.25;          // m
constexpr double DEFECT_SPACING = 250; // m
constexpr double CURVE_SPACING = 5000; // m
constexpr double RADIUS = 800;         // m
constexpr double CURVE_LEVEL = 90;     // mm
constexpr double TRANSITION = 60;      // m
constexpr double CIRCLE = 300;         // m
constexpr double RICH_UNIT = 1.4017381553125878;

// The share of the curve's full curvature and level at x: 0 on straights, rising over the transitions.
double CurveShare(double x)
{
    const double offset = std::fmod(x, CURVE_SPACING) - 1000;
    if (offset <= 0 || offset >= 2 * TRANSITION + CIRCLE)
        return 0;
    if (offset < TRANSITION)
        return offset / TRANSITION;
    if (offset <= TRANSITION + CIRCLE)
        return 1;
    return (2 * TRANSITION + CIRCLE - offset) / TRANSITION;
}

// A cosine bump of the length every 250 m, its amplitude cycling through the degrees.
double Bump(double x, double phase, double length, double least)
{
    const double centre = std::round((x - phase) / DEFECT_SPACING) * DEFECT_SPACING + phase;
    if (std::fabs(x - centre) >= length / 2)
        return 0;
    const double amplitude = least + 6 * std::fmod(std::fabs(centre) / DEFECT_SPACING, 5);
    return amplitude * (1 + std::cos(2 * std::numbers::pi * (x - centre) / length)) / 2;
}

VKespParameterPtr MakeFrame(std::uint64_t i)
{
    auto frame = std::make_shared<VKespParameter>();
    const double x = static_cast<double>(i) * STEP;
    frame->absCoord = frame->coordinate = x;
    frame->speed = 120;
    frame->carOrientation = 1;
    const double ripple = 0.3 * std::sin(2 * std::numbers::pi * x / 2.3);
    const double share = CurveShare(x);
    const double curvature = share * 50000 / RADIUS;
    const double level = share * CURVE_LEVEL;
    for (auto [code, value] :
         {std::pair{PRM_WIDTH, 1520 + ripple + Bump(x, 30, 8, 8)}, std::pair{PRM_PIT_LEFT, ripple + Bump(x, 80, 6, 10)},
          std::pair{PRM_PIT_RIGHT, ripple + Bump(x, 130, 6, 10)},
          std::pair{PRM_RICH_LEFT, curvature / RICH_UNIT + ripple + Bump(x, 180, 12, 10)},
          std::pair{PRM_RICH_RIGHT, curvature / RICH_UNIT + ripple},
          std::pair{PRM_LEVEL, level + ripple + Bump(x, 230, 10, 8)}, std::pair{PRM_CURV, curvature}})
    {
        frame->Slot(code).value = static_cast<float>(value);
        frame->Slot(code).corrupt = false;
    }
    for (VKespMeanSet& set : frame->means)
    {
        set.curv = frame->Slot(PRM_CURV);
        set.level = frame->Slot(PRM_LEVEL);
        set.richLeft = frame->Slot(PRM_RICH_LEFT);
        set.richRight = frame->Slot(PRM_RICH_RIGHT);
    }
    frame->curveSign = share > 0 ? 1 : 0;
    return frame;
}

void InstallRide()
{
    VDetectOptions::Instance().SetDefaults();
    VDetectOptions::SetInitialized();
    VCalcOptions::Instance().SetDefaults();
    VCalcOptions::SetInitialized();
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(1, std::vector<double>(500, 1000));
    ride.AddSpeed({0, 500000, 120, 80});
    VAprinfo passport;
    ride.FillAprinfo(passport);
    VSituation& situation = VSituation::Install(passport);
    std::deque<point_t> plan{{0, 0}};
    std::deque<point_t> level{{0, 0}};
    for (double start = 1000; start < 500000; start += CURVE_SPACING)
        for (auto [offset, share] : {std::pair{0.0, 0.0}, std::pair{TRANSITION, 1.0},
                                     std::pair{TRANSITION + CIRCLE, 1.0}, std::pair{2 * TRANSITION + CIRCLE, 0.0}})
        {
            plan.push_back({start + offset, share * 50000 / RADIUS / RICH_UNIT});
            level.push_back({start + offset, share * CURVE_LEVEL});
        }
    plan.push_back({500000, 0});
    level.push_back({500000, 0});
    situation.SetPlanZeroLine(plan);
    situation.SetLevelZeroLine(level);
}

// Counts the oversteps the aggregators release.
class VOverstepCount : public VDataIn<VBasicOverstepPtr>
{
public:
    void Put(const VBasicOverstepPtr&) override { ++count; }
    std::size_t count = 0;
};

void BM_DetectorChain(benchmark::State& state)
{
    InstallRide();
    VOverstepCount counter;
    for (auto _ : state)
    {
        VRideEvaluationSetup setup;
        setup.overstepTap = &counter;
        VRideEvaluation network(setup);
        for (std::uint64_t i = 0; i < FRAMES; ++i)
        {
            network.Put(MakeFrame(i));
            for (; network.HasData(); network.Pop())
            {
            }
        }
        network.Flush();
        for (; !network.IsEmpty(); network.Pop())
        {
        }
    }
    const std::size_t oversteps = counter.count;
    state.counters["oversteps"] = static_cast<double>(oversteps) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(FRAMES));
}
BENCHMARK(BM_DetectorChain)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
