/*
 * Composes a one-page card for a single curve: curvature, level, unbalanced acceleration, two
 * bands of track sections and a lower graph of wear or plan offset. Draw first derives the frames,
 * the metre window and the x scales from the curve's marks, then creates layers, areas and
 * coordinates, and only then calls the Build methods, which depend on all of these. Each graph has
 * its own axes but fits them to the same window and scale list, so that positions along the track
 * line up down the page. Options decide which lines appear.
 */
#include "grlib/elements/VCurveCard.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include <boost/format.hpp>

#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/norms/AnpNorms.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/VCoordinatesElements.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGridLinesElements.h"
#include "grlib/elements/VLegendElement.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VPreviousKmElement.h"
#include "grlib/elements/VStickGraph.h"
#include "grlib/elements/VWaySectionGraph.h"
#include "grlib/elements/VYLineElements.h"
#include "grlib/providers/VAnpModelData.h"
#include "grlib/providers/VAprinfoSectionData.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VCurveAnpData.h"
#include "grlib/providers/VCurveMarksData.h"
#include "grlib/providers/VParameterData.h"
#include "grlib/providers/VYLineData.h"

namespace
{
const std::wstring BackgroundLayer = L"Background";
const std::wstring FramesLayer = L"Frames";
const std::wstring GridLinesLayer = L"GridLines";
const std::wstring GraphLayer = L"Graph";
const std::wstring LegendLayer = L"Legend";

// Colours are written as red, green, blue and opacity, one byte each, so ff at the end is opaque
// and 28 is faint.
constexpr VColour White = 0xffffffff;
constexpr VColour Black = 0x000000ff;
constexpr VColour Navy = 0x000080ff;
constexpr VColour Olive = 0x808000ff;
// Millimetres.
constexpr double FrameWidth = 0.2;
constexpr double ThickLine = 0.5;
constexpr double ThinLine = 0.25;
// Centimetres left and right of every area.
constexpr double SideMargin = 1;
// Metres of track shown before the first and after the last mark.
constexpr double WindowMargin = 10;
// The radius of the acceleration norm lines, m.
constexpr double NormRadius = 3000;

// The instruction ЦДИ-436/р, under which the curves are smoothed by the AWMA window.
constexpr std::int32_t Instruction436 = 2;

bool OptionIsYes(const wchar_t* key)
{
    return VCalcOptions::Instance().GetVar(key).IsYes();
}

// The least and the greatest mark value; +DBL_MAX and -DBL_MAX without marks.
std::pair<double, double> MarkRange(const VCurveMarks& marks)
{
    // The inverted start lets the first mark replace both ends. Left unchanged, it also drops out
    // of the later fit: the lesser of DBL_MAX and a measured -8 is -8.
    std::pair<double, double> range{DBL_MAX, -DBL_MAX};
    for (const VCurveMark& mark : marks)
    {
        range.first = std::min(range.first, mark.value);
        range.second = std::max(range.second, mark.value);
    }
    return range;
}

void AddLine(VDrawing& drawing, std::shared_ptr<VDataProvider> provider, const std::shared_ptr<VAxes>& axes,
             VColour colour, VColour secondColour, double widthMm, int clip)
{
    drawing.GetLayer(GraphLayer)
        ->AddElement(std::make_shared<VLineGraph>(std::move(provider), axes, colour, secondColour, widthMm, clip,
                                                  VDash{}, VDash{}));
}

void AddFrame(VDrawing& drawing, const std::shared_ptr<VArea>& area)
{
    drawing.GetLayer(FramesLayer)
        ->AddElement(std::make_shared<VAreaFrameElement>(area, drawing.GetDevice(), FrameWidth, FRAME_ALL));
}

std::shared_ptr<VLegendElement> AddLegend(VDrawing& drawing, const std::shared_ptr<VAxes>& axes)
{
    auto legend = std::make_shared<VLegendElement>(axes, false);
    drawing.GetLayer(LegendLayer)->AddElement(legend);
    return legend;
}

std::shared_ptr<VDataProvider> NamedParameter(const std::shared_ptr<VDataSet>& dataSet, std::int32_t code,
                                              const std::wstring& name)
{
    auto provider = std::make_shared<VParameterData>(dataSet, code);
    provider->SetName(name);
    return provider;
}
} // namespace

