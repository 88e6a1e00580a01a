// The recount dialog over ride files of the test kit, driven through its controls inside its own modal loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/grid.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/RecountRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/drawing/VScreenBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VRecountDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// Keeps each frame's value distinct and, the parameter being unsigned, well above zero after a
// negative correction: frame 0 goes from 5000 to 4993.
constexpr std::uint32_t SysCoordBase = 5000;

class RecountDialog : public testing::Test
{
protected:
    // The tests start from a file that has a history, which corrections need in order to be
    // recorded.
    void SetUp() override
    {
        ride.SetStep(1);
        Write(true);
    }

    // The ride file, with the history line that the car writes when it creates a ride or without a history.
    void Write(bool history)
    {
        // Writing the ride again replaces the file as a whole, so a call also undoes the
        // corrections saved by an earlier case.
        ride.Write(path);
        if (!history)
            return;
        // The data set is local so that the file is released on return; one left open would keep
        // the dialog from writing it. The assertions leave only this helper, not the calling test.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        data.AddHistoryOfKind(VOperationRecord::CREATED_BY_PROGRAM, L"Файл создан");
        ASSERT_TRUE(data.Save(platform::ToWide(path))) << WStringToUtf8(data.GetLastError());
    }

    // The system coordinate of the joint inspection, SysCoordBase + frame.
    void AddSystemCoordinate()
    {
        // Has to run before the dialog is built: the dialog enables the field of the system
        // coordinate only for a file that has this block.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        VUlongParameter& values = data.GetUlongParameter(PRM_RA_SYSCOORD);
        values.Create(data.GetFrameCount(), 0, 0);
        for (std::uint64_t i = 0; i < values.GetCount(); ++i)
            values.GetItem(i) = SysCoordBase + static_cast<std::uint32_t>(i);
        // The items were filled through a reference, so the data set is told of the change before
        // it is saved.
        data.MarkChanged(PRM_RA_SYSCOORD);
        ASSERT_TRUE(data.Save(platform::ToWide(path))) << WStringToUtf8(data.GetLastError());
    }

    static int Row(wxGrid* grid, std::int32_t code)
    {
        // Searches by the displayed name, since the position of a row depends on which parameters
        // the file has. A function that returns a value cannot use the ASSERT macros, so a missing
        // name records a failure and the caller goes on with row 0.
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            if (grid->GetCellValue(row, VRecountDialog::COLUMN_NAME).ToStdWstring() == GetParameterDisplayName(code))
                return row;
        ADD_FAILURE() << "no row for " << code;
        return 0;
    }

    static void SetValue(VRecountDialog& dialog, std::size_t value, const std::string& text)
    {
        Type(dialog.GetCoordinateBox()->GetValueBox(value)->GetTextBox(), text);
    }

    // The ride as saved, with the codes loaded.
    std::unique_ptr<VDataSet> Saved(std::initializer_list<std::int32_t> codes)
    {
        // Reads the file anew, so the checks see what was stored and not the dialog's data. The
        // caller owns the result, and the file stays open as long as it lives, so it should be
        // gone before another save. EXPECT is used because the function returns a value.
        auto data = std::make_unique<VDataSet>();
        EXPECT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::Read));
        for (std::int32_t code : codes)
            EXPECT_TRUE(data->Load(code)) << code << " " << WStringToUtf8(data->GetLastError());
        return data;
    }

    std::vector<std::wstring> HistoryTexts()
    {
        // The texts are copied out, and the file is closed again on return.
        std::vector<std::wstring> texts;
        const std::unique_ptr<VDataSet> data = Saved({PRM_HISTORY});
        for (std::uint64_t i = 0; i < data->GetHistory().GetCount(); ++i)
            texts.push_back(data->GetHistory().GetItem(i).text);
        return texts;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    // Built from the folder's path, so folder has to be declared before it.
    fs::path path = folder.Path() / testkit::RideFileName;
};
} // namespace

