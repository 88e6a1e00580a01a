/*
 * Builds one page of stacked strips once and then refills it kilometre by kilometre. The
 * constructor makes areas, axes and providers before the elements, because the elements take the
 * axes and providers as shared pointers. Loading later fills those same providers, so nothing has
 * to be attached again. LoadKm takes the header, oversteps, wear and track objects of a kilometre
 * and settles whether acceleration or plan is wanted; LoadKmFrames relies on that answer when it
 * adds the frame channels. ClearData empties the providers in place for what is loaded next.
 */
#include "grlib/sheets/VKESPExtraGraph.h"

#include <cmath>
#include <initializer_list>

#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"
#include "grlib/sheets/VSheetSituation.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGORSMarkElements.h"
#include "grlib/elements/VGORSObjectElements.h"
#include "grlib/elements/VGORSTextElements.h"
#include "grlib/elements/VGraphTextElements.h"
#include "grlib/elements/VHeaderElements.h"
#include "grlib/elements/VStickGraph.h"
#include "grlib/elements/VWaySectionGraph.h"
#include "grlib/elements/VXLineGraph.h"
#include "grlib/elements/VXMarkGraph.h"
#include "grlib/paramdrawing/VButtStrapGlyph.h"
#include "grlib/paramdrawing/VGlyphGraph.h"
#include "grlib/sheets/SheetParts.h"

namespace
{
// The detection options read in this file all come through here, so each read passes
// CheckInitialized first. The switch SHOW_DIFF_WIDTH is a developer setting and is read directly.
const VDetectOptions& Options()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

bool IsYes(const wchar_t* key)
{
    return Options().GetVar(key).IsYes();
}

// The horizontal acceleration replaces the plan while the long irregularities are evaluated, the graph is asked
// for and the passport sets speeds of the special categories.
bool ShowsAcceleration(const VSituation& situation)
{
    // Asked twice with different situations: the constructor passes the process-wide one to lay
    // out the plan strip, and LoadKm passes the one handed in with the kilometre to choose which
    // series is filled.
    return IsYes(L"APPLY_PLAN_PROFILE_OVERSTEPS") && IsYes(L"SHOW_ACCELERATION_HORIZONTAL_GRAPH") &&
           situation.HasPassportSpeeds();
}

// The overstep types of the sheet's event list.
constexpr int EXTRA_EVENT_TYPES[] = {4, 97, 21, 22, 99, 90, 100, 95, 68, 69, 70, 71, 72, 73, 20100, 20101, 83};
// The three types named here also stand in EXTRA_EVENT_TYPES, so a shown overstep of such a type
// appears both in the event list and in a band on the page. The two ANP types share one band.
constexpr int WEAR = 4;
constexpr int ANP_HORIZONTAL = 20100;
constexpr int ANP_VERTICAL = 20101;

// The butt-strap marks stand below the gap strip's zero line.
constexpr double BUTT_STRAP_Y = -3;
// The operator-mark flags of a butt strap of the left and of the right rail.
constexpr std::size_t BUTT_STRAP_LEFT_FLAG = 13;
constexpr std::size_t BUTT_STRAP_RIGHT_FLAG = 14;

// The label of a limit line: the value without its sign.
std::wstring LimitLabel(double value)
{
    // Lines on either side of zero read alike: 50 and -50 both get the label of 50.
    return VKESPGraph::FormatLevelText(std::fabs(value));
}
} // namespace

// The order of the steps matters. The layers must exist before GetLayer is asked for them, both
// layout flags must be set before the areas and axes that depend on them, and the elements come
// after the axes and providers they are given.
VKESPExtraGraph::VKESPExtraGraph(const std::wstring& outputFolder, const std::wstring& tempFolder,
                                 const std::wstring& baseName)
    : VKESPGraph(outputFolder, tempFolder, baseName, {L"_ДОП_436р", L"X"})
{
    SetSheetFontSizes();
    for (const wchar_t* layer : SHEET_LAYERS)
        AddLayer(layer);
    accelerationVariant = ShowsAcceleration(VSituation::Instance());
    // Kept for the life of the page: the areas, the axes, the caption and the graph of the gauge
    // difference must all agree on whether the strip exists.
    diffStrip = SHOW_DIFF_WIDTH::Instance().GetValue();
    CreateAreas();
    CreateAxes();
    CreateProviders();
    GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(SHEET_WHITE));
    CreateSummaryElements();
    CreateFrameElements();
    CreateGraphElements();
    FinishConstruction();
}

