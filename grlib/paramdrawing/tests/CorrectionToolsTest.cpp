// The correction tools of a drawing over the standard test-kit ride: their menu texts filled from the
// description, their keys and buttons, the coordinate steps they take, and the tools refused before anything is
// made.

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include "c4flib/paramdesc/parameters.h"
#include "grlib/paramdrawing/DrawingCommands.h"
#include "grlib/paramdrawing/DrawingIcons.h"
#include "grlib/paramdrawing/tests/ToolDrawingFixture.h"

namespace
{
// Adds to the shared tool fixture the two ends of the ride's coordinate channel. The tests open a
// ride, build a tool from its description text, send keys and compare the channel with what it
// held before, so no expected value depends on where the ride begins.
class CorrectionTools : public ToolDrawingTest
{
protected:
    // Item 0 is read unchecked, so a ride with at least one coordinate must be open.
    double FirstCoordinate() const { return Ride().GetAbsCoord().GetItem(0); }
    double LastCoordinate() const { return Ride().GetAbsCoord().GetItem(Ride().GetAbsCoord().GetCount() - 1); }
};

// Expected texts take the parameter's name from the display-name lookup, so renaming a parameter
// does not break these tests; just the wording around the name is fixed here.
std::wstring Name(std::int32_t code)
{
    return GetParameterDisplayName(code);
}
} // namespace

