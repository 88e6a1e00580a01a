// The graph-sheet stage over the kilometres of a 20 km synthetic ride (a frame every 0.25 m, 80 000 frames): the
// three sheets draw every kilometre, record its pages, write its kilometre documents and, at the end of data, the
// combined documents; with the page images for the ride file (SAVE_POLICY_C4F) as the second case. Frames per
// second (items_per_second) on one core; "realtime" is that against the 333 frames a second of a car at 300 km/h.
// The kilometres come from the kilometre processor before the measurement. GeometrySheetKmPng draws one kilometre
// of the geometry sheet and writes it as the PNG image for the ride file, nothing else (aim: under 100 ms), one
// sheet drawing the kilometre again and again; png_bytes is the size of one image.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchRun.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/kmscore/VKESPKmProcessor.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSituation.h"
#include "grlib/sheets/VKESPGeometryGraph.h"
#include "grlib/sheets/VKESPGraphProcessor.h"

namespace
{
namespace fs = std::filesystem;

constexpr double REAL_TIME_FRAMES = 333; // a second at 300 km/h

struct VRide
{
    fs::path folder;
    std::vector<VKESPKmDataPtr> kms;
    std::uint64_t frames = 0;
};

const VRide& Ride()
{
    static const VRide ride = []
    {
        VRide made;
        made.folder = BenchScratchFolder() / "sheet_stage";
        fs::create_directories(made.folder);
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        VDetectOptions::SetInitialized();
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        testkit::VSyntheticRide synthetic;
        std::vector<double> lengths(20, 1000);
        synthetic.SetKilometres(100, lengths);
        synthetic.AddSpeed({0, 20000, 120, 80});
        for (double at = 1000; at < 20000; at += 5000)
            synthetic.AddCurve({at, 60, 300, 60, 800, 90, 1});
        const fs::path file = made.folder / "ride.c4f";
        synthetic.Write(file);
        VDataSet data;
        if (!data.Open(platform::ToWide(file), VFileOpenMode::Read))
            throw std::runtime_error("the ride file does not open");
        for (std::int32_t code :
             {PRM_APRINFO, PRM_ABS_COORD, PRM_SPEED, PRM_LEVEL, PRM_CURV, PRM_WIDTH, PRM_PIT_LEFT, PRM_PIT_RIGHT,
              PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_WEAR_LEFT, PRM_WEAR_RIGHT, PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT})
            data.Load(code);
        VSituation::Install(data.GetAprinfo());
        VKESPKmProcessorExperiment processor;
        const auto take = [&]
        {
            while (processor.HasData())
            {
                made.kms.push_back(processor.Front());
                processor.Pop();
            }
        };
        for (std::uint64_t i = 0; i < data.GetFrameCount(); ++i)
        {
            processor.Put(data.GetFrameRecord(data.GetAprinfo(), i));
            take();
        }
        processor.Flush();
        while (!processor.IsEmpty())
        {
            made.kms.push_back(processor.Front());
            processor.Pop();
        }
        made.frames = data.GetFrameCount();
        return made;
    }();
    return ride;
}

void SheetStage(benchmark::State& state, bool rideFileImages)
{
    const VRide& ride = Ride();
    VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").SetValue(rideFileImages ? L"Да" : L"Нет");
    for (auto _ : state)
    {
        const fs::path out = ride.folder / "out";
        const fs::path images = ride.folder / "images";
        fs::create_directories(out);
        {
            VKESPGraphProcessor stage(platform::ToWide(out), platform::ToWide(images), L"ride",
                                      VDateTime(2025, 5, 14, 9, 30), L" перешифровка [ride.c4f]", L"01.02.2025", L"раб",
                                      L"ЦНИИ-4", L"ВНИИЖТ", L"ЦНИИ-4");
            for (const VKESPKmDataPtr& km : ride.kms)
                stage.Put(km);
            stage.Flush();
        }
        state.PauseTiming();
        fs::remove_all(out);
        fs::remove_all(images);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ride.frames));
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(ride.frames) / REAL_TIME_FRAMES,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void SheetStageDocuments(benchmark::State& state)
{
    SheetStage(state, false);
}

void SheetStageWithRideFileImages(benchmark::State& state)
{
    SheetStage(state, true);
}

void GeometrySheetKmPng(benchmark::State& state)
{
    const VRide& ride = Ride();
    VDetectOptions& options = VDetectOptions::Instance();
    options.GetVar(L"SAVE_POLICY_C4F").SetValue(L"Да");
    options.GetVar(L"SAVE_POLICY_GEOMETRY").SetValue(L"нет");
    const fs::path out = ride.folder / "km_png";
    fs::create_directories(out);
    const VKESPKmDataPtr& km = ride.kms.at(ride.kms.size() / 2);
    {
        // One sheet draws every kilometre of a ride, as the stage's sheet does.
        VKESPGeometryGraph sheet(platform::ToWide(out), platform::ToWide(out), L"ride");
        for (auto _ : state)
            sheet.DrawKm(km, VSituation::Instance());
    }
    options.GetVar(L"SAVE_POLICY_GEOMETRY").ResetToDefault();
    options.GetVar(L"SAVE_POLICY_C4F").ResetToDefault();
    const fs::path images = out / "graph";
    if (!fs::exists(images) || fs::is_empty(images))
        state.SkipWithError("no kilometre image was written");
    else
        state.counters["png_bytes"] = static_cast<double>(fs::directory_iterator(images)->file_size());
    fs::remove_all(out);
}
} // namespace

BENCHMARK(SheetStageDocuments)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SheetStageWithRideFileImages)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(GeometrySheetKmPng)->Unit(benchmark::kMillisecond);
