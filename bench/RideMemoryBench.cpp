// The memory of the on-board program over a long ride: the 500 km synthetic ride (a frame every 0.25 m, its frames
// marked 300 km/h, the rails' gaps only at their joints every 25 m as on real track) streamed by the measuring computer
// of the tests on loopback into the ride control, which runs it as in the program (receiver, collector, binder,
// position analyser, coordinate server and processing chain), the messages taken out as the main window's timer takes
// them. The measuring computer sends no more than a kilometre ahead of the frames the ride has bound, as a car cannot
// outrun its own ride; frames go as fast as the ride takes them, not at the car's pace. "heap_mb_at_<N>km": the least
// heap in use over the last FloorSpan before the ride has bound N km (50, half the ride and its end), MB: the graph
// sheets' pages in drawing come and go by tens of MB a kilometre, and what stays is under them; "rss_mb_at_<N>km": the
// resident memory at N km, MB. The run fails when the heap grew by more than 20 MB from 50 km to the end. The argument
// is the length of the ride, km (at least 100): `scripts/bench ride_memory_bench
// --benchmark_filter=/100` rides a fifth of the ride; the whole ride takes some minutes.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LongRide.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VWayMarkerCollectors.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/acquisition/tests/VTestMeasuringComputer.h"
#include "kesp/control/VKespRideControl.h"

namespace
{
using namespace std::chrono_literals;
using longride::Folder;
using longride::Ride;

constexpr int FrameVersion = 9;
constexpr double FramesAhead = 4000; // a kilometre
constexpr double RailLength = 25;    // m, a joint of both rails at each
constexpr double FirstMark = 50000;  // m
constexpr double FloorSpan = 5000;   // m
constexpr double MostGrowth = 20;    // MB, from the first mark to the end
constexpr auto TimerPeriod = 100ms;  // the main window's timer
constexpr double Megabyte = 1024.0 * 1024.0;

double HeapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / Megabyte;
}

// A network ride over the whole long ride, bound at its first frame.
std::shared_ptr<VKespRideDescr> Description(std::uint16_t port, double kilometres)
{
    auto description = std::make_shared<VKespRideDescr>();
    description->sourceKind = SourceNetwork;
    description->rideTime = VDateTime::Now();
    description->settings.Sensor.value = L"127.0.0.1";
    description->settings.SensorPort.value = port;
    description->settings.SensorCoord.value = false;
    description->settings.StartFromButton.value = false;
    description->kmDirection = 1;
    description->startPosition = VWayCoord(1, 0);
    VRideSection section(std::make_shared<VDirWay>(), std::make_shared<VWayPoint>(), std::make_shared<VWayPoint>());
    section.start->kind = PointWayStart;
    section.start->position = VWayCoord(1, 0);
    section.end->kind = PointWayEnd;
    section.end->position = VWayCoord(static_cast<std::int32_t>(kilometres), 999);
    section.aprinfo = std::make_shared<VAprinfo>();
    Ride().FillAprinfo(*section.aprinfo);
    CollectPassportMarkers(section.aprinfo->markers_passport, *section.aprinfo);
    description->route.push_back(section);
    return description;
}

// The heap and the resident memory once the ride has bound the given path, m.
struct VMark
{
    double path;
    std::string name;
    double heap = 0;
    double resident = 0;
    bool taken = false;
};

void BM_RideMemory(benchmark::State& state)
{
    longride::SetChainOptions();
    const testkit::VSyntheticRide& ride = Ride();
    const double kilometres = static_cast<double>(state.range(0));
    const auto count = static_cast<std::size_t>(kilometres * 1000 / ride.GetStep());
    std::vector<VMark> marks;
    for (const double km : {FirstMark / 1000, kilometres / 2, kilometres})
        marks.push_back({km * 1000 - 2 * ride.GetStep(), std::to_string(static_cast<int>(km)) + "km"});
    for (auto _ : state)
    {
        VTestMeasuringComputer computer(
            count, [&](std::size_t i) { return RailJointFrameAt300(ride, 0, i, FrameVersion, RailLength); }, 0);
        VCoordServerSettings server;
        server.address = L"127.0.0.1";
        server.port = 0;
        VKespRideControl control(platform::ToWide(Folder() / "temp"), server,
                                 VRideDirectory(Folder() / "rides", static_cast<std::uint32_t>(getpid())));
        if (!control.coordServer.Start() || !control.StartRide(Description(computer.Port(), kilometres)))
        {
            state.SkipWithError("the ride does not start");
            return;
        }
        for (VMark& mark : marks)
        {
            mark.heap = HeapInUseMegabytes();
            for (double path = 0; (path = control.distance.Get()) < mark.path && !control.failed.is_set();)
            {
                computer.Allow(static_cast<std::size_t>(path / ride.GetStep() + FramesAhead));
                std::this_thread::sleep_for(TimerPeriod);
                control.messages.Modify([](std::deque<VKespMessageData>& messages) { messages.clear(); });
                if (path < mark.path - FloorSpan)
                    mark.heap = HeapInUseMegabytes();
                else
                    mark.heap = std::min(mark.heap, HeapInUseMegabytes());
            }
            mark.resident = longride::ResidentKilobytes() / 1024;
            mark.taken = !control.failed.is_set();
        }
        control.RequestStop();
        while (!control.decodingFinished.is_set() && !control.failed.is_set())
            std::this_thread::sleep_for(TimerPeriod);
        control.StopRide();
    }
    for (const VMark& mark : marks)
    {
        if (!mark.taken)
        {
            state.SkipWithError(("the ride failed before " + mark.name).c_str());
            return;
        }
        state.counters["heap_mb_at_" + mark.name] = mark.heap;
        state.counters["rss_mb_at_" + mark.name] = mark.resident;
    }
    const double growth = marks.back().heap - marks.front().heap;
    state.counters["heap_growth_mb"] = growth;
    if (growth > MostGrowth)
        state.SkipWithError(("the heap grew by " + std::to_string(growth) + " MB after the first 50 km").c_str());
}
BENCHMARK(BM_RideMemory)->Arg(100)->Arg(500)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
} // namespace
