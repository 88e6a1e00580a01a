// 10,000 oversteps arriving in the main window's overstep list during a ride, drained tick by tick as the window's
// timer does: with the rows of a tick added in one batch the list is drawn once per tick, not once per row. The
// counter max_tick_ms is the longest tick (adding its rows and drawing the list) after the first, which also paints
// the new window: the event loop's longest stall, which should stay under 50 ms; mean_tick_ms is the mean tick. The argument: oversteps per tick (300 km/h brings a few per 25 ms tick; a
// stalled chain may hand over hundreds at once). Needs an X display (DISPLAY).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <boost/shared_ptr.hpp>

#include <wx/app.h>
#include <wx/frame.h>

#include "BenchRun.h"
#include "BenchToolkit.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/ui/VKespOvrList.h"

namespace
{
// The toolkit and the program's configuration in a folder of the process, the oversteps shown in the list.
bool StartKesp()
{
    static const bool started = []
    {
        if (!StartToolkit("kesp_lists_bench"))
            return false;
        const std::filesystem::path folder = BenchScratchFolder() / "kesp";
        std::filesystem::create_directories(folder);
        StartKespConfig(platform::ToWide(folder)).IndicateOvrs.value = 4;
        return true;
    }();
    return started;
}

VBasicOverstepPtr MakeOverstep(int i)
{
    auto overstep = boost::shared_ptr<VTestOverstep>(new VTestOverstep());
    overstep->wayCoord = VWayCoord(100 + i / 20, static_cast<float>(i % 20) * 50);
    overstep->kind = 1;
    overstep->degree = 2 + static_cast<std::size_t>(i % 3);
    overstep->speeds = VSpeeds(VSpeed(120), VSpeed(80));
    overstep->value = 12 + i % 7;
    overstep->length = 4;
    return overstep;
}

void OverstepsArriveTickByTick(benchmark::State& state)
{
    if (!StartKesp())
    {
        state.SkipWithError("no X display");
        return;
    }
    const int perTick = static_cast<int>(state.range(0));
    constexpr int total = 10000;
    std::vector<VBasicOverstepPtr> oversteps;
    for (int i = 0; i < total; ++i)
        oversteps.push_back(MakeOverstep(i));
    double longest = 0;
    double sum = 0;
    int ticks = 0;
    for (auto _ : state)
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "oversteps", wxDefaultPosition, wxSize(900, 500));
        auto* list = new VKespOvrList(frame, 127);
        frame->Show();
        for (int from = 0; from < total; from += perTick)
        {
            const auto start = std::chrono::steady_clock::now();
            {
                VKespListBatch batch(*list);
                for (int i = from; i < std::min(total, from + perTick); ++i)
                    list->AddOverstep(oversteps[static_cast<std::size_t>(i)]);
            }
            list->Update();
            wxTheApp->Yield(true);
            const double tick =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (from > 0)
                longest = std::max(longest, tick);
            sum += tick;
            ++ticks;
        }
        benchmark::DoNotOptimize(list->GetItemCount());
        frame->Destroy();
        wxTheApp->Yield(true);
    }
    state.counters["max_tick_ms"] = longest;
    state.counters["mean_tick_ms"] = ticks > 0 ? sum / ticks : 0;
}
} // namespace

BENCHMARK(OverstepsArriveTickByTick)->Arg(4)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(1);