TEST_F(CorrectionTools, MenuTextsAreFilledFromTheArgumentsInTheirOwnOrder)
{
    Open();
    struct Case
    {
        std::wstring tool;
        std::wstring toolName;
        // The entries the tool adds, in menu order; empty for a tool that adds none.
        std::vector<std::wstring> menu;
    };
    // The order of the arguments is not that of the text: ALIGN_PARAMETER_MEAN(WIDTH, LEVEL)
    // corrects LEVEL, its second argument, by WIDTH, its first. Keys given to CORRUPT are appended
    // with the modifier in capitals and the key letter as typed, so alt+j becomes [ALT+j].
    // SHIFT_PARAMETER and SCALE_COORD add no menu entry.
    const std::vector<Case> cases = {
        {L"CORRUPT(WIDTH)",
         L"",
         {L"Отбраковать параметр '" + Name(PRM_WIDTH) + L"'", L"Восстановить параметр '" + Name(PRM_WIDTH) + L"'",
          L"Восстановить отбраковку"}},
        {L"CORRUPT(LEVEL, ctrl+K, alt+j)",
         L"",
         {L"Отбраковать параметр '" + Name(PRM_LEVEL) + L"' [CTRL+K]",
          L"Восстановить параметр '" + Name(PRM_LEVEL) + L"' [ALT+j]", L"Восстановить отбраковку"}},
        {L"ALIGN_PARAMETER_MEAN(WIDTH, LEVEL)",
         L"",
         {L"Корректировать параметр '" + Name(PRM_LEVEL) + L"' по параметру '" + Name(PRM_WIDTH) +
          L"' (по выделенному участку)"}},
        {L"ALIGN_PARAMETER_MEAN_ON_LINES(WIDTH, LEVEL)",
         L"",
         {L"Корректировать параметр '" + Name(PRM_LEVEL) + L"' по параметру '" + Name(PRM_WIDTH) + L"' (по прямым)"}},
        {L"ALIGN_PARAMETER(LEVEL, 2.5)",
         L"",
         {L"Сместить параметр '" + Name(PRM_LEVEL) + L"' к '2.5' (по выделенному участку)"}},
        {L"ALIGN_PARAMETER_MEAN_ON_CHECK_SECTIONS(WIDTH)",
         L"",
         {L"Корректировать параметр '" + Name(PRM_WIDTH) + L"' по контрольным участкам"}},
        {L"REVERSE_PARAMETER(LEVEL)", L"", {L"Развернуть порядок измерений параметра '" + Name(PRM_LEVEL) + L"'"}},
        {L"SWAP_PARAMETERS(WIDTH, LEVEL)",
         L"",
         {L"Переставить местами параметры " + Name(PRM_WIDTH) + L" и " + Name(PRM_LEVEL)}},
        {L"FIX_COURSE_DEVIATION", L"", {L"Корректировать курсовой угол (по выделенному участку)"}},
        {L"ALIGN_COORD", L"", {L"Установить постоянный шаг измерений"}},
        {L"SHIFT_ZAZOR(ZAZOR_LEFT)", L"Сдвиг зазоров", {L"Сдвиг зазоров"}},
        {L"SYNC_ZAZOR_PPR(ZAZOR_RIGHT)", L"", {L""}},
        {L"COPY_ZAZOR", L"Копировать зазоры", {L"Копировать зазоры"}},
        {L"SHIFT_PARAMETER(LEVEL, 0.5)", L"", {}},
        {L"SCALE_COORD", L"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.tool));
        // The tools of the table pile up in one drawing, so each row compares just the names past
        // this count. CORRUPT(WIDTH) adds three, and the next row starts its comparison three
        // entries further on.
        const std::size_t before = MenuNames().size();
        Tool(c.tool, c.toolName);
        const auto names = MenuNames();
        EXPECT_EQ(std::vector<std::wstring>(names.begin() + static_cast<std::ptrdiff_t>(before), names.end()), c.menu);
    }
    EXPECT_EQ(GraphElementCount(), 0u);
}

TEST_F(CorrectionTools, CorruptionKeysMarkAndRestoreTheSelectedStretch)
{
    Open();
    // The channel is loaded first, because the test reads its marks directly, before any key
    // reaches the tool.
    Ride().Load(PRM_WIDTH);
    Tool(L"CORRUPT(WIDTH, ctrl+K, ctrl+J)");
    selection->SetStart(1000, 0);
    selection->SetEnd(1100, 0);
    const std::uint64_t frames = Ride().GetAbsCoord().GetCount();
    // Counts marks over the whole ride, not just between 1000 and 1100, so a mark left behind
    // outside the selection would also show in the last comparison.
    const auto corrupt = [&]
    {
        std::uint64_t count = 0;
        for (std::uint64_t i = 0; i < frames; ++i)
            count += Ride().GetParameter(PRM_WIDTH).IsCorrupt(i) ? 1 : 0;
        return count;
    };
    // The ride may already hold corrupt frames, so later counts are compared with this one and not
    // with zero.
    const std::uint64_t clean = corrupt();
    Press(VKeyCombination{'K'});
    EXPECT_EQ(corrupt(), clean) << "K without Ctrl";
    Press(Ctrl('K'));
    EXPECT_GT(corrupt(), clean);
    Press(Ctrl('J'));
    EXPECT_EQ(corrupt(), clean);
}

TEST_F(CorrectionTools, CoordinateShiftsTakeTheToolsStepOrTwoMetresAtAHundredMetresACentimetre)
{
    struct Case
    {
        std::wstring tool;
        double left, right;
    };
    // One argument is the step in metres. With none, or with two, the step falls back to 2 m, so
    // the extra argument in SHIFT_COORD(50, 60) discards the 50 as well.
    const std::vector<Case> cases = {
        {L"SHIFT_COORD(50)", -50, 50},
        {L"SHIFT_COORD", -2, 2},
        {L"SHIFT_COORD(50, 60)", -2, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.tool));
        // A fresh drawing for each row keeps the toolbar to this tool's two buttons, which are
        // read below as 0 and 1. It has to be replaced before Open(), which works on the current
        // drawing.
        drawing = std::make_shared<VParameterDrawing>();
        Open();
        Tool(c.tool);
        EXPECT_EQ(ToolbarNames(), (std::vector<std::wstring>{L"Сдвинуть влево (Ctrl+L)", L"Сдвинуть вправо (Ctrl+R)"}));
        EXPECT_EQ(drawing->GetToolAction(0)->GetIcon(), SHIFT_LEFT_XPM);
        EXPECT_EQ(drawing->GetToolAction(1)->GetIcon(), SHIFT_RIGHT_XPM);
        EXPECT_EQ(ToolMenuNames(), std::vector<std::wstring>{L"Сдвинуть ..."});
        const double start = FirstCoordinate();
        Press(Ctrl('L'));
        EXPECT_NEAR(FirstCoordinate() - start, c.left, 1e-6);
        // The first press undoes the shift to the left and the second moves on by one step: for
        // SHIFT_COORD(50) the offset from the start runs -50, 0, 50.
        Press(Ctrl('R'));
        Press(Ctrl('R'));
        EXPECT_NEAR(FirstCoordinate() - start, c.right, 1e-6);
    }
}