VKESPExtraGraph::~VKESPExtraGraph() = default;

// Tops and heights count on a scale of 100 down the page. With the difference strip, seven strips
// of 9 follow the situation strip and end at 5 + 7 * 9 = 68; without it, six strips of 10 end at
// 65. Both leave the band at 68 to 71 free, so a changed height or an added strip must still end
// by 68.
void VKESPExtraGraph::CreateAreas()
{
    headerArea = std::make_shared<VArea>();
    pageNumberArea = std::make_shared<VArea>();
    leftStripA = std::make_shared<VArea>();
    leftStripB = std::make_shared<VArea>();
    // Creates an area and records its place in areaPlacements in one go. The header, page number
    // and left strip areas above get no placement here.
    const auto strip = [this](double y, double height)
    {
        auto area = std::make_shared<VArea>();
        areaPlacements.push_back(std::make_shared<VAreaSizer>(area, 0, y, 100, height));
        return area;
    };
    const bool right436 = Options().IsInstruction436();
    // These are references, so the area assigned below lands in the rail's own member. Only the
    // position depends on the instruction; the rest of the class addresses the strips by rail.
    // With the difference strip under the 436 instruction, the right rail's strip starts at 41 and
    // the left rail's at 50.
    VGapStrip& firstGaps = right436 ? gapsRight : gapsLeft;
    VGapStrip& secondGaps = right436 ? gapsLeft : gapsRight;
    situationArea = strip(0, 5);
    if (diffStrip)
    {
        planArea = strip(5, 9);
        gaugeArea = strip(14, 9);
        diffArea = strip(23, 9);
        wearArea = strip(32, 9);
        firstGaps.area = strip(41, 9);
        secondGaps.area = strip(50, 9);
        profileArea = strip(59, 9);
    }
    else
    {
        planArea = strip(5, 10);
        gaugeArea = strip(15, 10);
        wearArea = strip(25, 10);
        firstGaps.area = strip(35, 10);
        secondGaps.area = strip(45, 10);
        profileArea = strip(55, 10);
    }
    // The unbalanced-acceleration band in the space between the strips and the event strip, in both layouts.
    anpArea = strip(68, 3);
    eventArea = strip(74, 26);
    // Spans everything between the situation strip and the event strip, 5 to 74, for lines and
    // marks that cross all the strips there.
    overlayArea = strip(5, 69);
}

void VKESPExtraGraph::CreateAxes()
{
    // Ties a scale to an area and registers the axes in axesList. The origin is the channel value
    // that sits at the zero position, and the zero position is a percentage of the strip's height.
    const auto axes = [this](const std::shared_ptr<VArea>& area, double scaleY, double originY, double zeroPercent)
    {
        auto made = std::make_shared<VAxes>(area, GetDevice());
        made->SelectScaleY(scaleY);
        made->SetOriginY(originY);
        made->SetZeroPositionY(zeroPercent);
        axesList.push_back(made);
        return made;
    };
    // Three axes share the situation strip and differ only in where their zero lies, so that the
    // track objects, the long rails and the subgrade each keep to their own level.
    situationAxes40 = axes(situationArea, 1, 0, 40);
    situationAxes65 = axes(situationArea, 1, 0, 65);
    situationAxes85 = axes(situationArea, 1, 0, 85);
    // The strip carries either of two quantities of very different size, so the scale has to
    // follow the same flag as the caption and the limit lines.
    planAxes = axes(planArea, accelerationVariant ? 0.7 : 150, 0, 50);
    planAxes->SetReversedY(Options().IsInstruction436());
    // The origin is 1520 and not 0, as gauge values lie around that figure; the 1520 line
    // therefore falls on the zero position at 75 percent.
    gaugeAxes = axes(gaugeArea, Options().GetSheetScaleFineY(), 1520, 75);
    // Without the strip diffArea is null, so no axes are made and diffAxes stays null too. Code
    // that uses either must test diffStrip first.
    if (diffStrip)
        diffAxes = axes(diffArea, 10, 0, 90);
    wearAxes = axes(wearArea, 15, 0, 100);
    anpAxes = axes(anpArea, 1, 0, 0);
    gapsLeft.axes = axes(gapsLeft.area, 25, 0, 100);
    gapsRight.axes = axes(gapsRight.area, 25, 0, 100);
    profileAxes = axes(profileArea, 100, 0, 50);
    eventAxes = axes(eventArea, 1, 0, 50);
    overlayAxes = axes(overlayArea, 1, 0, 50);
}