TEST_F(RecountDialog, TheRowsAreTheFilesCorrectableParametersAndTheValuesStartNeutral)
{
    VRecountDialog dialog(nullptr, platform::ToWide(path));
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "Пересчёт файла с поправками");
    EXPECT_EQ(dialog.GetMinSize(), wxSize(480, 640));
    EXPECT_EQ(dialog.GetSaveButton()->GetId(), wxID_OK);
    EXPECT_EQ(dialog.GetSaveButton()->GetLabel().utf8_string(), "Сохранить");
    EXPECT_EQ(dialog.GetCancelButton()->GetLabel().utf8_string(), "Отмена");
    // The progress window of the preparation is gone, and with it the disabling of the other windows.
    for (const wxWindow* window : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<const VProgressWindow*>(window), nullptr);
    EXPECT_TRUE(dialog.IsEnabled());
    VScreenBox* box = dialog.GetCoordinateBox();
    // The third field is disabled because the plain test ride has no system coordinate; the next
    // test adds one and finds it enabled.
    const std::vector<std::pair<wxWindowID, bool>> values{{1007, true}, {1008, true}, {1009, false}};
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(box->GetValueBox(i)->GetTextBox()->GetId(), values[i].first);
        EXPECT_EQ(box->GetValueText(i), L"0");
        EXPECT_EQ(box->GetValueBox(i)->GetTextBox()->IsEnabled(), values[i].second);
    }
    wxGrid* grid = dialog.GetGrid();
    EXPECT_EQ(grid->GetColLabelValue(1).utf8_string(), "Смещение");
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    // The expected rows come from the calculation library's own list for the same file, so the
    // grid is compared with what can really be corrected.
    const std::vector<VRecountRow> rows = RecountRows(data);
    ASSERT_EQ(grid->GetNumberRows(), static_cast<int>(rows.size()));
    ASSERT_GE(rows.size(), 10U);
    for (std::size_t row = 0; row < rows.size(); ++row)
    {
        SCOPED_TRACE(row);
        const int r = static_cast<int>(row);
        EXPECT_EQ(grid->GetCellValue(r, 0).ToStdWstring(), GetParameterDisplayName(rows[row].code));
        EXPECT_TRUE(grid->IsReadOnly(r, 0));
        EXPECT_EQ(grid->GetCellValue(r, 1).utf8_string(), "0");
        // Offset 0 and scale 1 leave a value as it is, so an untouched row asks for no correction.
        EXPECT_EQ(grid->GetCellValue(r, 2).utf8_string(), "1");
        if (row > 0)
        {
            // Strictly ascending codes also rule out a parameter listed twice.
            EXPECT_LT(rows[row - 1].code, rows[row].code);
        }
    }
}

