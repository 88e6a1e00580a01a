/*
 * Draws one page of strips stacked over a shared distance axis and fills it kilometre by
 * kilometre. Construction runs in a fixed order: areas, axes over those areas, data lists, then
 * drawing elements that receive axes and lists by pointer. From then on the page's structure stays
 * as it is: LoadKm and the loaders behind it append to the same lists, and ClearData empties them.
 * The left rail is side -1 and the right rail side 1 throughout. The channel switches decide which
 * graphs get points, not which strips exist.
 */
#include "grlib/sheets/VKESPExtraGraph2230.h"


#include "calclib/options/VDetectOptions.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VFrameExtractors.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGORSMarkElements.h"
#include "grlib/elements/VGORSObjectElements.h"
#include "grlib/elements/VGORSTextElements.h"
#include "grlib/elements/VGraphTextElements.h"
#include "grlib/elements/VHeaderElements.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VStickGraph.h"
#include "grlib/elements/VWaySectionGraph.h"
#include "grlib/elements/VXLineGraph.h"
#include "grlib/elements/VXMarkGraph.h"
#include "grlib/elements/VYLineElements.h"
#include "grlib/providers/VYLineData.h"
#include "grlib/sheets/SheetParts.h"
#include "grlib/sheets/VSheetSituation.h"

namespace
{
// The options are returned by reference and checked at every access, so each caller reads them as
// they stand at that moment.
const VDetectOptions& Options()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

// Per cent of the working field: the graph strips are 98 wide, the pair caption areas 100.
constexpr double STRIP_WIDTH = 98;

// The overstep types of the gauge band.
constexpr int WIDENING = 1;
constexpr int NARROWING = 2;
} // namespace

VKESPExtraGraph2230::VKESPExtraGraph2230(const std::wstring& outputFolder, const std::wstring& tempFolder,
                                         const std::wstring& baseName)
    : VKESPGraph(outputFolder, tempFolder, baseName, {L"_ДОП_2230", L"E"})
{
    SetSheetFontSizes();
    for (const wchar_t* layer : SHEET_LAYERS)
        AddLayer(layer);
    CreateAreas();
    CreateAxes();
    // The lists must exist before the elements are built: an element receives the pointer, not the
    // member that holds it, so a list assigned later would never reach the page.
    CreateProviders();
    GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(SHEET_WHITE));
    CreateSummaryElements();
    CreateFrameElements();
    CreateLimitLines();
    CreateGraphElements();
    CreateEventElements();
    FinishConstruction();
}

VKESPExtraGraph2230::~VKESPExtraGraph2230() = default;

// Tops and heights are per cent of the working field. The strips run without a break from 0 to 73:
// situation 0 to 5, gauge 5 to 15, difference 15 to 21, the four rail pairs 21 to 73. One per cent
// stays blank before the event strip at 74.
void VKESPExtraGraph2230::CreateAreas()
{
    headerArea = std::make_shared<VArea>();
    pageNumberArea = std::make_shared<VArea>();
    leftStripA = std::make_shared<VArea>();
    leftStripB = std::make_shared<VArea>();
    const auto strip = [this](double y, double height, double width = STRIP_WIDTH)
    {
        auto area = std::make_shared<VArea>();
        areaPlacements.push_back(std::make_shared<VAreaSizer>(area, 0, y, width, height));
        return area;
    };
    // In the order of the placement list: each pair's right strip above its left strip, then its caption area.
    situationArea = strip(0, 5);
    gaugeArea = strip(5, 10);
    diffArea = strip(15, 6);
    double y = 21;
    // Addresses are listed because the loop fills the members themselves; a list of values would
    // hold copies. Traced: cant has its right strip at 21 to 27, its left at 27 to 33 and its
    // caption area over both at 21 to 33. Wear ends at 57, so gaps, 8 high for each rail, take 57
    // to 65 and 65 to 73.
    for (VRailPair* pair : {&cant, &npk, &wear, &gaps})
    {
        const double height = pair == &gaps ? 8 : 6;
        pair->right.area = strip(y, height);
        pair->left.area = strip(y + height, height);
        pair->caption = strip(y, 2 * height, 100);
        y += 2 * height;
    }
    eventArea = strip(74, 26);
    // Spans 5 to 74, from the foot of the situation strip to the top of the event strip, so that
    // one set of axes can carry lines across all the graph strips.
    overlayArea = strip(5, 69);
}

