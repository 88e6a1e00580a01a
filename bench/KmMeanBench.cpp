// Frame records per second through the two mean calculators over a 10 km synthetic passport, 0.25 m apart:
// the running-sum calculator should cost about the records entering and leaving its windows.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/kmscore/VMeanCalculator.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSituation.h"

namespace
{
// All five slots of a frame get the same value, which climbs from 0 to 96 and starts again; 8000
// frames reach from 0 to 1999.75 m.
std::vector<VKespParameterPtr> Frames(std::size_t count)
{
    std::vector<VKespParameterPtr> frames;
    for (std::size_t i = 0; i < count; ++i)
    {
        auto frame = std::make_shared<VKespParameter>();
        frame->absCoord = 0.25 * static_cast<double>(i);
        for (std::int32_t code : {PRM_CURV, PRM_LEVEL, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_WIDTH})
            frame->Slot(code).Check(static_cast<float>(i % 97), false);
        frames.push_back(frame);
    }
    return frames;
}

// The situation is installed before a stage exists, and the frames are built once ahead of the
// loop, so neither is timed. All passes share the same frame objects.
template <class Stage> void BM_Means(benchmark::State& state)
{
    VDetectOptions::SetInitialized();
    VAprinfo aprinfo;
    testkit::VSyntheticRide().FillAprinfo(aprinfo);
    VSituation::Install(aprinfo);
    const std::vector<VKespParameterPtr> frames = Frames(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        // A new stage for each pass, so it holds no frames of the pass before.
        Stage stage;
        for (const VKespParameterPtr& frame : frames)
        {
            stage.Put(frame);
            // Takes out whatever is ready after each frame; the rest comes out after Flush(),
            // where the loop asks IsEmpty() instead.
            while (stage.HasData())
                stage.Pop();
        }
        stage.Flush();
        while (!stage.IsEmpty())
            stage.Pop();
    }
    // Counts the frames put in, not those popped, so both calculators are rated on the same
    // measure.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK_TEMPLATE(BM_Means, VMeanCalculator)->Arg(8000);
BENCHMARK_TEMPLATE(BM_Means, VMeanCalculatorExperiment)->Arg(8000);
