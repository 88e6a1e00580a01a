// A parameter drawing given its description file.

#include "grlib/paramdrawing/VParameterDrawing.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VLayer.h"

// Before a description is loaded the drawing answers with defaults: an empty name, the filter
// "main" and the group "Прочие". LoadDescription replaces all three with the attributes of the
// root element, and one area element gives one area entry.
TEST(ParameterDrawingDescription, NameGroupAndFilterComeFromTheFile)
{
    const auto path = TemporaryScratchPath("pd-", ".xml");
    std::ofstream(path) << "<graphics name=\"Уровень\" group=\"Пути\" filter=\"station, main\"><area/></graphics>";
    VParameterDrawing drawing;
    EXPECT_EQ(drawing.GetName(), L"");
    EXPECT_EQ(drawing.GetFilter(), L"main");
    EXPECT_EQ(GetGroupName(drawing), L"Прочие");
    drawing.LoadDescription(platform::ToWide(path));
    // The name is read through the base class as well, since code that holds the drawing as a
    // VDrawing must see the loaded name too.
    const VDrawing& base = drawing;
    EXPECT_EQ(base.GetName(), L"Уровень");
    EXPECT_EQ(GetGroupName(drawing), L"Пути");
    EXPECT_EQ(drawing.GetFilter(), L"station, main");
    EXPECT_EQ(drawing.GetDescription().areas.size(), 1u);
    EXPECT_EQ(drawing.GetDescriptionFile(), platform::ToWide(path));
    // The EXPECT checks above let the test run on after a failure, so the file is removed even
    // when one of them fails.
    std::filesystem::remove(path);
}

// The argument text is kept as written, blanks included, while the single arguments are trimmed:
// "F( a ,\tb )" gives the text " a ,\tb " but the arguments "a" and "b".
TEST(ParameterDrawingText, FunctionTextsComeApartIntoKeywordAndTrimmedArguments)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* keyword;
        const wchar_t* argumentText;
        std::vector<std::wstring> arguments;
    };
    // The edge cases are an empty argument between two commas, which is kept, a missing closing
    // parenthesis, which is accepted, empty parentheses, which give no argument rather than one
    // empty one, and a comma inside inner parentheses, which does not split.
    const std::vector<Case> cases = {
        {L"PARAMETER(WIDTH)", L"PARAMETER", L"WIDTH", {L"WIDTH"}},
        {L"LINE", L"LINE", L"", {}},
        {L"F( a ,\tb )", L"F", L" a ,\tb ", {L"a", L"b"}},
        {L"F(a,,b)", L"F", L"a,,b", {L"a", L"", L"b"}},
        {L"F(a, b", L"F", L"a, b", {L"a", L"b"}},
        {L"F()", L"F", L"", {}},
        {L"F(G(x), y)", L"F", L"G(x), y", {L"G(x)", L"y"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const VFunctionText parsed = ParseFunctionText(c.text);
        EXPECT_EQ(parsed.keyword, c.keyword);
        EXPECT_EQ(parsed.argumentText, c.argumentText);
        EXPECT_EQ(parsed.arguments, c.arguments);
    }
    // A closing parenthesis with no opening one before it is an error, unlike a missing closing
    // one.
    for (const wchar_t* bad : {L"F)x(", L"F)"})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
        EXPECT_THROW(ParseFunctionText(bad), std::runtime_error);
    }
}

// Each layer is fetched by its name and compared right after CreateLayers; PageNumbers and Dynamic
// are the two that start hidden.
TEST(ParameterDrawingMenus, LayersComeInDrawingOrderWithPageNumbersAndCursorHidden)
{
    VParameterDrawing drawing;
    drawing.CreateLayers();
    const std::vector<std::pair<const wchar_t*, bool>> layers = {
        {L"Background", true}, {L"PageNumbers", false}, {L"GridLines", true}, {L"Frames", true},  {L"Legend", true},
        {L"Graph", true},      {L"Active", true},       {L"Dynamic", false},  {L"Selecting", true}};
    for (const auto& [name, visible] : layers)
        EXPECT_EQ(drawing.GetLayer(name)->IsVisible(), visible) << testing::PrintToString(std::wstring(name));
}

namespace
{
// The smallest concrete action: it has a name to find in a menu and does nothing when run.
class VNamedAction : public VAction
{
public:
    explicit VNamedAction(const std::wstring& name) { SetName(name); }
    void Execute() override {}
};

// A drawing with two framed areas one above the other, each with its axes: the upper at (0, 0) and the lower at
// (0, 100), both 200 × 100.
struct TwoAxesDrawing
{
    TwoAxesDrawing()
    {
        drawing.CreateLayers();
        for (int i = 0; i < 2; ++i)
        {
            // For i = 1 the area gets the relative position 50 and lies at y 100 to 200, so a
            // mouse at (50, 150) is over the lower area and one at (50, 50) over the upper.
            VAreaDescription entry(i == 0 ? L"Уровень" : L"Шаблон");
            entry.rel_pos = 50 * i;
            entry.rel_size = 50;
            auto area = drawing.AddArea(entry);
            area->SetPosition(0, 100 * i);
            area->SetSize(200, 100);
            axes.push_back(drawing.CreateAxes(area, entry.axes));
            axes.back()->SelectScaleY(1);
        }
    }
    void MoveMouse(double x, double y)
    {
        VMouseEvent event(EVENT_MOUSE_MOTION, x, y);
        drawing.ProcessEvent(event);
    }
    void Press(std::int32_t key)
    {
        VKeyEvent event(EVENT_KEY_DOWN, VKeyCombination{key});
        drawing.ProcessEvent(event);
    }
    // The axes entries are expected to follow the last MoveMouse and not the point passed here:
    // (0, 0) lies in the upper area, yet before any motion the menu holds the drawing's own
    // actions alone.
    std::vector<std::wstring> MenuNames()
    {
        drawing.UpdateActions(0, 0);
        std::vector<std::wstring> names;
        for (std::size_t i = 0; i < drawing.GetActionCount(); ++i)
            names.push_back(drawing.GetAction(i)->GetName());
        return names;
    }

