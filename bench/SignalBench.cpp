// The filters and finders of the point chains over a 2-million-point channel, in points per second
// (items_per_second). FftVsDirect/L and DirectFir/L run the same L-point kernel by overlap-save blocks and
// by the plain correlation: the length where the FFT filter overtakes the direct sum is the crossover.
// The on-board chain needs about 333 points a second; the aim is 10,000 times that on one core.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "calclib/signal/VConstantFilter.h"
#include "calclib/signal/VFFTFilter.h"
#include "calclib/signal/VFIRFilter.h"
#include "calclib/signal/VFindExtremum.h"
#include "calclib/signal/VFindLSQ.h"
#include "calclib/signal/VFindWave.h"
#include "calclib/signal/VWaveFilter.h"

namespace
{

// At 0.25 m a point the channel is 500,000 m long. The same constant sizes the data and scales
// every item count, so the points per second stay right when it is changed.
constexpr std::size_t CHANNEL = 2000000;

// A 0.25 m channel: a long wave, a short one and noise.
const std::vector<VPoint>& Channel()
{
    // Built on the first call and kept to the end of the process. The callers take the reference
    // before their timed loop, so no benchmark's figure includes the making of the points.
    static const std::vector<VPoint> points = []
    {
        // The fixed seed gives the same noise in every run with the same standard library, so the
        // figures of two runs are for the same input.
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0, 0.3);
        std::vector<VPoint> channel(CHANNEL);
        for (std::size_t i = 0; i < CHANNEL; ++i)
        {
            const double x = 0.25 * static_cast<double>(i);
            // sin(x / 40) has a wavelength of 2π · 40 ≈ 251 m, about 1005 points, and sin(x / 3)
            // one of about 18.8 m, 75 points. They lie on either side of the 50 m wavelength of F,
            // so the low-pass and high-pass kernels each have something to keep and something to
            // remove.
            channel[i].Init(x, 5 * std::sin(x / 40) + 2 * std::sin(x / 3) + noise(random));
        }
        return channel;
    }();
    return points;
}

// Takes the outputs that are ready and leaves the rest in the stage. Adding each value to sink
// gives the outputs a use, which the caller completes by passing sink to DoNotOptimize.
template <typename Stage> void Drain(Stage& stage, double& sink)
{
    for (; stage.HasData(); stage.Pop())
        sink += stage.Front().value;
}

// The kernel comes ready made, so its design is not timed. The stage is made anew in every
// iteration: its set-up is timed, and no points of the pass before are left in it.
void RunFilter(benchmark::State& state, const std::shared_ptr<const VFIRFilter>& kernel)
{
    const auto& channel = Channel();
    for (auto _ : state)
    {
        VFFTFilter stage(kernel);
        double sink = 0;
        for (const VPoint& point : channel)
        {
            stage.Put(point);
            Drain(stage, sink);
        }
        stage.Flush();
        // The loop asks IsEmpty here and not HasData as Drain does: it runs until nothing is left
        // in the stage, so the tail of the channel is in the sum too.
        for (; !stage.IsEmpty(); stage.Pop())
            sink += stage.Front().value;
        benchmark::DoNotOptimize(sink);
    }
    // Items are the points put in, not the outputs, so kernels of different lengths are compared
    // on the same count.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * CHANNEL));
    state.counters["L"] = static_cast<double>(kernel->GetLength());
}

// f = 1/200: the 801-point kernels of a 50 m wavelength at 0.25 m.
constexpr double F = 1.0 / 200;

