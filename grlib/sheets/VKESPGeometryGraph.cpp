/*
 * Lays out a page of pit, gauge, rich and level strips over one distance axis and fills it
 * kilometre by kilometre. The constructor reads the instruction and scale options and gives them
 * to the areas, axes, grid lines and graphs, which must agree on the order and direction of the
 * strips. Points, marks and overstep rectangles live in the arrays series, marks and bands,
 * indexed by enumerators, and the elements get pointers to their entries. LoadKm sets kmChannels
 * first, because the line and frame loaders read it, and then appends the data; ClearData empties
 * the lists and leaves the layout alone.
 */
#include "grlib/sheets/VKESPGeometryGraph.h"

#include <cmath>
#include <optional>
#include <vector>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"
#include "grlib/sheets/VSheetSituation.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/elements/VGORSMarkElements.h"
#include "grlib/elements/VGORSObjectElements.h"
#include "grlib/elements/VGORSTextElements.h"
#include "grlib/elements/VGraphTextElements.h"
#include "grlib/elements/VHeaderElements.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VWaySectionGraph.h"
#include "grlib/elements/VXLineGraph.h"
#include "grlib/elements/VXMarkGraph.h"
#include "grlib/sheets/SheetParts.h"

namespace
{
// The colours hold red, green, blue and opacity from the highest byte to the lowest. ORANGE ends
// in FF and is opaque, GREEN ends in 80 and is about half transparent, and TRANSLUCENT_RED with 40
// has 64 / 255, a quarter of full opacity.
constexpr VColour BLACK = SHEET_BLACK;
constexpr VColour WHITE = SHEET_WHITE;
constexpr VColour GREY = SHEET_GREY;
constexpr VColour BLUE = SHEET_BLUE;
constexpr VColour NAVY = 0x000080FF;
constexpr VColour ORANGE = 0xFFA500FF;
constexpr VColour GREEN = 0x00800080;
constexpr VColour MAGENTA = 0xFF00FFFF;
constexpr VColour RED = SHEET_RED;
constexpr VColour TRANSLUCENT_RED = 0xFF000040;
constexpr VColour TRANSLUCENT_GREY = 0x00000040;
constexpr VColour TRANSPARENT = 0x00000000;

constexpr VDash SOLID = SOLID_LINE;
constexpr VDash DASHED = COARSE_DASH;
constexpr VDash DOTTED = FINE_DASH;

// GetLayer finds a layer by its name, so these texts have to match the names in SHEET_LAYERS, from
// which the constructor adds the layers.
const wchar_t* const BACKGROUND = L"Background";
const wchar_t* const SUMMARY = L"Summary";
const wchar_t* const FRAMES = L"Frames";
const wchar_t* const GRAPHS = L"Graphs";
const wchar_t* const EVENTS = L"Events";

// Strip heights and tops, per cent of the working field.
constexpr double PIT_HEIGHT = 7;
constexpr double RICH_HEIGHT = 13;
// The tops follow from the heights and must be changed with them: 5 + 7 = 12 for the lower pit
// strip, 12 + 7 = 19 for the gauge, 19 + 12 = 31 for the upper rich strip, 31 + 13 = 44 for the
// lower one and 44 + 13 = 57 for the level.
constexpr double UPPER_PIT_Y = 5;
constexpr double LOWER_PIT_Y = 12;
constexpr double UPPER_RICH_Y = 31;
constexpr double LOWER_RICH_Y = 44;

// The y scales of the strips (mm per cm of paper) by SCALE: the pit and gauge, the rich, the level.
struct VStripScales
{
    double pit;
    double rich;
    double level;
};

// The level scale depends on SCALE alone: 20 for the first extra scale and 40 for any other value.
// AddGridLines makes the same distinction for the level lines, so the two have to stay in step.
VStripScales StripScales(const VDetectOptions& options)
{
    const double level = options.GetVar(L"SCALE").ValueIs(L"дополнительный 1") ? 20 : 40;
    return {options.GetSheetScaleFineY(), options.GetSheetScaleCoarseY(), level};
}

// A type code with its variant number in bits 24 to 31.
struct VTypeCode
{
    // Splitting the kind once lets the tests below name plain codes. For example, 0x0100000D gives
    // base 13 and variant 1, while plain 13 gives base 13 and variant 0.
    std::uint32_t base;
    std::uint32_t variant;
    explicit VTypeCode(std::uint32_t kind) : base(kind & 0xFFFFFFu), variant(kind >> 24) {}
    // The highest variant is included, so 0 accepts the plain code only and 3 accepts variants 0
    // to 3.
    bool Is(std::uint32_t code, std::uint32_t highestVariant) const
    {
        return base == code && variant <= highestVariant;
    }
};

// The caller passes the code of one rail, 5 for the left and 6 for the right, so no side has to be
// asked for.
bool IsPit(const VTypeCode& t, std::uint32_t code)
{
    return t.Is(code, 3);
}

bool IsGauge(const VTypeCode& t)
{
    return t.Is(1, 0) || t.Is(2, 0);
}

// These codes do not tell the rail. LoadOversteps therefore also tests the side before it picks a
// band.
bool IsAlignment(const VTypeCode& t)
{
    return t.Is(13, 1) || t.Is(14, 1) || t.Is(92, 0);
}

// Code 11 is tested by hand because its accepted variants are no single range: 0, 1, 4 and 5 pass,
// 2 and 3 do not. So 0x0400000B is accepted and 0x0200000B is refused.
bool IsLevelOrTwist(const VTypeCode& t)
{
    return t.Is(9, 1) || (t.base == 11 && (t.variant <= 1 || t.variant == 4 || t.variant == 5));
}

} // namespace

