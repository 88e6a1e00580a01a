/*
 * Build turns the stored switches and graph descriptions into layers filled with elements. One
 * area and one axes object are shared by the frame, grid lines, legend and graphs, so they line
 * up. For each description a query provider is made and handed to the graph element, to the legend
 * if it has a text, and to the axes. The scales are fitted last, from the providers collected on
 * the axes.
 */
#include "grlib/elements/VDBChart.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/format.hpp>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/elements/PlacedText.h"
#include "grlib/elements/VBarGraph.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGridLinesElements.h"
#include "grlib/elements/VHeaderElements.h"
#include "grlib/elements/VLegendElement.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VSquareGraph.h"
#include "grlib/elements/VStickGraph.h"
#include "grlib/elements/VTextGraph.h"
#include "grlib/providers/VQueryData.h"

namespace
{
constexpr double CHART_DPI = 96;
// The band left free at the left, above and below the graph area, device units.
constexpr double CHART_MARGIN = 50;
// At 96 dpi this is 0.2 / 25.4 * 96, about 0.76 device units.
constexpr double CHART_LINE_MM = 0.2;

// Chooses the element class by the upper-cased type, so "line" and "Line" both give a line graph.
// A new type needs a branch here, before the error at the end.
std::shared_ptr<VElement> MakeGraph(const VDBChartGraph& graph, const std::shared_ptr<VDataProvider>& provider,
                                    const std::shared_ptr<VAxes>& axes)
{
    const std::wstring type = boost::algorithm::to_upper_copy(graph.type);
    if (type == L"BARCHART")
        return std::make_shared<VBarGraph>(provider, axes, graph.color, graph.fill_color, CHART_LINE_MM, 0, true);
    if (type == L"SQUARE")
        return std::make_shared<VSquareGraph>(provider, axes, graph.color, graph.fill_color, CHART_LINE_MM, CLIP_AREA,
                                              true);
    // Text graphs take no colours; the description's colour then shows only in the legend entry,
    // if there is one.
    if (type == L"XTEXT")
        return std::make_shared<VTextGraph>(provider, axes, TEXT_VERTICAL, PLACE_BOTTOM_OUTSIDE);
    if (type == L"LINE")
        return std::make_shared<VLineGraph>(provider, axes, graph.color, graph.fill_color, CHART_LINE_MM, CLIP_AREA,
                                            VDash{}, VDash{});
    if (type == L"STICK")
        return std::make_shared<VStickGraph>(provider, axes, graph.color, graph.fill_color, CHART_LINE_MM, CLIP_AREA,
                                             true);
    // The message quotes the type as the caller wrote it, not the upper-cased copy.
    LOCATION_ERROR(boost::str(boost::wformat(L"Тип графика %1% не поддерживается") % graph.type));
}
} // namespace

VDBChart::VDBChart(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction)
    : database(std::move(database)), transaction(std::move(transaction))
{
}

VDBChart::~VDBChart() = default;

void VDBChart::Build(const std::wstring& title, double width, double height)
{
    SetResolution(CHART_DPI, CHART_DPI);
    SetSize(width, height);
    // The elements below are placed through GetLayer by these names, so a layer has to be listed
    // here before anything can be put in it.
    for (const wchar_t* layer : {L"Background", L"Frames", L"GridLines", L"Graph", L"Legend"})
        AddLayer(layer);
    GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xffffffff));

    auto header = std::make_shared<VArea>();
    header->SetPosition(0, 0);
    header->SetSize(width, CHART_MARGIN);
    auto headerElement = std::make_shared<VHeaderElement>(header, GetDevice());
    headerElement->AddLine(title);
    GetLayer(L"Frames")->AddElement(headerElement);

    auto area = std::make_shared<VArea>();
    area->SetPosition(CHART_MARGIN, CHART_MARGIN);
    // The area has no right margin. A chart of 800 by 400 gets an area of 750 by 300 at (50, 50),
    // reaching the right edge at 800 and ending at 350. The width must exceed 50 and the height
    // 100 for any area to remain.
    area->SetSize(width - CHART_MARGIN, height - 2 * CHART_MARGIN);
    auto axes = std::make_shared<VAxes>(area, GetDevice());
    GetLayer(L"Frames")->AddElement(std::make_shared<VAreaFrameElement>(area, GetDevice(), CHART_LINE_MM, CLIP_AREA));
    auto legend = std::make_shared<VLegendElement>(axes, false);
    GetLayer(L"Legend")->AddElement(legend);
    // The coordinate switches are read only inside these branches, so showYCoord without
    // showYLines changes nothing; the same holds for X.
    if (showYLines)
        GetLayer(L"GridLines")->AddElement(std::make_shared<VGridLinesYElement>(axes, showYCoord, -1));
    if (showXLines)
        GetLayer(L"GridLines")->AddElement(std::make_shared<VGridLinesXElement>(axes, showXCoord));

    for (const VDBChartGraph& graph : graphs)
    {
        // Each graph has a provider and query of its own, even when two descriptions carry the
        // same SQL.
        auto provider = std::make_shared<VQueryData>(database, transaction, graph.sql);
        GetLayer(L"Graph")->AddElement(MakeGraph(graph, provider, axes));
        if (!graph.legend.empty())
        {
            // The name goes to the provider, as AddItem receives only the provider and the colour.
            provider->SetName(graph.legend);
            legend->AddItem(provider, graph.color);
        }
        axes->AddDataProvider(provider);
    }
    // Fitted after the loop because all graphs share these axes: a fit made earlier would leave
    // out the points of the graphs still to come.
    axes->FitScaleXToData();
    axes->FitScaleYToData();
}