void VKESPExtraGraph::CreateProviders()
{
    coordinates = MakeSheetCoordinates();
    CreateCommonProviders();
    // The loop walks over the addresses of the members, because assigning to copies of the shared
    // pointers would leave the members null. The gauge difference series is made even when its
    // strip is absent, so loading and clearing need no null check.
    for (auto* series : {&plan, &acceleration, &gauge, &diffGauge, &wear, &secondWear})
        *series = std::make_shared<VVectorData>();
    for (VGapStrip* strip : {&gapsLeft, &gapsRight})
    {
        strip->gaps = std::make_shared<VDequeData>();
        strip->magneticGaps = std::make_shared<VDequeData>();
    }
    profile = std::make_shared<VVectorData>();
    for (VGapStrip* strip : {&gapsLeft, &gapsRight})
        strip->buttStraps = std::make_shared<VDequeData>();
    wearOversteps = std::make_shared<VKESPOverstepData>();
    anpOversteps = std::make_shared<VKESPOverstepData>();
    events = std::make_shared<VKESPEventInfoData>();
    eventLines = std::make_shared<VDequeData>();
}

void VKESPExtraGraph::CreateFrameElements()
{
    const auto& device = GetDevice();
    const auto layer = GetLayer(L"Frames");
    const auto caption = [&](const std::shared_ptr<VArea>& area, const wchar_t* name)
    { layer->AddElement(std::make_shared<VGORSAreaNameElement>(area, device, name, 0)); };
    layer->AddElement(std::make_shared<VAreaFrameElement>(situationArea, device, 0, FRAME_ALL));
    caption(situationArea, L"Км");
    caption(planArea, accelerationVariant ? L"Гор.уск." : L"План");
    caption(gaugeArea, L"Шаблон");
    if (diffStrip)
        caption(diffArea, L"Отжатия");
    caption(wearArea, L"Износ");
    caption(gapsLeft.area, L"Зазор лв.");
    caption(gapsRight.area, L"Зазор пр.");
    caption(profileArea, L"Нер.проф.");
    // Only the sides are drawn, in one stroke from 5 to 74 past all the strips between; the
    // situation strip above has its own closed frame.
    layer->AddElement(std::make_shared<VAreaFrameElement>(overlayArea, device, 0, FRAME_LEFT | FRAME_RIGHT));

    const auto events = GetLayer(L"Events");
    events->AddElement(std::make_shared<VGORSPeregonElement>(eventArea, device, textLinesB));
    events->AddElement(std::make_shared<VGORSEventAreaName>(eventArea, device, 0));
}

