// The on-board processing chain over the 500 km synthetic ride fed frame by frame as ride control feeds it: every
// frame through the pre-chain, the evaluation network with the on-board stages, the express detection, the graph
// sheets (not printed), the workbooks and the parameter writer into the ride directory, the four results taken
// after each frame; then the end of the section. Frames per second (items_per_second) on one core; "realtime" is
// that against the 333 frames a second of a car at 300 km/h, printed beside its aim "realtime_aim", 300, on the wall
// clock; "realtime_cpu" is the same rate over the processor time of the chain's thread alone (the benchmark's thread),
// which a machine shared with other loads leaves as it is. Of the chain's wall-clock time, "runqueue_s" is what its
// thread spent ready to run without a processor (the machine's load), "blocked_s" what it spent waiting for its
// helpers, the disk or a lock, s.
// "rss_growth_kb": resident memory after the ride less before it (the ride file's channels loaded before), which
// should stay flat.
// "overstep_lag_m" and "km_lag_m" (mean and "_max"): how far the car had gone past an overstep's end, or past a
// kilometre's end, when its row came out of the chain, m; the aims are 100 m and 1000 m (the frames are
// at the ride's step whatever the speed, so the distance is that of a car at 300 km/h).
//
// BM_RowsBehindTheNewestFrame: the test kit's passport with its track objects and the defects of its sample ride, sent
// as a car at 300 km/h sends it, each frame decoded, cleaned and released in its batches by the measurement collector
// and bound by the coordinate binder, then through the chain as ride control feeds it. "overstep_lag_m" and "km_lag_m"
// (mean and "_max"): how far the newest frame received was past an overstep's end, or past a kilometre's end, when
// its row came out of the chain, m, whose aim is 100 m for the oversteps; "collector_hold_m": how far the newest
// frame received was past the frame the chain took, on the mean.
//
// BM_RideFileAtStop writes the section of that ride into a ride file, as the stop does; its aim is under 30 s.

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "LongRide.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VWayMarkerCollectors.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/correction/RideParameterLoads.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VFrameRecordSource.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VKESPKmData.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VCoordBinder.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VMeasureCollector.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/chain/VKespProcessingChain.h"
#include "kesp/chain/WriteRideFile.h"

namespace
{
namespace fs = std::filesystem;
using longride::Folder;
using longride::REAL_TIME_FRAMES;
using longride::ResidentKilobytes;
using longride::Ride;
using longride::RideFile;

// Times real time the on-board chain is to run at, at least.
constexpr double REAL_TIME_AIM = 300;

// The distances between the car and the rows it was given, m.
struct VLag
{
    double sum = 0;
    double most = 0;
    std::uint64_t count = 0;

