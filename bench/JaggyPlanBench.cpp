/*
 * Times how long a data set takes to derive irregularity series and overstep lists from one
 * synthetic ride shared by both benchmarks. The first call of RidePath() sets the options and
 * writes the ride; later calls only return its path. Each iteration opens the file in a new data
 * set and loads the inputs with the clock paused, so neither the writing nor the inputs count.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "BenchRun.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

// The plan irregularities of a 100 km ride at 160 km/h (400,001 frames) with the plan offset ready, and their
// overstep lists with the irregularities and accelerations ready: the costs of the data set's own steps.
namespace
{
const std::filesystem::path& RidePath()
{
    static const std::filesystem::path path = []
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        const std::filesystem::path file = BenchScratchFolder() / "jaggy-plan.c4f";
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        // A hundred lengths of 1000 m make 100,000 m, or 100,000 / 0.25 + 1 = 400,001 frames; the
        // speed section ends at 100,001, a metre beyond the last.
        ride.SetKilometres(100, std::vector<double>(100, 1000));
        ride.AddSpeed({0, 100001, 160, 90});
        ride.Write(file);
        return file;
    }();
    return path;
}

void BM_JaggyPlanSeries(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        VDataSet dataSet;
        dataSet.Open(platform::ToWide(RidePath()), VFileOpenMode::Read);
        dataSet.Load(PRM_PLAN_OFFSET);
        dataSet.Load(PRM_PLAN_ELEM_LIST);
        state.ResumeTiming();
        benchmark::DoNotOptimize(dataSet.Load(PRM_JAGGY_PLAN));
        benchmark::DoNotOptimize(dataSet.Load(PRM_JAGGY_ACCELERATION_HORIZONTAL));
    }
}
BENCHMARK(BM_JaggyPlanSeries)->Unit(benchmark::kMillisecond);

void BM_JaggyPlanOversteps(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        VDataSet dataSet;
        dataSet.Open(platform::ToWide(RidePath()), VFileOpenMode::Read);
        // Loaded before the clock resumes; otherwise the work for these inputs would be charged to
        // the overstep lists.
        dataSet.Load(PRM_JAGGY_ACCELERATION_HORIZONTAL);
        dataSet.Load(PRM_MODEL_PLAN_ELEM_LIST);
        state.ResumeTiming();
        benchmark::DoNotOptimize(dataSet.Load(PRM_JAGGY_PLAN_OVERSTEP));
        benchmark::DoNotOptimize(dataSet.Load(PRM_ACCELERATION_HORIZONTAL_OVERSTEP));
    }
}
BENCHMARK(BM_JaggyPlanOversteps)->Unit(benchmark::kMillisecond);
} // namespace
