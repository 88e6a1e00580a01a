// The plan, level and profile tools of a drawing over the standard test-kit ride: where their commands go, the
// keys that reach the active curve, the Shift switch of the editing graphs, and the tools refused.

#include <gtest/gtest.h>

#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "grlib/elements/VFrameElements.h"
#include "grlib/paramdrawing/DrawingCommands.h"
#include "grlib/paramdrawing/DrawingIcons.h"
#include "grlib/paramdrawing/tests/ToolDrawingFixture.h"

namespace
{
// Adds tools to a drawing by their text, a name with optional arguments in brackets, and checks
// what each leaves in the graph layer, the toolbar and the menus. Most tests open a ride first,
// since a tool without one is skipped; Tool then adds it, while ToolError returns the message of a
// refusal. Tools added to one drawing pile up, so the tests either compare growth or start a new
// drawing. Other tests go on to send keys and mouse moves and look at the ride's lists or at which
// elements and commands are active.
class PlanTools : public ToolDrawingTest
{
protected:
    // Gives the ride's own list by reference, so a deletion made through the drawing's keys shows
    // at the next call.
    VCurveList& Curves() const { return Ride().GetCurveList(PRM_CURVE_MARKS); }
};
} // namespace

TEST_F(PlanTools, CurveMarkingPutsEachCommandInItsPlaceAndNamesTheCopyByTheOtherList)
{
    // The list a tool edits and the copy command it must offer. The copy comes from the other
    // list: editing CURVE_MARKS offers the passport marking, editing MODEL_CURVES the actual one.
    struct Case
    {
        const wchar_t* list;
        const wchar_t* copy;
    };
    for (const auto& c : {Case{L"CURVE_MARKS", L"Копировать кривые из паспортной разметки"},
                          Case{L"MODEL_CURVES", L"Копировать кривые из фактической разметки"}})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.list)));
        // Each pass needs a new drawing. The checks compare whole lists, and the buttons and
        // commands of the first pass would still be there in the second.
        drawing = std::make_shared<VParameterDrawing>();
        Open();
        Tool(std::wstring(L"CURVE_MARKS(") + c.list + L")");
        EXPECT_EQ(GraphElementCount(), 1u);
        EXPECT_EQ(ToolbarNames(),
                  (std::vector<std::wstring>{L"Удалить все кривые", L"Автоматическая разметка", L"Разметка по паспорту",
                                             L"Разметка по нулевым линиям", L"Оптимизация кривых"}));
        // Icons are compared by the address of their arrays, not by their pictures. Their order
        // follows the toolbar names above, so the index links a button to its icon.
        const std::vector<const char* const*> icons = {DELETE_ALL_XPM, YELLOW_LIGHTNING_XPM, RED_LIGHTNING_XPM,
                                                       GREEN_LIGHTNING_XPM, BLUE_LIGHTNING_XPM};
        for (std::size_t i = 0; i < icons.size(); ++i)
            EXPECT_EQ(drawing->GetToolAction(i)->GetIcon(), icons[i]) << i;
        EXPECT_EQ(DrawingMenuNames(),
                  (std::vector<std::wstring>{
                      L"Удалить кривую (Delete)", L"Следующая кривая (Tab)", L"Нормализовать кривую (Ctrl+Q)",
                      L"Установить радиусы", L"Оптимизировать кривую (Ctrl+W)",
                      L"Отменить изменения разметки плана (Ctrl+Z)", L"Восстановить разметку кривых"}));
        // Only the first of these entries depends on the list being edited. The curve commands
        // checked above are the same for both lists and sit in the other menu.
        EXPECT_EQ(ToolMenuNames(),
                  (std::vector<std::wstring>{c.copy, L"Удалить метку", L"Разметить как кривую большого радиуса"}));
    }
}

