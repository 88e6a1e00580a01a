#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "baselib/threads/tests/VTestThread.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/FftSpectrum.h"
#include "calclib/signal/ParameterCorrelation.h"
#include "calclib/signal/VFFTFilter.h"
#include "calclib/signal/VFIRFilter.h"

namespace
{

// Points one metre apart from coordinate 0; corrupt where the predicate says.
std::vector<VPoint> Stream(const std::vector<double>& values, std::function<bool(std::size_t)> corrupt = nullptr)
{
    std::vector<VPoint> points(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        points[i].InitFlagged(static_cast<double>(i), values[i], corrupt && corrupt(i) ? 1 : 0);
    return points;
}

// Every point the stage gives out while the points go in; without Flush unless asked.
std::vector<VPoint> Filter(VFFTFilter& stage, const std::vector<VPoint>& points)
{
    std::vector<VPoint> out;
    for (const VPoint& point : points)
    {
        stage.Put(point);
        for (; stage.HasData(); stage.Pop())
            out.push_back(stage.Front());
    }
    return out;
}

std::vector<VPoint> Filter(const std::shared_ptr<const VFIRFilter>& kernel, const std::vector<double>& values)
{
    VFFTFilter stage(kernel);
    return Filter(stage, Stream(values));
}

double Sum(const VFirCoefficients& h)
{
    double sum = 0;
    for (double value : h)
        sum += value;
    return sum;
}

// The windowed sinc of order N worked out by hand from its definition, normalised to unit sum.
std::vector<double> HandSinc(std::size_t N, double f)
{
    std::vector<double> h(N + 1);
    double sum = 0;
    for (std::size_t n = 0; n <= N; ++n)
    {
        const double t = static_cast<double>(n) - static_cast<double>(N) / 2;
        const double sinc = t == 0 ? std::numbers::pi * f : std::sin(std::numbers::pi * f * t) / t;
        const double x = static_cast<double>(n) / static_cast<double>(N);
        h[n] = sinc * (0.42 - 0.5 * std::cos(2 * std::numbers::pi * x) + 0.08 * std::cos(4 * std::numbers::pi * x));
        sum += h[n];
    }
    for (double& value : h)
        value /= sum;
    return h;
}

std::vector<double> Sine(std::size_t n, double cyclesPerSample)
{
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = std::sin(2 * std::numbers::pi * cyclesPerSample * static_cast<double>(i));
    return values;
}

// The largest |value| from the given output on.
double Amplitude(const std::vector<VPoint>& out, std::size_t from)
{
    double amplitude = 0;
    for (std::size_t i = from; i < out.size(); ++i)
        amplitude = std::max(amplitude, std::fabs(out[i].value));
    return amplitude;
}

} // namespace

TEST(FIRFilter, KernelLengthsGainsAndSymmetry)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<VFIRFilter> kernel;
        std::size_t length;
        double gain;
    };
    const double f = 1.0 / 200;
    const std::vector<Case> cases{
        {"low sinc", std::make_shared<VLowPassSinc>(f), 801, 1},
        {"high sinc", std::make_shared<VHighPassSinc>(f), 801, 0},
        {"band sinc", std::make_shared<VBandPassSinc>(f, 4 * f), 801, 0},
        // The order follows the lower cut-off whichever way round they are given.
        {"band sinc swapped", std::make_shared<VBandPassSinc>(4 * f, f), 801, 0},
        {"stop sinc", std::make_shared<VBandStopSinc>(f, 4 * f), 801, 1},
        {"low gauss", std::make_shared<VLowPassGauss>(f), 801, 1},
        {"high gauss", std::make_shared<VHighPassGauss>(f), 801, 0},
        {"band gauss", std::make_shared<VBandPassGauss>(f, 4 * f), 801, 0},
        {"stop gauss", std::make_shared<VBandStopGauss>(f, 4 * f), 801, 1},
        {"custom", std::make_shared<VCustomFIR>(), 801, 1},
        // R(0.3) = 2·floor(7.17) = 14.
        {"short low sinc", std::make_shared<VLowPassSinc>(0.3), 15, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VFirCoefficients& h = c.kernel->GetCoefficients();
        ASSERT_EQ(c.kernel->GetLength(), c.length);
        EXPECT_NEAR(Sum(h), c.gain, 1e-12);
        // The response at zero frequency is the gain.
        EXPECT_NEAR(c.kernel->GetResponse(0).real(), c.gain, 1e-12);
        if (std::string(c.name) != "custom")
        {
            for (std::size_t n = 0; n < h.size(); ++n)
                ASSERT_NEAR(h[n], h[h.size() - 1 - n], 1e-15);
        }
    }
    EXPECT_EQ(cases[0].kernel->GetResponseSize(), 1000u);
    EXPECT_EQ(cases.back().kernel->GetResponseSize(), 17u);
    EXPECT_THROW(cases[0].kernel->GetResponse(1000), std::out_of_range);
    // The unit kernel is exactly 1 at 200 and 0 elsewhere.
    const VFirCoefficients& unit = cases[9].kernel->GetCoefficients();
    EXPECT_EQ(unit[200], 1.0);
    EXPECT_EQ(Sum(unit), 1.0);
}

