// The plan, level and profile tools: the curve information bands, the curve and level passports with their
// commands, and the marking of curves, levels, lines, sideway sections and profile elements.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/actions/VCurveActions.h"
#include "grlib/actions/VCurveAttributeActions.h"
#include "grlib/actions/VDataActions.h"
#include "grlib/actions/VLevelActions.h"
#include "grlib/actions/VParameterCorrectionActions.h"
#include "grlib/actions/VProfileActions.h"
#include "grlib/actions/VSidewayActions.h"
#include "grlib/drawing/VGraphDescription.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/elements/VActiveWaySectionGraph.h"
#include "grlib/elements/VCurveElements.h"
#include "grlib/elements/VCurveMarksGraph.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VLinesElement.h"
#include "grlib/elements/VPointGraphs.h"
#include "grlib/elements/VTextGraph.h"
#include "grlib/paramdrawing/DrawingCommands.h"
#include "grlib/paramdrawing/DrawingIcons.h"
#include "grlib/paramdrawing/DrawingTools.h"
#include "grlib/paramdrawing/VParameterDrawing.h"
#include "grlib/paramdrawing/VToolBuilder.h"
#include "grlib/providers/VCurveMarksData.h"
#include "grlib/providers/VCurvesInfo.h"
#include "grlib/providers/VLineMarkData.h"
#include "grlib/providers/VLinesData.h"
#include "grlib/providers/VParameterData.h"
#include "grlib/providers/VProfileElementsData.h"
#include "grlib/providers/VSidewayData.h"
#include "grlib/providers/VSlopeData.h"