TEST_F(RecountDialog, SaveShiftsStretchesAndCorrectsWithHistoryLines)
{
    AddSystemCoordinate();
    const std::uint64_t frames = ride.GetFrameCount();
    // Taken from the generated ride, not from the file, because the save changes the file's
    // coordinates.
    const double span = ride.GetCoord(frames - 1) - ride.GetCoord(0);
    VRecountDialog dialog(nullptr, platform::ToWide(path));
    EXPECT_TRUE(dialog.GetCoordinateBox()->GetValueBox(VRecountDialog::VALUE_SYSCOORD)->GetTextBox()->IsEnabled());
    int result = 0;
    const std::vector<VShownDialog> boxes = RunModal(
        dialog,
        [&]
        {
            // Both decimal signs are in use here: a comma in 12,5 and 3,5, a point in 0.5.
            SetValue(dialog, VRecountDialog::VALUE_SHIFT, "12,5");
            SetValue(dialog, VRecountDialog::VALUE_STRETCH, "2");
            SetValue(dialog, VRecountDialog::VALUE_SYSCOORD, "-7");
            wxGrid* grid = dialog.GetGrid();
            grid->SetCellValue(Row(grid, PRM_LEVEL), VRecountDialog::COLUMN_OFFSET, "3,5");
            grid->SetCellValue(Row(grid, PRM_WIDTH), VRecountDialog::COLUMN_SCALE, "0.5");
            // A cell still open in its editor counts too.
            grid->SetGridCursor(Row(grid, PRM_PIT_LEFT), VRecountDialog::COLUMN_OFFSET);
            // Text in an open editor is not yet in the grid's table, so the save has to commit it
            // first. Without that, the offset of -2 would be lost.
            grid->EnableCellEditControl();
            ASSERT_TRUE(grid->IsCellEditControlShown());
            // GetCellEditor hands out a counted reference, which the DecRef below has to give back
            // once the text is set.
            wxGridCellEditor* editor = grid->GetCellEditor(Row(grid, PRM_PIT_LEFT), VRecountDialog::COLUMN_OFFSET);
            static_cast<wxTextCtrl*>(editor->GetControl())->SetValue("-2");
            editor->DecRef();
            Press(dialog.GetSaveButton());
        },
        result);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(boxes.empty());

    // PRM_CURV is loaded as a control: nothing is entered for it, so its values must come back
    // unchanged.
    const std::unique_ptr<VDataSet> saved =
        Saved({PRM_ABS_COORD, PRM_RA_SYSCOORD, PRM_LEVEL, PRM_WIDTH, PRM_PIT_LEFT, PRM_CURV});
    ASSERT_EQ(saved->GetFrameCount(), frames);
    // The ends, a neighbour and the middle cover the stretch, which grows with the frame number.
    // Frame 0 gets only the shift of 12.5; over a span of 1000 the last frame would get 12.5 +
    // 1000 × 2 / 1000 = 14.5.
    for (std::uint64_t i : {std::uint64_t{0}, std::uint64_t{1}, frames / 2, frames - 1})
    {
        SCOPED_TRACE(i);
        // c(i) + shift + i × (span / (n - 1)) × stretch / 1000
        const double expected =
            ride.GetCoord(i) + 12.5 + static_cast<double>(i) * (span / static_cast<double>(frames - 1)) * 2 / 1000;
        EXPECT_NEAR(saved->GetAbsCoord().GetItem(i), expected, 1e-6);
        // The correction is a plain addition per frame: 5000 + i - 7, so 4993 for frame 0.
        EXPECT_EQ(saved->GetUlongParameter(PRM_RA_SYSCOORD).GetItem(i), SysCoordBase + i - 7);
        EXPECT_NEAR(saved->GetParameter(PRM_LEVEL).GetItem(i), ride.Value(PRM_LEVEL, i) + 3.5, 1e-3);
        EXPECT_NEAR(saved->GetParameter(PRM_WIDTH).GetItem(i), ride.Value(PRM_WIDTH, i) * 0.5, 1e-3);
        EXPECT_NEAR(saved->GetParameter(PRM_PIT_LEFT).GetItem(i), ride.Value(PRM_PIT_LEFT, i) - 2, 1e-3);
        EXPECT_NEAR(saved->GetParameter(PRM_CURV).GetItem(i), ride.Value(PRM_CURV, i), 1e-3);
    }
    const std::vector<std::wstring> history = HistoryTexts();
    ASSERT_GE(history.size(), 4U);
    // Only the end of the history is compared, because the file already had a line when it was
    // created. The four lines belong to the system coordinate and the three edited parameters; the
    // shift and the stretch are checked by the values alone.
    const std::vector<std::wstring> last(history.end() - 4, history.end());
    EXPECT_EQ(last[0], L"Коррекция системной координаты МДК на -7");
    // The rows in code order: LEVEL 29, WIDTH 31, PIT_LEFT 34.
    EXPECT_TRUE(last[1].starts_with(L"Коррекция нуля \"" + GetParameterDisplayName(PRM_LEVEL) + L"\" на 3.50"))
        << WStringToUtf8(last[1]);
    EXPECT_TRUE(last[2].starts_with(L"Масштабирование параметра \"" + GetParameterDisplayName(PRM_WIDTH) + L"\""))
        << WStringToUtf8(last[2]);
    EXPECT_TRUE(last[3].starts_with(L"Коррекция нуля \"" + GetParameterDisplayName(PRM_PIT_LEFT) + L"\" на -2.00"))
        << WStringToUtf8(last[3]);
    EXPECT_NE(last[1].find(L"(по заданному значению)"), std::wstring::npos);
}

TEST_F(RecountDialog, AllValuesLeftNeutralSaveNothingAndEndWithOk)
{
    // The count before the save is the reference, so the check does not depend on how many lines
    // the file starts with.
    const std::size_t before = HistoryTexts().size();
    VRecountDialog dialog(nullptr, platform::ToWide(path));
    int result = 0;
    EXPECT_TRUE(RunModal(dialog, [&] { Press(dialog.GetSaveButton()); }, result).empty());
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(HistoryTexts().size(), before);
    // Compared for exact equality, with no tolerance, since the coordinates should not have been
    // recalculated at all.
    EXPECT_EQ(Saved({PRM_ABS_COORD})->GetAbsCoord().GetItem(100), ride.GetCoord(100));

    // Without the system coordinate block its value is never applied, whatever it holds.
    VRecountDialog second(nullptr, platform::ToWide(path));
    const std::vector<VShownDialog> boxes = RunModal(second,
             [&]
             {
                 // The field is disabled for a user, but the test can still write into it, which
                 // shows that the save looks at the file's block and not just at the text.
                 SetValue(second, VRecountDialog::VALUE_SYSCOORD, "5");
                 Press(second.GetSaveButton());
             },
             result);
    EXPECT_TRUE(boxes.empty()) << boxes.front().message.utf8_string();
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(HistoryTexts().size(), before);
    // The ignored value must not have created the block either.
    EXPECT_FALSE(Saved({})->HasBlock(PRM_RA_SYSCOORD));
}

