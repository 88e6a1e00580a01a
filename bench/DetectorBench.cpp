// The wave and rail gap detectors of both rails over a ride of 2 million frames (500 km at 0.25 m) with a defect
// every 250 m on every channel. The goal is 1000 times real time: a car at 300 km/h gives about 333 frames a
// second, so at least 333 000 frames a second on one core for the whole set.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "calclib/detectors/VWaveOverstepDetector.h"
#include "calclib/detectors/VZazorOverstepDetector.h"
#include "calclib/detectors/tests/DetectorTestSupport.h"

namespace
{
constexpr std::uint64_t FRAMES = 2'000'000;
constexpr double STEP = 0.25;          // m
constexpr double DEFECT_SPACING = 250; // m

// A rippled channel with a cosine bump of the length every 250 m, its amplitude cycling through the degrees.
std::vector<VPoint> Channel(double length, double phase)
{
    std::vector<VPoint> points(FRAMES);
    for (std::uint64_t i = 0; i < FRAMES; ++i)
    {
        const double x = static_cast<double>(i) * STEP;
        double value = 0.3 * std::sin(2 * std::numbers::pi * (x + phase) / 2.3);
        // Rounding picks the nearest bump centre, so each x belongs to one bump: with phase 20, x
        // = 130 gives centre 20, while x = 150 gives 270.
        const double centre = std::round((x - phase) / DEFECT_SPACING) * DEFECT_SPACING + phase;
        // The strict bound keeps a bump to its own length: one of 8 m covers the 31 frames from
        // -3.75 to 3.75 m around its centre.
        if (std::fabs(x - centre) < length / 2)
        {
            // With phase 20 the centres 20, 270, 520, 770 and 1020 give amplitudes 8.48, 14.48,
            // 20.48, 26.48 and 32.48, then the cycle restarts.
            const double amplitude = 8 + 6 * std::fmod(centre / DEFECT_SPACING, 5);
            // The raised cosine is the full amplitude at the centre and falls to zero at both
            // ends, so the bump joins the ripple without a step.
            value += amplitude * (1 + std::cos(2 * std::numbers::pi * (x - centre) / length)) / 2;
        }
        points[i].Init(x, value);
    }
    return points;
}

// A joint every 25 m; every 40th is wide, every 7th closed.
std::vector<VRailGapSample> Gaps(double first)
{
    std::vector<VRailGapSample> samples(FRAMES);
    for (std::uint64_t i = 0; i < FRAMES; ++i)
    {
        const double x = static_cast<double>(i) * STEP;
        // Adding 25 keeps the remainder non-negative before the first joint, which holds while
        // first is at most 25. Comparing it with zero below is exact because quarter metres and
        // whole starts have exact binary values.
        const double offset = std::fmod(x - first + 25, 25);
        const auto joint = static_cast<std::uint64_t>((x - first) / 25);
        // Frames between joints carry -1. The test for 40 comes first, so joint 0 and joint 280,
        // which 7 also divides, are wide. With first = 10, x = 10 gives 28, x = 35 gives 10 and x
        // = 185 gives 0.
        const double gap = offset != 0 ? -1 : joint % 40 == 0 ? 28 : joint % 7 == 0 ? 0 : 10;
        samples[i].gap.Init(x, gap);
        samples[i].temperature.Init(x, 20);
    }
    return samples;
}

struct VRideChannels
{
    // The phases lie 50 m apart, also across the 250 m period, and no bump is longer than 16 m, so
    // bumps of different channels never overlap.
    std::vector<VPoint> pitLeft = Channel(8, 20);
    std::vector<VPoint> pitRight = Channel(8, 70);
    std::vector<VPoint> richLeft = Channel(16, 120);
    std::vector<VPoint> richRight = Channel(16, 170);
    std::vector<VPoint> level = Channel(10, 220);
    std::vector<VRailGapSample> gapLeft = Gaps(10);
    std::vector<VRailGapSample> gapRight = Gaps(15);
};

const VRideChannels& Ride()
{
    // Built on the first call, which the benchmark makes before its timed loop, so generating the
    // samples stays out of the measured time.
    static const VRideChannels ride;
    return ride;
}

// Feeds one sample and drains at once whatever the node has ready, so results do not pile up in it
// over the ride; returns how many came out.
template <typename Node, typename Sample> std::size_t Drive(Node& node, const Sample& sample)
{
    node.Put(sample);
    std::size_t count = 0;
    while (node.HasData())
    {
        node.Pop();
        ++count;
    }
    return count;
}

void DetectorsOverARide(benchmark::State& state)
{
    const VRideChannels& ride = Ride();
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedDetectorSituation situation;
    situation.curveSide = -1;
    std::size_t oversteps = 0;
    for (auto _ : state)
    {
        // New detectors for each pass, so no state carries over from the end of the previous ride.
        VPitOverstepDetector pitLeft(-1, situation, situation);
        VPitOverstepDetector pitRight(1, situation, situation);
        VRichOverstepDetector richLeft(-1, situation, situation);
        VRichOverstepDetector richRight(1, situation, situation);
        VDistortionOverstepDetector distortion(situation, situation);
        VZazorOverstepDetector gapLeft(-1, situation, situation);
        VZazorOverstepDetector gapRight(1, situation, situation);
        VZeroZazorOverstepDetector zeroLeft(-1, situation);
        VZeroZazorOverstepDetector zeroRight(1, situation);
        // Reset per pass, so the counter reports the oversteps of the last pass and not a sum over
        // iterations.
        oversteps = 0;
        for (std::uint64_t i = 0; i < FRAMES; ++i)
        {
            // The gap samples of each rail go to two detectors, the one for wide gaps and the one
            // for zero gaps.
            oversteps += Drive(pitLeft, ride.pitLeft[i]) + Drive(pitRight, ride.pitRight[i]) +
                         Drive(richLeft, ride.richLeft[i]) + Drive(richRight, ride.richRight[i]) +
                         Drive(distortion, ride.level[i]) + Drive(gapLeft, ride.gapLeft[i]) +
                         Drive(gapRight, ride.gapRight[i]) + Drive(zeroLeft, ride.gapLeft[i]) +
                         Drive(zeroRight, ride.gapRight[i]);
        }
        // After the last frame, results still held in the nodes are flushed and counted too. The
        // common output base lets one loop serve detectors of different types.
        for (VDataOut<VBasicOverstepPtr>* node : std::initializer_list<VDataOut<VBasicOverstepPtr>*>{
                 &pitLeft, &pitRight, &richLeft, &richRight, &distortion, &gapLeft, &gapRight, &zeroLeft, &zeroRight})
        {
            node->Clear();
            node->Flush();
            for (; !node->IsEmpty(); node->Pop())
                ++oversteps;
        }
    }
    // A frame counts once although all nine detectors work on it, so the rate is for the whole
    // set.
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(FRAMES) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["oversteps"] = static_cast<double>(oversteps);
}
BENCHMARK(DetectorsOverARide)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