TEST_F(CorrectionTools, TheStretchKeyIsAltWithEqualsWhateverItsMenuTextSays)
{
    Open();
    Tool(L"SCALE_COORD(0.001)");
    EXPECT_EQ(ToolbarNames(), (std::vector<std::wstring>{L"Сжать (Alt -)", L"Растянуть (Alt +)"}));
    EXPECT_EQ(drawing->GetToolAction(0)->GetIcon(), COMPRESS_XPM);
    EXPECT_EQ(drawing->GetToolAction(1)->GetIcon(), STRETCH_XPM);
    const double length = LastCoordinate() - FirstCoordinate();
    // The flags after the key are Alt, Ctrl and Shift in that order, so this is Alt+Shift with
    // '+'. It must match nothing, and the length can be compared exactly because no coordinate may
    // change.
    Press(VKeyCombination{'+', true, false, true});
    EXPECT_EQ(LastCoordinate() - FirstCoordinate(), length) << "Alt with '+' typed through Shift";
    // The tool listens for '=' with Alt alone, although its button text names Alt and plus.
    Press(Alt('='));
    const double stretched = LastCoordinate() - FirstCoordinate();
    EXPECT_GT(stretched, length);
    // The press must shorten the stretched ride; whether it returns to the first length is not
    // checked.
    Press(Alt('-'));
    EXPECT_LT(LastCoordinate() - FirstCoordinate(), stretched);
}

TEST_F(CorrectionTools, ShiftParameterAndLevelMarkingBothTakeCtrlUp)
{
    Open();
    Ride().Load(PRM_WIDTH);
    // Built first and bound to the same key as the next tool, so the test shows that the level
    // marking does not keep Ctrl+Up from the parameter shift.
    Tool(L"LEVEL_MARKS(CURVE_MARKS)");
    Tool(L"SHIFT_PARAMETER(WIDTH, 0.5)");
    const float width = Ride().GetParameter(PRM_WIDTH).GetItem(100);
    // No mouse motion has been sent yet, so the shift finds no axes under the mouse and has to
    // leave the value exactly as it was.
    Press(Ctrl(KEY_UP_ARROW));
    EXPECT_EQ(Ride().GetParameter(PRM_WIDTH).GetItem(100), width) << "the mouse over no axes";
    MoveMouse(400, 200);
    Press(Ctrl(KEY_UP_ARROW));
    EXPECT_FLOAT_EQ(Ride().GetParameter(PRM_WIDTH).GetItem(100), width + 0.5f);
    // Two presses down from +0.5 pass the original value and end at -0.5, which shows that both
    // directions use the same step.
    Press(Ctrl(KEY_DOWN_ARROW));
    Press(Ctrl(KEY_DOWN_ARROW));
    EXPECT_FLOAT_EQ(Ride().GetParameter(PRM_WIDTH).GetItem(100), width - 0.5f);
}

TEST_F(CorrectionTools, AutocorrectionsGoToTheMenuAndTheToolbarWithTheirLightning)
{
    Open();
    Tool(L"AUTOCORRECTION");
    Tool(L"AUTOCORRECTION_NONLINEAR");
    ASSERT_EQ(drawing->GetToolActionCount(), 2u);
    EXPECT_EQ(drawing->GetToolAction(0)->GetIcon(), YELLOW_LIGHTNING_XPM);
    EXPECT_EQ(drawing->GetToolAction(1)->GetIcon(), RED_LIGHTNING_XPM);
    // Both places must list the same names in the same order; the next check keeps two lists of
    // blank names from passing.
    EXPECT_EQ(ToolMenuNames(), ToolbarNames());
    EXPECT_FALSE(ToolbarNames()[0].empty());
}