TEST_F(RecountDialog, ABadNumberOrAParameterThatCannotBeCorrectedSavesNothingAndKeepsTheDialogOpen)
{
    struct Case
    {
        const char* name;
        // SIZE_MAX is not a valid index of a coordinate value, so it can mark the cases that edit
        // the scale of PRM_LEVEL instead.
        std::size_t value; // the coordinate value set, or SIZE_MAX for the grid cell
        std::string text;
        std::string mended;
        std::string message; // in the error box
        bool history = true;
    };
    // The mended texts are chosen so that each case ends with the same result, a shift of 10: the
    // stretch goes back to 0 and the scale to 1, both neutral, and the shift case enters 10
    // itself.
    const std::vector<Case> cases{
        {"shift", VRecountDialog::VALUE_SHIFT, "десять", "10", "десять"},
        {"stretch", VRecountDialog::VALUE_STRETCH, "1..5", "0", "1..5"},
        {"scale cell", SIZE_MAX, "два", "1", "два"},
        // Without a history the offset could not be recorded: the data set would skip it.
        {"no history", SIZE_MAX, "2", "1", "История операций", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous case ended with a successful save, so the ride is written again, with or
        // without its history.
        Write(c.history);
        const std::string before = ReadFileBytes(path);
        VRecountDialog dialog(nullptr, platform::ToWide(path));
        int result = 0;
        bool openAfterError = false;
        bool unchangedAfterError = false;
        const std::vector<VShownDialog> boxes = RunModal(
            dialog,
            [&]
            {
                // A valid shift is entered next to the bad value, so a save that applied the good
                // part before noticing the bad one would show in the file. The shift case then
                // overwrites it.
                SetValue(dialog, VRecountDialog::VALUE_SHIFT, "10");
                wxGrid* grid = dialog.GetGrid();
                const auto set = [&](const std::string& text)
                {
                    if (c.value == SIZE_MAX)
                        grid->SetCellValue(Row(grid, PRM_LEVEL), VRecountDialog::COLUMN_SCALE, wxString::FromUTF8(text));
                    else
                        SetValue(dialog, c.value, text);
                };
                set(c.text);
                Press(dialog.GetSaveButton());
                // Recorded inside the loop, because after RunModal the dialog is closed either way
                // and the file already holds the mended save.
                openAfterError = dialog.IsModal();
                unchangedAfterError = ReadFileBytes(path) == before;
                // If the first press closed the dialog, there is nothing left to mend; the flag
                // makes the test fail below.
                if (!openAfterError)
                    return;
                // Mended, the shift is applied once.
                set(c.mended);
                Press(dialog.GetSaveButton());
            },
            result);
        EXPECT_TRUE(openAfterError);
        EXPECT_TRUE(unchangedAfterError);
        // One box in total: the first press shows the error, and the second, after mending, shows
        // none.
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].title.utf8_string(), "Ошибка");
        EXPECT_NE(boxes[0].message.utf8_string().find(c.message), std::string::npos) << boxes[0].message.utf8_string();
        EXPECT_TRUE(boxes[0].style & wxICON_ERROR);
        EXPECT_EQ(result, wxID_OK);
        const std::unique_ptr<VDataSet> saved = Saved({PRM_ABS_COORD});
        // An increase of 20 would mean that the refused attempt had already changed the data in
        // memory and the second press had added the shift again.
        EXPECT_NEAR(saved->GetAbsCoord().GetItem(100), ride.GetCoord(100) + 10, 1e-6);
    }
}

