// The points a graph draws of one screen width (1,920 columns) of a measured parameter over a 500 km ride (a frame
// every 0.25 m, 2 million points), at zooms from the whole ride down to a few hundred metres: the provider finds
// the window with two searches and reduces its points to the extremes of each column once they outnumber the
// columns. Goal: under 5 ms per window at any zoom. The argument is the window's width in metres.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "grlib/providers/VParameterData.h"

namespace
{
constexpr std::uint32_t COLUMNS = 1920;

// The ride written once per run into the temporary folder and opened with its gauge loaded.
struct LongRide
{
    LongRide()
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, std::vector<double>(500, 1000));
        ride.AddSpeed({0, 500000, 120, 80});
        // Widenings every 5 km, so that the columns hold extremes to keep.
        for (double at = 2500; at < 500000; at += 5000)
            ride.AddDefect({PRM_WIDTH, at, 8, 14});
        path = TemporaryScratchPath("tg-bench-columns-", ".c4f");
        ride.Write(path);
        dataSet = std::make_shared<VDataSet>();
        dataSet->Open(platform::ToWide(path), VFileOpenMode::Read);
        width = std::make_unique<VParameterData>(dataSet, PRM_WIDTH);
    }
    ~LongRide()
    {
        width.reset();
        dataSet.reset();
        std::filesystem::remove(path);
    }

    std::filesystem::path path;
    std::shared_ptr<VDataSet> dataSet;
    std::unique_ptr<VParameterData> width;
};

LongRide& Ride()
{
    static LongRide ride;
    return ride;
}

// The window of the width in metres, in the middle of the ride; every point the provider answers is read as the
// line graph reads it (x, y and flags).
void ParameterWindow(benchmark::State& state)
{
    const VParameterData& provider = *Ride().width;
    const double span = static_cast<double>(state.range(0));
    const double middle = (provider.GetMinX() + provider.GetMaxX()) / 2;
    const double left = middle - span / 2;
    const double right = middle + span / 2;
    std::size_t points = 0;
    for (auto _ : state)
    {
        const std::vector<std::uint64_t> indices = provider.GetColumnPoints(left, 0, right, 0, COLUMNS);
        double sum = 0;
        for (std::uint64_t i : indices)
            sum += provider.GetX(i) + provider.GetY(i) + static_cast<double>(provider.GetFlags(i));
        benchmark::DoNotOptimize(sum);
        points = indices.size();
    }
    state.counters["ride_points"] = static_cast<double>(provider.GetCount());
    state.counters["drawn_points"] = static_cast<double>(points);
}
} // namespace

BENCHMARK(ParameterWindow)->Arg(500000)->Arg(50000)->Arg(5000)->Arg(500)->Unit(benchmark::kMillisecond);