namespace
{
// Colours are packed as red, green, blue and alpha from the high byte down, so BLUE is 0x0000ff
// followed by the opaque alpha 0xff.
constexpr VColour BLUE = 0x0000ffff;
constexpr VColour GREEN = 0x00ff00ff;
constexpr VColour RED = 0xff0000ff;
constexpr VColour BLACK = 0x000000ff;
constexpr VColour TRANSLUCENT_BLUE = 0x0000ff80;
// The clip of a description's clip="1": all four sides of the area.
constexpr std::int32_t CLIP = 15;
// Line width, mm.
constexpr double WIDTH = 0.2;

const wchar_t* const RELOAD_CONFIRMATION = L"Все несохраненные изменения будут отменены.";

// Answers false without adding anything for a keyword it does not know, so AddPlanTool can go on
// with its own list. These tools only show data: no command is registered for them.
bool AddCurveInformation(const VToolBuilder& tool, const std::wstring& keyword)
{
    const auto& axes = tool.site.axes;
    const auto& ride = tool.ride;
    // The first three bands use one element and differ in the flag given to VCurvesInfo: false for
    // CURVES, true for MODEL_CURVES and none at all for ANY_CURVES. The passport bands pass true
    // and so read the same list as MODEL_CURVES.
    if (keyword == L"CURVES")
        tool.AddElement(std::make_shared<VCurvesElement>(std::make_shared<VCurvesInfo>(ride, false), axes));
    else if (keyword == L"MODEL_CURVES")
        tool.AddElement(std::make_shared<VCurvesElement>(std::make_shared<VCurvesInfo>(ride, true), axes));
    else if (keyword == L"ANY_CURVES")
        tool.AddElement(std::make_shared<VCurvesElement>(std::make_shared<VCurvesInfo>(ride), axes));
    else if (keyword == L"CURVES_INFO")
        tool.AddElement(std::make_shared<VCurvesInfoElement>(std::make_shared<VCurvesInfo>(ride, false), axes));
    else if (keyword == L"ANP_PASSPORT")
        tool.AddElement(std::make_shared<VAnpPassportElement>(std::make_shared<VCurvesInfo>(ride, true), axes));
    else if (keyword == L"MODEL_LINES")
    {
        // Two providers over the same ride: one feeds the line element, the other the angle texts
        // on the same axes.
        auto lines = std::make_shared<VLinesData>(ride);
        auto angles = std::make_shared<VLineAngleData>(ride);
        tool.AddElement(std::make_shared<VLinesElement>(lines, axes));
        tool.AddElement(std::make_shared<VTextGraph>(angles, axes, 1, 4));
    }
    else
        return false;
    return true;
}

void AddCurvesPassport(const VToolBuilder& tool)
{
    const auto& ride = tool.ride;
    const auto& drawing = tool.drawing;
    // The band and the commands below share no data object but the ride: the band reads its curves
    // through VCurvesInfo, while the commands receive the ride itself.
    tool.AddElement(std::make_shared<VCurvesPassportElement>(std::make_shared<VCurvesInfo>(ride, true), tool.site.axes));
    tool.AxesMenu(std::make_shared<VSetCurveStatusAction>(ride, drawing.GetSelectItemDialog(), L"Присвоить статус"));
    tool.AxesMenu(std::make_shared<VSetCurveCommentAction>(ride, drawing.GetSelectItemDialog(),
                                                           drawing.GetInputDialog(), L"Комментарий"));
    tool.AxesMenu(std::make_shared<VSetCurveSpeedsAction>(ride, drawing.GetPropertyDialog(), L"Установить скорости"));
    tool.AxesMenu(std::make_shared<VResetCurveSpeedsAction>(ride, L"Установить скорости по приказу"));
    tool.AxesMenu(
        std::make_shared<VResetAllCurvesSpeedsAction>(ride, L"Установить скорости по приказу для всех кривых"));
}

void AddLevelPassport(const VToolBuilder& tool)
{
    const auto& ride = tool.ride;
    tool.AddElement(std::make_shared<VLevelPassportElement>(std::make_shared<VCurvesInfo>(ride, true), tool.site.axes));
    // The table drives both loops, so a rule added here appears in both command groups. Two loops
    // keep the groups apart: first the three entries for one curve, then the three for all curves.
    // Rational, for example, yields "Рассчитать возвышение: рациональное".
    const std::pair<VLevelRule, const wchar_t*> rules[] = {
        {VLevelRule::Optimal, L"оптимальное"}, {VLevelRule::Rational, L"рациональное"},
        {VLevelRule::Fact, L"близкое к факту"}};
    for (const auto& [rule, text] : rules)
        tool.AxesMenu(
            std::make_shared<VCreateLevelAction>(ride, rule, std::wstring(L"Рассчитать возвышение: ") + text));
    for (const auto& [rule, text] : rules)
        tool.AxesMenu(std::make_shared<VCreateLevelAllCurvesAction>(
            ride, rule, std::wstring(L"Рассчитать возвышение для всех кривых: ") + text));
}

// A marks graph of the curve list on the curvature (CURV) or the level (LEVEL), its switch and its delete command.
std::shared_ptr<VCurveMarksData> AddCurveMarks(const VToolBuilder& tool, std::int32_t side, std::int32_t code)
{
    // The side is the parameter the marks are laid on, and the code is the curve list they belong
    // to. CURVE_MARKS comes with PRM_CURV and LEVEL_MARKS with PRM_LEVEL, so two tools with the
    // same code edit one list from two graphs.
    auto marks = std::make_shared<VCurveMarksData>(tool.ride, side, code);
    auto graph = std::make_shared<VCurveMarksGraph>(marks, tool.site.axes, BLUE, GREEN, CLIP);
    tool.AddEditingElement(graph);
    AddShiftReleaseSwitch(tool.drawing, graph);
    // Returned because the callers build their delete command on it. Graph and command have to
    // work on this one provider, not on two providers of the same list.
    return marks;
}

void AddCurveMarking(const VToolBuilder& tool, std::int32_t code)
{
    const auto& ride = tool.ride;
    const auto& drawing = tool.drawing;
    // The code selects the curve list, and every command below works with the same one. A command
    // given another code would change a list that this graph does not show.
    const auto marks = AddCurveMarks(tool, PRM_CURV, code);
    const auto& progress = drawing.GetProgressDialog();
    tool.Toolbar(std::make_shared<VDeleteAllCurvesAction>(ride, L"Удалить все кривые", code), DELETE_ALL_XPM);
    tool.Toolbar(std::make_shared<VAutomarkCurvesAction>(ride, progress, L"Автоматическая разметка", code),
                 YELLOW_LIGHTNING_XPM);
    tool.Toolbar(std::make_shared<VTransferAprinfoCurvesAction>(ride, progress, L"Разметка по паспорту", code),
                 RED_LIGHTNING_XPM);
    tool.Toolbar(std::make_shared<VTransferZerolinesCurvesAction>(ride, drawing.GetDatabase(), progress,
                                                                  L"Разметка по нулевым линиям", code),
                 GREEN_LIGHTNING_XPM);
    // The title names the list copied from, not the one being edited. A tool on PRM_CURVE_MARKS
    // offers a copy from the passport marking; with any other code the title names the actual
    // marking.
    tool.AxesMenu(std::make_shared<VCopyCurvesAction>(ride,
                                                      code == PRM_CURVE_MARKS
                                                          ? L"Копировать кривые из паспортной разметки"
                                                          : L"Копировать кривые из фактической разметки",
                                                      code));
    tool.Toolbar(std::make_shared<VOptimizeCurvesAction>(ride, progress, L"Оптимизация кривых", code),
                 BLUE_LIGHTNING_XPM);
    tool.AxesMenu(std::make_shared<VDeleteDataItemAction>(marks, L"Удалить метку"));
    // One action object goes to the key and to the menu. Its title quotes the key as plain text,
    // so title and binding have to change together; the same holds for the Tab, Ctrl+Q, Ctrl+W and
    // Ctrl+Z commands below.
    const auto deleteCurve = std::make_shared<VDeleteActiveCurveAction>(ride, L"Удалить кривую (Delete)", code);
    tool.Key(deleteCurve, VKeyCombination{KEY_DELETE});
    tool.DrawingMenu(deleteCurve);
    tool.Key(std::make_shared<VApplyActiveCurve>(ride, L"Применить разметку активной кривой (Space)", code),
             VKeyCombination{KEY_SPACE});
    // Gets the drawing as a plain pointer, which keeps nothing alive: the drawing has to exist for
    // as long as the action can run.
    const auto next = std::make_shared<VActivateNextCurve>(ride, &tool.drawing, L"Следующая кривая (Tab)", code);
    tool.Key(next, VKeyCombination{KEY_TAB});
    tool.DrawingMenu(next);
    const auto normalize = std::make_shared<VNormalizeCurve>(ride, L"Нормализовать кривую (Ctrl+Q)", code);
    tool.Key(normalize, Ctrl('Q'));
    tool.DrawingMenu(normalize);
    tool.DrawingMenu(std::make_shared<VSetRadiusCurve>(ride, drawing.GetPropertyDialog(), L"Установить радиусы", code));
    const auto optimize = std::make_shared<VOptimizeCurve>(ride, L"Оптимизировать кривую (Ctrl+W)", code);
    tool.Key(optimize, Ctrl('W'));
    tool.DrawingMenu(optimize);
    tool.AxesMenu(std::make_shared<VMarkAsBRC>(ride, L"Разметить как кривую большого радиуса", code));
    const auto restore = std::make_shared<VRestoreMarks>(ride, L"Отменить изменения разметки плана (Ctrl+Z)", code);
    tool.Key(restore, Ctrl('Z'));
    tool.DrawingMenu(restore);
    // Unlike the Ctrl+Z command above, this one carries a confirmation text, which warns that
    // unsaved changes are dropped. The parameter reloaded is the tool's own curve list.
    tool.DrawingMenu(
        std::make_shared<VReloadParameterAction>(ride, code, true, RELOAD_CONFIRMATION, L"Восстановить разметку кривых"));
}

// Level marks are moved by 5 mm at a time.
constexpr double LEVEL_STEP = 5;

void AddLevelMarking(const VToolBuilder& tool, std::int32_t code)
{
    const auto& ride = tool.ride;
    const auto marks = AddCurveMarks(tool, PRM_LEVEL, code);
    // The flag decides which level marks follow the curvature marks: true takes all of them, false
    // only the inner ones. Only the first variant has a hot key.
    const auto fixAll = std::make_shared<VFixLevelCoordinates>(
        ride, true, L"Приравнять координаты всех меток на уровне к меткам на кривизне (Ctrl+V)", code);
    tool.Key(fixAll, Ctrl('V'));
    tool.AxesMenu(fixAll);
    tool.AxesMenu(std::make_shared<VFixLevelCoordinates>(
        ride, false, L"Приравнять координаты внутренних меток на уровне к меткам на кривизне", code));
    tool.AxesMenu(std::make_shared<VEqualizeLevel>(ride, L"Установить постоянное значение уровня на всей кривой", code));
    // Both directions use one action class with a signed step: Ctrl+Up passes +5 and Ctrl+Down -5.
    const auto increase = std::make_shared<VChangeLevelAction>(ride, LEVEL_STEP, L"Увеличить уровень (Ctrl+Up)", code);
    tool.Key(increase, Ctrl(KEY_UP_ARROW));
    tool.AxesMenu(increase);
    const auto decrease =
        std::make_shared<VChangeLevelAction>(ride, -LEVEL_STEP, L"Уменьшить уровень (Ctrl+Down)", code);
    tool.Key(decrease, Ctrl(KEY_DOWN_ARROW));
    tool.AxesMenu(decrease);
    tool.AxesMenu(std::make_shared<VDeleteDataItemAction>(marks, L"Удалить метку"));
}

void AddLineMarking(const VToolBuilder& tool, std::int32_t listCode, std::int32_t lineCode)
{
    // The argument order turns round here: the provider takes lineCode, the tool's second
    // argument, and then a flag made from listCode. The flag is true for PRM_MODEL_CURVES alone;
    // any other list code gives false.
    auto marks = std::make_shared<VLineMarkData>(tool.ride, lineCode, listCode == PRM_MODEL_CURVES);
    auto graph = std::make_shared<VPointGraph>(marks, tool.site.axes, BLUE, GREEN, CLIP, false, 1, 1, 1);
    tool.AddEditingElement(graph);
    AddShiftReleaseSwitch(tool.drawing, graph);
    tool.AxesMenu(std::make_shared<VDeleteDataItemAction>(marks, L"Удалить метку"));
    // Clears the marking of a whole list and so needs listCode, while the command above removes a
    // single mark through the provider.
    tool.AxesMenu(std::make_shared<VDeleteAllLinesAction>(tool.ride, L"Удалить разметку прямых", listCode));
}

void AddSideways(const VToolBuilder& tool)
{
    // This provider is the shared state of the tool: the graph shows it, Shift switches it, and
    // the commands below work on it.
    auto sideways = std::make_shared<VSidewayData>(tool.ride);
    auto graph = std::make_shared<VActiveWaySectionGraph>(sideways, tool.site.axes, BLACK, TRANSLUCENT_BLUE, WIDTH);
    // A drag consists of press, motion and release, so the graph has to receive all three events.
    // They are subscribed here one by one, and the graph is then added as a plain element.
    for (const std::uint32_t kind : {EVENT_MOUSE_MOTION, EVENT_MOUSE_LEFT_DOWN, EVENT_MOUSE_LEFT_UP})
        tool.drawing.AddEventHandler(kind, graph);
    tool.AddElement(graph);
    // The sections are edited while Shift is held, together with the selection.
    AddShiftHoldSwitch(tool.drawing, sideways);
    const auto& selection = tool.site.selection;
    // The number is the kind given to the section: 1 for an exit to a side track, 2 in the next
    // command for an incomplete curve.
    tool.AxesMenu(
        std::make_shared<VSelectionToSideway>(sideways, selection, 1, L"Объявить участок съездом на боковой путь"));
    tool.AxesMenu(std::make_shared<VSelectionToSideway>(sideways, selection, 2, L"Объявить участок неполной кривой"));
    tool.AxesMenu(std::make_shared<VDeleteDataItemAction>(sideways, L"Удалить участок"));
    // The same object is both a menu command and a handler of left mouse presses, subscribed after
    // the graph's own handler for that event.
    const auto toSelection = std::make_shared<VSidewayToSelection>(sideways, selection, L"Изменить границы участка");
    tool.AxesMenu(toSelection);
    tool.drawing.AddEventHandler(EVENT_MOUSE_LEFT_DOWN, toSelection);
}

void AddProfileElements(const VToolBuilder& tool)
{
    const auto& ride = tool.ride;
    const auto& axes = tool.site.axes;
    auto elements = std::make_shared<VProfileElementsData>(ride);
    // Activates the data by hand, because the Shift switch below acts on the marks graph and
    // nothing else here activates the provider.
    elements->SetActive(true);
    auto ideal = std::make_shared<VParameterData>(ride, PRM_APROX_PROFILE);
    auto slopes = std::make_shared<VSlopeAngleData>(ride, PRM_PROFILE_SLOPE_ELEMENT);
    auto marks = std::make_shared<VPointLineGraph>(elements, axes, BLUE, GREEN, WIDTH, CLIP, false, 1);
    // Only the marks are added for editing. The red line and the slope texts come from their own
    // providers and are added as plain elements.
    tool.AddEditingElement(marks);
    tool.AddElement(std::make_shared<VLineGraph>(ideal, axes, RED, RED, WIDTH, CLIP, VDash{}, VDash{}));
    tool.AddElement(std::make_shared<VTextGraph>(slopes, axes, 1, 4));
    AddShiftReleaseSwitch(tool.drawing, marks);

    const auto& progress = tool.drawing.GetProgressDialog();
    tool.Toolbar(std::make_shared<VAutomarkProfileAction>(ride, progress), YELLOW_LIGHTNING_XPM);
    tool.Toolbar(std::make_shared<VOptimizeProfileAction>(ride, progress), BLUE_LIGHTNING_XPM);
    tool.Toolbar(std::make_shared<VTransferMeasuredProfileAction>(ride, tool.drawing.GetDatabase(), progress),
                 RED_LIGHTNING_XPM);
    tool.Toolbar(std::make_shared<VDeleteAllAction>(elements, L"Удалить разметку"), DELETE_ALL_XPM);
    tool.AxesMenu(std::make_shared<VDeleteDataItemAction>(elements, L"Удалить метку"));
    tool.AxesMenu(std::make_shared<VReloadParameterAction>(ride, PRM_PROF_MARKS, true, RELOAD_CONFIRMATION,
                                                           L"Восстановить разметку профиля"));
    // Flag 1 declares a vertical curve, and 0 in the next command a straight element.
    tool.AxesMenu(std::make_shared<VSetActiveFlagsAction>(elements, 1, L"Объявить вертикальной кривой"));
    tool.AxesMenu(std::make_shared<VSetActiveFlagsAction>(elements, 0, L"Объявить прямой"));
    tool.AxesMenu(std::make_shared<VAdjustProfileMarkHeight>(ride, L"Привязать высоты меток к профилю"));
}
} // namespace