TEST_F(PlanTools, TheCurveKeysActOnTheActiveCurveWhereverTheMouseIs)
{
    Open({"ride.c4f"}, true);
    Tool(L"CURVE_MARKS(CURVE_MARKS)");
    // The count is kept for the check after Delete. Two curves are the least that let Tab move
    // from index 0 to index 1.
    const std::uint64_t count = Curves().GetCount();
    ASSERT_GE(count, 2u) << "the curves of the test kit's passport";
    MoveMouse(-10, -10); // over no area
    // Sets a known start, so that the index after Tab can be foretold.
    Curves().SetActiveCurve(0);

    // Tab takes the next curve and scrolls the drawing to put its middle in the middle of the page.
    Press(VKeyCombination{KEY_TAB});
    ASSERT_EQ(Curves().GetActiveIndex(), 1u);
    // This refers to an item inside the list, so it is used up before Delete changes that list.
    const VCurve& second = Curves().GetItem(1);
    // A mark holds an index into the ride's coordinates, not a coordinate itself. The middle of
    // the curve is the mean of the coordinates at its first and last plan marks.
    const double middle = (Ride().GetAbsCoord().GetItem(second.GetPlanMarks().front().index) +
                           Ride().GetAbsCoord().GetItem(second.GetPlanMarks().back().index)) /
                          2;
    // The page's middle is its origin plus half its length. For a curve from 400 to 600 and a page
    // of 1000, the origin would have to be 0.
    EXPECT_NEAR(drawing->GetXOrigin() + drawing->GetPageLength() / 2, middle, 1e-6);
    Press(Ctrl(KEY_TAB));
    EXPECT_EQ(Curves().GetActiveIndex(), 1u) << "Tab with Ctrl is another key";
    Press(VKeyCombination{KEY_DELETE});
    // Delete removes the active curve, one in all, and the next check shows that the ride lists
    // the curve marks among its changed codes.
    EXPECT_EQ(Curves().GetCount(), count - 1);
    EXPECT_TRUE(Ride().GetChangedCodes().count(PRM_CURVE_MARKS));
}

TEST_F(PlanTools, HoldingShiftSwitchesTheMarksOffAndTheSelectionAndSidewaysOn)
{
    Open();
    // The switch is added before either tool, yet the marks that come later follow it, so it is
    // not bound to the elements present at this point.
    AddShiftHoldSwitch(*drawing, selection);
    Tool(L"LEVEL_MARKS(MODEL_CURVES)");
    Tool(L"SIDEWAYS");
    ASSERT_EQ(GraphElementCount(), 2u);
    // Element 0 belongs to the level marks because that tool was added first; swapping the two
    // Tool calls would make the checks below watch the sideways element.
    const auto marks = drawing->GetLayer(L"Graph")->GetElement(0);
    // One menu serves both tools, in the order they were added: the commands for level marks
    // first, then those for sections.
    EXPECT_EQ(ToolMenuNames(),
              (std::vector<std::wstring>{
                  L"Приравнять координаты всех меток на уровне к меткам на кривизне (Ctrl+V)",
                  L"Приравнять координаты внутренних меток на уровне к меткам на кривизне",
                  L"Установить постоянное значение уровня на всей кривой", L"Увеличить уровень (Ctrl+Up)",
                  L"Уменьшить уровень (Ctrl+Down)", L"Удалить метку", L"Объявить участок съездом на боковой путь",
                  L"Объявить участок неполной кривой", L"Удалить участок", L"Изменить границы участка"}));
    ASSERT_TRUE(marks->IsActive());
    // The marks and the selection swap places while the key is down, and its release must restore
    // both. The state before the press is asserted first, so the change is known to come from the
    // key.
    Key(EVENT_KEY_DOWN, ShiftPressed);
    EXPECT_FALSE(marks->IsActive());
    EXPECT_TRUE(selection->IsActive());
    Key(EVENT_KEY_UP, ShiftReleased);
    EXPECT_TRUE(marks->IsActive());
    EXPECT_FALSE(selection->IsActive());
}

