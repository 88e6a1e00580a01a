// Each window statistic of the expression language over a 2-million-point channel (a frame every 0.25 m,
// 500 km of track), in points per second, for a short and a long window: the streamed forms cost the
// same per point whatever the window.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VWindowStatistics.h"

namespace
{

constexpr std::uint64_t POINTS = 2'000'000;

// The input columns and one result column, all POINTS long, so that index i is the same frame in
// each. Every benchmark writes over the same result.
struct Channel
{
    VAbsCoordData coords;
    VParameter p;
    VParameter speed;
    VParameter result;

    Channel()
    {
        std::mt19937 random(3);
        std::normal_distribution<float> noise(0, 2);
        coords.Create(POINTS, 0, 0.0);
        p.Create(POINTS, 0, 0.0f);
        speed.Create(POINTS, 0, 0.0f);
        result.Create(POINTS, 0, 0.0f);
        for (std::uint64_t i = 0; i < POINTS; ++i)
        {
            coords.GetItem(i) = 0.25 * static_cast<double>(i);
            // The sine takes 2π / 1e-3 ≈ 6283 points, about 1571 m, for a period of ±5 around
            // 1520, with noise of deviation 2 on top.
            p.GetItem(i) = 1520 + 5 * static_cast<float>(std::sin(static_cast<double>(i) * 1e-3)) + noise(random);
            // Marks points 0, 5000, 10,000 and so on, 400 in all, so the statistics also meet
            // corrupt points, the very first one included.
            p.SetCorrupt(i, i % 5000 == 0);
            speed.GetItem(i) = 120;
        }
        // Comes after the values and marks are in, since the items are written straight through
        // references; anything p derives from them has to start from the finished data.
        p.ResetCaches();
    }
};

Channel& TheChannel()
{
    // Made on first use and shared. The benchmarks fetch it before their loops, so filling the
    // columns is not timed.
    static const auto channel = std::make_unique<Channel>();
    return *channel;
}

using Calc = void (*)(VParameter&, double, VParameter&, const VAbsCoordData&);

// One body for all the statistics with a window in range(0), 40 or 400 here; calc is the function
// under test, given by the registrations below.
void Statistic(benchmark::State& state, Calc calc)
{
    Channel& channel = TheChannel();
    const auto window = static_cast<double>(state.range(0));
    for (auto _ : state)
    {
        calc(channel.p, window, channel.result, channel.coords);
        // Passes on the address of the results, so that the output column counts as used.
        benchmark::DoNotOptimize(channel.result.GetValues().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINTS));
}

using TimeCalc = void (*)(VParameter&, double, VParameter&, const VAbsCoordData&, const VParameter&);

// Seconds at 120 km/h: 1 s is a window of 33 m, 6 s of 200 m.
void TimeStatistic(benchmark::State& state, TimeCalc calc)
{
    Channel& channel = TheChannel();
    const auto seconds = static_cast<double>(state.range(0));
    for (auto _ : state)
    {
        // The speed is 120 at every point, so the window is equally long everywhere: 120 / 3.6 ≈
        // 33.3 m/s makes about 133 points for 1 s and 800 for 6 s.
        calc(channel.p, seconds, channel.result, channel.coords, channel.speed);
        benchmark::DoNotOptimize(channel.result.GetValues().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINTS));
}

void PicketSko(benchmark::State& state)
{
    Channel& channel = TheChannel();
    const VPicketAtCoord picketAt = [](double x)
    {
        // Spans of 100 m, 400 points each: x = 250.25 gives 200 to 300, and x = 300 begins the
        // next, 300 to 400. Every coordinate gets a span, so the empty optional is never returned.
        const double start = 100 * std::floor(x / 100);
        return std::optional<VPicketSpan>(VPicketSpan{start, start + 100});
    };
    for (auto _ : state)
    {
        VWindowStatistics::CalcPicketSko(channel.p, channel.result, channel.coords, picketAt);
        benchmark::DoNotOptimize(channel.result.GetValues().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINTS));
}

// The speed is 100 or 160 by the parity of the 2 km stretch: x = 3999 is in stretch 1 and gives
// 160, x = 4000 in stretch 2 gives 100. Over the 500 km that makes 250 stretches and 249 changes.
// The cast cuts towards zero, which suits coordinates from 0 up.
void MeanOnAnpBase(benchmark::State& state)
{
    Channel& channel = TheChannel();
    // A speed change every 2 km, so that the base is smoothed near each.
    const VSpeedAtCoord speedAt = [](double x)
    { return static_cast<std::int64_t>(x / 2000) % 2 == 0 ? VSpeed(100) : VSpeed(160); };
    for (auto _ : state)
    {
        VWindowStatistics::CalcMeanOnAnpBase(channel.p, channel.result, channel.coords, speedAt);
        benchmark::DoNotOptimize(channel.result.GetValues().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINTS));
}

} // namespace

// The second argument becomes part of the name, as in Statistic/Mean/40. The functions registered
// this way must match the signature Calc.
BENCHMARK_CAPTURE(Statistic, Mean, &VWindowStatistics::CalcMean)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statistic, Awma, &VWindowStatistics::CalcAwma)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statistic, Sko, &VWindowStatistics::CalcSko)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statistic, Snr, &VWindowStatistics::CalcSnr)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statistic, Median, &VWindowStatistics::CalcMedian)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statistic, Min, &VWindowStatistics::CalcMin)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statistic, MinAbs, &VWindowStatistics::CalcMinAbs)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statistic, Range, &VWindowStatistics::CalcRange)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);
// These take the extra speed column and so go through TimeStatistic; their arguments are seconds,
// 1 and 6.
BENCHMARK_CAPTURE(TimeStatistic, TimeMean, &VWindowStatistics::CalcTimeMean)
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TimeStatistic, TimeSko, &VWindowStatistics::CalcTimeSko)
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TimeStatistic, TimeRange, &VWindowStatistics::CalcTimeRange)
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PicketSko)->Unit(benchmark::kMillisecond);
BENCHMARK(MeanOnAnpBase)->Unit(benchmark::kMillisecond);
