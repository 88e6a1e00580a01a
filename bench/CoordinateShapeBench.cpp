// Each window statistic of the expression language over a channel of 100,000 and 400,000 points whose coordinate
// - ascends, 0.25 m a point (a normal ride);
// - rises 0.25 m a point and starts again every 4,000 points (a recorder that counts metres within the
//   kilometre);
// - is random over the same span (a damaged file);
// - runs in the test kit's segments of seed 3 (forward, standing, jumping, drifting and scattered stretches).
// Each should take about four times as long at the larger size, and the other shapes no more than twice as long as
// the ascending one of their size. Beside the ascending SKO and MEDIAN stands the direct sliding computation of
// the same windows (running sums of the values and their squares, a sorted window that points leave and enter),
// the fastest way a steady ride allows: the statistics should take no longer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "baselib/numeric/VExactSum.h"
#include "calclib/dataset/testkit/VCoordinateShape.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VWindowStatistics.h"

namespace
{
enum class VShape
{
    Ascending,
    Sawtooth,
    Random,
    Segments,
};

struct Channel
{
    VAbsCoordData coords;
    VParameter p;
    VParameter speed;
    VParameter result;

    Channel(VShape shape, std::uint64_t n)
    {
        std::mt19937 random(3);
        std::normal_distribution<float> noise(0, 2);
        std::uniform_real_distribution<double> place(0, 0.25 * static_cast<double>(n));
        coords.Create(n, 0, 0.0);
        p.Create(n, 0, 0.0f);
        speed.Create(n, 0, 0.0f);
        result.Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            coords.GetItem(i) = shape == VShape::Ascending  ? 0.25 * static_cast<double>(i)
                                : shape == VShape::Sawtooth ? 0.25 * static_cast<double>(i % 4000)
                                                            : place(random);
            p.GetItem(i) = 5 * static_cast<float>(std::sin(static_cast<double>(i) * 1e-3)) + noise(random);
            p.SetCorrupt(i, i % 5000 == 0);
            speed.GetItem(i) = 120;
        }
        if (shape == VShape::Segments)
            testkit::VCoordinateShape(3).Apply(coords);
        p.ResetCaches();
    }
};

Channel& ChannelOf(VShape shape, std::uint64_t n)
{
    static std::map<std::pair<VShape, std::uint64_t>, std::unique_ptr<Channel>> made;
    auto& channel = made[{shape, n}];
    if (!channel)
        channel = std::make_unique<Channel>(shape, n);
    return *channel;
}

// A statistic run once over the channel.
using Run = void (*)(Channel&);