// The option SHOW_PLAN_OFFSET overrides a request for wear. It is read once, here, so changing it
// later does not affect this card.
VCurveCard::VCurveCard(std::shared_ptr<VDataSet> dataSet, std::int32_t curveListCode, bool wear,
                       std::uint64_t curveIndex)
    : dataSet(std::move(dataSet)), curveListCode(curveListCode), wear(wear && !OptionIsYes(L"SHOW_PLAN_OFFSET")),
      curveIndex(curveIndex)
{
}

VCurveCard::~VCurveCard() = default;

void VCurveCard::Draw(double width, double height)
{
    if (drawn)
        throw std::logic_error("The curve card is drawn once");
    // Set before the work starts, so a Draw that throws cannot be repeated either; a second run
    // would add the layers and elements again.
    drawn = true;
    SetResolution(96, 96);
    SetSize(width, height);

    const VCurve& curve = dataSet->GetCurveList(curveListCode).GetItem(curveIndex);
    std::tie(minPlanMark, maxPlanMark) = MarkRange(curve.GetPlanMarks());
    std::tie(minLevelMark, maxLevelMark) = MarkRange(curve.GetLevelMarks());
    // The frames and the metres below come from the same two bounds of the curve. The frames limit
    // the search for extreme values and have no margin, while the window shown is 10 m longer at
    // each end.
    firstFrame = curve.GetElementBoundFrame(2, 0, -1);
    lastFrame = curve.GetElementBoundFrame(2, 3, -1);
    x0 = curve.GetMarkAbsCoord(*dataSet, 2, 0, -1) - WindowMargin;
    x1 = curve.GetMarkAbsCoord(*dataSet, 2, 3, -1) + WindowMargin;
    const double length = x1 - x0;
    // A window of 520 m gives scales from 26 to 52 in steps of 1. The two margins make the length
    // at least 20 m when the marks are in order, which keeps the lower bound from falling to 0.
    scalesX = VScaleList::FromRange(std::floor(length / 20), std::ceil(length / 10), 1);

    // The Build methods fetch the layers by name, so they have to be added before any element.
    for (const std::wstring& layer : {BackgroundLayer, FramesLayer, GridLinesLayer, GraphLayer, LegendLayer})
        AddLayer(layer);
    PlaceAreas(width, height);

    // The coordinates, the section bands and the passport lines all read the aprinfo, so it is
    // loaded ahead of them.
    EnsureParameterLoaded(*dataSet, PRM_APRINFO);
    coordinates =
        std::make_shared<VCoordinatesData>(dataSet->GetAprinfo(), zel::interval<double>(-DBL_MAX, DBL_MAX, true, true));
    GetLayer(BackgroundLayer)->AddElement(std::make_shared<VBackgroundElement>(White));

    BuildSituationGraph(false);
    BuildSituationGraph(true);
    BuildAccelerationGraph();
    BuildSectionBand(speedSectionArea, std::make_shared<VAprinfoSpeedSectionData>(dataSet->GetAprinfo(), x0, x1));
    BuildSectionBand(repairSectionArea, std::make_shared<VAprinfoRepairSectionData>(dataSet->GetAprinfo(), x0, x1));
    BuildLowerGraph();
}

// Creates the six areas and sizes them in percent of the page. Must run before the Build methods,
// which hand the areas to their axes.
void VCurveCard::PlaceAreas(double width, double height)
{
    struct VPlace
    {
        // Points at the card's own member, so the loop below fills the members directly.
        std::shared_ptr<VArea>* area;
        double y;
        double height;
    };
    // The graphs take 25 + 25 + 20 + 20 = 90 percent and the bands 94 to 100. The gap from 90 to
    // 94 leaves room for the kilometre numbers that hang below the lower area.
    for (const VPlace& place :
         {VPlace{&planArea, 0, 25}, VPlace{&levelArea, 25, 25}, VPlace{&accelerationArea, 50, 20},
          VPlace{&lowerArea, 70, 20}, VPlace{&speedSectionArea, 94, 3}, VPlace{&repairSectionArea, 97, 3}})
    {
        *place.area = std::make_shared<VArea>();
        auto sizer = std::make_shared<VAreaSizer>(*place.area, 0, place.y, 100, place.height);
        sizer->Place(0, SideMargin, 0, SideMargin, width, height, GetDevice());
        areaSizers.push_back(std::move(sizer));
    }
}

