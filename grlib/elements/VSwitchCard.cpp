/*
 * Composes a one-off card for a single switch: a rail wear graph above a narrow band that shows
 * the switch itself. Draw sets the canvas size, adds the named layers and loads the coordinates,
 * then has BuildWearGraph and BuildSwitchBand fill those layers. Each of the two makes its own
 * area and axes, hands them to the elements and fits the scales last. The shared coordinates must
 * exist before BuildWearGraph, which passes them to the grid elements.
 */
#include "grlib/elements/VSwitchCard.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VSwitchTable.h"
#include "grlib/drawing/VScaleList.h"
#include "grlib/elements/VCoordinatesElements.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGridLinesElements.h"
#include "grlib/elements/VLegendElement.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VPreviousKmElement.h"
#include "grlib/elements/VSwitchesElement.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VParameterData.h"
#include "grlib/providers/VSwitchData.h"

namespace
{
// These names are the keys by which GetLayer finds the layers that Draw adds.
const std::wstring BackgroundLayer = L"Background";
const std::wstring FramesLayer = L"Frames";
const std::wstring GridLinesLayer = L"GridLines";
const std::wstring GraphLayer = L"Graph";
const std::wstring LegendLayer = L"Legend";

constexpr VColour White = 0xffffffff;
constexpr VColour Navy = 0x000080ff;
constexpr VColour TranslucentRed = 0xff000050;
// The graphs clip at the areas' left and right edges only.
constexpr int ClipLeftRight = 12;
// Millimetres.
constexpr double FrameWidth = 0.2;
constexpr double LineWidth = 0.5;
// The wear graph's x window reaches this far beyond the measured stretch, and the switch band this far on each
// side of the switch, m.
constexpr double Margin = 10;
// The wear axis always runs over this range, mm.
constexpr double MinWear = -2;
constexpr double MaxWear = 20;

std::shared_ptr<VArea> PlacedArea(double x, double y, double width, double height)
{
    auto area = std::make_shared<VArea>();
    area->SetPosition(x, y);
    area->SetSize(width, height);
    return area;
}
} // namespace

VSwitchCard::VSwitchCard(std::shared_ptr<VDataSet> dataSet, std::uint64_t switchIndex)
    : dataSet(std::move(dataSet)), switchIndex(switchIndex)
{
}

// Defaulted here, where SwitchCardRecord is a complete type, as the unique_ptr that owns one needs
// for deleting it.
VSwitchCard::~VSwitchCard() = default;

void VSwitchCard::Draw(double width, double height)
{
    // A second run would add the layers and elements again. The flag is set before any work, so a
    // call that fails with an exception cannot be repeated either.
    if (drawn)
        throw std::logic_error("The switch card is drawn once");
    drawn = true;
    SetResolution(96, 96);
    SetSize(width, height);

    const VSwitchWear& entry = dataSet->GetSwitchWearList().GetItem(switchIndex);
    const double start = entry.GetExtentStart();
    const double end = entry.GetExtentEnd();

    for (const std::wstring& layer : {BackgroundLayer, FramesLayer, GridLinesLayer, GraphLayer, LegendLayer})
        AddLayer(layer);
    // The parameter has to be loaded before GetAprinfo is read in the next statement. The
    // coordinates cover the measured stretch itself, without the margin.
    EnsureParameterLoaded(*dataSet, PRM_APRINFO);
    coordinates =
        std::make_shared<VCoordinatesData>(dataSet->GetAprinfo(), zel::interval<double>(start, end, true, true));
    GetLayer(BackgroundLayer)->AddElement(std::make_shared<VBackgroundElement>(White));

    BuildWearGraph(start, end, entry.GetSide());
    BuildSwitchBand();
}

void VSwitchCard::BuildWearGraph(double start, double end, std::int32_t side)
{
    wearArea = PlacedArea(50, 0, 550, 250);
    wearAxes = std::make_shared<VAxes>(wearArea, GetDevice());
    // Only -1 selects the left rail's wear; any other side value selects the right.
    wear = std::make_shared<VParameterData>(dataSet, side == -1 ? PRM_PPR_IZN_INT_LEFT : PRM_PPR_IZN_INT_RIGHT);
    wear->SetName(L"Износ[мм]");

    GetLayer(FramesLayer)
        ->AddElement(std::make_shared<VAreaFrameElement>(wearArea, GetDevice(), FrameWidth, FRAME_ALL));
    const auto grid = GetLayer(GridLinesLayer);
    grid->AddElement(std::make_shared<VCoordinatesGridElement>(coordinates, wearAxes));
    grid->AddElement(std::make_shared<VCoordinatesTextElement>(coordinates, wearAxes, COORD_TEXT_BELOW));
    grid->AddElement(std::make_shared<VPreviousKmElement>(wearAxes, coordinates));
    grid->AddElement(std::make_shared<VGridLinesYElement>(wearAxes, true, GRID_NUMBERS_LEFT));
    auto legend = std::make_shared<VLegendElement>(wearAxes, false);
    legend->AddItem(wear, Navy);
    GetLayer(LegendLayer)->AddElement(legend);
    GetLayer(GraphLayer)
        ->AddElement(std::make_shared<VLineGraph>(wear, wearAxes, Navy, TranslucentRed, LineWidth, ClipLeftRight,
                                                  VDash{}, VDash{}));

    // Whole-number scales, m per cm, that put the window on 10 to 20 cm of paper.
    const double length = end - start + 2 * Margin;
    // Example: a stretch of 80 m gives a length of 100 m, so the scales run from 5 to 10 m per cm,
    // which is 20 down to 10 cm of paper. Rounding outward can pass these limits on short
    // stretches. The list is set before FitScaleX, so that the fit can work with it.
    wearAxes->SetAvailableScalesX(
        VScaleList::FromRange(std::max(1.0, std::floor(length / 20)), std::max(1.0, std::ceil(length / 10)), 1));
    wearAxes->FitScaleX(start - Margin, end + Margin);
    wearAxes->FitScaleY(MinWear, MaxWear);
}

// The band lies directly below the wear graph with the same left edge and width. Its axes are
// separate, so equal x positions in the two areas do not mean the same place on the track.
void VSwitchCard::BuildSwitchBand()
{
    switchArea = PlacedArea(50, 250, 550, 50);
    switchAxes = std::make_shared<VAxes>(switchArea, GetDevice());
    const VSwitchWear& entry = dataSet->GetSwitchWearList().GetItem(switchIndex);
    // The card owns this record as a member, so it outlives this call however AddSwitch keeps it.
    switchPoint = std::make_unique<SwitchCardRecord>(SwitchCardRecord::Init(entry.GetRecord()));
    switches = std::make_shared<VSwitchData>();
    switches->AddSwitch(*switchPoint);

    GetLayer(FramesLayer)
        ->AddElement(std::make_shared<VAreaFrameElement>(switchArea, GetDevice(), FrameWidth, FRAME_ALL));
    GetLayer(GraphLayer)
        ->AddElement(
            std::make_shared<VSwitchesElement>(switches, switchAxes, Navy, TranslucentRed, LineWidth, ClipLeftRight));
    // The passport's switch point, not moved by the measured position.
    const double x = entry.GetRecord().x;
    // The switch point sits in the middle of a 20 m window: x = 1500 shows 1490 to 1510.
    switchAxes->FitScaleX(x - Margin, x + Margin);
    switchAxes->FitScaleY(-1, 1);
}
