// The commands every built drawing offers: the drawing menu, the toolbar in its order with its icons, and the hot
// keys of the font, the x zoom and the range selection.

#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/paramdrawing/DrawingCommands.h"
#include "grlib/paramdrawing/DrawingIcons.h"
#include "grlib/paramdrawing/tests/ToolDrawingFixture.h"
#include "grlib/providers/VParameterData.h"
#include "grlib/providers/VVectorData.h"

namespace
{
// Adds nothing to the shared fixture but a suite name. The tests call the functions that add each
// group of commands themselves, after Open(), so a drawing holds just the groups a test asks for
// and their order is the order of those calls.
class DrawingCommands : public ToolDrawingTest
{
};
} // namespace

TEST_F(DrawingCommands, EachLoadedRideGetsItsCopyEntryAndTheToolbarRunsSaveCursorThenTheXScales)
{
    // Loading several rides asks for the active one, so the answer must be ready before Open().
    selectItem->answer = 0;
    Open({"a.c4f", "b.c4f", "c.c4f"});
    // The order of these two calls gives the toolbar its order: save and cursor at 0 and 1, the x
    // scales from 2 on.
    AddDrawingActions(*drawing, selection);
    AddXScaleActions(*drawing);
    const auto menu = MenuNames();
    // Stops the test before a shorter list is indexed; further entries may follow the copy
    // entries.
    ASSERT_GE(menu.size(), 3u);
    // Latest first, as the drawing keeps its rides.
    EXPECT_EQ(menu[0], L"Копировать параметры в новый файл [a.c4f]");
    EXPECT_EQ(menu[1], L"Копировать параметры в новый файл [b.c4f]");
    EXPECT_EQ(menu[2], L"Копировать параметры в новый файл [c.c4f]");
    EXPECT_EQ(ToolbarNames(), (std::vector<std::wstring>{L"Сохранить изменения", L"Показать/скрыть визир",
                                                         L"Масштаб по оси X", L"Уменьшить масштаб по оси X",
                                                         L"Увеличить масштаб по оси X"}));
    // Icons are compared by address, not by content. The button that reduces the scale carries the
    // zoom-in icon because the scale is in metres per centimetre: a smaller number shows the ride
    // larger.
    const std::vector<const char* const*> icons = {SAVE_XPM, CURSOR_XPM, X_SCALE_XPM, ZOOM_IN_XPM, ZOOM_OUT_XPM};
    for (std::size_t i = 0; i < icons.size(); ++i)
        EXPECT_EQ(drawing->GetToolAction(i)->GetIcon(), icons[i]) << i;

    // The cursor button shows and hides the layer that follows the mouse.
    EXPECT_FALSE(drawing->GetLayer(L"Dynamic")->IsVisible());
    drawing->GetToolAction(1)->Execute();
    EXPECT_TRUE(drawing->GetLayer(L"Dynamic")->IsVisible());
    // The save button writes a changed ride.
    EXPECT_FALSE(drawing->GetToolAction(0)->IsEnabled());
    // Marking one channel as changed is enough to enable saving; no value has to differ.
    Ride().MarkChanged(PRM_ABS_COORD);
    EXPECT_TRUE(drawing->GetToolAction(0)->IsEnabled());
    drawing->GetToolAction(0)->Execute();
    EXPECT_FALSE(drawing->IsModified());
}

