// Opening the 500 km ride of LongRide.h in a graph window of the workstation and showing its first picture. The
// description is the suite's geometry graph ("Геометрия", group "Основные", for main ways; the file geometry.xml of
// grlib/paramdrawing/tests/data), the one graph description the suite has: gauge with its norm line, curvature with
// the curve marking, cross level, the passport taken from the ride file. The ride's curves are marked after the
// passport, as an operator leaves them. Each iteration does what the graph command and the window's first paint
// do: a new drawing reads the description and builds itself over the ride file (Build needs a database even when
// the passport comes from the file: a scratch suite database here), takes the window's size (1920×1080 at 96 dpi),
// fits its y scales, scrolls to its start and renders the frame into a cairo image surface. Aim: under 3 s.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DbBenchSupport.h"
#include "LongRide.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

namespace
{
constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr double DPI = 96;

// The long ride written once, its curves marked after the passport.
const VFileName& MarkedRide()
{
    static const VFileName file = []
    {
        const std::filesystem::path path = longride::RideFile();
        VDataSet data;
        if (!data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite) || !data.Load(PRM_ABS_COORD))
            throw std::runtime_error("the ride file does not open");
        testkit::MarkPassportCurves(data, longride::Ride(), longride::Ride().GetCurves());
        data.MarkChanged(PRM_CURVE_MARKS);
        data.MarkChanged(PRM_MODEL_CURVES);
        if (!data.Save(std::wstring()))
            throw std::runtime_error("the marked ride does not save");
        return VFileName(platform::ToWide(path));
    }();
    return file;
}

void GraphOpen(benchmark::State& state)
{
    static const benchsupport::VDbBenchSuite suite("graph-open");
    VCalcOptions::SetInitialized();
    const std::vector<VFileName> files{MarkedRide()};
    const std::wstring description = platform::ToWide(std::filesystem::path(TG_GEOMETRY_DESCRIPTION));
    const boost::shared_ptr<VIBDatabase> database = suite.Connect();
    std::int64_t pixels = 0;
    for (auto _ : state)
    {
        auto drawing = std::make_unique<VParameterDrawing>();
        drawing->LoadDescription(description);
        drawing->Build(files, database, VWayDescriptor{});
        // The window's size, then its first paint.
        drawing->SetResolution(DPI, DPI);
        drawing->SetSize(WIDTH, HEIGHT);
        drawing->AutoScaleY();
        drawing->ScrollTo(drawing->GetMinX());
        const VImageBuffer image = drawing->RenderImage();
        pixels = image.GetWidth() * image.GetHeight();
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
    if (pixels != std::int64_t{WIDTH} * HEIGHT)
        state.SkipWithError("the first frame is not 1920×1080");
}
} // namespace

BENCHMARK(GraphOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