double VCurveCard::MinOverCurve(std::int32_t code) const
{
    // A parameter that is not loaded counts as 0 here and in MaxOverCurve, so a fit with missing
    // data still gets finite bounds.
    return dataSet->IsLoaded(code) ? dataSet->GetParameter(code).GetMin(firstFrame, lastFrame) : 0;
}

double VCurveCard::MaxOverCurve(std::int32_t code) const
{
    return dataSet->IsLoaded(code) ? dataSet->GetParameter(code).GetMax(firstFrame, lastFrame) : 0;
}

// One body serves both graphs: the level flag picks the members, the parameters and the passport
// source. Both graphs must be built from the same curve window, which Draw has set by now.
void VCurveCard::BuildSituationGraph(bool level)
{
    const VCurve& curve = dataSet->GetCurveList(curveListCode).GetItem(curveIndex);
    const bool awma = curve.GetInstruction() == Instruction436;
    const std::shared_ptr<VArea>& area = level ? levelArea : planArea;
    // These are references to the members, so the assignments below store the axes and providers
    // in the card.
    std::shared_ptr<VAxes>& axes = level ? levelAxes : planAxes;
    std::shared_ptr<VDataProvider>& smoothed = level ? smoothedLevel : smoothedCurvature;
    std::shared_ptr<VDataProvider>& measured = level ? measuredLevel : measuredCurvature;
    std::shared_ptr<VDataProvider>& marks = level ? levelMarks : planMarks;
    std::shared_ptr<VDataProvider>& passport = level ? passportLevel : passportCurvature;
    const std::int32_t measuredCode = level ? PRM_LEVEL : PRM_CURV;
    // The instruction chooses the smoothing: curves under instruction 436 take the AWMA
    // parameters, the others the MID ones.
    const std::int32_t smoothedCode =
        level ? (awma ? PRM_AWMA_LEVEL : PRM_MID_LEVEL) : (awma ? PRM_AWMA_CURV : PRM_MID_CURV_FROM_KURS);

    axes = std::make_shared<VAxes>(area, GetDevice());
    smoothed = std::make_shared<VParameterData>(dataSet, smoothedCode);
    // Loaded in any case: its values over the curve fix the y range.
    measured = NamedParameter(dataSet, measuredCode, level ? L"Возвышение[мм]" : L"Кривизна");

    AddFrame(*this, area);
    GetLayer(GridLinesLayer)->AddElement(std::make_shared<VCoordinatesGridElement>(coordinates, axes));
    GetLayer(GridLinesLayer)->AddElement(std::make_shared<VGridLinesYElement>(axes, true, GRID_NUMBERS_LEFT));
    const auto legend = AddLegend(*this, axes);

    AddLine(*this, smoothed, axes, Navy, Navy, ThickLine, CLIP_HORIZONTAL);
    if (OptionIsYes(L"SHOW_CURV_AND_LEVEL"))
    {
        AddLine(*this, measured, axes, 0x00800050, 0x00008050, ThinLine, CLIP_HORIZONTAL);
        legend->AddItem(measured, Navy);
    }
    if (OptionIsYes(L"SHOW_MARKS"))
    {
        // The marks are drawn twice from one provider, as a connecting line and as sticks, with a
        // zero line to read them against.
        marks = std::make_shared<VCurveMarksData>(dataSet, measuredCode, curveListCode);
        AddLine(*this, marks, axes, Black, Black, ThinLine, CLIP_HORIZONTAL);
        GetLayer(GraphLayer)
            ->AddElement(std::make_shared<VStickGraph>(marks, axes, Black, Black, ThinLine, CLIP_HORIZONTAL, true));
        AddLine(*this, std::make_shared<VYConstantData>(axes, 0, L""), axes, Black, Black, ThinLine, CLIP_AREA);
    }
    if (OptionIsYes(L"SHOW_PASSPORT_CURVES"))
    {
        if (level)
            passport = std::make_shared<VAprinfoLevelData>(dataSet->GetAprinfo());
        else
            passport = std::make_shared<VAprinfoCurvesData>(dataSet->GetAprinfo());
        AddLine(*this, passport, axes, 0x00800080, 0x00800080, ThinLine, CLIP_HORIZONTAL);
    }

    // The scale lists are set before the fits that choose from them.
    axes->SetAvailableScalesX(scalesX);
    axes->FitScaleX(x0, x1);
    axes->SetAvailableScalesY(VScaleList(L"20/200/10"));
    const double minMark = level ? minLevelMark : minPlanMark;
    const double maxMark = level ? maxLevelMark : maxPlanMark;
    // Marks from -5 to 120 and measured values from -8 to 115 give a range of -18 to 130. The
    // marks and measured values count even when the options hide their lines, so switching those
    // does not change the scale.
    axes->FitScaleY(std::min(minMark, MinOverCurve(measuredCode)) - 10,
                    std::max(maxMark, MaxOverCurve(measuredCode)) + 10);
}