    void Add(double metres)
    {
        sum += metres;
        most = std::max(most, metres);
        ++count;
    }
    double Mean() const { return count > 0 ? sum / static_cast<double>(count) : 0; }
    void Report(benchmark::State& state, const std::string& name) const
    {
        state.counters[name] = Mean();
        state.counters[name + "_max"] = most;
    }
};

// The processor time of the calling thread, s.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The time the calling thread has spent ready to run while it waited for a processor, s; 0 without the scheduler's
// statistics.
double RunQueueSeconds()
{
    std::ifstream statistics("/proc/thread-self/schedstat");
    double running = 0;
    double waiting = 0;
    statistics >> running >> waiting;
    return waiting * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

VRideDirectory Directory()
{
    return VRideDirectory(Folder() / "rides", static_cast<std::uint32_t>(getpid()));
}

void BM_ProcessingChain(benchmark::State& state)
{
    longride::SetChainOptions();
    VDataSet data;
    if (!data.Open(platform::ToWide(RideFile()), VFileOpenMode::Read) || !LoadRequiredParameters(data))
    {
        state.SkipWithError("the ride file does not open");
        return;
    }
    LoadEvaluationParameters(data, true);
    VAprinfo aprinfo;
    Ride().FillAprinfo(aprinfo);
    VKespRideDescr description;
    description.rideTime = VDateTime::Now();
    description.route.emplace_back();
    const VFrameRecordSource records(data);
    std::uint64_t frames = 0;
    double growth = 0;
    VLag overstepLag;
    VLag kmLag;
    double chainSeconds = 0;
    double queuedSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state)
    {
        const double before = ResidentKilobytes();
        const double started = ThreadSeconds();
        const double queued = RunQueueSeconds();
        const double wall = WallSeconds();
        VKespProcessingChain chain(platform::ToWide(Folder() / "temp"), L"сеть", Directory());
        chain.Build(aprinfo, description, 0);
        for (std::uint64_t i = 0; i < data.GetFrameCount(); ++i)
        {
            const VKespParameterPtr frame = records.Make(aprinfo, i);
            chain.ProcessFrame(*frame);
            const double car = frame->absCoord;
            for (const VBasicOverstepPtr& overstep : chain.TakeOversteps())
                overstepLag.Add(std::fabs(car - overstep->GetEnd()));
            benchmark::DoNotOptimize(chain.TakeExpressOversteps());
            for (const VKESPKmDataPtr& km : chain.TakeKmData())
                kmLag.Add(std::fabs(car - km->GetAbsEnd()));
            benchmark::DoNotOptimize(chain.TakeZazorValues());
            chain.ClearResults();
        }
        chain.FinishRide();
        chain.FinalizeSections();
        chainSeconds += ThreadSeconds() - started;
        queuedSeconds += RunQueueSeconds() - queued;
        wallSeconds += WallSeconds() - wall;
        growth = ResidentKilobytes() - before;
        frames += data.GetFrameCount();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(frames) / REAL_TIME_FRAMES, benchmark::Counter::kIsRate);
    state.counters["realtime_aim"] = REAL_TIME_AIM;
    state.counters["realtime_cpu"] = static_cast<double>(frames) / REAL_TIME_FRAMES / chainSeconds;
    state.counters["runqueue_s"] = queuedSeconds;
    state.counters["blocked_s"] = wallSeconds - chainSeconds - queuedSeconds;
    state.counters["rss_growth_kb"] = growth;
    overstepLag.Report(state, "overstep_lag_m");
    kmLag.Report(state, "km_lag_m");
}
BENCHMARK(BM_ProcessingChain)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_RowsBehindTheNewestFrame(benchmark::State& state)
{
    longride::SetChainOptions();
    const testkit::VSyntheticRide ride = PassportRide();
    const std::uint64_t count = PassportRideFrames(ride);
    const std::vector<VFrameBytes> stream = RideFramesAt300(ride, count, 9);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    CollectPassportMarkers(aprinfo.markers_passport, aprinfo);
    VKespRideDescr description;
    description.rideTime = VDateTime::Now();
    description.route.emplace_back();
    VStartPointConfirmation confirmation;
    const threads::flag stop;
    VLag overstepLag;
    VLag kmLag;
    VLag hold;
    for (auto _ : state)
    {
        VKespProcessingChain chain(platform::ToWide(Folder() / "temp"), L"сеть", Directory());
        chain.Build(aprinfo, description, 0);
        VMeasureCollector collector(false);
        VCoordBinder binder(description.settings, confirmation, stop);
        binder.StartSection(aprinfo, 0, aprinfo.GetAbsCoord(VWayCoord(1, 1)), aprinfo.GetAbsCoord(VWayCoord(12, 500)),
                            1, false, false);
        double newest = 0;
        const auto evaluate = [&]
        {
            for (; collector.HasData(); collector.Pop())
                binder.Put(collector.Front());
            while (binder.GetReadyCount() > 0)
            {
                const VKespParameter record = binder.TakeRecord();
                hold.Add(newest - record.absCoord);
                chain.ProcessFrame(record);
                for (const VBasicOverstepPtr& overstep : chain.TakeOversteps())
                    overstepLag.Add(std::fabs(newest - overstep->GetEnd()));
                for (const VKESPKmDataPtr& km : chain.TakeKmData())
                    kmLag.Add(std::fabs(newest - km->GetAbsEnd()));
                chain.ClearResults();
            }
        };
        for (std::uint64_t i = 0; i < count; ++i)
        {
            collector.Put(DecodeMeasurementFrame(VMeasurementFrame(stream[i])));
            newest = ride.GetCoord(i);
            while (collector.Release(false))
                evaluate();
        }
        while (collector.Release(true))
            evaluate();
        chain.FinishRide();
        chain.FinalizeSections();
    }
    overstepLag.Report(state, "overstep_lag_m");
    kmLag.Report(state, "km_lag_m");
    state.counters["collector_hold_m"] = hold.Mean();
}
BENCHMARK(BM_RowsBehindTheNewestFrame)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Needs the section that BM_ProcessingChain left.
void BM_RideFileAtStop(benchmark::State& state)
{
    const VRideDirectory directory = Directory();
    if (directory.ListTempSections(true).empty())
    {
        state.SkipWithError("no finalized section: run BM_ProcessingChain first");
        return;
    }
    std::uint32_t frames = 0;
    for (auto _ : state)
    {
        const std::vector<VWrittenRideFile> written =
            WriteRideFiles(directory, platform::ToWide(Folder() / "files"), platform::ToWide(Folder() / "files"));
        if (written.empty() || !written.front().written)
        {
            state.SkipWithError("the ride file was not written");
            return;
        }
        frames = written.front().frameCount;
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_RideFileAtStop)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
} // namespace
