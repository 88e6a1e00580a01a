// The file quality dialog over test-kit ride files whose gauge and plan channels carry one shared irregular signal,
// the left alignment displaced by 10 frames.

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/filepicker.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/grid.h>

#include "admin/dialogs/VVerifyDialog.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VSaveTableDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// Row of the grid and, with the same number, index of the test in GetTests().
constexpr int DISPLACED_ROW = 4; // the left alignment against the curvature

// Write() makes the ride file and is called by the tests themselves, because one of them needs it
// without the PPR gauge.
class VerifyDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        // The options are shared by the whole process, so they are set to known values before a
        // dialog is built.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        // One frame per metre: a shift of 10 frames is also one of 10 m, which is why the expected
        // texts show the same number twice.
        ride.SetStep(1.0);
        ride.SetKilometres(100, {1000, 1000, 1000});
    }

    // The ride file with every channel the shared signal plus a small part of its own; the left alignment 10 frames
    // late. Without the PPR gauge its test cannot load.
    void Write(bool withPprGauge = true)
    {
        // The channels have to be added before the ride is written; their values are replaced
        // afterwards through a data set.
        for (std::int32_t code : {PRM_WIDTH_FRONT, PRM_WIDTH_BACK})
            ride.AddChannel(code);
        if (withPprGauge)
            ride.AddChannel(PRM_PPR_WIDTH);
        ride.Write(path);
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        for (std::int32_t code : {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH, PRM_LEVEL, PRM_CURV,
                                  PRM_RICH_LEFT, PRM_RICH_RIGHT})
        {
            // Without the PPR gauge its code does not load and is passed over; the other channels
            // still get their signal.
            if (!data.Load(code))
                continue;
            VParameter& channel = data.GetParameter(code);
            const double late = code == PRM_RICH_LEFT ? 10 : 0;
            for (std::uint64_t i = 0; i < channel.GetCount(); ++i)
            {
                // The left alignment takes the signal of ten frames earlier: its frame 100 holds
                // what the other channels have at frame 90.
                const double x = static_cast<double>(i) - late;
                // The two sines with amplitudes 1 and 0.6 are common to the channels. The last
                // term, 0.05 high, depends on the code and on the undelayed frame, so the channels
                // resemble each other closely without being equal.
                channel.GetItem(i) = static_cast<float>(std::sin(x * 0.071) + 0.6 * std::sin(x * 0.193 + 1.0) +
                                                        0.05 * std::sin(static_cast<double>(i) * (0.3 + 0.01 * code)));
            }
            // The samples were written straight into the channel, so the data set has to be told
            // that it changed before it is saved.
            data.MarkChanged(code);
        }
        ASSERT_TRUE(data.Save(L""));
    }

    static wxString Cell(const VVerifyDialog& dialog, int row, int column)
    {
        return dialog.GetGrid()->GetCellValue(row, column);
    }

    TempFolder folder;
    // Initialised from the folder, which must therefore stay declared above it.
    fs::path path = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
};