TEST_F(PlanTools, InformationPassportAndProfileToolsAddTheirGraphicsAndCommands)
{
    Open();
    // What one tool must add to the drawing: the number of graph elements, the menu entries and
    // the toolbar buttons. An empty button name means that the button is counted but its text is
    // not compared.
    struct Case
    {
        const wchar_t* tool;
        std::size_t elements;
        std::vector<std::wstring> menu;
        std::vector<std::wstring> toolbar;
    };
    const std::vector<Case> cases = {
        {L"CURVES", 1, {}, {}},
        {L"MODEL_CURVES", 1, {}, {}},
        {L"ANY_CURVES", 1, {}, {}},
        {L"CURVES_INFO", 1, {}, {}},
        {L"ANP_PASSPORT", 1, {}, {}},
        {L"MODEL_LINES", 2, {}, {}},
        {L"CURVES_PASSPORT",
         1,
         {L"Присвоить статус", L"Комментарий", L"Установить скорости", L"Установить скорости по приказу",
          L"Установить скорости по приказу для всех кривых"},
         {}},
        {L"LEVEL_PASSPORT",
         1,
         {L"Рассчитать возвышение: оптимальное", L"Рассчитать возвышение: рациональное",
          L"Рассчитать возвышение: близкое к факту", L"Рассчитать возвышение для всех кривых: оптимальное",
          L"Рассчитать возвышение для всех кривых: рациональное",
          L"Рассчитать возвышение для всех кривых: близкое к факту"},
         {}},
        {L"LINE_MARKS(MODEL_CURVES, PLAN_OFFSET)", 1, {L"Удалить метку", L"Удалить разметку прямых"}, {}},
        {L"PROF_ELEMENTS",
         3,
         {L"Удалить метку", L"Восстановить разметку профиля", L"Объявить вертикальной кривой", L"Объявить прямой",
          L"Привязать высоты меток к профилю"},
         {L"", L"", L"", L"Удалить разметку"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.tool)));
        // All cases share one drawing, so the sizes are read before the tool is added and only the
        // growth is checked. MODEL_LINES, for instance, finds 5 elements from the cases before it
        // and must leave 7.
        const std::size_t elements = GraphElementCount();
        const std::size_t menu = MenuNames().size();
        const std::size_t toolbar = drawing->GetToolActionCount();
        Tool(c.tool);
        EXPECT_EQ(GraphElementCount() - elements, c.elements);
        const auto names = MenuNames();
        // New entries go to the end of the menu, so everything past the old size belongs to this
        // tool. A tool that put an entry further up would shift this tail and fail.
        EXPECT_EQ(std::vector<std::wstring>(names.begin() + static_cast<std::ptrdiff_t>(menu), names.end()), c.menu);
        const auto buttons = ToolbarNames();
        // A fatal check, because the loop below indexes the buttons by the expected number.
        // PROF_ELEMENTS adds four, of which only the last is compared by name.
        ASSERT_EQ(buttons.size() - toolbar, c.toolbar.size());
        for (std::size_t i = 0; i < c.toolbar.size(); ++i)
            if (!c.toolbar[i].empty())
            {
                EXPECT_EQ(buttons[toolbar + i], c.toolbar[i]);
            }
    }
}

TEST_F(PlanTools, RefusedToolsAddNothing)
{
    Open();
    struct Case
    {
        const wchar_t* tool;
        std::string error;
    };
    // The refusals cover missing brackets, empty brackets, one argument too many, one too few, a
    // wrong data type and a name in lower case. The last shows that tool names are case-sensitive.
    const std::vector<Case> cases = {
        {L"CURVE_MARKS", "Неверные параметры функции: CURVE_MARKS"},
        {L"CURVE_MARKS(CURVE_MARKS, MODEL_CURVES)",
         "Неверные параметры функции: CURVE_MARKS(CURVE_MARKS, MODEL_CURVES)"},
        {L"LEVEL_MARKS()", "Неверные параметры функции: LEVEL_MARKS()"},
        {L"LINE_MARKS(MODEL_CURVES)", "Неверные параметры функции: LINE_MARKS(MODEL_CURVES)"},
        {L"CURVE_MARKS(LEVEL)", "Неверный тип данных: LEVEL. Допустимые типы данных: CURVE_MARKS и MODEL_CURVES"},
        {L"curve_marks(CURVE_MARKS)", "Инструмент на поддерживается: curve_marks"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.tool)));
        const std::string error = ToolError(c.tool);
        // Only the start is compared, so the message may go on after the expected text. If it is
        // shorter, substr returns what there is and the comparison fails.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(GraphElementCount(), 0u);
        // Four entries are there once the ride is open, before a tool is added. The drawing is
        // shared by the cases, so something left by one refusal would also fail the next.
        EXPECT_EQ(MenuNames().size(), 4u);
        EXPECT_EQ(drawing->GetToolActionCount(), 0u);
    }
}

TEST_F(PlanTools, WithoutAnActiveRideAToolIsSkippedWithoutAnError)
{
    // Layers, area and axes are built by hand in place of Open, which leaves the drawing without a
    // ride while the tool still has axes to be added to.
    drawing->CreateLayers();
    axes = drawing->CreateAxes(drawing->AddArea(VAreaDescription(L"А")), VAxesDescription());
    EXPECT_EQ(ToolError(L"CURVE_MARKS(CURVE_MARKS)"), "");
    // With a ride open, an unsupported name is an error. Here it is passed over as well, so the
    // lack of a ride is decided before the name is judged.
    EXPECT_EQ(ToolError(L"UNKNOWN"), "");
    EXPECT_EQ(GraphElementCount(), 0u);
}