TEST_F(DrawingCommands, PlusEqualsAndTheKeypadPlusZoomInEveryAxesAndWithCtrlEnlargeTheFont)
{
    Open();
    AddDrawingActions(*drawing, selection);
    AddXScaleActions(*drawing);
    // The base font size is one setting shared by the whole process, so it is kept here and put
    // back at the end; otherwise later tests would start with a changed font.
    const double font = BASE_FONT_SIZE::Instance().GetValue();
    double change = 0;
    struct Case
    {
        const char* what;
        VKeyCombination key;
        double scale; // m/cm after the key, from 100
        double font;  // change of the base font size, cm
    };
    // The steps are not inverse to each other: from 100 zooming in gives 95 and zooming out gives
    // 110. Modifiers must match exactly, so Alt with plus changes neither scale nor font.
    const std::vector<Case> cases = {
        {"plus", VKeyCombination{'+'}, 95, 0},
        {"equals", VKeyCombination{'='}, 95, 0},
        {"keypad plus", VKeyCombination{KEY_NUMPAD_PLUS}, 95, 0},
        {"minus", VKeyCombination{'-'}, 110, 0},
        {"keypad minus", VKeyCombination{KEY_NUMPAD_MINUS}, 110, 0},
        {"ctrl and plus", Ctrl('+'), 100, 0.025},
        {"ctrl and equals", Ctrl('='), 100, 0.025},
        {"ctrl and keypad plus", Ctrl(KEY_NUMPAD_PLUS), 100, 0.025},
        {"ctrl and minus", Ctrl('-'), 100, -0.025},
        {"ctrl and keypad minus", Ctrl(KEY_NUMPAD_MINUS), 100, -0.025},
        {"alt and plus", Alt('+'), 100, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The scale starts from 100 in each row, while the font keeps the changes of earlier rows
        // and is therefore measured as a difference.
        drawing->SetScaleXAll(100);
        const double before = BASE_FONT_SIZE::Instance().GetValue();
        Press(c.key);
        EXPECT_EQ(axes->GetScaleX(), c.scale);
        EXPECT_NEAR(BASE_FONT_SIZE::Instance().GetValue() - before, c.font, 1e-12);
        change += c.font;
    }
    // Three steps up and two down of 0.025 leave the font 0.025 cm larger than at the start.
    EXPECT_NEAR(BASE_FONT_SIZE::Instance().GetValue(), font + change, 1e-12);
    // A failed EXPECT above does not end the test, so the setting is restored then too.
    BASE_FONT_SIZE::Mutable().SetValue(font);
}

TEST_F(DrawingCommands, HoldingShiftSelectsARangeAndShiftWithCtrlMatchesNeitherSide)
{
    Open();
    AddShiftHoldSwitch(*drawing, selection);
    struct Case
    {
        const char* what;
        std::uint32_t kind;
        VKeyCombination key;
        bool active;
    };
    // The rows run in sequence on one selection, each starting from the state the row before left.
    // The release with Ctrl held matches nothing, so the range stays active until the plain
    // release in the third row; the last two rows start inactive and must not activate it.
    const std::vector<Case> cases = {
        {"shift pressed", EVENT_KEY_DOWN, ShiftPressed, true},
        {"shift released with ctrl still held", EVENT_KEY_UP, VKeyCombination{KEY_SHIFT, false, true, false}, true},
        {"shift released", EVENT_KEY_UP, ShiftReleased, false},
        {"ctrl and shift pressed", EVENT_KEY_DOWN, VKeyCombination{KEY_SHIFT, false, true, true}, false},
        {"shift released as a key press", EVENT_KEY_DOWN, ShiftReleased, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The event kind is passed along with the key because press and release differ in both:
        // the released combination sent as a key press must do nothing.
        Key(c.kind, c.key);
        EXPECT_EQ(selection->IsActive(), c.active);
    }
}

TEST_F(DrawingCommands, AGraphGetsTheExportsItsProviderCanWriteAfterTheWebMap)
{
    // Answers with a fixed path in place of the user, so the export below runs without a window.
    const auto saveFile = std::make_shared<VAnsweringSaveFileDialog>();
    const auto target = folder.Path() / "width.csv";
    saveFile->answer = platform::ToWide(target);
    drawing->SetSaveFileDialog(saveFile);
    Open();
    AddWebMapAction(*drawing, axes, mouse);
    // This provider offers no export, so the call must leave no entry between the web map and the
    // exports of the width.
    AddExportActions(*drawing, axes, std::make_shared<VVectorData>(), L"Пусто", selection);
    const auto width = std::make_shared<VParameterData>(drawing->GetActiveDataSet(), PRM_WIDTH);
    AddExportActions(*drawing, axes, width, L"Шаблон", selection);
    std::vector<std::wstring> expected = {L"Автоматический масштаб", L"Масштаб по умолчанию",
                                          L"Уменьшить масштаб по оси Y (Z)", L"Увеличить масштаб по оси Y (X)",
                                          L"Показать точку на карте"};
    // The entry executed below is number 5: four axes entries and the web map come before it.
    // Without CSV support that index would be another entry or none, so the test stops here.
    ASSERT_TRUE(width->CanSaveAsCSV()) << "a parameter graph can be written as CSV";
    // The expected list follows the provider's own answers, in the order CSV, spectrum,
    // statistics, so it stays right if the provider gains or loses one of them.
    for (const auto& [can, text] : {std::pair{width->CanSaveAsCSV(), L"Сохранить в CSV [Шаблон]"},
                                    std::pair{width->CanSaveSpectre(), L"Сохранить спектр в CSV [Шаблон]"},
                                    std::pair{width->CanSaveStatistics(), L"Сохранить статистику [Шаблон]"}})
        if (can)
            expected.push_back(text);
    EXPECT_EQ(MenuNames(), expected) << "the list without exports adds nothing";

    // The CSV entry writes the graph of the whole ride (nothing selected) into the file the user names.
    drawing->GetAction(5)->Execute();
    // Ends the test if no file was written, since file_size throws on a missing path.
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_GT(std::filesystem::file_size(target), 1000u);
}

// Uses no fixture, because the fixture's Open() would load a ride.
TEST(DrawingCommandsWithoutRides, ADrawingOfPassportDataOnlyHasNoCopyEntriesButItsSaveAndCursorButtons)
{
    VParameterDrawing drawing;
    // Nothing is built here, so the layers have to be created by hand before the commands are
    // added.
    drawing.CreateLayers();
    AddDrawingActions(drawing, std::make_shared<VSelectionInfo>());
    drawing.UpdateActions(0, 0);
    EXPECT_EQ(drawing.GetActionCount(), 0u);
    // Both buttons must be there before they are read by index; unlike the copy entries, they do
    // not depend on a loaded ride.
    ASSERT_EQ(drawing.GetToolActionCount(), 2u);
    EXPECT_EQ(drawing.GetToolAction(0)->GetName(), L"Сохранить изменения");
    EXPECT_EQ(drawing.GetToolAction(1)->GetName(), L"Показать/скрыть визир");
}
