// The point extractors and the streaming rich calculator over frame records, in frames per second
// (items_per_second). The on-board chain gets a frame every 0.25 m, about 333 frames a second at 300 km/h;
// the aim is 10,000 times that on one core for each stage.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/signal/VRichCalculator.h"
#include "calclib/situation/VFrameExtractors.h"

namespace
{
constexpr std::size_t FRAMES = 200000;
// The extractors read a frame while it is in cache, as the consumers of a chain do one after another.
constexpr std::size_t HOT_FRAMES = 512;

void InitOptions()
{
    VDetectOptions::SetInitialized();
    VCalcOptions::SetInitialized();
}

// Frames of a 50 km ride every 0.25 m: a winding plan, gauge, level and pits with noise. The uneven ride has
// the same frames at coordinates moved by up to 2 cm either way.
std::vector<VKespParameterPtr> MakeFrames(bool uneven)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.5);
    std::uniform_real_distribution<double> shift(-0.02, 0.02);
    std::vector<VKespParameterPtr> result;
    result.reserve(FRAMES);
    for (std::size_t i = 0; i < FRAMES; ++i)
    {
        auto frame = std::make_shared<VKespParameter>();
        const double x = 0.25 * static_cast<double>(i);
        frame->absCoord = uneven ? x + shift(random) : x;
        frame->carOrientation = 1;
        frame->curveSign = std::sin(x / 700) > 0 ? 1 : -1;
        const double rich = 30 * std::sin(x / 700);
        for (auto [code, value] :
             {std::pair{PRM_RICH_LEFT, rich + noise(random)}, std::pair{PRM_RICH_RIGHT, rich + noise(random)},
              std::pair{PRM_CURV, rich * 1.4}, std::pair{PRM_LEVEL, 2 * rich},
              std::pair{PRM_WIDTH, 1520 + noise(random)}, std::pair{PRM_WIDTH_FRONT, 1521 + noise(random)},
              std::pair{PRM_WIDTH_BACK, 1519 + noise(random)}, std::pair{PRM_PIT_LEFT, noise(random)},
              std::pair{PRM_PIT_RIGHT, noise(random)}, std::pair{PRM_PPR_IZN_INT_LEFT, 3 + noise(random)},
              std::pair{PRM_PPR_IZN_INT_RIGHT, 3 + noise(random)}})
        {
            frame->Slot(code).value = static_cast<float>(value);
            frame->Slot(code).corrupt = false;
        }
        result.push_back(std::move(frame));
    }
    return result;
}

const std::vector<VKespParameterPtr>& Frames()
{
    static const std::vector<VKespParameterPtr> frames = MakeFrames(false);
    return frames;
}

void BM_LevelExtractor(benchmark::State& state)
{
    InitOptions();
    const std::vector<VKespParameterPtr> frames(Frames().begin(), Frames().begin() + HOT_FRAMES);
    double sink = 0;
    for (auto _ : state)
    {
        for (const auto& frame : frames)
            sink += VLevelExtractor{}.Extract(*frame).value;
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
}
BENCHMARK(BM_LevelExtractor)->Unit(benchmark::kMicrosecond);

// The extractions one detector chain makes of every frame: geometry channels, gauge, curvature, wear, gaps.
void BM_DetectorExtractors(benchmark::State& state)
{
    InitOptions();
    const std::vector<VKespParameterPtr> frames(Frames().begin(), Frames().begin() + HOT_FRAMES);
    double sink = 0;
    for (auto _ : state)
    {
        for (const auto& frame : frames)
        {
            const VKespParameter& f = *frame;
            sink += VPitExtractor{-1}.Extract(f).value + VPitExtractor{1}.Extract(f).value;
            sink += VRichExtractor{-1}.Extract(f).value + VRichExtractor{1}.Extract(f).value;
            sink += VLevelExtractor{}.Extract(f).value + VWidthExtractor{}.Extract(f).value;
            sink += VCurvExtractor{}.Extract(f).value + VWearExtractor{0}.Extract(f).value;
            sink += VZazorExtractor{-1}.Extract(f).value + ExtractGeometryCorruptPoint({}, f).corrupt;
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
}
BENCHMARK(BM_DetectorExtractors)->Unit(benchmark::kMicrosecond);

// The calculator writes its rich into the frames: every pass starts again from the measured rich.
void RunRichCalculator(benchmark::State& state, const std::vector<VKespParameterPtr>& frames)
{
    std::vector<std::array<VConstValueChecker, 2>> measured;
    for (const auto& frame : frames)
        measured.push_back({frame->Slot(PRM_RICH_LEFT), frame->Slot(PRM_RICH_RIGHT)});
    const auto restore = [&frames, &measured]
    {
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            frames[i]->Slot(PRM_RICH_LEFT) = measured[i][0];
            frames[i]->Slot(PRM_RICH_RIGHT) = measured[i][1];
        }
    };
    double sink = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        VRichCalculator calculator;
        for (const auto& frame : frames)
        {
            calculator.Put(frame);
            for (; calculator.HasData(); calculator.Pop())
                sink += calculator.Front()->Slot(PRM_RICH_LEFT).value;
        }
        calculator.Clear();
        calculator.Flush();
        for (; !calculator.IsEmpty(); calculator.Pop())
            sink += calculator.Front()->Slot(PRM_RICH_LEFT).value;
        state.counters["computations"] = static_cast<double>(calculator.GetComputationCount());
        state.counters["iterations_max"] = static_cast<double>(calculator.GetMaxIterations());
        state.counters["iterations_median"] = calculator.GetMedianIterations();
    }
    restore();
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
}

void BM_RichCalculator(benchmark::State& state)
{
    RunRichCalculator(state, Frames());
}
BENCHMARK(BM_RichCalculator)->Unit(benchmark::kMillisecond);

// Coordinates that are not evenly spaced give every computation another spacing, so every angle changes.
void BM_RichCalculatorUnevenSpacing(benchmark::State& state)
{
    static const std::vector<VKespParameterPtr> frames = MakeFrames(true);
    RunRichCalculator(state, frames);
}
BENCHMARK(BM_RichCalculatorUnevenSpacing)->Unit(benchmark::kMillisecond);
} // namespace