// Shows one acceleration line per speed category that applies to the curve, and level lines at the
// norms. The y range follows from the norms alone, not from the acceleration values.
void VCurveCard::BuildAccelerationGraph()
{
    const VCurve& curve = dataSet->GetCurveList(curveListCode).GetItem(curveIndex);
    const bool marking = curveListCode == PRM_CURVE_MARKS;
    accelerationAxes = std::make_shared<VAxes>(accelerationArea, GetDevice());
    const std::shared_ptr<VAxes>& axes = accelerationAxes;
    AddFrame(*this, accelerationArea);
    GetLayer(GridLinesLayer)->AddElement(std::make_shared<VCoordinatesGridElement>(coordinates, axes));
    const auto legend = AddLegend(*this, axes);

    VColorList colours;
    for (const VSpeedCategory category : SPEED_CATEGORIES_WITHOUT_EMPTY)
    {
        std::shared_ptr<VDataProvider> anp;
        // A card of marks needs a speed area for the category, a card of model curves a set speed;
        // for any other list no provider is made.
        if (marking && curve.HasSpeedArea(*dataSet, category, -1))
            anp = std::make_shared<VCurveAnpData>(dataSet, curveIndex, category, curveListCode);
        else if (curveListCode == PRM_MODEL_CURVES && curve.GetSpeed(category).IsSet())
            anp = std::make_shared<VAnpModelData>(dataSet, category);
        // Skipped categories do not use up a colour, because Next is called only after a line has
        // been added.
        if (!anp)
            continue;
        anp->SetName(L"Аг " + SpeedCategoryText(category));
        AddLine(*this, anp, axes, colours.GetCurrent(), colours.GetCurrent(), ThickLine, CLIP_HORIZONTAL);
        legend->AddItem(anp, colours.GetCurrent());
        colours.Next();
    }

    double top = GetAnpNorm(PassengerCategory, 0);
    // The bottom is the negated norm, so the range extends below zero for a positive norm.
    const double bottom = -GetAnpNorm(AverageWeightCategory, 0);
    // A set, so categories with equal norms share one line instead of drawing label over label;
    // the zero line is there from the start.
    std::set<double> levels{0};
    // This test is wider than the one for the lines above: a set speed is enough with any curve
    // list, so a norm can appear without an acceleration line.
    for (const VSpeedCategory category : AllSpeedCategories)
        if ((marking && curve.HasSpeedArea(*dataSet, category, -1)) || curve.GetSpeed(category).IsSet())
        {
            const double norm = GetAnpNormWithMargin(category, NormRadius);
            levels.insert(norm);
            // The top grows with the norms found, so the highest norm line stays within the range.
            top = std::max(top, norm);
        }
    for (const double value : levels)
        GetLayer(GraphLayer)
            ->AddElement(std::make_shared<VConstantLineYElement>(
                std::make_shared<VYConstantData>(axes, value, (boost::wformat(L"%0.1f") % value).str()), axes, 3, 3,
                0x00000064, White, FrameWidth, CLIP_TOP | CLIP_HEIGHT, LINE_LABEL_LEFT));

    axes->SetAvailableScalesX(scalesX);
    axes->FitScaleX(x0, x1);
    // Both limits have to be in place before the fit, which takes its range from them.
    axes->SetMinY(bottom);
    axes->SetMaxY(top);
    axes->FitScaleYToRange();
}

