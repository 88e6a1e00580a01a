// The re-decoding of a 500 km synthetic ride file (a frame every 0.25 m, 2 million frames, a curve every 5 km and
// a defect every 250 m), everything it does: the loads, every stage of the evaluation network, the kilometre
// scoring, the result pages, the tables and the workbooks; sheets off. Frames per second (items_per_second) on one
// core; "realtime" is that against the 333 frames a second of a car at 300 km/h, whose aim is at least 300.
//
// The run without the repair estimate keeps nothing per kilometre, so its memory stays flat over the ride
// ("rss_growth_kb": resident memory after the run less before it, the ride's parameters loaded before). The repair
// estimate keeps every kilometre's results, frames included, for its caller: "rss_per_km_kb" is its resident
// memory growth per kilometre.
//
// The run writes its output folder under the working folders of the run's scratch home (bench/BenchRun.h).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "LongRide.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/correction/RideParameterLoads.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
namespace fs = std::filesystem;

using longride::Folder;
using longride::REAL_TIME_FRAMES;
using longride::ResidentKilobytes;
using longride::Ride;
using longride::RideFile;

void RunRedecode(benchmark::State& state, bool repairMode)
{
    RideFile();
    VDetectOptions::Instance().SetDefaults();
    VDetectOptions::SetInitialized();
    VCalcOptions::Instance().SetDefaults();
    VCalcOptions::SetInitialized();
    // The synthetic ride records the standard gauge channel only.
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
    std::uint64_t frames = 0;
    double growth = 0;
    std::size_t kms = 0;
    std::size_t oversteps = 0;
    for (auto _ : state)
    {
        VDataSet data;
        if (!data.Open(platform::ToWide(RideFile()), VFileOpenMode::Read))
        {
            state.SkipWithError("the ride file does not open");
            return;
        }
        VAprinfo aprinfo;
        Ride().FillAprinfo(aprinfo);
        std::vector<VBasicOverstepPtr> overstepsOut;
        std::vector<VKESPKmDataPtr> kmResults;
        std::vector<VPicture> images;
        std::wstring output;
        std::wstring imageFolder;
        // The loads are the ride's own memory, whatever the evaluation keeps; those RedecodeRide makes again find
        // the parameters loaded.
        LoadRequiredParameters(data);
        LoadEvaluationParameters(data, true);
        const double before = ResidentKilobytes();
        if (!RedecodeRide(false, repairMode, false, data, aprinfo, nullptr, 0, UINT64_MAX, overstepsOut, kmResults,
                          images, output, imageFolder, {}))
        {
            state.SkipWithError("the re-decoding failed");
            return;
        }
        growth = ResidentKilobytes() - before;
        frames += data.GetFrameCount();
        kms = kmResults.size();
        oversteps = overstepsOut.size();
        state.PauseTiming();
        std::error_code error;
        fs::remove_all(platform::ToPath(output), error);
        RemoveRecalcFolder(imageFolder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(frames) / REAL_TIME_FRAMES, benchmark::Counter::kIsRate);
    if (repairMode)
    {
        state.counters["rss_per_km_kb"] = kms ? growth / static_cast<double>(kms) : 0;
        state.counters["oversteps"] = static_cast<double>(oversteps);
    }
    else
        state.counters["rss_growth_kb"] = growth;
}

void BM_RedecodeRide(benchmark::State& state)
{
    RunRedecode(state, false);
}
BENCHMARK(BM_RedecodeRide)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_RedecodeRideRepairEstimate(benchmark::State& state)
{
    RunRedecode(state, true);
}
BENCHMARK(BM_RedecodeRideRepairEstimate)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
} // namespace