TEST_F(VerifyDialog, ACorrectionMadeInTheGridIsSavedIntoTheRideFile)
{
    Write();
    VVerifyDialog dialog(nullptr, platform::ToWide(path));
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Оценка качества файла "));
    ASSERT_EQ(dialog.GetGrid()->GetNumberRows(), 6);
    EXPECT_EQ(dialog.GetGrid()->GetColLabelValue(2), wxString::FromUTF8("Описание результата"));
    // Before a calculation the rows already show the correlation as it stands, but no result.
    for (int row = 0; row < 6; ++row)
    {
        EXPECT_EQ(Cell(dialog, row, VVerifyDialog::RESULT), wxString::FromUTF8("Расчёт не проводился")) << row;
        EXPECT_TRUE(Cell(dialog, row, VVerifyDialog::COMMENT)
                        .StartsWith(wxString::FromUTF8("Первоначальный коэффициент корреляции = ")))
            << row;
    }
    // Remembered before the correction. A shift by -10 must bring this sample of frame 100 to
    // frame 90, where the saved file is checked.
    const float late = dialog.GetRide()->GetParameter(PRM_RICH_LEFT).GetItem(100);

    dialog.ClickCell(DISPLACED_ROW, VVerifyDialog::CORRECT); // not offered yet: nothing happens
    EXPECT_FALSE(dialog.GetRide()->IsChanged(PRM_RICH_LEFT));
    // The calculation finds the displacement and offers the correction; the same click on the
    // correction cell was without effect before it.
    dialog.ClickCell(DISPLACED_ROW, VVerifyDialog::CALCULATE);
    EXPECT_EQ(Cell(dialog, DISPLACED_ROW, VVerifyDialog::RESULT), wxString::FromUTF8("Предупреждение"));
    EXPECT_TRUE(Cell(dialog, DISPLACED_ROW, VVerifyDialog::COMMENT)
                    .Contains(wxString::FromUTF8("Рекомендуемый сдвиг: -10 (-10 м) кадров\n")));
    EXPECT_TRUE(dialog.GetTests().GetItem(DISPLACED_ROW).IsCorrectable());
    dialog.ClickCell(DISPLACED_ROW, VVerifyDialog::CORRECT);
    // Once corrected, the test counts as not calculated again: it is pending, and the correction
    // is no longer offered, so the same shift cannot be applied twice in a row.
    EXPECT_EQ(Cell(dialog, DISPLACED_ROW, VVerifyDialog::RESULT), wxString::FromUTF8("Расчёт не проводился"));
    EXPECT_TRUE(Cell(dialog, DISPLACED_ROW, VVerifyDialog::COMMENT)
                    .Contains(wxString::FromUTF8("Новый коэффициент корреляции = 0.9")));
    EXPECT_TRUE(dialog.GetTests().GetItem(DISPLACED_ROW).IsPending());
    EXPECT_FALSE(dialog.GetTests().GetItem(DISPLACED_ROW).IsCorrectable());

    int result = 0;
    RunModal(
        dialog, [&] { Press(static_cast<wxButton*>(dialog.FindWindow(wxID_SAVE))); }, result);
    EXPECT_EQ(result, wxID_OK);
    VDataSet saved;
    ASSERT_TRUE(saved.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(saved.Load(PRM_RICH_LEFT));
    // Frame 90 now holds the old frame 100, which proves the direction of the shift as well as its
    // size.
    EXPECT_FLOAT_EQ(saved.GetParameter(PRM_RICH_LEFT).GetItem(90), late);
    ASSERT_TRUE(saved.Load(PRM_HISTORY));
    const VHistory& history = saved.GetHistory();
    ASSERT_GT(history.GetCount(), 0u);
    // The last entry names the moved channel, the one it was compared with, and the shift in
    // frames and in metres.
    EXPECT_EQ(history.GetItem(history.GetCount() - 1).text,
              L"Фазировка параметра '" + GetParameterDisplayName(PRM_RICH_LEFT) + L"' относительно '" +
                  GetParameterDisplayName(PRM_CURV) + L"': -10 кадров (-10.0 метра)");
}

TEST_F(VerifyDialog, CancelAfterACorrectionLeavesTheFileAndAFailedSaveKeepsTheDialog)
{
    Write();
    // The whole file is compared byte by byte, so a rewrite that changes its bytes would be
    // noticed even if the channels were the same.
    const std::string before = ReadFileBytes(path);
    {
        // The block ends this dialog before a second one is built on the same file.
        VVerifyDialog dialog(nullptr, platform::ToWide(path));
        dialog.ClickCell(DISPLACED_ROW, VVerifyDialog::CALCULATE);
        dialog.ClickCell(DISPLACED_ROW, VVerifyDialog::CORRECT);
        int result = 0;
        RunModal(
            dialog, [&] { Press(static_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL))); }, result);
        EXPECT_EQ(result, wxID_CANCEL);
    }
    EXPECT_EQ(ReadFileBytes(path), before);

    VVerifyDialog dialog(nullptr, platform::ToWide(path));
    dialog.ClickCell(DISPLACED_ROW, VVerifyDialog::CALCULATE);
    dialog.ClickCell(DISPLACED_ROW, VVerifyDialog::CORRECT);
    // Another reader holds the file, so it cannot be opened for writing.
    VDataSet reader;
    // Opened after the correction and kept until the end of the test, so the file is held at the
    // moment Save is pressed.
    ASSERT_TRUE(reader.Open(platform::ToWide(path), VFileOpenMode::Read));
    int result = 0;
    bool stayed = false;
    const std::vector<VShownDialog> boxes = RunModal(
        dialog,
        [&]
        {
            Press(static_cast<wxButton*>(dialog.FindWindow(wxID_SAVE)));
            // Must be read inside the step, while the loop is still running; after RunModal
            // returns, the dialog is no longer modal in either case.
            stayed = dialog.IsModal();
        },
        result);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].message.StartsWith(wxString::FromUTF8("Не удалось сохранить файл: "))) << boxes[0].message;
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(VerifyDialog, AChannelThatDoesNotLoadShowsItsTestWithoutCommands)
{
    // Leaves out the PPR gauge, on which the test in row 2 depends.
    Write(false);
    VVerifyDialog dialog(nullptr, platform::ToWide(path));
    EXPECT_EQ(Cell(dialog, 2, VVerifyDialog::RESULT), wxString::FromUTF8("Данные не загружены"));
    EXPECT_FALSE(dialog.GetTests().GetItem(2).IsPending());
    // The click must not start a calculation, yet it still moves the grid cursor to the cell, as
    // the last two checks show.
    dialog.ClickCell(2, VVerifyDialog::CALCULATE);
    EXPECT_EQ(Cell(dialog, 2, VVerifyDialog::RESULT), wxString::FromUTF8("Данные не загружены"));
    EXPECT_EQ(dialog.GetGrid()->GetGridCursorRow(), 2);
    EXPECT_EQ(dialog.GetGrid()->GetGridCursorCol(), VVerifyDialog::CALCULATE);
}