// Serves both the speed and the repair sections; only the area and the provider differ. The axes
// are not kept in the card but live on through the graph that shares them.
void VCurveCard::BuildSectionBand(const std::shared_ptr<VArea>& area, std::shared_ptr<VDataProvider> sections)
{
    auto axes = std::make_shared<VAxes>(area, GetDevice());
    AddFrame(*this, area);
    GetLayer(GraphLayer)
        ->AddElement(
            std::make_shared<VWaySectionGraph>(std::move(sections), axes, Black, 0x00000028, FrameWidth, true, true));
    axes->SetAvailableScalesX(scalesX);
    axes->FitScaleX(x0, x1);
}

// Fills the lowest graph with wear or with plan offset, as the constructor settled, and carries
// the kilometre numbers for the whole column of graphs.
void VCurveCard::BuildLowerGraph()
{
    lowerAxes = std::make_shared<VAxes>(lowerArea, GetDevice());
    const std::shared_ptr<VAxes>& axes = lowerAxes;
    AddFrame(*this, lowerArea);
    const auto grid = GetLayer(GridLinesLayer);
    grid->AddElement(std::make_shared<VCoordinatesGridElement>(coordinates, axes));
    grid->AddElement(std::make_shared<VCoordinatesTextElement>(coordinates, axes, COORD_TEXT_BELOW));
    grid->AddElement(std::make_shared<VPreviousKmElement>(axes, coordinates));
    grid->AddElement(std::make_shared<VGridLinesYElement>(axes, true, GRID_NUMBERS_LEFT));
    const auto legend = AddLegend(*this, axes);

    if (wear)
    {
        // The same colour as Olive at a quarter of its opacity, passed as the second colour of
        // both wear lines.
        const VColour corrupt = ParseColourHex(L"0x80800040");
        const auto wearData = NamedParameter(dataSet, PRM_UNI_WEAR, L"Износ[мм]");
        AddLine(*this, wearData, axes, Olive, corrupt, ThickLine, CLIP_HORIZONTAL);
        legend->AddItem(wearData, Olive);
        const auto sumWear = NamedParameter(dataSet, PRM_SUM_WEAR, L"Суммарный износ[мм]");
        AddLine(*this, sumWear, axes, 0x00ff00ff, corrupt, ThickLine, CLIP_HORIZONTAL);
        legend->AddItem(sumWear, 0x00ff00ff);
        // The range is at least -2 to 20: a greatest sum of 14 leaves 20 as the top, one of 26
        // raises it to 26.
        axes->FitScaleY(-2, std::max(MaxOverCurve(PRM_SUM_WEAR), 20.0));
    }
    else
    {
        // The offset has to match the curves on the card, so marks take the measured parameter and
        // any other list the model one.
        const std::int32_t code = curveListCode == PRM_CURVE_MARKS ? PRM_PLAN_OFFSET : PRM_MODEL_PLAN_OFFSET;
        planOffset = NamedParameter(dataSet, code, L"Отклонения[см]");
        AddLine(*this, planOffset, axes, Olive, Olive, ThickLine, CLIP_HORIZONTAL);
        legend->AddItem(planOffset, Olive);
        GetLayer(GraphLayer)
            ->AddElement(std::make_shared<VRangeYElement>(
                std::make_shared<VSymmetricYRangeOptionData>(axes, L"MAX_PLAN_OFFSET"), axes, 0xff0000ff, 0xff000000));
        // The range never gets narrower than -30 to 30: values from -12 to 45 give -30 to 45.
        // Small offsets therefore look small instead of being stretched to the full height.
        axes->FitScaleY(std::min(MinOverCurve(code), -30.0), std::max(MaxOverCurve(code), 30.0));
    }
    // The window and scale list are those of the graphs above, which keeps the numbers drawn here
    // valid for their kilometre lines too.
    axes->SetAvailableScalesX(scalesX);
    axes->FitScaleX(x0, x1);
}