TEST(FIRFilter, TheLowPassSincMatchesItsHandComputedCoefficients)
{
    // f = 0.5: R = 2·floor(4.5) = 8, nine coefficients.
    const VLowPassSinc kernel(0.5);
    const std::vector<double> hand = HandSinc(8, 0.5);
    ASSERT_EQ(kernel.GetLength(), hand.size());
    for (std::size_t n = 0; n < hand.size(); ++n)
        EXPECT_NEAR(kernel.GetCoefficients()[n], hand[n], 1e-15) << n;
    // The high-pass is δ at the centre minus the low-pass.
    const VHighPassSinc high(0.5);
    for (std::size_t n = 0; n < hand.size(); ++n)
        EXPECT_NEAR(high.GetCoefficients()[n], (n == 4 ? 1.0 : 0.0) - hand[n], 1e-15) << n;
}

TEST(FIRFilter, OddOrdersAndOrdersBelowTheMinimumAreErrors)
{
    try
    {
        SincKernel(7, 0.5);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Odd value expected VFIRFilter.cpp:", 0), 0u) << e.what();
    }
    EXPECT_THROW(GaussKernel(9, 5), std::runtime_error);
    EXPECT_THROW(UnitKernel(5, 1), std::runtime_error);
    // R(0.6) = 6 would give a block no longer than the kernel: a stage that never emits.
    for (double f : {0.6, 1.0, 0.0, -0.1, std::nan(""), std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(f);
        EXPECT_THROW(VLowPassSinc{f}, std::runtime_error);
        EXPECT_THROW(VHighPassGauss{f}, std::runtime_error);
    }
    EXPECT_THROW((VBandPassSinc{0.6, 0.9}), std::runtime_error);
    // The Gaussian band takes the larger order: a high upper cut-off is fine with a low lower one.
    EXPECT_EQ(VBandPassGauss(0.1, 0.9).GetLength(), 41u);
}

TEST(FFTFilter, ImpulseAndStepResponsesOfTheShortestKernel)
{
    // L = 9, P = max(9, 8 + 2) = 10: one output per block, the smallest stage that works.
    const auto kernel = std::make_shared<VLowPassSinc>(0.5);
    const std::vector<double> hand = HandSinc(8, 0.5);
    std::vector<double> impulse(40, 0.0);
    impulse[20] = 1;
    const auto response = Filter(kernel, impulse);
    // 40 inputs, first block at 10, one output per input after: 31 outputs, output k at coordinate k + 4.
    ASSERT_EQ(response.size(), 31u);
    for (std::size_t k = 0; k < response.size(); ++k)
    {
        EXPECT_EQ(response[k].coord, static_cast<double>(k + 4));
        const std::size_t offset = 20 - k; // the tap that meets the impulse
        const double expected = k <= 20 && offset < hand.size() ? hand[offset] : 0.0;
        EXPECT_NEAR(response[k].value, expected, 1e-12) << k;
    }

    std::vector<double> step(40, 0.0);
    for (std::size_t i = 20; i < step.size(); ++i)
        step[i] = 1;
    const auto stepped = Filter(kernel, step);
    ASSERT_EQ(stepped.size(), 31u);
    for (std::size_t k = 0; k < stepped.size(); ++k)
    {
        // The taps that lie on the step: a partial sum of the kernel, 1 once the whole window is on it.
        double partial = 0;
        for (std::size_t n = 0; n < hand.size(); ++n)
            partial += k + n >= 20 ? hand[n] : 0.0;
        EXPECT_NEAR(stepped[k].value, partial, 1e-12) << k;
    }
    // With the centre tap on the first step point: half the symmetric kernel and half its centre tap.
    EXPECT_NEAR(stepped[16].value, 0.5 + hand[4] / 2, 1e-12);
    EXPECT_NEAR(stepped[11].value, 0.0, 1e-12);
    EXPECT_NEAR(stepped.back().value, 1.0, 1e-12);
}

TEST(FFTFilter, BlocksJoinIntoTheDirectCorrelation)
{
    // Random values through many blocks of a 101-point kernel (P = 125, 24 outputs a block) against the
    // correlation y[k] = Σ h[n]·x[k + n] summed directly.
    const auto kernel = std::make_shared<VBandPassGauss>(0.04, 0.2);
    ASSERT_EQ(kernel->GetLength(), 101u);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-10, 10);
    std::vector<double> values(2000);
    for (double& value : values)
        value = uniform(random);
    const auto out = Filter(kernel, values);
    const std::size_t L = kernel->GetLength();
    ASSERT_EQ(out.size(), (values.size() - L) / 24 * 24);
    for (std::size_t k = 0; k < out.size(); ++k)
    {
        double direct = 0;
        for (std::size_t n = 0; n < L; ++n)
            direct += kernel->GetCoefficients()[n] * values[k + n];
        ASSERT_NEAR(out[k].value, direct, 1e-9) << k;
        ASSERT_EQ(out[k].coord, static_cast<double>(k + 50));
    }
}