// The layout is settled here for the life of the sheet. LoadKm reads the instruction again for the
// data, but that moves no strip, turns no axis and adds no element.
VKESPGeometryGraph::VKESPGeometryGraph(const std::wstring& outputFolder, const std::wstring& tempFolder,
                                       const std::wstring& baseName)
    : VKESPGraph(outputFolder, tempFolder, baseName, {L"_ГРК", L"G"})
{
    const VDetectOptions& options = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    const bool instruction436 = options.IsInstruction436();
    const VOptionVar& scale = options.GetVar(L"SCALE");
    SetSheetFontSizes();
    for (const wchar_t* layer : SHEET_LAYERS)
        AddLayer(layer);
    CreateAreas(instruction436);
    // The axes come after the areas they are built on, and the lists before the elements, which
    // are handed both as pointers.
    CreateAxes(instruction436);
    CreateProviders();
    AddDecorations();
    AddGridLines(scale.ValueIs(L"основной"), scale.ValueIs(L"дополнительный 1"));
    AddGraphs(instruction436, options.IsInstructionCP617());
    FinishConstruction();
}

VKESPGeometryGraph::~VKESPGeometryGraph() = default;

void VKESPGeometryGraph::CreateAreas(bool instruction436)
{
    // The loop goes over the addresses of the members, as a list of the pointers themselves would
    // be copies. It also has to come first: the names upperPit to lowerRich below refer to these
    // members, and the placements take what they hold.
    for (auto* area :
         {&headerArea, &leftStripA, &leftStripB, &pageNumberArea, &situationArea, &pitLeftArea, &pitRightArea,
          &gaugeArea, &richLeftArea, &richRightArea, &levelArea, &levelMarksArea, &eventArea, &overlayArea})
        *area = std::make_shared<VArea>();
    // The left rail's strips above the right rail's, the other way round under ЦДИ-436/р.
    const auto& upperPit = instruction436 ? pitRightArea : pitLeftArea;
    const auto& lowerPit = instruction436 ? pitLeftArea : pitRightArea;
    const auto& upperRich = instruction436 ? richRightArea : richLeftArea;
    const auto& lowerRich = instruction436 ? richLeftArea : richRightArea;
    // Each call adds one placement at the full width of the working field; only the top and the
    // height differ.
    const auto place = [this](const std::shared_ptr<VArea>& area, double y, double height)
    { areaPlacements.push_back(std::make_shared<VAreaSizer>(area, 0, y, 100, height)); };
    place(situationArea, 0, 5);
    place(upperPit, UPPER_PIT_Y, PIT_HEIGHT);
    place(lowerPit, LOWER_PIT_Y, PIT_HEIGHT);
    place(gaugeArea, 19, 12);
    place(upperRich, UPPER_RICH_Y, RICH_HEIGHT);
    place(lowerRich, LOWER_RICH_Y, RICH_HEIGHT);
    place(levelArea, 57, 17);
    // The marks strip, 68 to 71, lies inside the level strip, 57 to 74, so its marks share the
    // paper with the level graph.
    place(levelMarksArea, 68, 3);
    place(eventArea, 74, 26);
    // Covers 5 to 74, all the graph strips between the situation and the event strip, for lines
    // and bands that cross them.
    place(overlayArea, 5, 69);
}

void VKESPGeometryGraph::CreateAxes(bool instruction436)
{
    const VStripScales scales = StripScales(VDetectOptions::CheckInitialized(VDetectOptions::Instance()));
    // The parameter zero says where originY sits, in per cent from the top of the strip. This
    // holds for reversed axes too, where larger values run downwards from that line.
    const auto make =
        [this](const std::shared_ptr<VArea>& area, double scaleY, double originY, double zero, bool reversed)
    {
        auto axes = std::make_shared<VAxes>(area, GetDevice());
        axes->SelectScaleY(scaleY);
        axes->SetOriginY(originY);
        axes->SetZeroPositionY(zero);
        axes->SetReversedY(reversed);
        axesList.push_back(axes);
        return axes;
    };
    // Three axes share the situation area and differ only in the height of their origin line, so
    // that track objects, long rails and subgrade are drawn at 40, 65 and 85 per cent without
    // covering one another's line.
    situationAxes40 = make(situationArea, 1, 0, 40, false);
    situationAxes65 = make(situationArea, 1, 0, 65, false);
    situationAxes85 = make(situationArea, 1, 0, 85, false);
    pitLeftAxes = make(pitLeftArea, scales.pit, 0, 50, false);
    pitRightAxes = make(pitRightArea, scales.pit, 0, 50, false);
    // With 1520 at 75 per cent, three quarters of the strip lie above 1520. At 10 mm per cm the
    // strip holds 24.6 mm: 18.45 above, up to 1538.45, and 6.15 below, down to 1513.85.
    gaugeAxes = make(gaugeArea, scales.pit, 1520, 75, false);
    // The upper rich strip has its zero near the foot, at 90, and the lower one near the top, at
    // 25, whichever rail is in it. Under instruction 436 the rails change places, so the two
    // percentages change with them. The reversal keeps the line at 30 on the left axes and at -30
    // on the right axes inside the larger part of each strip.
    richLeftAxes = make(richLeftArea, scales.rich, 0, instruction436 ? 25 : 90, instruction436);
    richRightAxes = make(richRightArea, scales.rich, 0, instruction436 ? 90 : 25, instruction436);
    // The level keeps its place under every instruction and only turns its direction under
    // instruction 436.
    levelAxes = make(levelArea, scales.level, 0, 25, instruction436);
    levelMarksAxes = make(levelMarksArea, 1, 0, 0, false);
    eventAxes = make(eventArea, 1, 0, 50, false);
    overlayAxes = make(overlayArea, 1, 0, 50, false);
}

