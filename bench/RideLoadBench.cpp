// Loading a ride is linear in its frames whatever its values. The deviation statistics and the gauge difference
// of a test-kit ride (0.25 m a frame) of 100,000 and 400,000 frames, loaded through the data set:
// - a normal ride;
// - the same ride with every float channel recorded as zeros (sensors not fitted);
// - the same ride whose coordinate never advances (a damaged file);
// - the same ride whose coordinate goes back and forth between two places 7.5 m apart, so that the windows of
//   neighbouring frames lie far apart (a hostile file);
// - the same ride whose coordinate starts again every 4,000 frames (a recorder that counts metres within the
//   kilometre);
// - the same ride whose coordinate is random over the ride's span (a damaged file).
// Each should take about four times as long at the larger size, and the zero, the standing, the zig-zag, the
// sawtooth and the random rides no more than twice as long as the normal one of their size.
// And the rail-gap list of a ride (block 300, a tag tree) of 1,000 and 8,000 records loaded through the list's
// own Load: eight times as long for the larger.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchRun.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VFeatureMark.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
enum class VRideKind
{
    Normal,
    ZeroChannels,
    StandingCoordinate,
    ZigZagCoordinate,
    SawtoothCoordinate,
    RandomCoordinate,
};

testkit::VSyntheticRide MakeRide(std::uint64_t frames)
{
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(1, std::vector<double>(static_cast<std::size_t>(frames / 4000), 1000));
    ride.AddChannel(PRM_WIDTH_FRONT);
    return ride;
}

// The ride of the kind and size, written on first use.
std::filesystem::path RidePath(VRideKind kind, std::uint64_t frames)
{
    static std::map<std::pair<VRideKind, std::uint64_t>, std::filesystem::path> written;
    const auto key = std::make_pair(kind, frames);
    if (const auto found = written.find(key); found != written.end())
        return found->second;
    const std::filesystem::path path = BenchScratchFolder() / ("ride-" + std::to_string(static_cast<int>(kind)) + "-" +
                                                               std::to_string(frames) + ".c4f");
    const testkit::VSyntheticRide ride = MakeRide(frames);
    ride.Write(path);
    const std::uint64_t n = ride.GetFrameCount();
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    if (kind == VRideKind::ZeroChannels)
    {
        VParameter zeros;
        zeros.Create(n, 1, 0.0f);
        for (std::int32_t code : {PRM_KURS, PRM_LEVEL, PRM_CURV, PRM_WIDTH, PRM_WIDTH_FRONT, PRM_PIT_LEFT,
                                  PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_WEAR_LEFT, PRM_WEAR_RIGHT})
            zeros.Save(file, GetParameterDataType(code));
    }
    if (kind == VRideKind::StandingCoordinate)
    {
        VAbsCoordData standing;
        standing.Create(n, 1, ride.GetCoord(n / 2));
        standing.Save(file, GetParameterDataType(PRM_ABS_COORD));
    }
    if (kind == VRideKind::ZigZagCoordinate)
    {
        // Even frames at the first place, odd ones 7.5 m on, the last 5 m on: a window around the first place
        // holds the whole ride, one around the second about half of it.
        const double base = ride.GetCoord(0);
        VAbsCoordData zigZag;
        zigZag.Create(n, 1, base);
        for (std::uint64_t i = 0; i < n; ++i)
            zigZag.GetItem(i) = base + (i + 1 == n ? 5.0 : i % 2 == 1 ? 7.5 : 0.0);
        zigZag.Save(file, GetParameterDataType(PRM_ABS_COORD));
    }
    if (kind == VRideKind::SawtoothCoordinate || kind == VRideKind::RandomCoordinate)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<double> place(ride.GetCoord(0), ride.GetCoord(n - 1));
        VAbsCoordData coords;
        coords.Create(n, 1, 0.0);
        for (std::uint64_t i = 0; i < n; ++i)
            coords.GetItem(i) = kind == VRideKind::SawtoothCoordinate ? ride.GetCoord(i % 4000) : place(random);
        coords.Save(file, GetParameterDataType(PRM_ABS_COORD));
    }
    file.Close();
    written.emplace(key, path);
    return path;
}