TEST_F(VerifyDialog, TheCsvTableGoesWhereTheUserSaysOrTheErrorIsShown)
{
    Write();
    // One dialog serves both cases, so it must be able to run a second time after the first table
    // has been saved.
    VVerifyDialog dialog(nullptr, platform::ToWide(path));
    struct Case
    {
        fs::path target;
        bool written;
    };
    // The second target lies in a folder that does not exist, so creating the file fails with
    // ENOENT.
    for (const Case& c :
         std::vector<Case>{{folder.Path() / "table.csv", true}, {folder.Path() / "missing" / "table.csv", false}})
    {
        SCOPED_TRACE(c.target.string());
        wxString offered;
        int result = 0;
        const std::vector<VShownDialog> boxes = RunModal(
            dialog, [&] { Press(static_cast<wxButton*>(dialog.FindWindow(VVerifyDialog::ID_CSV))); }, result,
            [&](wxDialog* shown)
            {
                auto* table = dynamic_cast<VSaveTableDialog*>(shown);
                if (table == nullptr)
                    return int(wxID_OK);
                // Read before the path is replaced below, to catch the name that the dialog
                // proposes itself.
                offered = table->GetFilePicker()->GetPath();
                // The steps are queued and run in the table dialog's own event loop, after this
                // answer has returned wxID_NONE. The case may be captured by reference, because
                // RunModal returns before the loop moves on.
                table->CallAfter(
                    [table, &c]
                    {
                        table->GetFilePicker()->SetPath(wxString(platform::ToWide(c.target)));
                        table->GetOpenCheck()->SetValue(false);
                        Press(table->GetSaveButton());
                    });
                return int(wxID_NONE);
            });
        EXPECT_TRUE(offered.EndsWith(L"Тележка 1_12345_1_verification.csv")) << offered;
        EXPECT_EQ(fs::exists(c.target), c.written);
        if (c.written)
        {
            EXPECT_NE(ReadFileBytes(c.target).find("Расчёт сдвигов не проводился"), std::string::npos);
            continue;
        }
        // Checked first, since boxes[1] exists only if the error was shown after the save-table
        // dialog.
        ASSERT_EQ(boxes.size(), 2u) << "the save-table dialog and the error";
        EXPECT_EQ(boxes[1].title, wxString::FromUTF8("Ошибка при построении отчета"));
        // The box says why: the folder is not there.
        EXPECT_EQ(boxes[1].message, wxString(L"Не удалось сохранить файл: " + platform::ToWide(c.target) + L"\nФайл " +
                                             platform::ToWide(c.target) + L" не сохранён: не удалось создать файл " +
                                             platform::ToWide(TemporaryPathOf(c.target)) + L": " +
                                             StringToWString(std::strerror(ENOENT))));
    }
}