void VKESPGeometryGraph::CreateProviders()
{
    header = std::make_shared<VKESPHeaderProvider>();
    // The number is held through a shared pointer, so the page number element sees a value that is
    // written to it after construction.
    pageNumber = std::make_shared<std::uint64_t>(0);
    coordinates = MakeSheetCoordinates();
    CreateCommonProviders();
    textLinesA = std::make_shared<VUserTextProvider>();
    textLinesB = std::make_shared<VUserTextProvider>();
    // The loops run by reference so that each slot of the arrays gets its own list. With every
    // slot filled, an enumerator can index the arrays without a null check, even for graphs that
    // stay empty.
    for (auto& s : series)
        s = std::make_shared<VVectorData>();
    for (auto& m : marks)
        m = std::make_shared<VDequeData>();
    for (auto& b : bands)
        b = std::make_shared<VKESPOverstepData>();
    events = std::make_shared<VKESPEventInfoData>();
    eventLines = std::make_shared<VDequeData>();
}

void VKESPGeometryGraph::AddDecorations()
{
    const auto& device = GetDevice();
    const auto add = [this](const wchar_t* layer, std::shared_ptr<VElement> element)
    { GetLayer(layer)->AddElement(std::move(element)); };
    add(BACKGROUND, std::make_shared<VBackgroundElement>(WHITE));
    add(SUMMARY, std::make_shared<VTextElement>(headerArea, device, header));
    add(SUMMARY, std::make_shared<VPageNumberElement>(pageNumberArea, device, pageNumber));
    add(SUMMARY, std::make_shared<VGORSSummaryElement>(leftStripA, device, textLinesA));
    add(SUMMARY, std::make_shared<VAreaFrameElement>(leftStripA, device, 0, 13));
    add(SUMMARY, std::make_shared<VAreaFrameElement>(leftStripB, device, 0, 2));
    add(FRAMES, std::make_shared<VAreaFrameElement>(situationArea, device, 0, 15));
    // The captions are tied to the rails' areas and not to positions on the page, so they move
    // with the strips when instruction 436 swaps the rails.
    const std::pair<const std::shared_ptr<VArea>*, const wchar_t*> captions[] = {
        {&situationArea, L"Км"},  {&pitLeftArea, L"Пр. лв."},      {&pitRightArea, L"Пр. пр."},
        {&gaugeArea, L"Шаблон"},  {&richLeftArea, L"Рихтовка л."}, {&richRightArea, L"Рихтовка пр."},
        {&levelArea, L"Уровень"},
    };
    for (const auto& [area, caption] : captions)
        add(FRAMES, std::make_shared<VGORSAreaNameElement>(*area, device, caption, 0));
    add(FRAMES, std::make_shared<VAreaFrameElement>(overlayArea, device, 0, 10));
    add(EVENTS, std::make_shared<VGORSPeregonElement>(eventArea, device, textLinesB));
    add(EVENTS, std::make_shared<VGORSEventAreaName>(eventArea, device, 0));
}