template <VRideKind kind> void BM_RideLoad(benchmark::State& state)
{
    VDetectOptions::SetInitialized();
    VCalcOptions::SetInitialized();
    const auto frames = static_cast<std::uint64_t>(state.range(0));
    const std::filesystem::path path = RidePath(kind, frames);
    for (auto _ : state)
    {
        VDataSet dataSet;
        if (!dataSet.Open(platform::ToWide(path), VFileOpenMode::Read))
        {
            state.SkipWithError("the ride did not open");
            return;
        }
        // A coordinate that stands, goes back or jumps has no kilometre to give statistics for; its load may
        // fail, but not take long.
        const bool statistics = dataSet.Load(PRM_STATISTICS);
        if (!statistics && (kind == VRideKind::Normal || kind == VRideKind::ZeroChannels))
        {
            state.SkipWithError("the statistics did not load");
            return;
        }
        // The moving means of the level and the curvature, plain and over the ANP base.
        for (std::int32_t code : {PRM_MID_LEVEL, PRM_MID_CURV, PRM_AWMA_LEVEL_LOW, PRM_AWMA_CURV_LOW})
            if (!dataSet.Load(code))
            {
                state.SkipWithError("a moving mean did not load");
                return;
            }
        if (!dataSet.Load(PRM_DIFF_WIDTH))
        {
            state.SkipWithError("the gauge difference did not load");
            return;
        }
        benchmark::DoNotOptimize(dataSet.GetParameter(PRM_DIFF_WIDTH).GetValues().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A ride with a rail-gap list of the given number of records, each with the fields the gap import writes.
std::filesystem::path RailGapRidePath(std::int64_t records)
{
    static std::map<std::int64_t, std::filesystem::path> written;
    if (const auto found = written.find(records); found != written.end())
        return found->second;
    const std::filesystem::path path = BenchScratchFolder() / ("railgaps-" + std::to_string(records) + ".c4f");
    const testkit::VSyntheticRide ride = MakeRide(4000);
    ride.Write(path);
    VFeatureMarkList list;
    for (std::int64_t i = 0; i < records; ++i)
    {
        VFeatureMark mark;
        mark.index = i % 4000;
        VFeatureMark::WriteSyskoor(mark, 1000 + i);
        VFeatureMark::WriteKm(mark, 1);
        VFeatureMark::WriteM(mark, static_cast<double>(i % 1000));
        VFeatureMark::WriteLeft(mark, i % 2 == 0);
        VFeatureMark::WriteTemp(mark, 20);
        VFeatureMark::WriteGaptype(mark, 1);
        VFeatureMark::WriteZazor(mark, 8);
        VFeatureMark::WriteNakltype(mark, 2);
        VFeatureMark::WriteBolt(mark, 0);
        VFeatureMark::WriteSneg(mark, false);
        list.Add(mark);
    }
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    list.Save(file);
    file.Close();
    written.emplace(records, path);
    return path;
}

void BM_RailGapListLoad(benchmark::State& state)
{
    const std::filesystem::path path = RailGapRidePath(state.range(0));
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    for (auto _ : state)
    {
        VFeatureMarkList list;
        if (!list.Load(file) || list.GetCount() != static_cast<std::size_t>(state.range(0)))
        {
            state.SkipWithError("the list did not load whole");
            return;
        }
        benchmark::DoNotOptimize(list.records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK_TEMPLATE(BM_RideLoad, VRideKind::Normal)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RideLoad, VRideKind::ZeroChannels)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RideLoad, VRideKind::StandingCoordinate)
    ->Arg(100'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RideLoad, VRideKind::ZigZagCoordinate)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RideLoad, VRideKind::SawtoothCoordinate)
    ->Arg(100'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RideLoad, VRideKind::RandomCoordinate)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RailGapListLoad)->Arg(1'000)->Arg(8'000)->Unit(benchmark::kMillisecond);