// The areas must have been made already, since each axes object is built on one. zeroPercent tells
// where originY sits, counted from the top of the strip: 50 puts it in the middle, 100 at the
// foot, which leaves the whole height to positive values, as for wear and gaps.
void VKESPExtraGraph2230::CreateAxes()
{
    const auto axes = [this](const std::shared_ptr<VArea>& area, double scaleY, double originY, double zeroPercent)
    {
        auto made = std::make_shared<VAxes>(area, GetDevice());
        made->SelectScaleY(scaleY);
        made->SetOriginY(originY);
        made->SetZeroPositionY(zeroPercent);
        axesList.push_back(made);
        return made;
    };
    situationAxes40 = axes(situationArea, 1, 0, 40);
    gaugeAxes = axes(gaugeArea, 30, 1520, 50);
    diffAxes = axes(diffArea, 30, 0, 50);
    // Origin 5 at the middle puts the 1/20 norm, which is 5 per cent, on the centre line of the
    // cant and inclination strips.
    cant.left.axes = axes(cant.left.area, 10, 5, 50);
    cant.right.axes = axes(cant.right.area, 10, 5, 50);
    npk.left.axes = axes(npk.left.area, 10, 5, 50);
    npk.right.axes = axes(npk.right.area, 10, 5, 50);
    wear.left.axes = axes(wear.left.area, 15, 0, 100);
    wear.right.axes = axes(wear.right.area, 15, 0, 100);
    gaps.left.axes = axes(gaps.left.area, 25, 0, 100);
    gaps.right.axes = axes(gaps.right.area, 25, 0, 100);
    eventAxes = axes(eventArea, 1, 0, 50);
    overlayAxes = axes(overlayArea, 1, 0, 50);
}

void VKESPExtraGraph2230::CreateProviders()
{
    coordinates = MakeSheetCoordinates();
    CreateCommonProviders();
    for (auto* series : {&gauge, &diffGauge, &cantLeft, &cantRight, &npkLeft, &npkRight, &wearLeft, &wearRight})
        *series = std::make_shared<VVectorData>();
    gapsLeft = std::make_shared<VDequeData>();
    gapsRight = std::make_shared<VDequeData>();
    gaugeOversteps = std::make_shared<VKESPOverstepData>();
    events = std::make_shared<VKESPEventInfoData>();
    eventLines = std::make_shared<VDequeData>();
    // This sheet's own sleeper and curve-side bands.
    sleeperStatus = std::make_shared<VDequeData>();
    // Both bands are assigned after CreateCommonProviders and before CreateGraphElements, which
    // passes these same lists to the status elements.
    threadStatus = std::make_shared<VDequeData>();
}

void VKESPExtraGraph2230::CreateFrameElements()
{
    const auto& device = GetDevice();
    const auto layer = GetLayer(L"Frames");
    const auto caption = [&](const std::shared_ptr<VArea>& area, const wchar_t* name)
    { layer->AddElement(std::make_shared<VGORSAreaNameElement>(area, device, name, 0)); };
    layer->AddElement(std::make_shared<VAreaFrameElement>(situationArea, device, 0, FRAME_ALL));
    caption(situationArea, L"Км");
    caption(gaugeArea, L"Шаблон");
    caption(diffArea, L"Отжатия");
    // Each pair gets three captions: one in each rail's strip and the parameter's name in the
    // wider area that spans both.
    const std::pair<VRailPair*, const wchar_t*> pairs[] = {
        {&cant, L"Подуклонка"}, {&npk, L"НакПовКат"}, {&wear, L"Износ"}, {&gaps, L"Зазор"}};
    for (const auto& [pair, name] : pairs)
    {
        caption(pair->left.area, L"Лев.");
        caption(pair->right.area, L"Прав.");
        caption(pair->caption, name);
    }
    layer->AddElement(std::make_shared<VAreaFrameElement>(overlayArea, device, 0, FRAME_LEFT | FRAME_RIGHT));
}