// The two flags are not independent, as both come from SCALE. The main scale takes the main block
// with level lines at 30, the first extra scale the other block with level lines at 15, and any
// further value the other block with level lines at 30.
void VKESPGeometryGraph::AddGridLines(bool mainScale, bool extraScale1)
{
    struct VGridLine
    {
        // The position and the label are kept apart because they can differ: the right rail's line
        // at -30 is labelled 30, and the 1510 line has no label at all.
        const std::shared_ptr<VAxes>* axes;
        double y;
        double label; // NaN: no label
        VDash dash;
        int clip;
    };
    // NaN marks a missing label because 0 is a real one. It has to be tested with isnan, since NaN
    // compares unequal even to itself.
    const double none = std::nan("");
    // The pit, gauge and rich lines of the main scale, or of the two others.
    const std::vector<VGridLine> main = {
        {&pitLeftAxes, 10, 10, DOTTED, 3},    {&pitLeftAxes, 0, 0, DASHED, 3},     {&pitLeftAxes, -10, -10, DOTTED, 3},
        {&pitRightAxes, 10, 10, DOTTED, 3},   {&pitRightAxes, 0, 0, DASHED, 3},    {&pitRightAxes, -10, -10, DOTTED, 3},
        {&gaugeAxes, 1548, 1548, DOTTED, 3},  {&gaugeAxes, 1542, 1542, DOTTED, 3}, {&gaugeAxes, 1536, 1536, DOTTED, 3},
        {&gaugeAxes, 1528, 1528, DOTTED, 3},  {&gaugeAxes, 1520, 1520, DOTTED, 3}, {&gaugeAxes, 1512, 1512, DOTTED, 3},
        {&gaugeAxes, 1510, none, DOTTED, 3},  {&richLeftAxes, 30, 30, DOTTED, 3},  {&richLeftAxes, 0, 0, DASHED, 3},
        {&richRightAxes, -30, 30, DOTTED, 3}, {&richRightAxes, 0, 0, DASHED, 3},
    };
    // At 10 mm per cm the gauge strip shows 1513.85 to 1538.45 mm: the unclipped 1512 line runs across the top of
    // the strip below.
    const std::vector<VGridLine> other = {
        {&pitLeftAxes, 5, 5, DOTTED, 3},     {&pitLeftAxes, 0, 0, DASHED, 3},      {&pitLeftAxes, -5, -5, DOTTED, 3},
        {&pitRightAxes, 5, 5, DOTTED, 3},    {&pitRightAxes, 0, 0, DASHED, 3},     {&pitRightAxes, -5, -5, DOTTED, 3},
        {&gaugeAxes, 1536, 1536, DOTTED, 3}, {&gaugeAxes, 1528, 1528, DOTTED, 3},  {&gaugeAxes, 1520, 1520, DOTTED, 3},
        {&gaugeAxes, 1512, 1512, DOTTED, 0}, {&richLeftAxes, 15, 15, DOTTED, 3},   {&richLeftAxes, 0, 0, DASHED, 3},
        {&richRightAxes, 0, 0, DASHED, 3},   {&richRightAxes, -15, 15, DOTTED, 3},
    };
    // The lines fit the scale. By the gauge strip's 2.46 cm for 12 per cent, the level strip's 17
    // per cent are about 3.49 cm, with a quarter, 0.87 cm, above zero. That is 17 mm at scale 20
    // and 35 mm at scale 40, so lines at 15 and 30 stay inside.
    const std::vector<VGridLine> levelExtra1 = {
        {&levelAxes, 15, 15, DOTTED, 3}, {&levelAxes, 0, 0, DASHED, 3}, {&levelAxes, -15, 15, DOTTED, 3}};
    const std::vector<VGridLine> levelOther = {
        {&levelAxes, 30, 30, DOTTED, 3}, {&levelAxes, 0, 0, DASHED, 3}, {&levelAxes, -30, 30, DOTTED, 3}};
    const auto layer = GetLayer(FRAMES);
    // The list holds pointers, so the chosen blocks are not copied. One block gives the pit, gauge
    // and rich lines, the second the level lines.
    for (const auto* block : {mainScale ? &main : &other, extraScale1 ? &levelExtra1 : &levelOther})
        for (const VGridLine& line : *block)
        {
            const std::wstring text = std::isnan(line.label) ? std::wstring() : FormatLevelText(line.label);
            layer->AddElement(MakeLimitLine(*line.axes, line.y, text, line.dash, line.clip));
        }
}

