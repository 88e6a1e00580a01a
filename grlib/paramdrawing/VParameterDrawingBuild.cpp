// The build of a parameter drawing from its description: layers, page strips, the rides, one area with its axes
// per area entry, the graphs and tools of each axes and the commands of the drawing.

#include <cfloat>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/VCoordinatesElements.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGridLinesElements.h"
#include "grlib/elements/VHeaderElements.h"
#include "grlib/elements/VLegendElement.h"
#include "grlib/elements/VMouseCrossElement.h"
#include "grlib/elements/VPreviousKmElement.h"
#include "grlib/elements/VScaleElement.h"
#include "grlib/elements/VSelectionElement.h"
#include "grlib/elements/VTrackElements.h"
#include "grlib/paramdrawing/DrawingCommands.h"
#include "grlib/paramdrawing/DrawingTools.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VMousePositionData.h"
#include "grlib/providers/VSelectionInfo.h"

namespace
{
// The providers draw 50 units inside the drawing's x extent at either end.
constexpr double LIMITS_SHRINK = 50;

// One graph or tool entry: its failure is logged and the build goes on with the next entry; what the entry made
// before the failure stays.
template <class TBuild> void Guarded(TBuild build)
{
    try
    {
        build();
    }
    catch (...)
    {
        WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
    }
}

// The elements every axes gets: legend and track values that the graphs join, the grids and scales its flags
// ask for, the mouse cross, the track coordinate and the range selection.
struct VAxesSite
{
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VMousePositionData> mouse;
    std::shared_ptr<VLegendElement> legend;
    std::shared_ptr<VTrackValueElement> trackValue;
};
} // namespace

void VParameterDrawing::Build(const std::vector<VFileName>& files, boost::shared_ptr<VIBDatabase> newDatabase,
                              const VWayDescriptor& newWay)
{
    RemoveAllLayers();
    ClearAreas();
    dataSets.clear();
    activeDataSet.reset();
    referenceDataSet.reset();
    CreateLayers();

    selection = std::make_shared<VSelectionInfo>();
    selection->SetActive(false);
    AddShiftHoldSwitch(*this, selection);
    CreatePageStrips();
    GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xffffffff));
    GetLayer(L"PageNumbers")
        ->AddElement(std::make_shared<VPageNumberElement>(GetBottomStrip(), GetDevice(), GetPageNumber()));

    LoadDataSets(files, std::move(newDatabase), newWay);
    coordinates = std::make_shared<VCoordinatesData>(*aprinfo, zel::interval<double>(-DBL_MAX, DBL_MAX, true, true));
    AddDrawingActions(*this, selection);

    for (const VAreaDescription& entry : description.areas)
        BuildArea(entry);

    SetScaleXAll(StringToDouble(description.scale_x));
    SetOriginXAll(GetMinX());
    AddXScaleActions(*this);
    AddGraphInfo();
}

void VParameterDrawing::BuildArea(const VAreaDescription& entry)
{
    ClearSingleDataTexts();
    const VAxesDescription& flags = entry.axes;
    VAxesSite site;
    site.axes = CreateAxes(AddArea(entry), flags);
    const auto& axes = site.axes;

    site.legend = std::make_shared<VLegendElement>(axes, flags.show_y_legend);
    GetLayer(L"Legend")->AddElement(site.legend);
    const auto gridLines = GetLayer(L"GridLines");
    if (flags.show_x_lines)
        gridLines->AddElement(std::make_shared<VCoordinatesGridElement>(coordinates, axes));
    if (flags.show_x_coord)
    {
        gridLines->AddElement(std::make_shared<VCoordinatesTextElement>(coordinates, axes, 5));
        gridLines->AddElement(std::make_shared<VPreviousKmElement>(axes, coordinates));
    }
    if (flags.show_y_lines)
        gridLines->AddElement(std::make_shared<VGridLinesYElement>(axes, flags.show_y_coord, -1));
    if (flags.show_x_scale || flags.show_y_scale)
        GetLayer(L"Legend")->AddElement(std::make_shared<VScaleElement>(axes, flags.show_x_scale, flags.show_y_scale));

    site.mouse = std::make_shared<VMousePositionData>();
    AddEventHandler(EVENT_MOUSE_MOTION, site.mouse);
    const auto dynamic = GetLayer(L"Dynamic");
    if (flags.show_locator)
        dynamic->AddElement(std::make_shared<VMouseCrossElement>(axes, site.mouse));
    site.trackValue = std::make_shared<VTrackValueElement>(axes, site.mouse);
    dynamic->AddElement(site.trackValue);
    const auto active = GetActiveDataSet();
    if (flags.show_x_coord && active)
    {
        const auto trackCoord = std::make_shared<VTrackCoordElement>(axes, site.mouse, active);
        dynamic->AddElement(trackCoord);
        AddEventHandler(EVENT_MOUSE_MOTION, trackCoord);
    }
    const auto selecting = std::make_shared<VSelectionElement>(axes, selection);
    GetLayer(L"Selecting")->AddElement(selecting);
    for (const std::uint32_t kind : {EVENT_MOUSE_LEFT_DOWN, EVENT_MOUSE_LEFT_UP, EVENT_MOUSE_MOTION})
        AddEventHandler(kind, selecting);
    if (active)
        AddWebMapAction(*this, axes, site.mouse);

    for (const VStaticGraphDescription& graph : flags.graphs)
        Guarded([&] {
            // The copy's colour lists move on with every provider of the entry; the description keeps its own.
            VStaticGraphDescription entryCopy = graph;
            AddGraph(site.axes, site.legend, site.trackValue, entryCopy);
        });
    for (const VToolDescription& tool : flags.tools)
        Guarded([&] { AddTool(VToolSite{*this, axes, site.mouse, selection}, tool); });
    ApplyScaleY(flags, axes);
}

void VParameterDrawing::AddGraph(const std::shared_ptr<VAxes>& target, const std::shared_ptr<VLegendElement>& legend,
                                 const std::shared_ptr<VTrackValueElement>& trackValue, VStaticGraphDescription& graph)
{
    const zel::interval<double> limits(GetMinX() + LIMITS_SHRINK, GetMaxX() - LIMITS_SHRINK, true, true);
    for (const auto& provider : CreateProvider(target, graph))
    {
        target->AddDataProvider(provider);
        provider->SetXLimits(limits);
        GetLayer(L"Graph")->AddElement(CreateElement(provider, target, graph));
        if (graph.show_legend)
            legend->AddItem(provider, graph.colors.GetCurrent());
        AddExportActions(*this, target, provider, graph.name, selection);
        if (graph.track_mouse)
            trackValue->AddItem(provider, graph.colors.GetCurrent());
        graph.colors.Next();
        graph.fill_colors.Next();
    }
}