TEST_F(PlanTools, AnyCurvesOnARideWithoutModelCurvesShowsTheMeasuredOnes)
{
    const auto render = [&](const wchar_t* tool)
    {
        // Each picture comes from a new drawing with the same ride, scale and background, so two
        // pictures can differ only by their tool.
        drawing = std::make_shared<VParameterDrawing>();
        Open({"ride.c4f"}, true);
        drawing->SetScaleXAll(1000);
        drawing->GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xffffffff));
        Tool(tool);
        const VImageBuffer image = drawing->RenderImage();
        // The pixels take three bytes each, so a picture of 10 by 10 gives 300 bytes. They are
        // copied into the vector because the image ends with this call.
        return std::vector<unsigned char>(image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3);
    };
    const auto measured = render(L"CURVES");
    const auto model = render(L"MODEL_CURVES");
    const auto any = render(L"ANY_CURVES");
    // Without this difference the comparison below would prove nothing: ANY_CURVES would match the
    // measured curves even if it had drawn the model ones.
    EXPECT_NE(measured, model) << "the band of the measured curves differs from the empty model band";
    EXPECT_EQ(any, measured);
}

TEST_F(PlanTools, TheSidewaySectionsAreEditedWhileShiftIsHeld)
{
    Open();
    AddShiftHoldSwitch(*drawing, selection);
    Tool(L"SIDEWAYS");
    // Finds a command by its text. MenuNames is called first and its list is dropped; the loop
    // then walks the drawing's actions as that call leaves them. An absent name gives a null
    // pointer, so callers check the result before using it.
    const auto entry = [&](const std::wstring& name)
    {
        MenuNames();
        for (std::size_t i = 0; i < drawing->GetActionCount(); ++i)
            if (drawing->GetAction(i)->GetName() == name)
                return drawing->GetAction(i);
        return std::shared_ptr<VAction>();
    };
    // The selected stretch becomes the section, so it is set before the command is looked up and
    // asked whether it is enabled.
    selection->SetStart(500, 0);
    selection->SetEnd(700, 0);
    const auto declare = entry(L"Объявить участок съездом на боковой путь");
    ASSERT_TRUE(declare && declare->IsEnabled());
    declare->Execute();
    ASSERT_EQ(Ride().GetSidewayList().GetCount(), 1u);
    // The command is fetched once and asked again after each event, so its state must follow the
    // mouse and the key without the menu being built anew.
    const auto bounds = entry(L"Изменить границы участка");
    ASSERT_TRUE(bounds);
    // Once drawn, the section whose border is under the mouse becomes the current one of the provider.
    drawing->RenderImage();
    Key(EVENT_KEY_DOWN, ShiftPressed);
    // Coordinate 500 is the start of the section just declared, converted to the device position
    // the mouse works in. Shift is already down, as the sections react only while it is held.
    MoveMouse(axes->XToDevice(500), 200);
    EXPECT_TRUE(bounds->IsEnabled());
    Key(EVENT_KEY_UP, ShiftReleased);
    // The mouse has not moved since, so releasing Shift alone is enough to disable the command.
    EXPECT_FALSE(bounds->IsEnabled());
}

TEST_F(PlanTools, TheProfileGraphsOfferTheirDisplayModesInTheAxesMenu)
{
    Open();
    // A graph's data type and the display modes it must offer. SLOPE_DIFF has three and no mode
    // for elements, unlike the other two with four each.
    struct Case
    {
        std::wstring dataType;
        std::vector<std::wstring> entries;
    };
    const std::vector<Case> cases{
        {L"SLOPE(PROFILE)",
         {L"Показать уклоны на элементах", L"Показать уклоны на километрах", L"Показать уклоны на пикетах",
          L"Показать уклоны на половинах пикетов"}},
        {L"SLOPE_DIFF(PROFILE)", {L"Показать на километрах", L"Показать на пикетах", L"Показать на половинах пикетов"}},
        {L"HEIGHT(PROFILE)",
         {L"Показать оцифровку на элементах", L"Показать оцифровку на километрах", L"Показать оцифровку на пикетах",
          L"Показать оцифровку на половинах пикетов"}}};
    // The graphs share the same axes, so their entries gather in one menu. The expected list grows
    // with them, from 4 to 7 to 11, and each pass also checks that the earlier entries kept their
    // place.
    std::vector<std::wstring> expected;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.dataType));
        VStaticGraphDescription graph;
        graph.name = L"Профиль";
        graph.data_type = c.dataType;
        // One description must yield exactly one provider; the menu is compared only after that,
        // as the entries come with it.
        ASSERT_EQ(drawing->CreateProvider(axes, graph).size(), 1u);
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(ToolMenuNames(), expected);
    }
}