TEST_F(VerifyDialog, ScreenshotShowsTheTestsWithTheirCommentsAndButtons)
{
    Write();
    VVerifyDialog dialog(nullptr, platform::ToWide(path));
    dialog.ClickCell(DISPLACED_ROW, VVerifyDialog::CALCULATE);
    // Shown without a modal loop, so the test goes on and can take the picture while the window is
    // open.
    dialog.Show();
    const wxImage screen = CaptureScreenImage(CapturePath("verify_dialog.png"));
    ASSERT_TRUE(screen.IsOk());
    ExpectDrawn(screen, dialog);
    // Each button's label is drawn inside its cell, which is wide enough for it, in the colour of its state: the
    // calculated test's "Расчёт" greyed, its "Коррекция" black. The grid cursor's frame on the clicked cell, drawn
    // black or grey as the window has the focus or not (no window manager gives it one), lies outside the label's area.
    wxGrid& grid = *dialog.GetGrid();
    // After the calculation the two buttons are in opposite states, so one row is enough to check
    // both label colours.
    const struct
    {
        int column;
        wxColour label;
        int tolerance;
    } buttons[] = {{VVerifyDialog::CALCULATE, *wxLIGHT_GREY, 30}, {VVerifyDialog::CORRECT, *wxBLACK, 110}};
    for (const auto& button : buttons)
    {
        SCOPED_TRACE(button.column);
        const wxRect cell = grid.CellToRect(DISPLACED_ROW, button.column);
        // The cell's rectangle is in the coordinates of the whole grid. It is corrected for
        // scrolling and then moved by the window's place on the screen, because the picture shows
        // the screen.
        const wxPoint origin = grid.GetGridWindow()->GetScreenPosition() + grid.CalcScrolledPosition(cell.GetTopLeft());
        // Six pixels go from each side, so a cell 80 wide leaves 68 and its frame stays outside.
        // The intersection keeps the area within the picture, as GetSubImage requires.
        const wxRect area =
            wxRect(origin, cell.GetSize()).Deflate(6).Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
        ASSERT_FALSE(area.IsEmpty());
        const wxImage label = screen.GetSubImage(area);
        // A few stray pixels would not prove a label, so more than 15 of its colour must be found.
        EXPECT_GT(CountPixelsNear(label, button.label, button.tolerance), 15);
        // Nothing black in a greyed label.
        if (button.label != *wxBLACK)
        {
            EXPECT_EQ(CountPixelsNear(label, *wxBLACK, 60), 0);
        }
        EXPECT_GE(cell.GetWidth(), 80);
    }
}

TEST_F(VerifyDialog, ARideFileThatDoesNotOpenBuildsNoDialog)
{
    // The folder exists but the file does not. The constructor reports this by throwing, so a
    // caller must be ready to catch instead of checking a finished dialog.
    EXPECT_ANY_THROW(VVerifyDialog(nullptr, platform::ToWide(folder.Path() / "none.c4f")));
}
} // namespace