// The order of the calls matters: what is added first lies under what follows. Reference lines
// therefore come before the measured graphs, and rectangles, event lines and status bands after
// them.
void VKESPGeometryGraph::AddGraphs(bool instruction436, bool cp617)
{
    // Developer mode is read once for the elements but again in LoadKm for the data. If it is
    // switched on after construction, the lists are filled and nothing draws them.
    const bool developer = DEVELOPER_MODE::Instance().GetValue();
    const auto graphs = GetLayer(GRAPHS);
    const auto add = [&graphs](std::shared_ptr<VElement> element) { graphs->AddElement(std::move(element)); };
    // The element is handed the list's pointer, so points added later by the loaders appear
    // without a new element.
    const auto line =
        [&](Series s, const std::shared_ptr<VAxes>& axes, VColour colour, VColour second, VDash secondDash)
    { add(std::make_shared<VLineGraph>(series[s], axes, colour, second, 0, CLIP_HORIZONTAL, SOLID, secondDash)); };
    const auto measured = [&](Series s, const std::shared_ptr<VAxes>& axes, VColour colour)
    { add(MakeChannelGraph(series[s], axes, DASHED, colour)); };
    const auto developerLine = [&](Series s, const std::shared_ptr<VAxes>& axes)
    { line(s, axes, MAGENTA, MAGENTA, SOLID); };
    const auto mark = [&](const std::shared_ptr<VDequeData>& list, const std::shared_ptr<VAxes>& axes, VColour colour,
                          double width, double length, std::int32_t place)
    { add(std::make_shared<VXMarkGraph>(list, axes, colour, colour, width, length, place, true)); };
    const auto section = [&](const std::shared_ptr<VDequeData>& list, const std::shared_ptr<VAxes>& axes)
    { add(std::make_shared<VWaySectionGraph>(list, axes, BLACK, TRANSLUCENT_GREY, 0, false, true)); };
    const auto& s40 = situationAxes40;

    // The situation strip: posts, structures, tags, operator marks, long rails and subgrade.
    add(std::make_shared<VGORSCoordinatesElement>(coordinates, s40, 1));
    add(std::make_shared<VGORSBridgeAreaElement>(bridgeAreas, s40, GREY));
    add(std::make_shared<VGORSBridgeAreaElement>(tunnelAreas, s40, GREY));
    add(std::make_shared<VGORSBridgeElement>(bridges, s40, BLACK));
    add(std::make_shared<VGORSTunnelElement>(tunnels, s40, BLACK));
    add(std::make_shared<VGORSCrossingElement>(crossings, s40, BLACK));
    add(std::make_shared<VGORSChamferedJointElement>(chamferedJoints, s40, BLUE));
    add(std::make_shared<VGORSRFIDElement>(rfidMarks, s40, BLACK, BLACK, 0.2, CLIP_AREA));
    mark(operatorMarks, s40, BLACK, 0.25, 1, XMARK_TOP_INSIDE);
    add(std::make_shared<VGORSWobElement>(longRailsLeft, situationAxes65, 1));
    add(std::make_shared<VGORSWobElement>(longRailsRight, situationAxes65, 1));
    add(std::make_shared<VGORSSubgradeElement>(subgrades, situationAxes85));
    // Zero lines and the gauge reference under the measured graphs.
    line(LEVEL_ZERO_LINE_A, levelAxes, GREEN, GREEN, SOLID);
    // One list serves both rich strips, as the two rails share the same zero line. The same holds
    // for PLAN_ZERO_LINE.
    line(RICH_ZERO_LINE, richLeftAxes, GREEN, GREEN, SOLID);
    line(RICH_ZERO_LINE, richRightAxes, GREEN, GREEN, SOLID);
    line(GAUGE_REFERENCE, gaugeAxes, GREEN, GREEN, SOLID);
    // LoadKmLines gives this list the same values as RICH_ZERO_LINE, so the navy line runs along
    // the green one and is drawn over it.
    line(PLAN_ZERO_LINE, richLeftAxes, NAVY, TRANSPARENT, SOLID);
    line(PLAN_ZERO_LINE, richRightAxes, NAVY, TRANSPARENT, SOLID);
    line(LEVEL_ZERO_LINE_B, levelAxes, NAVY, TRANSPARENT, SOLID);
    add(std::make_shared<VGORSSwitchesElement>(switchesA, s40, BLACK, BLACK, 0.2, CLIP_AREA));
    add(std::make_shared<VGORSSwitchesElement>(switchesB, s40, BLUE, BLUE, 0.2, CLIP_AREA));
    add(std::make_shared<VGORSSwitchSectionsElement>(switchSectionsA, s40, BLACK, BLACK, 0.2, CLIP_AREA));
    add(std::make_shared<VGORSSwitchSectionsElement>(switchSectionsB, s40, BLUE, BLUE, 0.2, CLIP_AREA));
    // The side ranges belong to instruction 436 alone, and the axis ranges need developer mode as
    // well.
    if (instruction436)
    {
        section(sideRangesLeft, richLeftAxes);
        section(sideRangesRight, richRightAxes);
        if (developer)
            section(axisRanges, gaugeAxes);
    }
    section(sideTracks, s40);
    add(std::make_shared<VGORSInsulatedJointsElement>(insulatedJoints, s40, BLUE, BLUE, 0.2, CLIP_AREA));
    // The measured graphs; the ЦДИ-436/р series stay empty under the other instructions.
    measured(PIT_LEFT, pitLeftAxes, BLACK);
    measured(PIT_RIGHT, pitRightAxes, BLACK);
    measured(GAUGE, gaugeAxes, BLACK);
    measured(RICH_LEFT, richLeftAxes, BLACK);
    measured(RICH_RIGHT, richRightAxes, BLACK);
    // The orange graphs share the axes of the black ones and are added later, so where the two
    // coincide the orange lies on top.
    measured(RICH_LEFT_436, richLeftAxes, ORANGE);
    measured(RICH_RIGHT_436, richRightAxes, ORANGE);
    measured(LEVEL, levelAxes, BLACK);
    measured(LEVEL_436, levelAxes, ORANGE);
    if (developer)
    {
        developerLine(DEV_GAUGE_NORM, gaugeAxes);
        developerLine(DEV_WIDEN_NORM, gaugeAxes);
        developerLine(DEV_NARROW_NORM, gaugeAxes);
        developerLine(DEV_PLAN_CURVATURE, richLeftAxes);
        developerLine(DEV_RICH_LEFT_DEVIATION, richLeftAxes);
        developerLine(DEV_RICH_RIGHT_DEVIATION, richRightAxes);
        for (Series s : {DEV_LEVEL_DEVIATION, DEV_WEIGHT, DEV_WEIGHT_LEFT, DEV_WEIGHT_RIGHT, DEV_GRAPH_LEVEL_LEFT,
                         DEV_GRAPH_LEVEL_RIGHT})
            developerLine(s, levelAxes);
        mark(marks[GAP_LEFT], pitLeftAxes, MAGENTA, 0.2, 2, XMARK_BOTTOM_INSIDE);
        mark(marks[GAP_RIGHT], pitRightAxes, MAGENTA, 0.2, 2, XMARK_BOTTOM_INSIDE);
    }
    // LoadFrame collects these marks whenever the switch options are on; only this condition
    // decides whether they are drawn. The left rail's marks stand at the bottom and the right
    // rail's at the top, since both share one strip.
    if (cp617 || developer)
    {
        mark(marks[SWITCH_MARKS_LEFT], s40, MAGENTA, 0.2, 1, XMARK_BOTTOM_INSIDE);
        mark(marks[SWITCH_MARKS_RIGHT], s40, MAGENTA, 0.2, 1, XMARK_TOP_INSIDE);
    }
    if (developer)
    {
        mark(switchPointsA, pitLeftAxes, MAGENTA, 0.2, 1, XMARK_TOP_INSIDE);
        mark(switchPointsB, pitRightAxes, MAGENTA, 0.2, 1, XMARK_BOTTOM_INSIDE);
    }
    // Overstep rectangles about each strip's origin line.
    const std::pair<Bands, const std::shared_ptr<VAxes>*> rectangles[] = {
        {BAND_PIT_LEFT, &pitLeftAxes},   {BAND_PIT_RIGHT, &pitRightAxes},   {BAND_GAUGE, &gaugeAxes},
        {BAND_RICH_LEFT, &richLeftAxes}, {BAND_RICH_RIGHT, &richRightAxes}, {BAND_LEVEL, &levelAxes},
    };
    // Each rectangle uses the axes of its own strip, so it follows the strip's scale, origin and
    // direction, including the reversal under instruction 436.
    for (const auto& [band, axes] : rectangles)
        add(std::make_shared<VGORSOverstepElement>(bands[band], *axes, RED, TRANSLUCENT_RED, 0.2, CLIP_HORIZONTAL));
    // Overstep-kind marks at the foot of the level strip.
    add(std::make_shared<VGORSAnpElement>(marks[KIND_ACCELERATION], levelMarksAxes));
    add(std::make_shared<VGORSPsiElement>(marks[KIND_RATE], levelMarksAxes));
    add(std::make_shared<VGORSTapElement>(marks[KIND_SLOPE], levelMarksAxes));
    add(std::make_shared<VGORSOtvodWidthElement>(marks[KIND_GAUGE_RAMP], levelMarksAxes));
    // The event list goes into the Events layer, unlike everything else in this method.
    GetLayer(EVENTS)->AddElement(std::make_shared<VGORSEventElement>(events, eventAxes));
    // Over the graph strips: the event lines, clipped by height alone, and the passport status.
    add(std::make_shared<VXLineGraph>(eventLines, overlayAxes, DOTTED, BLACK, 0, CLIP_HEIGHT));
    add(std::make_shared<VGORSPassportStatusElement>(passportStatus, overlayAxes, CLIP_AREA));
    add(std::make_shared<VGORSSpalaStatusElement>(sleeperStatus, s40, CLIP_AREA));
    add(std::make_shared<VGORSThreadStatusElement>(threadStatus, s40, CLIP_AREA));
}