TEST(FFTFilter, ASineInTheBandPassesAndOthersAreStopped)
{
    // Pass band from 0.01 to 0.1 cycles per sample (f/2 at each cut-off); the kernel has 201 points.
    const auto kernel = std::make_shared<VBandPassSinc>(0.02, 0.2);
    ASSERT_EQ(kernel->GetLength(), 201u);
    EXPECT_NEAR(Amplitude(Filter(kernel, Sine(3000, 0.05)), 0), 1.0, 0.005);
    EXPECT_LT(Amplitude(Filter(kernel, Sine(3000, 0.3)), 0), 0.001);
    EXPECT_LT(Amplitude(Filter(kernel, std::vector<double>(3000, 5.0)), 0), 1e-9);
    // The output keeps the sine's phase at the centre of each window.
    const auto out = Filter(kernel, Sine(3000, 0.05));
    for (std::size_t k = 0; k < out.size(); k += 97)
        EXPECT_NEAR(out[k].value, std::sin(2 * std::numbers::pi * 0.05 * out[k].coord), 0.005) << k;
}

TEST(FFTFilter, CustomKernelShiftsCorruptBlocksAndFlush)
{
    const auto kernel = std::make_shared<VCustomFIR>();
    std::vector<double> values(1400);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i) * 0.5;
    VFFTFilter stage(kernel);
    // One corrupt point, outside the first block (inputs 0 .. 999).
    const auto out = Filter(stage, Stream(values, [](std::size_t i) { return i == 1150; }));
    // Blocks at 1000, 1199 and 1398 inputs: 199 outputs each; the corrupt point lies in the last two.
    ASSERT_EQ(out.size(), 597u);
    for (std::size_t k = 0; k < out.size(); ++k)
    {
        EXPECT_EQ(out[k].coord, static_cast<double>(k + 400));
        EXPECT_NEAR(out[k].value, values[k + 200], 1e-9) << k;
        EXPECT_EQ(out[k].corrupt, k >= 199 ? 1 : 0) << k;
    }
    // Flush passes the queued inputs on as they are.
    stage.Clear();
    stage.Flush();
    std::vector<VPoint> rest;
    for (; !stage.IsEmpty(); stage.Pop())
        rest.push_back(stage.Front());
    ASSERT_EQ(rest.size(), 1400u - 597u);
    EXPECT_EQ(rest.front().coord, 597);
    EXPECT_EQ(rest.front().value, values[597]);
    EXPECT_EQ(rest.back().coord, 1399);
    EXPECT_THROW(VFFTFilter(nullptr), std::runtime_error);
}