void VKESPExtraGraph2230::CreateLimitLines()
{
    const auto layer = GetLayer(L"Frames");
    const auto line = [&](const std::shared_ptr<VAxes>& axes, double value, const std::wstring& label, VDash dash,
                          int clip)
    { layer->AddElement(MakeLimitLine(axes, value, label, dash, clip)); };
    for (const double value : {1542.0, 1536.0, 1524.0, 1520.0, 1512.0})
        line(gaugeAxes, value, FormatLevelText(value), FINE_DASH, CLIP_TOP | CLIP_HEIGHT);
    for (const double value : {10.0, 5.0, 0.0, -5.0, -10.0})
        line(diffAxes, value, FormatLevelText(value), FINE_DASH, CLIP_TOP | CLIP_HEIGHT);
    // The cant and inclination norms as slopes: 1/20, 1/12 and 1/60 of the rail's face, in per cent.
    for (const VRailPair* pair : {&cant, &npk})
        for (const auto& axes : {pair->left.axes, pair->right.axes})
        {
            // The positions are 100 / 20 = 5, 100 / 12 = 8.33 and 100 / 60 = 1.67, so a steeper
            // slope lies higher in the strip.
            line(axes, 5, L"1/20", COARSE_DASH, CLIP_NONE);
            line(axes, 100.0 / 12, L"1/12", FINE_DASH, CLIP_NONE);
            line(axes, 100.0 / 60, L"1/60", FINE_DASH, CLIP_NONE);
            line(axes, 0, L"", FINE_DASH, CLIP_NONE);
        }
    const auto levels = [&](const VRailPair& pair, std::initializer_list<double> values)
    {
        for (const auto& axes : {pair.left.axes, pair.right.axes})
            for (const double value : values)
                line(axes, value, FormatLevelText(value), value == 0 ? COARSE_DASH : FINE_DASH, CLIP_NONE);
    };
    levels(wear, {0, 8, 12, 15});
    levels(gaps, {0, 25, 30, 35});
}

void VKESPExtraGraph2230::CreateGraphElements()
{
    const auto layer = GetLayer(L"Graphs");
    AddSituationElements(*layer);
    // This pairing is what puts a channel into its strip. A swapped entry would still compile, as
    // all the lists share one type and all the axes another, and would draw one rail's values in
    // the other rail's strip.
    const std::pair<std::shared_ptr<VVectorData>, std::shared_ptr<VAxes>> series[] = {
        {gauge, gaugeAxes},          {diffGauge, diffAxes},       {cantLeft, cant.left.axes},
        {cantRight, cant.right.axes}, {npkLeft, npk.left.axes},    {npkRight, npk.right.axes},
        {wearLeft, wear.left.axes},   {wearRight, wear.right.axes}};
    for (const auto& [provider, axes] : series)
        layer->AddElement(MakeChannelGraph(provider, axes, COARSE_DASH));
    for (const auto& [provider, axes] : {std::pair{gapsLeft, gaps.left.axes}, std::pair{gapsRight, gaps.right.axes}})
        layer->AddElement(std::make_shared<VStickGraph>(provider, axes, SHEET_BLACK, 0xff000080, 0, CLIP_HORIZONTAL,
                                                        true));
    layer->AddElement(std::make_shared<VGORSOverstepElement>(gaugeOversteps, gaugeAxes, SHEET_RED, 0xff000040, 0.2,
                                                             CLIP_HORIZONTAL));
    // These lines use the overlay axes and therefore run through all the graph strips instead of
    // staying in the event strip.
    layer->AddElement(std::make_shared<VXLineGraph>(eventLines, overlayAxes, FINE_DASH, SHEET_BLACK, 0, CLIP_AREA));
    layer->AddElement(std::make_shared<VGORSPassportStatusElement>(passportStatus, overlayAxes, CLIP_AREA));
    layer->AddElement(std::make_shared<VGORSSpalaStatusElement>(sleeperStatus, situationAxes40, CLIP_AREA));
    layer->AddElement(std::make_shared<VGORSThreadStatusElement>(threadStatus, situationAxes40, CLIP_AREA));
}