// The suffix needs both the CP617 instruction and a highest speed above 140: 140 itself gets none,
// 160 does. IsSet is asked before the value is read, so a kilometre without a speed keeps the
// plain text.
std::wstring VKESPGeometryGraph::InstructionText(const VKESPKmData& km)
{
    const VDetectOptions& options = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    std::wstring text = options.GetVar(L"INSTRUCTION").GetValue();
    const VSpeed highest = km.speeds.GetMaxSpeed();
    if (options.IsInstructionCP617() && highest.IsSet() && highest.GetValue() > 140)
        text += L"/2650р";
    return text;
}

void VKESPGeometryGraph::LoadKm(const VKESPKmDataPtr& km, const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    // A kilometre without records adds nothing and leaves kmChannels as the previous one set it.
    if (km->records.empty())
        return;
    const VDetectOptions& options = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    // The values go to the fields by position, and as all of them are switches, two exchanged
    // lines would compile and silently swap channels. They are read once here, so a whole
    // kilometre is loaded with the same set. This must precede the loaders below, which read
    // kmChannels instead of the options.
    kmChannels = {options.UsePitLeft(),
                  options.UsePitRight(),
                  options.UseWidth(),
                  options.UseRichLeft(),
                  options.UseRichRight(),
                  options.UseLevel(),
                  options.IsInstruction436(),
                  DEVELOPER_MODE::Instance().GetValue(),
                  options.GetVar(L"USE_SWITCHES_LEFT_PPR").IsYes(),
                  options.GetVar(L"USE_SWITCHES_RIGHT_PPR").IsYes()};
    LoadKmHeader(*km, InstructionText(*km));
    LoadKmTitle(*km, situation);
    LoadKmLines(*km, at);
    LoadOversteps(*km);
    LoadKmWayMarkers(*km, at);
    LoadKmSituation(*km, at);
    LoadKmLabelledPoints(*km, at);
    LoadKmSummary(*km, situation, 1);
}

// Fills the reference lines, which come from the track situation and not from the measurement,
// with one point per record so that they run at the same coordinates as the graphs.
void VKESPGeometryGraph::LoadKmLines(const VKESPKmData& km, const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    const VFrameChannels& on = kmChannels;
    // The flag governs only the reservation. The loop below adds a point to each of these five
    // lists for every record, also when the channel is off.
    const std::pair<Series, bool> reserved[] = {
        {PLAN_ZERO_LINE, on.richLeft || on.richRight},
        {RICH_ZERO_LINE, true},
        {LEVEL_ZERO_LINE_A, true},
        {LEVEL_ZERO_LINE_B, on.level},
        {GAUGE_REFERENCE, true},
    };
    for (const auto& [s, reserve] : reserved)
        if (reserve)
            series[s]->Reserve(km.records.size());
    for (const auto& record : km.records)
    {
        const double x = record->absCoord;
        const double plan = at.GetPlanZeroLine(x);
        series[PLAN_ZERO_LINE]->AddPoint(x, plan, 0);
        series[RICH_ZERO_LINE]->AddPoint(x, plan, 0);
        series[LEVEL_ZERO_LINE_A]->AddPoint(x, situation.GetZeroLineA(x), 0);
        // The two level zero lines differ in their source: A comes from the ride's own situation,
        // B from the sheet's situation.
        series[LEVEL_ZERO_LINE_B]->AddPoint(x, at.GetZeroLineB(x), 0);
        series[GAUGE_REFERENCE]->AddPoint(x, situation.GetWidthNorm(x), 0);
        if (on.developer)
            LoadDeveloperLines(*record, at);
    }
}