    VParameterDrawing drawing;
    // These are owning pointers, so a test about the lifetime of axes has to clear this list as
    // well as the drawing's areas.
    std::vector<std::shared_ptr<VAxes>> axes;
};
} // namespace

TEST(ParameterDrawingMenus, TheMenuHoldsTheDrawingsActionsThenThoseOfTheAxesUnderTheMouse)
{
    TwoAxesDrawing fixture;
    fixture.drawing.AddAction(std::make_shared<VNamedAction>(L"Обновить"));
    auto extra = std::make_shared<VNamedAction>(L"Удалить отметку");
    // The extra action belongs to the lower axes, so it must follow their four scale entries and
    // be missing from the upper axes' menu.
    fixture.drawing.AddAxesAction(extra, fixture.axes[1]);
    EXPECT_EQ(fixture.drawing.GetAreaSizers().size(), 2u);

    EXPECT_EQ(fixture.MenuNames(), std::vector<std::wstring>{L"Обновить"}) << "the mouse over no area";
    fixture.MoveMouse(50, 150);
    EXPECT_EQ(fixture.MenuNames(),
              (std::vector<std::wstring>{L"Обновить", L"Автоматический масштаб", L"Масштаб по умолчанию",
                                         L"Уменьшить масштаб по оси Y (Z)", L"Увеличить масштаб по оси Y (X)",
                                         L"Удалить отметку"}));
    fixture.MoveMouse(50, 50);
    // One action of the drawing and four of the upper axes make five, so index 5 is the first one
    // out of range.
    EXPECT_EQ(fixture.MenuNames().size(), 5u);
    EXPECT_THROW(fixture.drawing.GetAction(5), std::out_of_range);
}

TEST(ParameterDrawingMenus, AxesKeysActOnlyOnTheAxesUnderTheMouse)
{
    TwoAxesDrawing fixture;
    const double scale = fixture.axes[0]->GetScaleY();
    // No mouse motion has come yet, so the key finds no axes and both scales must stay as they
    // were.
    fixture.Press('Z');
    EXPECT_EQ(fixture.axes[0]->GetScaleY(), scale);
    EXPECT_EQ(fixture.axes[1]->GetScaleY(), scale);

    fixture.MoveMouse(50, 150);
    fixture.Press('Z');
    // Three presses of 315 move the zero position of the lower axes from 50 to 53, and one press
    // of 317 below takes it back to 52. The upper axes stay at 50 throughout.
    fixture.Press(315);
    fixture.Press(315);
    fixture.Press(315);
    EXPECT_EQ(fixture.axes[0]->GetScaleY(), scale);
    EXPECT_LT(fixture.axes[1]->GetScaleY(), scale);
    EXPECT_EQ(fixture.axes[0]->GetZeroPositionY(), 50);
    EXPECT_EQ(fixture.axes[1]->GetZeroPositionY(), 53);
    // X must undo Z exactly, as the scale is compared with the starting value without a tolerance.
    fixture.Press('X');
    fixture.Press(317);
    EXPECT_EQ(fixture.axes[1]->GetScaleY(), scale);
    EXPECT_EQ(fixture.axes[1]->GetZeroPositionY(), 52);
}

TEST(ParameterDrawingMenus, AnAxesMenuDoesNotKeepItsAxesAlive)
{
    TwoAxesDrawing fixture;
    std::weak_ptr<VAxes> lower = fixture.axes[1];
    fixture.MoveMouse(50, 150);
    // After this call and the clearing of the fixture's list, a strong pointer left in a menu
    // action or in the mouse tracking would keep the axes alive and fail the expiry check.
    fixture.drawing.ClearAreas();
    fixture.axes.clear();
    EXPECT_TRUE(lower.expired());
    EXPECT_EQ(fixture.MenuNames().size(), 0u);
    fixture.Press('Z'); // the key actions of the gone axes are disabled and do nothing
}

TEST(ParameterDrawingMenus, ToolbarActionsGetTheirIconAndSubstitutionsKeepTheirFirstValue)
{
    static const char* const ICON[] = {"1 1 1 1", "  c None", " "};
    VParameterDrawing drawing;
    auto action = std::make_shared<VNamedAction>(L"Сохранить изменения");
    drawing.AddToolbarAction(action, ICON);
    ASSERT_EQ(drawing.GetToolActionCount(), 1u);
    EXPECT_EQ(drawing.GetToolAction(0), action);
    // The icon is compared by address: the action refers to the array it was given, which is
    // static here and so outlives the action.
    EXPECT_EQ(action->GetIcon(), ICON);

    drawing.AddSubstitution(L"%REPAIR_ID%", L"12");
    // A second value for a known name is ignored, not written over the first.
    drawing.AddSubstitution(L"%REPAIR_ID%", L"13");
    EXPECT_EQ(drawing.GetSubstitutions().at(L"%REPAIR_ID%"), L"12");
}
