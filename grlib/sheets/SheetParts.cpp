/*
 * Gives the sheets one common look and hides how their providers and elements are put together.
 * The makers return new shared objects and leave adding them to a layer to the caller, while the
 * two add functions write one frame point into a provider the caller passes in.
 */
#include "grlib/sheets/SheetParts.h"

#include <limits>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/situation/VSituation.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VYLineElements.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VDequeData.h"
#include "grlib/providers/VVectorData.h"
#include "grlib/providers/VYLineData.h"
#include "grlib/sheets/VKESPGraph.h"

void SetSheetFontSizes()
{
    BASE_FONT_SIZE::Mutable().SetValue(0.25);
    BASE_GLYPH_SIZE::Mutable().SetValue(0.25);
}

std::shared_ptr<VCoordinatesData> MakeSheetCoordinates()
{
    // The interval runs from 0 to the largest double, so the end of the ride need not be known
    // when the page is built.
    return std::make_shared<VCoordinatesData>(VSituation::Instance().GetAprinfo(),
                                              zel::interval<double>(0, std::numeric_limits<double>::max()));
}

std::shared_ptr<VElement> MakeLimitLine(const std::shared_ptr<VAxes>& axes, double value, const std::wstring& label,
                                        VDash dash, int clipSides)
{
    return std::make_shared<VConstantLineYElement>(std::make_shared<VYConstantData>(axes, value, label), axes,
                                                   dash.on, dash.off, SHEET_BLUE, SHEET_WHITE, 0, clipSides,
                                                   LINE_LABEL_RIGHT);
}

std::shared_ptr<VElement> MakeChannelGraph(const std::shared_ptr<VVectorData>& provider,
                                           const std::shared_ptr<VAxes>& axes, VDash corruptDash, VColour colour)
{
    return std::make_shared<VLineGraph>(provider, axes, colour, VKESPGraph::GetCorruptGraphColour(), 0,
                                        CLIP_HORIZONTAL, SOLID_LINE, corruptDash);
}

void AddChannelPoint(VVectorData& graph, const VPoint& point)
{
    graph.AddPoint(point.coord, point.value, point.corrupt);
}

void AddGapMark(VDequeData& marks, const VPoint& point)
{
    // Zero counts as a measured gap: values 0 and 12 each add a mark, while -1 adds nothing.
    if (point.value >= 0)
        marks.AddPoint(point.coord, point.value, point.corrupt);
}