TEST_F(CorrectionTools, CorrelationOfOneParameterNeedsTwoRidesAndTakesTheOtherAsReference)
{
    Open();
    // Both sides are cut to 100 bytes so that text following the message does not matter. In UTF-8
    // the expected sentence takes 108 bytes, so the comparison ends three letters into its last
    // word.
    EXPECT_EQ(ToolError(L"CORRELATION(WIDTH)").substr(0, 100),
              std::string("Для расчета коэффициента корреляции требуется два проезда").substr(0, 100));
    EXPECT_EQ(GraphElementCount(), 0u);
    // Two parameters can be correlated within a single ride, so the same drawing now accepts the
    // tool.
    EXPECT_EQ(ToolError(L"CORRELATION(WIDTH, LEVEL)"), "");
    EXPECT_EQ(GraphElementCount(), 1u);

    drawing = std::make_shared<VParameterDrawing>();
    // Set before Open(), since loading two rides asks which one is active. Answer 0 takes the
    // first, which leaves the ride at index 1 as the reference without a second question.
    selectItem->answer = 0;
    Open({"a.c4f", "b.c4f"});
    EXPECT_EQ(ToolError(L"CORRELATION(WIDTH)"), "");
    EXPECT_EQ(GraphElementCount(), 1u);
    EXPECT_EQ(selectItem->captions, std::vector<std::wstring>{L"Выбор активного файла"}) << "the reference unasked";
    EXPECT_EQ(drawing->GetReferenceDataSet(), drawing->GetDataSets()[1]);
}

TEST_F(CorrectionTools, WrongArgumentsRefuseTheToolBeforeAnythingIsMade)
{
    Open();
    struct Case
    {
        std::wstring tool;
        std::string error;
    };
    const auto wrong = [](const std::wstring& tool) { return "Неверные параметры функции: " + WStringToUtf8(tool); };
    std::vector<Case> cases;
    // Each of these has a wrong number of arguments. CORRUPT, for example, takes a parameter alone
    // or with two keys, so a single key is refused.
    for (const wchar_t* tool :
         {L"CORRUPT(WIDTH, ctrl+K)", L"CORRUPT", L"SHIFT_ZAZOR", L"SYNC_ZAZOR_PPR(A, B)",
          L"ALIGN_PARAMETER_MEAN_ON_CHECK_SECTIONS()", L"REVERSE_PARAMETER(A, B)", L"ALIGN_PARAMETER_MEAN(WIDTH)",
          L"ALIGN_PARAMETER(WIDTH)", L"ALIGN_PARAMETER_MEAN_ON_LINES(A, B, C)", L"SHIFT_PARAMETER(WIDTH)",
          L"SWAP_PARAMETERS(WIDTH)", L"CORRELATION", L"CORRELATION(A, B, C)"})
        cases.push_back({tool, wrong(tool)});
    // The argument count is right here, but a key with two modifiers cannot be parsed, and the
    // message quotes that key instead of the whole tool.
    cases.push_back({L"CORRUPT(WIDTH, ctrl+alt+K, ctrl+J)", "Ошибка разбора строки: ctrl+alt+K"});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.tool));
        const std::string error = ToolError(c.tool);
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        // Four entries stand in the menu after Open() alone, so this count shows that the refused
        // tool left nothing behind.
        EXPECT_EQ(MenuNames().size(), 4u);
    }
    // Here the count is right and the number is not. lexical_cast must consume the whole text, so
    // 0.5x throws instead of being read as 0.5, and it does so before a button or menu entry is
    // added.
    for (const wchar_t* tool : {L"SHIFT_PARAMETER(WIDTH, 0.5x)", L"ALIGN_PARAMETER(WIDTH, 2x)", L"SHIFT_COORD(ten)"})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(tool)));
        EXPECT_THROW(Tool(tool), boost::bad_lexical_cast);
        EXPECT_EQ(MenuNames().size(), 4u);
        EXPECT_EQ(drawing->GetToolActionCount(), 0u);
    }
}