// Nothing in this class calls this method: it is an override, reached through the base class. It
// relies on kmChannels, which LoadKm must have set for the same kilometre.
void VKESPGeometryGraph::LoadKmFrames(const VKESPKmData& km)
{
    const VFrameChannels& on = kmChannels;
    const std::pair<Series, bool> reserved[] = {
        {PIT_LEFT, on.pitLeft},
        {PIT_RIGHT, on.pitRight},
        {GAUGE, on.gauge},
        {RICH_LEFT, on.richLeft},
        {RICH_RIGHT, on.richRight},
        {LEVEL, on.level},
        {RICH_LEFT_436, on.detectors436},
        {RICH_RIGHT_436, on.detectors436},
        {LEVEL_436, on.detectors436},
    };
    for (const auto& [s, reserve] : reserved)
        if (reserve)
            series[s]->Reserve(km.records.size());
    for (const auto& record : km.records)
        LoadFrame(*record, on);
}

// Sends one record to all the lists its channels feed. Channels that are off get no point, so
// their graphs stay empty while the strips remain.
void VKESPGeometryGraph::LoadFrame(const VKespParameter& frame, const VFrameChannels& on)
{
    const double x = frame.absCoord;
    if (on.pitLeft)
        AddChannelPoint(*series[PIT_LEFT], VPitExtractor{-1}.Extract(frame));
    if (on.pitRight)
        AddChannelPoint(*series[PIT_RIGHT], VPitExtractor{1}.Extract(frame));
    if (on.gauge)
        AddChannelPoint(*series[GAUGE], VWidthExtractor{}.Extract(frame));
    if (on.richLeft)
        AddChannelPoint(*series[RICH_LEFT], VRichExtractor{-1}.Extract(frame));
    if (on.richRight)
        AddChannelPoint(*series[RICH_RIGHT], VRichExtractor{1}.Extract(frame));
    if (on.level)
        AddChannelPoint(*series[LEVEL], VLevelExtractor{}.Extract(frame));
    // These points come on top of the plain rich and level ones, not instead of them, so both can
    // be seen in the same strip.
    if (on.detectors436)
    {
        AddChannelPoint(*series[RICH_LEFT_436], ExtractMeanRichPoint({-1}, frame));
        AddChannelPoint(*series[RICH_RIGHT_436], ExtractMeanRichPoint({1}, frame));
        AddChannelPoint(*series[LEVEL_436], ExtractLevelPoint({}, frame));
    }
    if (on.developer)
        LoadDeveloperFrame(frame);

    // Gaps are collected for both rails whatever the switches say, but AddGraphs draws these lists
    // in developer mode only.
    for (const auto& [side, list] : {std::pair{-1, GAP_LEFT}, std::pair{1, GAP_RIGHT}})
        AddGapMark(*marks[list], VZazorExtractor{side}.Extract(frame));
    // The rail profile meter's switch marks: frogs "x" and switch points "o".
    struct VSwitchMark
    {
        std::size_t flag;
        bool on;
        Marks list;
        const wchar_t* text;
    };
    const VOpMarkFlags& flags = frame.opMark.flags;
    // The flags are tested one by one, so a record with flags 9 and 11 set puts both an "x" and an
    // "o" into the left list at the same coordinate. Flags 9 and 11 belong to the left rail, 10
    // and 12 to the right.
    for (const VSwitchMark& m : {VSwitchMark{9, on.switchesLeft, SWITCH_MARKS_LEFT, L"x"},
                                 VSwitchMark{10, on.switchesRight, SWITCH_MARKS_RIGHT, L"x"},
                                 VSwitchMark{11, on.switchesLeft, SWITCH_MARKS_LEFT, L"o"},
                                 VSwitchMark{12, on.switchesRight, SWITCH_MARKS_RIGHT, L"o"}})
        if (m.on && flags[m.flag])
            marks[m.list]->AddPoint(x, 0, 0, 0, m.text, 0);
}

// Holds the developer graphs that need the track situation; LoadDeveloperFrame has those that need
// the record alone.
void VKESPGeometryGraph::LoadDeveloperLines(const VKespParameter& frame, const VSheetSituation& at)
{
    const VSituation& situation = at.Ride();
    const double x = frame.absCoord;
    const double plan = at.GetPlanZeroLine(x);
    // The norm is rounded to whole units here, while GAUGE_REFERENCE keeps it as it is: 1523.6 is
    // drawn at 1524 on this line and at 1523.6 on the other.
    series[DEV_GAUGE_NORM]->AddPoint(x, std::round(situation.GetWidthNorm(x)), 0);
    series[DEV_WIDEN_NORM]->AddPoint(x, situation.GetWidenNorm(x), 0);
    series[DEV_NARROW_NORM]->AddPoint(x, situation.GetNarrowNorm(x), 0);
    // The plan zero line as curvature, 50000 / R, of the radius 50000 / (1.4017 × value).
    series[DEV_PLAN_CURVATURE]->AddPoint(x, plan * 1.4017381553125878, 0);
    for (const auto& [side, s] : {std::pair{-1, DEV_RICH_LEFT_DEVIATION}, std::pair{1, DEV_RICH_RIGHT_DEVIATION}})
    {
        const VPoint rich = VRichExtractor{side}.Extract(frame);
        // The deviation is the measured value less the plan line, so 12 measured over a plan of 9
        // gives 3. The corrupt mark of the measurement is passed on unchanged.
        series[s]->AddPoint(x, rich.value - plan, rich.corrupt);
    }
    const VPoint level = VLevelExtractor{}.Extract(frame);
    series[DEV_LEVEL_DEVIATION]->AddPoint(x, level.value - at.GetZeroLineB(x), level.corrupt);
}