void VKESPExtraGraph2230::AddSituationElements(VLayer& layer)
{
    const auto& axes = situationAxes40;
    layer.AddElement(std::make_shared<VGORSCoordinatesElement>(coordinates, axes, 1));
    layer.AddElement(std::make_shared<VGORSBridgeAreaElement>(bridgeAreas, axes, SHEET_GREY));
    layer.AddElement(std::make_shared<VGORSBridgeAreaElement>(tunnelAreas, axes, SHEET_GREY));
    layer.AddElement(std::make_shared<VGORSBridgeElement>(bridges, axes, SHEET_BLACK));
    layer.AddElement(std::make_shared<VGORSTunnelElement>(tunnels, axes, SHEET_BLACK));
    layer.AddElement(std::make_shared<VGORSCrossingElement>(crossings, axes, SHEET_BLACK));
    layer.AddElement(std::make_shared<VGORSChamferedJointElement>(chamferedJoints, axes, SHEET_BLUE));
    layer.AddElement(std::make_shared<VGORSSwitchesElement>(switchesA, axes, SHEET_BLUE, SHEET_BLUE, 0.2, CLIP_AREA));
    layer.AddElement(
        std::make_shared<VGORSSwitchSectionsElement>(switchSectionsA, axes, SHEET_BLUE, SHEET_BLUE, 0.2, CLIP_AREA));
    layer.AddElement(std::make_shared<VWaySectionGraph>(sideTracks, axes, SHEET_BLACK, 0x00000040, 0, false, false));
    layer.AddElement(
        std::make_shared<VGORSInsulatedJointsElement>(insulatedJoints, axes, SHEET_BLUE, SHEET_BLUE, 0.2, CLIP_AREA));
    layer.AddElement(std::make_shared<VGORSRFIDElement>(rfidMarks, axes, SHEET_BLACK, SHEET_BLACK, 0.2, CLIP_AREA));
    layer.AddElement(std::make_shared<VXMarkGraph>(operatorMarks, axes, SHEET_BLACK, SHEET_BLACK, 0.25, 1.0,
                                                   XMARK_TOP_INSIDE, true));
}

void VKESPExtraGraph2230::CreateEventElements()
{
    const auto& device = GetDevice();
    const auto layer = GetLayer(L"Events");
    layer->AddElement(std::make_shared<VGORSPeregonElement>(eventArea, device, textLinesB));
    layer->AddElement(std::make_shared<VGORSEventAreaName>(eventArea, device, 0));
    layer->AddElement(std::make_shared<VGORSEventElement>(events, eventAxes));
}

// A kilometre without records leaves the sheet untouched: no header, title or oversteps. The
// channel graphs are not loaded by a call here: LoadKmFrames overrides a method of the base class
// and is reached through it.
void VKESPExtraGraph2230::LoadKm(const VKESPKmDataPtr& km, const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    if (km->records.empty())
        return;
    LoadKmHeader(*km, Options().GetVar(L"INSTRUCTION").GetValue());
    LoadKmTitle(*km, situation);
    LoadKmWear(*km);
    LoadOversteps(*km);
    LoadKmWayMarkers(*km, at);
    LoadKmSituation(*km, at);
    LoadKmRailTypes(*km, situation);
    LoadKmLabelledPoints(*km, at);
    LoadKmSummary(*km, situation, 2);
}