void VKESPExtraGraph::AddSituationElements(VLayer& layer)
{
    const auto& axes = situationAxes40;
    layer.AddElement(std::make_shared<VGORSCoordinatesElement>(coordinates, axes, 1));
    layer.AddElement(std::make_shared<VGORSBridgeAreaElement>(bridgeAreas, axes, SHEET_GREY));
    layer.AddElement(std::make_shared<VGORSBridgeAreaElement>(tunnelAreas, axes, SHEET_GREY));
    layer.AddElement(std::make_shared<VGORSBridgeElement>(bridges, axes, SHEET_BLACK));
    layer.AddElement(std::make_shared<VGORSTunnelElement>(tunnels, axes, SHEET_BLACK));
    layer.AddElement(std::make_shared<VGORSCrossingElement>(crossings, axes, SHEET_BLACK));
    layer.AddElement(std::make_shared<VGORSChamferedJointElement>(chamferedJoints, axes, SHEET_BLUE));
    layer.AddElement(std::make_shared<VGORSSwitchesElement>(switchesA, axes, SHEET_BLACK, SHEET_BLACK, 0.2, CLIP_AREA));
    layer.AddElement(std::make_shared<VGORSSwitchesElement>(switchesB, axes, SHEET_BLUE, SHEET_BLUE, 0.2, CLIP_AREA));
    layer.AddElement(
        std::make_shared<VGORSSwitchSectionsElement>(switchSectionsA, axes, SHEET_BLACK, SHEET_BLACK, 0.2, CLIP_AREA));
    layer.AddElement(
        std::make_shared<VGORSSwitchSectionsElement>(switchSectionsB, axes, SHEET_BLUE, SHEET_BLUE, 0.2, CLIP_AREA));
    layer.AddElement(std::make_shared<VWaySectionGraph>(sideTracks, axes, SHEET_BLACK, 0x00000040, 0, false, true));
    layer.AddElement(
        std::make_shared<VGORSInsulatedJointsElement>(insulatedJoints, axes, SHEET_BLUE, SHEET_BLUE, 0.2, CLIP_AREA));
    layer.AddElement(std::make_shared<VGORSRFIDElement>(rfidMarks, axes, SHEET_BLACK, SHEET_BLACK, 0.2, CLIP_AREA));
    layer.AddElement(std::make_shared<VXMarkGraph>(operatorMarks, axes, SHEET_BLACK, SHEET_BLACK, 0.25, 1.0,
                                                   XMARK_TOP_INSIDE, true));
    // The long rails of both sides use the axes with zero at 65 percent, which keeps them off the
    // level of the objects added above.
    for (const auto& wob : {longRailsLeft, longRailsRight})
        layer.AddElement(std::make_shared<VGORSWobElement>(wob, situationAxes65, 1));
    layer.AddElement(std::make_shared<VGORSSubgradeElement>(subgrades, situationAxes85));
}

void VKESPExtraGraph::AddPlanElements(VLayer& graphs, VLayer& frames)
{
    if (accelerationVariant)
    {
        // The last argument is the dash of corrupt stretches. It is solid for the acceleration and
        // the plan, so only the corrupt colour can set such stretches apart here, while the other
        // channels also break into dashes.
        graphs.AddElement(MakeChannelGraph(acceleration, planAxes, SOLID_LINE));
        // The limits are fractions, so the label is formatted with one decimal place; as in
        // LimitLabel the sign is dropped, and 0.2 and -0.2 read the same.
        const auto label = [](double value) { return FormatFixedText(std::fabs(value), 1); };
        frames.AddElement(MakeLimitLine(planAxes, 0.2, label(0.2), FINE_DASH, CLIP_TOP | CLIP_HEIGHT));
        frames.AddElement(MakeLimitLine(planAxes, 0, label(0), COARSE_DASH, CLIP_NONE));
        frames.AddElement(MakeLimitLine(planAxes, -0.2, label(-0.2), FINE_DASH, CLIP_TOP | CLIP_HEIGHT));
        return;
    }
    graphs.AddElement(MakeChannelGraph(plan, planAxes, SOLID_LINE));
    frames.AddElement(MakeLimitLine(planAxes, 50, LimitLabel(50), FINE_DASH, CLIP_TOP | CLIP_HEIGHT));
    frames.AddElement(MakeLimitLine(planAxes, 0, LimitLabel(0), COARSE_DASH, CLIP_NONE));
    frames.AddElement(MakeLimitLine(planAxes, -50, LimitLabel(-50), FINE_DASH, CLIP_TOP | CLIP_HEIGHT));
}

