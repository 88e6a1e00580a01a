// The redraw of a 1920×1080 parameter drawing over the 500 km ride of LongRide.h: twelve areas, one parameter each,
// with their frames, grid lines and the kilometre grid of the passport, drawn into a cairo image surface as the
// graph window repaints it. At the widest scale of the standard list (1000 m/cm, about 50 km on the screen) and at
// the narrowest (0.01 m/cm, well under a metre), in the middle of the ride. Aim: under 30 ms a frame. The wear of
// the synthetic ride is not measured (zeros), so its area shows the grids alone, as a drawing of such a ride does.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LongRide.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VGraphDescription.h"
#include "grlib/drawing/VScaleList.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/VCoordinatesElements.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGridLinesElements.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VParameterData.h"

namespace
{
constexpr double WIDTH = 1920;
constexpr double HEIGHT = 1080;
constexpr std::int32_t CODES[] = {PRM_WIDTH, PRM_LEVEL, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT,
                                  PRM_CURV,  PRM_KURS,  PRM_SPEED,    PRM_LATITUDE,  PRM_LONGITUDE, PRM_WEAR_LEFT};
constexpr std::size_t AREAS = std::size(CODES);

// The long ride opened once with its passport; the drawing of the twelve areas over it.
struct VRideDrawing
{
    VRideDrawing()
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        dataSet = std::make_shared<VDataSet>();
        if (!dataSet->Open(platform::ToWide(longride::RideFile()), VFileOpenMode::Read))
            throw std::runtime_error("the ride file does not open");
        dataSet->Load(PRM_APRINFO);
        coordinates = std::make_shared<VCoordinatesData>(dataSet->GetAprinfo(),
                                                         zel::interval<double>(0, longride::KILOMETRES * 1000));
        drawing.CreateLayers();
        drawing.GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xffffffff));
        for (std::size_t i = 0; i < AREAS; ++i)
            AddParameter(i);
        drawing.SetSize(WIDTH, HEIGHT);
        for (const auto& sizer : drawing.GetAreaSizers())
            sizer->Place(0.5, 1.5, 0.5, 0.5, WIDTH, HEIGHT, drawing.GetDevice());
    }

    void AddParameter(std::size_t i)
    {
        VAreaDescription entry(L"area " + std::to_wstring(i));
        entry.rel_pos = static_cast<std::int32_t>(i * 100 / AREAS);
        entry.rel_size = static_cast<std::int32_t>(100 / AREAS);
        const std::shared_ptr<VArea> area = drawing.AddArea(entry);
        const std::shared_ptr<VAxes> axes = drawing.CreateAxes(area, entry.axes);
        auto provider = std::make_shared<VParameterData>(dataSet, CODES[i]);
        axes->AddDataProvider(provider);
        drawing.GetLayer(L"GridLines")->AddElement(std::make_shared<VGridLinesXElement>(axes, i + 1 == AREAS));
        drawing.GetLayer(L"GridLines")->AddElement(std::make_shared<VGridLinesYElement>(axes, true, GRID_NUMBERS_LEFT));
        drawing.GetLayer(L"GridLines")->AddElement(std::make_shared<VCoordinatesGridElement>(coordinates, axes));
        drawing.GetLayer(L"Graph")->AddElement(
            std::make_shared<VLineGraph>(provider, axes, 0x0000ffff, 0xff0000ff, 0.2, CLIP_AREA, VDash{}, VDash{}));
    }

    // Every axes at the scale, centred on the middle of the ride, its y fitted to its data.
    void Zoom(double scaleX)
    {
        const double middle = longride::KILOMETRES * 1000 / 2;
        for (const auto& axes : drawing.GetAxes())
        {
            axes->SelectScaleX(scaleX);
            axes->SetOriginX(middle - (axes->GetMaxX() - axes->GetMinX()) / 2);
            axes->FitScaleYToData();
        }
    }

    std::shared_ptr<VDataSet> dataSet;
    std::shared_ptr<VCoordinatesData> coordinates;
    VParameterDrawing drawing;
};

VRideDrawing& Drawing()
{
    static VRideDrawing drawing;
    return drawing;
}

void Redraw(benchmark::State& state, double scaleX)
{
    VRideDrawing& ride = Drawing();
    ride.Zoom(scaleX);
    VCairoSurface surface;
    StoreSurface(surface,
                 cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(WIDTH), static_cast<int>(HEIGHT)));
    VCairoContext context;
    AttachContext(context, cairo_create(surface.get()));
    for (auto _ : state)
    {
        ride.drawing.Draw(context.get());
        cairo_surface_flush(surface.get());
    }
    state.counters["metres_on_screen"] =
        ride.drawing.GetAxes().front()->GetMaxX() - ride.drawing.GetAxes().front()->GetMinX();
}

void ParameterDrawingWidest(benchmark::State& state)
{
    const VScaleList scales;
    Redraw(state, scales.GetScaleAt(scales.GetCount() - 1));
}

void ParameterDrawingNarrowest(benchmark::State& state)
{
    Redraw(state, VScaleList().GetScaleAt(0));
}
} // namespace

BENCHMARK(ParameterDrawingWidest)->Unit(benchmark::kMillisecond);
BENCHMARK(ParameterDrawingNarrowest)->Unit(benchmark::kMillisecond);