void LowPassSinc(benchmark::State& state)
{
    RunFilter(state, std::make_shared<VLowPassSinc>(F));
}
void HighPassSinc(benchmark::State& state)
{
    RunFilter(state, std::make_shared<VHighPassSinc>(F));
}
void BandPassSinc(benchmark::State& state)
{
    // The band edges are 1/200 and 4/200 = 1/50, wavelengths of 50 m and 12.5 m at 0.25 m a point.
    // The 18.8 m wave of the channel lies between them and the 251 m wave outside.
    RunFilter(state, std::make_shared<VBandPassSinc>(F, 4 * F));
}
void BandStopSinc(benchmark::State& state)
{
    RunFilter(state, std::make_shared<VBandStopSinc>(F, 4 * F));
}
void LowPassGauss(benchmark::State& state)
{
    RunFilter(state, std::make_shared<VLowPassGauss>(F));
}
void HighPassGauss(benchmark::State& state)
{
    RunFilter(state, std::make_shared<VHighPassGauss>(F));
}
void BandPassGauss(benchmark::State& state)
{
    RunFilter(state, std::make_shared<VBandPassGauss>(F, 4 * F));
}
void BandStopGauss(benchmark::State& state)
{
    RunFilter(state, std::make_shared<VBandStopGauss>(F, 4 * F));
}
void CustomFir(benchmark::State& state)
{
    // This kernel is made without F, so its length does not follow from that constant; the counter
    // L of the result shows it.
    RunFilter(state, std::make_shared<VCustomFIR>());
}

// An L-point low-pass kernel: R(4/(L − 1)) = L − 1.
std::shared_ptr<const VFIRFilter> KernelOfLength(std::int64_t length)
{
    // Length 801 gives 4 / 800 = 1/200, which is F; length 9 gives 0.5 and length 2049 gives
    // 1/512. The length must be above 1, since 1 would divide by zero.
    return std::make_shared<VLowPassSinc>(4.0 / static_cast<double>(length - 1));
}

void FftVsDirect(benchmark::State& state)
{
    RunFilter(state, KernelOfLength(state.range(0)));
}

// The same kernel as a plain correlation over the values, one output per full window.
void DirectFir(benchmark::State& state)
{
    const auto kernel = KernelOfLength(state.range(0));
    // The coefficients, and below them the values of the points, are copied into plain arrays of
    // double before the timing. The direct sum therefore pays for no queue and no coordinates,
    // which the FFT stage does carry.
    const std::vector<double> h(kernel->GetCoefficients().begin(), kernel->GetCoefficients().end());
    std::vector<double> values;
    values.reserve(CHANNEL);
    for (const VPoint& point : Channel())
        values.push_back(point.value);
    // One output for each position where the whole kernel fits: 1,999,992 for L = 9. The last
    // index read is (CHANNEL − L) + (L − 1) = CHANNEL − 1, so values[k + n] stays in range. The
    // subtraction is unsigned, so the kernel must not be longer than the channel.
    std::vector<double> out(CHANNEL - h.size() + 1);
    for (auto _ : state)
    {
        for (std::size_t k = 0; k < out.size(); ++k)
        {
            double sum = 0;
            for (std::size_t n = 0; n < h.size(); ++n)
                sum += h[n] * values[k + n];
            out[k] = sum;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Counted by CHANNEL and not by out.size(), as in RunFilter, so that the two rates for one L
    // can be divided by each other.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * CHANNEL));
    state.counters["L"] = static_cast<double>(h.size());
}

// The extremum and wave finders with the constant filter before them, as the pit detector sets them up.
void ExtremumWaveChain(benchmark::State& state)
{
    const auto& channel = Channel();
    for (auto _ : state)
    {
        // All four stages are made inside the loop, so each iteration starts without the state of
        // the pass before.
        VConstantFilter constant(10, VConstantFilterState::Active);
        VFindExtremum extremums(1, 10);
        VFindWave waves(10, 0, VFindWave::CHECK_INTERMEDIATE);
        VWaveFilter filter(VWaveFilterMode::Enabled, 1, 3);
        std::size_t count = 0;
        // The innermost call runs first: constant feeds extremums, extremums feed waves, waves
        // feed filter. Each PumpTo result is the source of the next call, so one pump carries a
        // point's effect through the whole chain before the next point is put in.
        auto pump = [&]
        {
            PumpTo(PumpTo(PumpTo(constant, extremums), waves), filter);
            for (; filter.HasData(); filter.Pop())
                ++count;
        };
        for (const VPoint& point : channel)
        {
            constant.Put(point);
            pump();
        }
        constant.Flush();
        extremums.Clear();
        waves.Clear();
        filter.Clear();
        pump();
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * CHANNEL));
}

// The extremums of the channel after the constant filter, made once for the stages behind the finder.
const std::vector<VExtremumPtr>& ChannelExtremums()
{
    // Holds pointers, made once: each iteration of WaveFinder is fed the same extremum objects.
    static const std::vector<VExtremumPtr> found = []
    {
        // The same arguments as in ExtremumWaveChain, so that WaveFinder works on the kind of
        // input its stage has there. Change them in both places.
        VConstantFilter constant(10, VConstantFilterState::Active);
        VFindExtremum extremums(1, 10);
        std::vector<VExtremumPtr> all;
        for (const VPoint& point : Channel())
        {
            constant.Put(point);
            PumpTo(constant, extremums);
            for (; extremums.HasData(); extremums.Pop())
                all.push_back(extremums.Front());
        }
        return all;
    }();
    return found;
}

void ExtremumFinder(benchmark::State& state)
{
    const auto& channel = Channel();
    for (auto _ : state)
    {
        // Here the finder gets the raw points with no constant filter before it, so its figure is
        // for the finder alone.
        VFindExtremum extremums(1, 10);
        std::size_t count = 0;
        for (const VPoint& point : channel)
        {
            extremums.Put(point);
            for (; extremums.HasData(); extremums.Pop())
                ++count;
        }
        extremums.Clear();
        for (; extremums.HasData(); extremums.Pop())
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * CHANNEL));
}