void VKESPGeometryGraph::LoadDeveloperFrame(const VKespParameter& frame)
{
    const double x = frame.absCoord;
    for (const auto& [side, s] :
         {std::pair{0, DEV_WEIGHT}, std::pair{-1, DEV_WEIGHT_LEFT}, std::pair{1, DEV_WEIGHT_RIGHT}})
    {
        const VPoint weight = ExtractLevelWeightPoint({side}, frame);
        // The factor brings the weight to the size of the level axes, on which it is drawn: a
        // weight of 0.5 lands at 15 and a weight of 1 at 30.
        series[s]->AddPoint(x, weight.value * 30, weight.corrupt);
    }
    for (const auto& [side, s] : {std::pair{-1, DEV_GRAPH_LEVEL_LEFT}, std::pair{1, DEV_GRAPH_LEVEL_RIGHT}})
        AddChannelPoint(*series[s], ExtractLevelPointForGraph({side}, frame));
}

// Each shown overstep goes through three separate choices: its group decides about the event list,
// its kind and side about a rectangle, its kind alone about a mark. One can therefore pass several
// of them or none: kind 5 of group 2 gives a rectangle in the left pit strip but no event.
void VKESPGeometryGraph::LoadOversteps(const VKESPKmData& km)
{
    for (const VBasicOverstepPtr& overstep : km.oversteps)
    {
        if (!overstep->IsShown())
            continue;
        const int group = overstep->GetGroup();
        // The extra sheet lists groups 2 and 4 instead, apart from gauge oversteps, which it lists
        // for any group.
        if (group == 1 || group == 3 || group == 8)
            events->AddOverstepEvent(overstep);
        const VTypeCode type(overstep->GetKind());
        if (IsPit(type, 5))
            bands[BAND_PIT_LEFT]->AddOverstep(overstep);
        if (IsPit(type, 6))
            bands[BAND_PIT_RIGHT]->AddOverstep(overstep);
        if (IsGauge(type))
            bands[BAND_GAUGE]->AddOverstep(overstep);
        // An alignment overstep whose side is neither -1 nor 1 gets no rectangle in either rich
        // strip.
        if (IsAlignment(type) && overstep->GetSide() == -1)
            bands[BAND_RICH_LEFT]->AddOverstep(overstep);
        if (IsAlignment(type) && overstep->GetSide() == 1)
            bands[BAND_RICH_RIGHT]->AddOverstep(overstep);
        if (IsLevelOrTwist(type))
            bands[BAND_LEVEL]->AddOverstep(overstep);
        // Only plain codes lead to a mark: kind 19 goes to KIND_ACCELERATION, while 0x01000013,
        // the same code with variant 1, gives none. The empty optional keeps "no mark" apart from
        // every enumerator, including one that equals 0.
        const auto kind = [&]() -> std::optional<Marks>
        {
            if (type.variant != 0)
                return std::nullopt;
            switch (type.base)
            {
            case 19:
            case 56:
            case 57:
                return KIND_ACCELERATION;
            case 20:
            case 58:
                return KIND_RATE;
            case 59:
                return KIND_SLOPE;
            case 3:
                return KIND_GAUGE_RAMP;
            default:
                return std::nullopt;
            }
        }();
        if (kind)
            marks[*kind]->AddPoint(overstep->GetCoord(), 0, 0);
    }
}

// The lists are emptied and not replaced, because the elements keep the pointers they were given
// at construction. Every entry of the arrays is cleared, so a new enumerator needs no extra line
// here.
void VKESPGeometryGraph::ClearData()
{
    VKESPGraph::ClearData();
    for (auto& s : series)
        s->Clear();
    for (auto& m : marks)
        m->Clear();
    for (auto& b : bands)
        b->Clear();
    switchPointsA->Clear();
    switchPointsB->Clear();
}

// Passes 1 and true where the extra sheet passes 2 and false, so the same kilometre can be wanted
// for one sheet and not for the other.
bool VKESPGeometryGraph::IsPrintRequired(const VKESPKmDataPtr& km) const
{
    const VDetectOptions& options = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    return PolicySelects(options.GetVar(L"PRINT_POLICY_GEOMETRY").GetValue(), *km, 1, true);
}

// Differs from IsPrintRequired only in the option, which is read anew at each call.
bool VKESPGeometryGraph::IsSaveRequired(const VKESPKmDataPtr& km) const
{
    const VDetectOptions& options = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    return PolicySelects(options.GetVar(L"SAVE_POLICY_GEOMETRY").GetValue(), *km, 1, true);
}