void Statistic(benchmark::State& state, VShape shape, Run run)
{
    const auto n = static_cast<std::uint64_t>(state.range(0));
    Channel& channel = ChannelOf(shape, n);
    for (auto _ : state)
    {
        run(channel);
        benchmark::DoNotOptimize(channel.result.GetValues().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Windows of 20 m, 1 s at 120 km/h (33 m), pickets of 100 m, the ANP base of 100 and 160 km/h.
constexpr double WINDOW = 20;
using W = VWindowStatistics;

void Mean(Channel& c)
{
    W::CalcMean(c.p, WINDOW, c.result, c.coords);
}
void Awma(Channel& c)
{
    W::CalcAwma(c.p, WINDOW, c.result, c.coords);
}
void Sko(Channel& c)
{
    W::CalcSko(c.p, WINDOW, c.result, c.coords);
}
void Snr(Channel& c)
{
    W::CalcSnr(c.p, WINDOW, c.result, c.coords);
}
void Median(Channel& c)
{
    W::CalcMedian(c.p, WINDOW, c.result, c.coords);
}
void Min(Channel& c)
{
    W::CalcMin(c.p, WINDOW, c.result, c.coords);
}
void MinAbs(Channel& c)
{
    W::CalcMinAbs(c.p, WINDOW, c.result, c.coords);
}
void Range(Channel& c)
{
    W::CalcRange(c.p, WINDOW, c.result, c.coords);
}
void TimeMean(Channel& c)
{
    W::CalcTimeMean(c.p, 1, c.result, c.coords, c.speed);
}
void TimeSko(Channel& c)
{
    W::CalcTimeSko(c.p, 1, c.result, c.coords, c.speed);
}
void TimeRange(Channel& c)
{
    W::CalcTimeRange(c.p, 1, c.result, c.coords, c.speed);
}
void PicketSko(Channel& c)
{
    W::CalcPicketSko(c.p, c.result, c.coords,
                     [](double x)
                     {
                         const double start = 100 * std::floor(x / 100);
                         return std::optional<VPicketSpan>(VPicketSpan{start, start + 100});
                     });
}
void MeanOnAnpBase(Channel& c)
{
    W::CalcMeanOnAnpBase(c.p, c.result, c.coords,
                         [](double x)
                         { return static_cast<std::int64_t>(x / 2000) % 2 == 0 ? VSpeed(100) : VSpeed(160); });
}
// The windows [x − w/2, x + w/2] of an ascending coordinate, moved along it: the first and the last point of each
// and whether it lies inside the ride.
struct VSlidingEnds
{
    const VAbsCoordData& coords;
    std::uint64_t b = 0;
    std::uint64_t e = 0;

    bool MoveTo(std::uint64_t i)
    {
        const std::uint64_t n = coords.GetCount();
        const double x = coords.GetItem(i);
        while (b < n && coords.GetItem(b) < x - WINDOW / 2)
            ++b;
        while (e + 1 < n && coords.GetItem(e + 1) <= x + WINDOW / 2)
            ++e;
        return coords.GetItem(0) <= x - WINDOW / 2 && x + WINDOW / 2 <= coords.GetLast();
    }
};

// SKO by running sums that each move updates: the exact sum of the values, rounded at each point for the mean the
// statistic gives, and the sums of the values and of their squares about the first value for the deviation.
void SkoSlidingReference(Channel& c)
{
    VSlidingEnds ends{c.coords};
    VExactSum exact;
    const double reference = c.p.GetItem(0);
    double sum = 0;
    double squares = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    for (std::uint64_t i = 0; i < c.p.GetCount(); ++i)
    {
        if (!ends.MoveTo(i))
            continue;
        for (; end <= ends.e; ++end)
        {
            exact.Add(c.p.GetItem(end));
            const double v = c.p.GetItem(end) - reference;
            sum += v;
            squares += v * v;
        }
        for (; first < ends.b; ++first)
        {
            exact.Remove(c.p.GetItem(first));
            const double v = c.p.GetItem(first) - reference;
            sum -= v;
            squares -= v * v;
        }
        const auto count = static_cast<double>(end - first);
        const double d = exact.Get() / count - reference;
        c.result.SetCorrupt(i, false);
        c.result.GetItem(i) = static_cast<float>(std::sqrt(std::max(0.0, (squares - 2 * d * sum) / count + d * d)));
    }
}

// MEDIAN by a sorted window that each move takes points out of and puts points into.
void MedianSlidingReference(Channel& c)
{
    VSlidingEnds ends{c.coords};
    std::vector<float> sorted;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    for (std::uint64_t i = 0; i < c.p.GetCount(); ++i)
    {
        if (!ends.MoveTo(i))
            continue;
        for (; end <= ends.e; ++end)
        {
            const float v = c.p.GetItem(end);
            sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), v), v);
        }
        for (; first < ends.b; ++first)
            sorted.erase(std::lower_bound(sorted.begin(), sorted.end(), c.p.GetItem(first)));
        c.result.SetCorrupt(i, false);
        c.result.GetItem(i) = sorted[sorted.size() / 2];
    }
}
} // namespace

#define SHAPE_BENCHMARKS(name)                                                                                         \
    BENCHMARK_CAPTURE(Statistic, name##Ascending, VShape::Ascending, &name)                                            \
        ->Arg(100'000)                                                                                                 \
        ->Arg(400'000)                                                                                                 \
        ->Unit(benchmark::kMillisecond);                                                                               \
    BENCHMARK_CAPTURE(Statistic, name##Sawtooth, VShape::Sawtooth, &name)                                              \
        ->Arg(100'000)                                                                                                 \
        ->Arg(400'000)                                                                                                 \
        ->Unit(benchmark::kMillisecond);                                                                               \
    BENCHMARK_CAPTURE(Statistic, name##Random, VShape::Random, &name)                                                  \
        ->Arg(100'000)                                                                                                 \
        ->Arg(400'000)                                                                                                 \
        ->Unit(benchmark::kMillisecond);                                                                               \
    BENCHMARK_CAPTURE(Statistic, name##Segments, VShape::Segments, &name)                                              \
        ->Arg(100'000)                                                                                                 \
        ->Arg(400'000)                                                                                                 \
        ->Unit(benchmark::kMillisecond)

SHAPE_BENCHMARKS(Mean);
SHAPE_BENCHMARKS(Awma);
SHAPE_BENCHMARKS(Sko);
SHAPE_BENCHMARKS(Snr);
SHAPE_BENCHMARKS(Median);
SHAPE_BENCHMARKS(Min);
SHAPE_BENCHMARKS(MinAbs);
SHAPE_BENCHMARKS(Range);
SHAPE_BENCHMARKS(TimeMean);
SHAPE_BENCHMARKS(TimeSko);
SHAPE_BENCHMARKS(TimeRange);
SHAPE_BENCHMARKS(PicketSko);
SHAPE_BENCHMARKS(MeanOnAnpBase);
BENCHMARK_CAPTURE(Statistic, SkoSlidingReferenceAscending, VShape::Ascending, &SkoSlidingReference)
    ->Arg(100'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statistic, MedianSlidingReferenceAscending, VShape::Ascending, &MedianSlidingReference)
    ->Arg(100'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond);