// Works from a table: each row joins a list, an extraction function, a side and a switch, and
// every record passes through the rows that are on. A new channel of this kind needs only a new
// row.
void VKESPExtraGraph2230::LoadKmFrames(const VKESPKmData& km)
{
    const VDetectOptions& options = Options();
    // A channel graph of the sheet with the extraction that fills it and its switch.
    struct VChannel
    {
        VVectorData& graph;
        // A plain function pointer, so all extractions need this one signature; a lambda fits only
        // as long as it captures nothing.
        VPoint (*extract)(const VSideExtractor&, const VKespParameter&);
        std::int32_t side;
        bool on;
    };
    // The gauge belongs to neither rail, so this adapter ignores the side and only brings
    // VWidthExtractor to the common signature.
    const auto width = [](const VSideExtractor&, const VKespParameter& frame) { return VWidthExtractor{}.Extract(frame); };
    const bool useWidth = options.UseWidth();
    const VChannel channels[] = {
        {*gauge, width, 0, useWidth},
        {*diffGauge, ExtractDiffWidthPoint, 0, useWidth},
        {*cantLeft, ExtractCantingPoint, -1, options.GetVar(L"USE_CANTING_LEFT_PPR").IsYes()},
        {*cantRight, ExtractCantingPoint, 1, options.GetVar(L"USE_CANTING_RIGHT_PPR").IsYes()},
        {*npkLeft, ExtractNpkPoint, -1, options.GetVar(L"USE_NPK_LEFT_PPR").IsYes()},
        {*npkRight, ExtractNpkPoint, 1, options.GetVar(L"USE_NPK_RIGHT_PPR").IsYes()},
    };
    // The lists may still hold points of earlier kilometres, so room is asked for the sum: 400
    // points held and 1000 new records ask for 1400.
    for (const VChannel& channel : channels)
        if (channel.on)
            channel.graph.Reserve(channel.graph.GetCount() + km.records.size());
    for (const auto& record : km.records)
    {
        const VKespParameter& frame = *record;
        for (const VChannel& channel : channels)
            if (channel.on)
                AddChannelPoint(channel.graph, channel.extract(VSideExtractor{channel.side}, frame));
        AddGapMark(*gapsLeft, VZazorExtractor{-1}.Extract(frame));
        AddGapMark(*gapsRight, VZazorExtractor{1}.Extract(frame));
    }
}

// The records are walked once for each rail that is on, so a rail that is off costs no pass and
// gets no points.
void VKESPExtraGraph2230::LoadKmWear(const VKESPKmData& km)
{
    const VDetectOptions& options = Options();
    struct VRail
    {
        VVectorData& graph;
        std::int32_t side;
        bool on;
    };
    const VRail rails[] = {{*wearLeft, -1, options.UseWearLeft()}, {*wearRight, 1, options.UseWearRight()}};
    for (const VRail& rail : rails)
    {
        if (!rail.on)
            continue;
        rail.graph.Reserve(rail.graph.GetCount() + km.records.size());
        for (const auto& record : km.records)
            AddChannelPoint(rail.graph, VWearExtractor{rail.side}.Extract(*record));
    }
}

// Rectangles and events are chosen separately. Traced for shown oversteps: a widening of group 2
// gives one rectangle and two events, a widening of group 1 one rectangle and one event, another
// type of group 4 one event only, and another type of group 1 nothing.
void VKESPExtraGraph2230::LoadOversteps(const VKESPKmData& km)
{
    for (std::size_t i = 0; i < km.GetOverstepCount(); ++i)
    {
        const VBasicOverstepPtr& overstep = km.GetOverstep(i);
        if (!overstep->IsShown())
            continue;
        // A gauge overstep of the extra groups is listed twice, as the order lists it.
        if (overstep->IsType(WIDENING) || overstep->IsType(NARROWING))
        {
            gaugeOversteps->AddOverstep(overstep);
            events->AddOverstepEvent(overstep);
        }
        if (overstep->GetGroup() == 2 || overstep->GetGroup() == 4)
            events->AddOverstepEvent(overstep);
    }
}

// The lists are emptied in place. The elements hold pointers to these same objects, so putting new
// lists into the members would leave the page drawing the old ones.
void VKESPExtraGraph2230::ClearData()
{
    VKESPGraph::ClearData();
    for (const auto& series : {gauge, diffGauge, cantLeft, cantRight, npkLeft, npkRight, wearLeft, wearRight})
        series->Clear();
    gapsLeft->Clear();
    gapsRight->Clear();
    gaugeOversteps->Clear();
}

bool VKESPExtraGraph2230::IsPrintRequired(const VKESPKmDataPtr& km) const
{
    return PolicySelects(Options().GetVar(L"PRINT_POLICY_EXTRA_2330").GetValue(), *km, 2, false);
}

// Passes the same arguments as IsPrintRequired apart from the option, so saving and printing can
// be chosen independently. Both read their option at each call.
bool VKESPExtraGraph2230::IsSaveRequired(const VKESPKmDataPtr& km) const
{
    return PolicySelects(Options().GetVar(L"SAVE_POLICY_EXTRA_2330").GetValue(), *km, 2, false);
}
