// Drawing a line graph over a ride of many points: only the visible window is read, so the time per drawing
// should stay the same whatever the ride's length (the argument: points in the ride, a frame every 0.25 m).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/providers/VXOrderedDataProvider.h"

namespace
{
// A ride channel: a frame every 0.25 m, a slow wave on a steady rise (which relative axes wrap every 1600 or so
// points), every 500th point flagged.
class VWaveData : public VXOrderedDataProvider
{
public:
    explicit VWaveData(std::uint64_t count) : count(count) {}
    std::uint64_t GetCount() const override { return count; }
    double GetX(std::uint64_t i) const override { return static_cast<double>(i) * 0.25; }
    double GetY(std::uint64_t i) const override
    {
        return 30 * std::sin(static_cast<double>(i) * 0.01) + static_cast<double>(i) * 0.05;
    }
    std::uint64_t GetFlags(std::uint64_t i) const override { return i % 500 == 0 ? 1 : 0; }

private:
    std::uint64_t count;
};

void DrawWindow(benchmark::State& state, bool relative)
{
    const auto count = static_cast<std::uint64_t>(state.range(0));
    auto device = std::make_shared<VDrawingDevice>();
    auto area = std::make_shared<VArea>();
    area->SetSize(1000, 300);
    auto axes = std::make_shared<VAxes>(area, device);
    axes->SetRelative(relative);
    // 40 m per cm at 96 dpi: about 1060 m (4200 points) in the window, in the middle of the ride.
    axes->SelectScaleX(40);
    axes->SelectScaleY(10);
    axes->SetOriginX(static_cast<double>(count) * 0.125);
    VLineGraph graph(std::make_shared<VWaveData>(count), axes, 0x0000ffff, 0xff0000ff, 0.2, CLIP_AREA, {}, {});
    VCairoSurface surface;
    StoreSurface(surface, cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 300));
    VCairoContext context;
    AttachContext(context, cairo_create(surface.get()));
    for (auto _ : state)
        graph.Render(context.get());
    state.counters["points"] = static_cast<double>(count);
}

void LineGraphWindow(benchmark::State& state)
{
    DrawWindow(state, false);
}

void RelativeLineGraphWindow(benchmark::State& state)
{
    DrawWindow(state, true);
}
} // namespace

BENCHMARK(LineGraphWindow)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RelativeLineGraphWindow)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMicrosecond);
