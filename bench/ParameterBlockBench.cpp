// Parameter arrays of a ride of 2 million frames against the ride data file's own block layer:
// - saving and loading every float channel as its block, in MB/s, beside the plain block write and read of the
//   same bytes (the parameter adds the copy into its values and the mask reset);
// - sliding-window statistics over the whole ride, in points per second: the median and the standard deviation
//   slide their windows as the mean slides its sum, so the sliding mean is their reference; the Direct forms
//   compute every window afresh, as the statistics did before their windows slid.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/params/SlidingWindows.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

namespace
{

constexpr std::uint64_t FRAME_COUNT = 2'000'000;
// The measured float channels of a ride, from the course to the longitudinal acceleration.
constexpr std::int32_t FIRST_CHANNEL = PRM_KURS;
constexpr std::int32_t LAST_CHANNEL = PRM_USK_LINEAR;
// Point step along the ride, m, and the window of the statistics, m.
constexpr double STEP = 0.25;
constexpr double WINDOW = 20.0;

// A ride file in a folder of its own under the temporary folder, removed at the end.
class BenchFile
{
public:
    BenchFile()
    {
        folder = TemporaryScratchPath("tg-bench-", RandomScratchRest());
        std::filesystem::create_directories(folder);
    }
    ~BenchFile()
    {
        file.Close();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;

    // A new, empty ride file in place of the last one.
    VBaseDataFile& Recreate()
    {
        file.Close();
        std::filesystem::remove(Path());
        file.Open(platform::ToWide(Path()), VFileOpenMode::Create);
        return file;
    }
    VBaseDataFile& File() { return file; }

private:
    std::filesystem::path Path() const { return folder / "ride.c4f"; }

    std::filesystem::path folder;
    VBaseDataFile file;
};

std::vector<std::unique_ptr<VParameter>> MakeChannels()
{
    std::vector<std::unique_ptr<VParameter>> channels;
    for (std::int32_t code = FIRST_CHANNEL; code <= LAST_CHANNEL; ++code)
    {
        auto channel = std::make_unique<VParameter>();
        channel->Create(FRAME_COUNT, 0, 0.0f);
        for (std::uint64_t i = 0; i < FRAME_COUNT; ++i)
            channel->GetItem(i) = static_cast<float>(code + std::sin(static_cast<double>(i) * 0.001));
        channels.push_back(std::move(channel));
    }
    return channels;
}

std::int64_t ChannelBytes()
{
    return static_cast<std::int64_t>(LAST_CHANNEL - FIRST_CHANNEL + 1) * static_cast<std::int64_t>(FRAME_COUNT) *
           static_cast<std::int64_t>(sizeof(float));
}

void SaveFloatParameters(benchmark::State& state)
{
    const auto channels = MakeChannels();
    BenchFile bench;
    for (auto _ : state)
    {
        state.PauseTiming();
        VBaseDataFile& file = bench.Recreate();
        state.ResumeTiming();
        for (std::int32_t code = FIRST_CHANNEL; code <= LAST_CHANNEL; ++code)
        {
            if (!channels[static_cast<std::size_t>(code - FIRST_CHANNEL)]->Save(file, GetParameterDataType(code)))
                state.SkipWithError("save failed");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * ChannelBytes());
}

// The same bytes as plain blocks of the ride data file: the floor under SaveFloatParameters.
void WriteFloatBlocks(benchmark::State& state)
{
    const auto channels = MakeChannels();
    BenchFile bench;
    const std::uint64_t size = FRAME_COUNT * sizeof(float);
    for (auto _ : state)
    {
        state.PauseTiming();
        VBaseDataFile& file = bench.Recreate();
        state.ResumeTiming();
        for (std::int32_t code = FIRST_CHANNEL; code <= LAST_CHANNEL; ++code)
        {
            VDataBlock block;
            std::uint64_t position = 0;
            const bool written =
                block.Create(GetParameterDataType(code), VElementType::Float, size, FRAME_COUNT, sizeof(float), 0,
                             VBlockLayout::Records, VBlockCompression::Plain) &&
                block.WriteBytes(channels[static_cast<std::size_t>(code - FIRST_CHANNEL)]->GetValues().data(), size,
                                 position) &&
                block.Write(file);
            if (!written)
                state.SkipWithError("block write failed");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * ChannelBytes());
}

// A ride file that holds every float channel.
void FillRide(BenchFile& bench)
{
    VBaseDataFile& file = bench.Recreate();
    const auto channels = MakeChannels();
    for (std::int32_t code = FIRST_CHANNEL; code <= LAST_CHANNEL; ++code)
        channels[static_cast<std::size_t>(code - FIRST_CHANNEL)]->Save(file, GetParameterDataType(code));
}

void LoadFloatParameters(benchmark::State& state)
{
    BenchFile bench;
    FillRide(bench);
    std::vector<VParameter> channels(static_cast<std::size_t>(LAST_CHANNEL - FIRST_CHANNEL + 1));
    for (auto _ : state)
    {
        for (std::int32_t code = FIRST_CHANNEL; code <= LAST_CHANNEL; ++code)
        {
            VParameter& channel = channels[static_cast<std::size_t>(code - FIRST_CHANNEL)];
            // A loaded array would succeed without reading.
            channel.Unload();
            if (!channel.Load(bench.File(), GetParameterDataType(code)))
                state.SkipWithError("load failed");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * ChannelBytes());
}

// The same blocks read into block buffers that own a copy: the floor under LoadFloatParameters.
void ReadFloatBlocks(benchmark::State& state)
{
    BenchFile bench;
    FillRide(bench);
    for (auto _ : state)
    {
        for (std::int32_t code = FIRST_CHANNEL; code <= LAST_CHANNEL; ++code)
        {
            VDataBlock block;
            if (!block.LoadByType(bench.File(), GetParameterDataType(code), VPayloadUse::Copy))
                state.SkipWithError("block read failed");
            benchmark::DoNotOptimize(block.GetData());
            bench.File().UnmapBlockByType(static_cast<std::uint32_t>(GetParameterDataType(code)));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * ChannelBytes());
}

// A level channel along a ride of FRAME_COUNT points at STEP metres, its coordinate beside it.
struct Ride
{
    Ride()
    {
        coords.Create(FRAME_COUNT, 0, 0.0);
        level.Create(FRAME_COUNT, 0, 0.0f);
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0.0f, 2.0f);
        for (std::uint64_t i = 0; i < FRAME_COUNT; ++i)
        {
            coords.GetItem(i) = static_cast<double>(i) * STEP;
            level.GetItem(i) =
                30.0f + 20.0f * static_cast<float>(std::sin(static_cast<double>(i) * 1e-4)) + noise(random);
        }
        level.ResetCaches();
    }

    VAbsCoordData coords;
    VParameter level;
};

// Each iteration sums perFrame over every point of the ride.
template <typename PerFrame> void SumOverFrames(benchmark::State& state, PerFrame perFrame)
{
    for (auto _ : state)
    {
        double total = 0;
        for (std::uint64_t i = 0; i < FRAME_COUNT; ++i)
            total += perFrame(i);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * FRAME_COUNT));
}

void SlidingMean(benchmark::State& state)
{
    Ride ride;
    SumOverFrames(state, [&ride](std::uint64_t i) { return ride.level.GetMeanAround(i, WINDOW, ride.coords); });
}

void SlidingMedian(benchmark::State& state)
{
    Ride ride;
    SumOverFrames(state,
                  [&ride](std::uint64_t i)
                  {
                      const zel::interval<std::uint64_t> range =
                          ride.coords.GetIndexRange(ride.coords.GetItem(i), WINDOW, VClamp::On);
                      return ride.level.GetMedian(range.left, range.right);
                  });
}

void SlidingMedianDirect(benchmark::State& state)
{
    Ride ride;
    SumOverFrames(state,
                  [&ride](std::uint64_t i)
                  {
                      const zel::interval<std::uint64_t> range =
                          ride.coords.GetIndexRange(ride.coords.GetItem(i), WINDOW, VClamp::On);
                      return ValueAtRankDirect(ride.level.GetValues(), range.left, range.right,
                                               (range.right - range.left + 1) / 2);
                  });
}

void SlidingStdDev(benchmark::State& state)
{
    Ride ride;
    SumOverFrames(state,
                  [&ride](std::uint64_t i) {
                      return ride.level.GetStdDevAround(i, WINDOW, ride.coords,
                                                        ride.level.GetMeanAround(i, WINDOW, ride.coords));
                  });
}

// The same window as GetStdDevAround takes (the ride is long enough for every window of it to lie inside).
void SlidingStdDevDirect(benchmark::State& state)
{
    Ride ride;
    SumOverFrames(state,
                  [&ride](std::uint64_t i)
                  {
                      const double mean = ride.level.GetMeanAround(i, WINDOW, ride.coords);
                      const double x = ride.coords.GetItem(i);
                      const std::uint64_t a = ride.coords.FindIndex(x - WINDOW / 2, VClamp::On);
                      const std::uint64_t b = ride.coords.FindIndex(x + WINDOW / 2, VClamp::On);
                      if (!(a < b))
                          return 0.0;
                      return std::sqrt(SumOfSquaresDirect(ride.level.GetValues(), a, b, mean) /
                                       static_cast<double>(b - a + 1));
                  });
}

} // namespace

BENCHMARK(SaveFloatParameters)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFloatBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFloatParameters)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFloatBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(SlidingMean)->Unit(benchmark::kMillisecond);
BENCHMARK(SlidingMedian)->Unit(benchmark::kMillisecond);
BENCHMARK(SlidingMedianDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(SlidingStdDev)->Unit(benchmark::kMillisecond);
BENCHMARK(SlidingStdDevDirect)->Unit(benchmark::kMillisecond);