void VKESPExtraGraph::CreateGraphElements()
{
    VLayer& graphs = *GetLayer(L"Graphs");
    VLayer& frames = *GetLayer(L"Frames");
    // Limit lines go to the "Frames" layer, which precedes "Graphs" in the drawing order. The
    // channels therefore lie over their limit lines whichever is added first in this method.
    const auto lines = [&](const std::shared_ptr<VAxes>& axes, std::initializer_list<double> values, VDash dash,
                           int clip)
    {
        for (const double value : values)
            frames.AddElement(MakeLimitLine(axes, value, LimitLabel(value), dash, clip));
    };
    AddSituationElements(graphs);

    lines(wearAxes, {0}, COARSE_DASH, CLIP_NONE);
    lines(wearAxes, {15, 20}, FINE_DASH, CLIP_NONE);
    graphs.AddElement(MakeChannelGraph(wear, wearAxes, COARSE_DASH));
    // The second wear series shares the axes of the first, so both are read against the same 15
    // and 20 lines; its own colour tells them apart.
    graphs.AddElement(MakeChannelGraph(secondWear, wearAxes, COARSE_DASH, 0x80808080));

    AddPlanElements(graphs, frames);
    graphs.AddElement(MakeChannelGraph(gauge, gaugeAxes, COARSE_DASH));
    lines(gaugeAxes, {1540, 1530, 1520}, FINE_DASH, CLIP_TOP | CLIP_HEIGHT);
    if (diffStrip)
    {
        graphs.AddElement(MakeChannelGraph(diffGauge, diffAxes, COARSE_DASH));
        lines(diffAxes, {0, 5, 10}, FINE_DASH, CLIP_TOP | CLIP_HEIGHT);
    }

    // Both rails get the same limits, whichever of the two strips is the upper one.
    for (const VGapStrip* strip : {&gapsLeft, &gapsRight})
    {
        lines(strip->axes, {0}, COARSE_DASH, CLIP_NONE);
        lines(strip->axes, {25, 30, 35}, FINE_DASH, CLIP_NONE);
    }
    for (const VGapStrip* strip : {&gapsLeft, &gapsRight})
        graphs.AddElement(std::make_shared<VStickGraph>(strip->gaps, strip->axes, SHEET_BLACK, 0xff000080, 0,
                                                        CLIP_HORIZONTAL, true));
    for (const VGapStrip* strip : {&gapsLeft, &gapsRight})
        graphs.AddElement(std::make_shared<VXMarkGraph>(strip->magneticGaps, strip->axes, SHEET_GREEN, SHEET_GREEN,
                                                        0.2, 1.0, XMARK_BOTTOM_OUTSIDE, true));
    graphs.AddElement(MakeChannelGraph(profile, profileAxes, COARSE_DASH));
    lines(profileAxes, {-50, 0, 50}, FINE_DASH, CLIP_TOP | CLIP_HEIGHT);

    // The butt straps use the axes of the gaps, which is what puts their fixed value of -3 just
    // under the zero line of the same rail's strip.
    for (const VGapStrip* strip : {&gapsLeft, &gapsRight})
        graphs.AddElement(std::make_shared<VGlyphGraph<VButtStrapGlyph>>(strip->buttStraps, strip->axes, SHEET_BLACK));
    graphs.AddElement(std::make_shared<VGORSOverstepElement>(wearOversteps, wearAxes, SHEET_RED, 0xff000040, 0.2,
                                                             CLIP_HORIZONTAL));
    graphs.AddElement(std::make_shared<VGORSAnpElement>(anpOversteps, anpAxes));

    GetLayer(L"Events")->AddElement(std::make_shared<VGORSEventElement>(events, eventAxes));

    // Drawn on the overlay axes, so that a line at an event's coordinate runs through all the
    // strips from the situation strip down to the event strip.
    graphs.AddElement(std::make_shared<VXLineGraph>(eventLines, overlayAxes, FINE_DASH, SHEET_BLACK, 0, CLIP_HEIGHT));
    graphs.AddElement(std::make_shared<VGORSPassportStatusElement>(passportStatus, overlayAxes, CLIP_AREA));
    graphs.AddElement(std::make_shared<VGORSSpalaStatusElement>(sleeperStatus, situationAxes40, CLIP_AREA));
    graphs.AddElement(std::make_shared<VGORSThreadStatusElement>(threadStatus, situationAxes40, CLIP_AREA));
}