bool AddPlanTool(const VToolSite& site, const VFunctionText& function, const VToolDescription& tool)
{
    const VToolBuilder plan(site);
    const std::wstring& keyword = function.keyword;
    if (AddCurveInformation(plan, keyword))
        return true;
    if (keyword == L"CURVES_PASSPORT")
        AddCurvesPassport(plan);
    else if (keyword == L"LEVEL_PASSPORT")
        AddLevelPassport(plan);
    else if (keyword == L"CURVE_MARKS" || keyword == L"LEVEL_MARKS")
    {
        // Checked before the argument is read and before anything is built, so a wrong count
        // leaves the drawing unchanged.
        RequireArguments(function, tool, {1});
        const std::int32_t code = ParameterCode(function.arguments[0]);
        if (keyword == L"CURVE_MARKS")
            AddCurveMarking(plan, code);
        else
            AddLevelMarking(plan, code);
    }
    else if (keyword == L"LINE_MARKS")
    {
        RequireArguments(function, tool, {2});
        // LINE_MARKS(A,B) passes A as the curve list and B as the parameter of the line marks.
        AddLineMarking(plan, ParameterCode(function.arguments[0]), ParameterCode(function.arguments[1]));
    }
    else if (keyword == L"SIDEWAYS")
        AddSideways(plan);
    else if (keyword == L"PROF_ELEMENTS")
        AddProfileElements(plan);
    else
        return false;
    return true;
}