TEST(FftSpectrum, BinsOfASampledCosineAndItsMean)
{
    // 64 samples 0.5 m apart: 3 + 2·cos at bin 4 (4 cycles over the series).
    std::vector<VPlanePoint> series(64);
    for (std::size_t k = 0; k < series.size(); ++k)
        series[k] = {10 + 0.5 * static_cast<double>(k),
                     -3 + 2 * std::cos(2 * std::numbers::pi * 4 * static_cast<double>(k) / 64)};
    const auto spectrum = FftSpectrum(series);
    ASSERT_EQ(spectrum.size(), 33u);
    EXPECT_NEAR(spectrum[4].x, 4 / (64 * 0.5), 1e-12);
    EXPECT_NEAR(spectrum[0].y, 3, 1e-12);
    EXPECT_NEAR(spectrum[4].y, 1, 1e-12);
    EXPECT_NEAR(spectrum[5].y, 0, 1e-12);
    EXPECT_TRUE(FftSpectrum({{0, 1}}).empty());
    EXPECT_TRUE(FftSpectrum({}).empty());
}

TEST(ParameterCorrelation, ShiftsCountsAndCorruptPoints)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-1, 1);
    VParameter first;
    VParameter second;
    ASSERT_TRUE(first.Create(200, 0, 0.0f));
    ASSERT_TRUE(second.Create(200, 0, 0.0f));
    for (std::uint64_t i = 0; i < 200; ++i)
        first.GetItem(i) = uniform(random);
    // second[i] = first[i − 3]: the best shift j − m is +3.
    for (std::uint64_t i = 3; i < 200; ++i)
        second.GetItem(i) = first.GetItem(i - 3);
    EXPECT_DOUBLE_EQ(ParameterCorrelation(first, first, 10, 10), 1.0);
    EXPECT_NEAR(ParameterCorrelation(first, second, 13, 10), 1.0, 1e-12);
    EXPECT_LT(std::fabs(ParameterCorrelation(first, second, 10, 10)), 0.5);
    // A corrupt pair is left out: a wild value there does not spoil the coefficient.
    second.GetItem(100) = 1000;
    second.SetCorrupt(100, true);
    EXPECT_NEAR(ParameterCorrelation(first, second, 13, 10), 1.0, 1e-12);
    // Fewer than 4m points, different counts or an unloaded parameter give 0.
    EXPECT_EQ(ParameterCorrelation(first, first, 51, 51), 0.0);
    VParameter shorter;
    ASSERT_TRUE(shorter.Create(199, 0, 1.0f));
    EXPECT_EQ(ParameterCorrelation(first, shorter, 10, 10), 0.0);
    VParameter unloaded;
    EXPECT_EQ(ParameterCorrelation(unloaded, unloaded, 0, 0), 0.0);
}

TEST(FFTFilter, StagesBuiltOnSeveralThreadsAtOnceAgree)
{
    // The planner is shared by the process: kernels and stages built side by side give the same output.
    const std::vector<double> values = Sine(400, 0.05);
    const std::vector<VPoint> expected = Filter(std::make_shared<VBandPassSinc>(0.02, 0.2), values);
    std::vector<VTestThread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&]
            {
                for (int round = 0; round < 20; ++round)
                {
                    const auto out = Filter(std::make_shared<VBandPassSinc>(0.02, 0.2), values);
                    for (std::size_t k = 0; k < out.size(); ++k)
                        mismatches += out.size() != expected.size() || out[k].value != expected[k].value ? 1 : 0;
                }
            });
    for (VTestThread& thread : threads)
        thread.Join();
    EXPECT_EQ(mismatches.load(), 0);
}
