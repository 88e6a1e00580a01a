// The measuring computer's frames into the on-board program, in frames per second (items_per_second). The car
// sends a frame every 0.25 m, about 333 frames a second at 300 km/h. The aims: decoding at least a million frames a
// second on one core; the receivers far ahead of 333 frames a second, from a fast replay of a long .inm file and from
// a loopback stream, with the queue drained as the ride control drains it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VKespReceiverASIO.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/acquisition/tests/VTestMeasuringComputer.h"

namespace
{

// 25 km of ride at a frame every 0.25 m.
constexpr std::uint64_t LONG_RIDE_FRAMES = 100000;

const std::vector<VFrameBytes>& RideStream(int version)
{
    static std::vector<std::vector<VFrameBytes>> streams(10);
    std::vector<VFrameBytes>& stream = streams[static_cast<std::size_t>(version)];
    if (stream.empty())
    {
        testkit::VSyntheticRide ride;
        ride.SetKilometres(100, std::vector<double>(26, 1000.0));
        stream = RideFrames(ride, 0, LONG_RIDE_FRAMES, version);
    }
    return stream;
}

// Decoding alone, one frame after another, for the format versions 3, 6 and 9 (version 9 reads the two offsets of
// the system coordinate on every frame).
void BM_DecodeFrame(benchmark::State& state)
{
    const std::vector<VFrameBytes>& stream = RideStream(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state)
    {
        VKespImportedParameter record = DecodeMeasurementFrame(VMeasurementFrame(stream[i]));
        benchmark::DoNotOptimize(record);
        i = i + 1 == stream.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_DecodeFrame)->Arg(3)->Arg(6)->Arg(9);

// The decoded frame made into the chain's frame record, as the collector does for every frame.
void BM_MakeKespParameter(benchmark::State& state)
{
    const VKespImportedParameter record = DecodeMeasurementFrame(VMeasurementFrame(RideStream(9)[1000]));
    for (auto _ : state)
    {
        VKespParameter chainRecord = MakeKespParameter(record);
        benchmark::DoNotOptimize(chainRecord);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MakeKespParameter);

std::uint64_t Drain(VKespReceiverASIO& receiver, std::uint64_t count)
{
    std::uint64_t taken = 0;
    while (taken < count)
    {
        const std::size_t n = receiver.TakeFrames().size();
        taken += n;
        if (n == 0)
            threads::sleep_ms(0);
    }
    return taken;
}

// The fast replay of a long .inm file through the receiver into the queue, drained until the end of the file.
void BM_FastReplay(benchmark::State& state)
{
    const std::filesystem::path file = TemporaryScratchPath("frame-decode-bench-", ".inm");
    WriteInmFile(file, RideStream(9));
    VFrameSource source;
    source.kind = VFrameSourceKind::FastFile;
    source.file = platform::ToWide(file);
    source.lastFrame = LONG_RIDE_FRAMES - 1;
    for (auto _ : state)
    {
        VKespReceiverASIO receiver;
        if (!receiver.Start(source))
        {
            state.SkipWithError("the file does not open");
            break;
        }
        benchmark::DoNotOptimize(Drain(receiver, LONG_RIDE_FRAMES));
        receiver.Stop();
    }
    std::filesystem::remove(file);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * LONG_RIDE_FRAMES));
    state.counters["x_333_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * LONG_RIDE_FRAMES) / 333.0,
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FastReplay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The network receiver reading a loopback stream sent as fast as it is read.
void BM_LoopbackStream(benchmark::State& state)
{
    const std::vector<VFrameBytes>& stream = RideStream(9);
    for (auto _ : state)
    {
        VTestMeasuringComputer computer(stream, {}, 0);
        VKespReceiverASIO receiver;
        VFrameSource source;
        source.host = L"127.0.0.1";
        source.service = std::to_string(computer.Port());
        receiver.Start(source);
        benchmark::DoNotOptimize(Drain(receiver, stream.size()));
        receiver.Stop();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["x_333_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * stream.size()) / 333.0,
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoopbackStream)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