void VKESPExtraGraph::LoadKm(const VKESPKmDataPtr& km, const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    // A kilometre without frame records loads nothing at all, not even its header or oversteps.
    if (km->records.empty())
        return;
    LoadKmHeader(*km, Options().GetVar(L"INSTRUCTION").GetValue());
    LoadKmTitle(*km, situation);
    // Kept in a member because LoadKmFrames receives only the kilometre and has no situation to
    // ask. It must be set before the frames of this kilometre are loaded.
    kmShowsAcceleration = ShowsAcceleration(situation);
    LoadKmWear(*km, at);
    LoadOversteps(*km);
    LoadKmWayMarkers(*km, at);
    LoadKmSituation(*km, at);
    LoadKmRailTypes(*km, situation);
    LoadKmLabelledPoints(*km, at);
    LoadKmSummary(*km, situation, 2);
}

void VKESPExtraGraph::LoadKmFrames(const VKESPKmData& km)
{
    const VDetectOptions& options = Options();
    const bool useAcceleration = kmShowsAcceleration;
    // Acceleration and plan exclude each other, as they share one strip: at most one of the two
    // series gets points from a kilometre.
    const bool useCurv = !useAcceleration && options.UseCurv();
    const bool useWidth = options.UseWidth();
    // The difference needs the gauge channel as well as the developer switch; with the gauge off,
    // the series stays empty even if its strip is on the page.
    const bool useDiff = useWidth && SHOW_DIFF_WIDTH::Instance().GetValue();
    const bool useProfile = IsYes(L"USE_GRADIENT");
    const bool magneticLeft = options.UseMagZazorLeft();
    const bool magneticRight = options.UseMagZazorRight();
    const bool buttStrapLeft = options.UseButtStrapLeft();
    const bool buttStrapRight = options.UseButtStrapRight();

    const std::size_t count = km.records.size();
    // Room is reserved on top of the points already held, since loading appends and does not
    // clear. With 100 points present and 4000 records to come, the request is for 4100. Channels
    // that are switched off reserve nothing.
    for (const auto& [series, on] : {std::pair{acceleration, useAcceleration}, std::pair{plan, useCurv},
                                     std::pair{gauge, useWidth}, std::pair{diffGauge, useDiff},
                                     std::pair{profile, useProfile}})
        if (on)
            series->Reserve(series->GetCount() + count);

    // Side 0 stands for no particular rail; the gap extractors below take -1 for the left rail and
    // 1 for the right.
    const VSideExtractor none{0};
    for (const auto& record : km.records)
    {
        const VKespParameter& frame = *record;
        if (useAcceleration)
            AddChannelPoint(*acceleration, ExtractJaggyAccelerationHorizontalPoint(none, frame));
        if (useCurv)
            AddChannelPoint(*plan, ExtractExtraPoint(none, frame));
        if (useWidth)
            AddChannelPoint(*gauge, VWidthExtractor{}.Extract(frame));
        if (useDiff)
            AddChannelPoint(*diffGauge, ExtractDiffWidthPoint(none, frame));
        if (useProfile)
            AddChannelPoint(*profile, ExtractProfilePoint(none, frame));

        // The ordinary gaps depend on no option, unlike the magnetic gaps and butt straps below.
        // Most of the work of leaving out frames without a gap is done by AddGapMark.
        AddGapMark(*gapsLeft.gaps, VZazorExtractor{-1}.Extract(frame));
        AddGapMark(*gapsRight.gaps, VZazorExtractor{1}.Extract(frame));
        // Follows the same rule as AddGapMark, but reads the value straight from the frame's slot:
        // a negative one means there is no mark, and 0 is still drawn.
        const auto magnetic = [&](VDequeData& marks, std::int32_t code)
        {
            const VConstValueChecker& slot = frame.Slot(code);
            if (slot.value >= 0)
                marks.AddPoint(frame.absCoord, slot.value, slot.corrupt);
        };
        if (magneticLeft)
            magnetic(*gapsLeft.magneticGaps, PRM_MAG_ZAZOR_LEFT);
        if (magneticRight)
            magnetic(*gapsRight.magneticGaps, PRM_MAG_ZAZOR_RIGHT);
        // A butt strap has a position but no measured size, so each mark gets the fixed height and
        // a corrupt flag of 0.
        if (buttStrapLeft && frame.opMark.flags[BUTT_STRAP_LEFT_FLAG])
            gapsLeft.buttStraps->AddPoint(frame.absCoord, BUTT_STRAP_Y, 0);
        if (buttStrapRight && frame.opMark.flags[BUTT_STRAP_RIGHT_FLAG])
            gapsRight.buttStraps->AddPoint(frame.absCoord, BUTT_STRAP_Y, 0);
    }
}