TEST_F(RecountDialog, AFailedSaveShowsTheErrorAndAnotherAttemptAppliesTheCorrectionsOnce)
{
    VRecountDialog dialog(nullptr, platform::ToWide(path));
    // Held by a pointer so that the steps can close the reader between the two presses. It is
    // opened after the dialog is built and stays open during the first save.
    auto reader = std::make_unique<VDataSet>();
    ASSERT_TRUE(reader->Open(platform::ToWide(path), VFileOpenMode::Read));
    int result = 0;
    bool openAfterError = false;
    const std::vector<VShownDialog> boxes = RunModal(
        dialog,
        [&]
        {
            SetValue(dialog, VRecountDialog::VALUE_SHIFT, "10");
            wxGrid* grid = dialog.GetGrid();
            grid->SetCellValue(Row(grid, PRM_LEVEL), VRecountDialog::COLUMN_OFFSET, "4");
            // Another reader of the file keeps it from being written.
            Press(dialog.GetSaveButton());
            openAfterError = dialog.IsModal();
            // Releases the file, and the second press can then write it.
            reader.reset();
            Press(dialog.GetSaveButton());
        },
        result);
    EXPECT_TRUE(openAfterError);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].title.utf8_string(), "Ошибка");
    EXPECT_TRUE(boxes[0].message.utf8_string().starts_with("Не удалось открыть файл для записи"))
        << boxes[0].message.utf8_string();
    EXPECT_EQ(result, wxID_OK);
    const std::unique_ptr<VDataSet> saved = Saved({PRM_ABS_COORD, PRM_LEVEL});
    // The failed attempt must leave no trace in the dialog's data: applied twice, the coordinate
    // would be up by 20 and the level by 8.
    EXPECT_NEAR(saved->GetAbsCoord().GetItem(100), ride.GetCoord(100) + 10, 1e-6);
    EXPECT_NEAR(saved->GetParameter(PRM_LEVEL).GetItem(100), ride.Value(PRM_LEVEL, 100) + 4, 1e-3);
    const std::vector<std::wstring> history = HistoryTexts();
    // The line written by SetUp begins differently, so the count covers only the offset of
    // PRM_LEVEL. Two lines would mean that the failed attempt had left its record behind.
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const std::wstring& text) { return text.starts_with(L"Коррекция нуля"); }),
              1);
}

TEST_F(RecountDialog, CancelLeavesTheFileAlone)
{
    // Read before the dialog is built, so the comparison also covers what opening the file for the
    // dialog might do to it.
    const std::string before = ReadFileBytes(path);
    VRecountDialog dialog(nullptr, platform::ToWide(path));
    int result = 0;
    RunModal(dialog,
             [&]
             {
                 SetValue(dialog, VRecountDialog::VALUE_SHIFT, "10");
                 Press(dialog.GetCancelButton());
             },
             result);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(RecountDialog, ScreenshotShowsTheCoordinateValuesTheGridAndTheButtons)
{
    VRecountDialog dialog(nullptr, platform::ToWide(path));
    // Shown without a modal loop, so the test goes on at once and can capture the screen.
    dialog.Show();
    const wxImage screen = CaptureScreenImage(CapturePath("recount_dialog.png"));
    ASSERT_TRUE(screen.IsOk());
    ExpectDrawn(screen, dialog);
    // The labels of the coordinate box, the column labels and names of the grid, the button texts: each drawn.
    const VScreenBox* box = dialog.GetCoordinateBox();
    // The text boxes are passed over, which leaves the labels: dark pixels there must come from
    // their own text, not from the typed value.
    for (std::size_t i = 0; i < box->GetValueCount(); ++i)
        for (const wxWindow* child : box->GetValueBox(i)->GetChildren())
            if (dynamic_cast<const wxTextCtrl*>(child) == nullptr)
            {
                SCOPED_TRACE(child->GetLabel().utf8_string());
                EXPECT_GT(DarkPixels(screen, *child), 30);
            }
    // The limits are low counts that only tell drawn text from an empty area; they do not check
    // what the text says.
    EXPECT_GT(DarkPixels(screen, *dialog.GetGrid()->GetGridColLabelWindow()), 50);
    EXPECT_GT(DarkPixels(screen, *dialog.GetGrid()->GetGridWindow()), 200);
    EXPECT_GT(DarkPixels(screen, *dialog.GetSaveButton()), 20);
    EXPECT_GT(DarkPixels(screen, *dialog.GetCancelButton()), 20);
    dialog.Hide();
}