// Items are the points of the channel the extremums came from.
void WaveFinder(benchmark::State& state)
{
    // Taken before the loop, so that finding the extremums is not timed with the waves.
    const auto& input = ChannelExtremums();
    // Declared outside the loop because the counter below reads it afterwards; the reset in each
    // iteration makes it the number for one pass and not the total of all.
    std::size_t count = 0;
    for (auto _ : state)
    {
        VFindWave waves(10, 0, VFindWave::CHECK_INTERMEDIATE);
        count = 0;
        for (const VExtremumPtr& extremum : input)
        {
            waves.Put(extremum);
            for (; waves.HasData(); waves.Pop())
                ++count;
        }
        waves.Clear();
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * CHANNEL));
    state.counters["extremums"] = static_cast<double>(input.size());
    state.counters["waves"] = static_cast<double>(count);
}

void LeastSquaresSlope(benchmark::State& state)
{
    const auto& channel = Channel();
    for (auto _ : state)
    {
        // The argument is 2 or 10, from the registration at the end; the stage is new in every
        // iteration.
        VFindLSQ slope(static_cast<double>(state.range(0)));
        double sink = 0;
        for (const VPoint& point : channel)
        {
            slope.Put(point);
            Drain(slope, sink);
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * CHANNEL));
}

} // namespace

BENCHMARK(LowPassSinc)->Unit(benchmark::kMillisecond);
BENCHMARK(HighPassSinc)->Unit(benchmark::kMillisecond);
BENCHMARK(BandPassSinc)->Unit(benchmark::kMillisecond);
BENCHMARK(BandStopSinc)->Unit(benchmark::kMillisecond);
BENCHMARK(LowPassGauss)->Unit(benchmark::kMillisecond);
BENCHMARK(HighPassGauss)->Unit(benchmark::kMillisecond);
BENCHMARK(BandPassGauss)->Unit(benchmark::kMillisecond);
BENCHMARK(BandStopGauss)->Unit(benchmark::kMillisecond);
BENCHMARK(CustomFir)->Unit(benchmark::kMillisecond);
// DenseRange gives 9, 17, 25 and so on to 129, 16 lengths, and the four Args bring it to 20. All
// are odd, with L − 1 a multiple of 8.
BENCHMARK(FftVsDirect)->DenseRange(9, 129, 8)->Arg(257)->Arg(513)->Arg(1025)->Arg(2049)->Unit(benchmark::kMillisecond);
// The list must stay the same as that of FftVsDirect, or a length loses the partner it is compared
// with. At L = 2049 one iteration is about 4.1e9 multiplications.
BENCHMARK(DirectFir)->DenseRange(9, 129, 8)->Arg(257)->Arg(513)->Arg(1025)->Arg(2049)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtremumFinder)->Unit(benchmark::kMillisecond);
BENCHMARK(WaveFinder)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtremumWaveChain)->Unit(benchmark::kMillisecond);
BENCHMARK(LeastSquaresSlope)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