void VKESPExtraGraph::LoadKmWear(const VKESPKmData& km, const VSheetSituation& at)
{
    const VDetectOptions& options = Options();
    // One wear channel in use is enough to load both series; only with both off is the kilometre
    // skipped.
    if (!options.UseWearLeft() && !options.UseWearRight())
        return;
    for (const auto& series : {wear, secondWear})
        series->Reserve(series->GetCount() + km.records.size());
    // The curve's side, where the curvature channel is off, from the plan zero line of the hand-in.
    const VWearExtractor wearing{0, &at.GetPlanZeroLineRef()};
    for (const auto& record : km.records)
    {
        AddChannelPoint(*wear, wearing.Extract(*record));
        AddChannelPoint(*secondWear, wearing.ExtractPpr(*record));
    }
}

void VKESPExtraGraph::LoadOversteps(const VKESPKmData& km)
{
    for (std::size_t i = 0; i < km.GetOverstepCount(); ++i)
    {
        const VBasicOverstepPtr& overstep = km.GetOverstep(i);
        if (!overstep->IsShown())
            continue;
        // Stops at the first matching type, so an overstep that answers to several of them still
        // enters the event list once.
        for (const int type : EXTRA_EVENT_TYPES)
            if (overstep->IsType(type))
            {
                events->AddOverstepEvent(overstep);
                break;
            }
        if (overstep->IsType(WEAR))
            wearOversteps->AddOverstep(overstep);
        // Tested apart from the event list, whose loop has already ended. A shown overstep of type
        // 20100 thus goes into the list and the band, while one of type 21 goes into the list and
        // into a band only if it also answers to a band's type.
        if (overstep->IsType(ANP_HORIZONTAL) || overstep->IsType(ANP_VERTICAL))
            anpOversteps->AddOverstep(overstep);
    }
}

void VKESPExtraGraph::ClearData()
{
    VKESPGraph::ClearData();
    // The series are emptied and not replaced, because the graph elements were handed these very
    // objects when the page was built; new ones would fill up unseen. Points left behind would be
    // joined by those of the next kilometre.
    for (const auto& series : {plan, acceleration, gauge, diffGauge, wear, secondWear, profile})
        series->Clear();
    for (const VGapStrip* strip : {&gapsLeft, &gapsRight})
    {
        strip->gaps->Clear();
        strip->magneticGaps->Clear();
        strip->buttStraps->Clear();
    }
    wearOversteps->Clear();
    anpOversteps->Clear();
}

bool VKESPExtraGraph::IsPrintRequired(const VKESPKmDataPtr& km) const
{
    // The policy is read at each call, so a change takes effect from the next kilometre asked
    // about, unlike the options fixed in the constructor.
    return PolicySelects(Options().GetVar(L"PRINT_POLICY_EXTRA").GetValue(), *km, 2, false);
}

bool VKESPExtraGraph::IsSaveRequired(const VKESPKmDataPtr& km) const
{
    // Differs from the print decision only in the option it reads, so a kilometre can be saved
    // without being printed, or the other way round.
    return PolicySelects(Options().GetVar(L"SAVE_POLICY_EXTRA").GetValue(), *km, 2, false);
}
