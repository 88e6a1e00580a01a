// The SDMI export part choice and the settings confirmation over test-kit rides, two of which name their car in
// the header add-on (one with a Cyrillic name in a folder with a space), and a file that is not there.

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/grid.h>

#include "admin/dialogs/VSDMI_ExportDialog.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/DialogDriving.h"

using namespace dialog_test;

namespace
{
using Confirmation = VSDMI_ExportDialog::VSettingsConfirmationDialog;

// Prepares four paths that cover the ways a ride can name its car: in its header, not at all, in a
// file that does not exist, and in a header under a Cyrillic path.
class SdmiExportDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        VDetectOptions& options = VDetectOptions::Instance();
        options.SetDefaults();
        // The fallback for rides that name no car: "ЦНИИ-4" with the code "ВАГ-1" is what the rows
        // of plain.c4f and gone.c4f must show. The code is Cyrillic on purpose of the red mark.
        options.GetVar(L"VPS").SetValue(L"ЦНИИ-4");
        options.GetVar(L"VPS_EKASUI").SetValue(L"ВАГ-1");
        VDetectOptions::SetInitialized();
        const auto named = folder.Path() / "named.c4f";
        WriteNamed(named, L"ВИКС", L"AB12");
        ride.Write(folder.Path() / "plain.c4f");
        // A ride of a Russian user: a Cyrillic name in a folder with a space.
        std::filesystem::create_directories(folder.Path() / "Поездки 1");
        const auto cyrillic = folder.Path() / "Поездки 1" / "Тележка 1_12345_1_поездка.c4f";
        WriteNamed(cyrillic, L"ВИКС-2", L"CD34");
        // The order is that of the grid rows, 0 to 3. gone.c4f is listed without having been
        // written.
        files = {platform::ToWide(named), platform::ToWide(folder.Path() / "plain.c4f"),
                 platform::ToWide(folder.Path() / "gone.c4f"), platform::ToWide(cyrillic)};
    }

    // The kit ride whose header add-on names the car and its code.
    void WriteNamed(const std::filesystem::path& path, const std::wstring& car, const std::wstring& code)
    {
        // The kit writes a complete ride first; the car is then put into its header through a data
        // set, and the changed header is marked before saving.
        ride.Write(path);
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        data.GetHeaderAddon().SetVps(car);
        data.GetHeaderAddon().Set(VRideInfoKey::VpsEkasui, code);
        data.MarkChanged(PRM_HEADER_ADDON);
        ASSERT_TRUE(data.Save(platform::ToWide(path)));
        data.CloseFile();
    }

    // Runs the export dialog: the steps, then "Экспорт", and the confirmation answered by the button.
    static int Export(VSDMI_ExportDialog& dialog, const std::function<void()>& steps, int button)
    {
        // Pressing OK opens the confirmation inside the export dialog's own modal loop. It is
        // recognised by its type and gets the given button, while other boxes get OK, so result
        // tells how the export dialog itself ended.
        int result = 0;
        RunModal(
            dialog,
            [&]
            {
                steps();
                Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
            },
            result, [&](wxDialog* shown) { return dynamic_cast<Confirmation*>(shown) ? button : int(wxID_OK); });
        return result;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::vector<std::wstring> files;
};

TEST_F(SdmiExportDialog, OpensWithNoPartAndEncryptionAndSelectsAllParts)
{
    VSDMI_ExportDialog dialog(nullptr, &files);
    EXPECT_TRUE(dialog.IsNothingChecked());
    EXPECT_TRUE(dialog.IsEncryptionChecked());
    const int result = Export(
        dialog,
        [&]
        {
            // Pressed twice to show that the button selects and does not toggle: after the second
            // press the parts must still be checked.
            for (int press = 0; press < 2; ++press)
                Press(static_cast<wxButton*>(dialog.FindWindow(wxID_SELECTALL)));
        },
        wxID_YES);
    EXPECT_EQ(result, wxID_OK);
    for (bool checked : {dialog.IsGrkChecked(), dialog.IsProfileChecked(), dialog.IsKapsChecked(),
                         dialog.IsCurvesChecked(), dialog.IsGrkFpoChecked(), dialog.IsCurvesFpoChecked(),
                         dialog.IsBallastScanChecked(), dialog.IsRideComfortChecked()})
        EXPECT_TRUE(checked);
    EXPECT_FALSE(dialog.IsNothingChecked());
}

TEST_F(SdmiExportDialog, OnlyAConfirmedExportEndsWithOk)
{
    struct Case
    {
        int answer;
        int result;
    };
    // A cancelled confirmation ends the export dialog with Cancel as well.
    for (const Case& c : {Case{wxID_YES, wxID_OK}, Case{wxID_CANCEL, wxID_CANCEL}})
    {
        SCOPED_TRACE(c.answer);
        VSDMI_ExportDialog dialog(nullptr, &files);
        const int result = Export(
            dialog,
            [&]
            {
                // Item 2 is the part that IsKapsChecked reports. The choices stay readable after
                // the loop has ended, also when the answer was Cancel.
                dialog.GetParts()->Check(2, true);
                dialog.GetEncryptionBox()->SetValue(false);
            },
            c.answer);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(dialog.IsKapsChecked());
        EXPECT_FALSE(dialog.IsGrkChecked());
        EXPECT_FALSE(dialog.IsEncryptionChecked());
    }
}

TEST_F(SdmiExportDialog, TheConfirmationShowsTheCarOfEachRideAndMarksACodeThatIsNotLatin)
{
    Confirmation confirmation(nullptr, &files);
    const wxGrid& grid = *confirmation.GetGrid();
    ASSERT_EQ(grid.GetNumberRows(), 4);
    ASSERT_EQ(grid.GetNumberCols(), 7);
    EXPECT_EQ(grid.GetColLabelValue(Confirmation::COLUMN_EKASUI), wxString::FromUTF8("ID вагона"));
    struct Row
    {
        const char* file;
        const char* car;
        const char* code;
        bool red;
    };
    // "AB12" and "CD34" come from the headers and stay unmarked. The two rides without a car of
    // their own take both values from the options, and "ВАГ-1" turns the cell red because its
    // letters are not Latin.
    const std::vector<Row> rows{{"named.c4f", "ВИКС", "AB12", false},
                                {"plain.c4f", "ЦНИИ-4", "ВАГ-1", true},
                                {"gone.c4f", "ЦНИИ-4", "ВАГ-1", true},
                                {"Тележка 1_12345_1_поездка.c4f", "ВИКС-2", "CD34", false}};
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        const Row& expected = rows[static_cast<std::size_t>(row)];
        // Compared as UTF-8 text, the form in which the expected Cyrillic names are written above.
        EXPECT_EQ(grid.GetCellValue(row, Confirmation::COLUMN_FILE).utf8_string(), expected.file);
        EXPECT_EQ(grid.GetCellValue(row, Confirmation::COLUMN_CAR).utf8_string(), expected.car);
        EXPECT_EQ(grid.GetCellValue(row, Confirmation::COLUMN_EKASUI).utf8_string(), expected.code);
        EXPECT_EQ(grid.GetCellValue(row, Confirmation::COLUMN_VENDOR), wxString::FromUTF8("ТЕРНАВ"));
        EXPECT_EQ(grid.GetCellValue(row, Confirmation::COLUMN_WIDTH_SOURCE), wxString::FromUTF8("авто"));
        // Compares two truth values, so an unmarked cell may have whatever colour the grid gives
        // it, as long as it is not pure red.
        EXPECT_EQ(grid.GetCellBackgroundColour(row, Confirmation::COLUMN_EKASUI) == wxColour(255, 0, 0), expected.red);
    }
    EXPECT_FALSE(grid.IsEditable());
}

TEST_F(SdmiExportDialog, AnEmptyRideListGivesAnEmptyTable)
{
    // The dialog takes a pointer to the list, so the empty list is a named object that outlives
    // it. The seven columns must be there even without rows.
    const std::vector<std::wstring> none;
    Confirmation confirmation(nullptr, &none);
    EXPECT_EQ(confirmation.GetGrid()->GetNumberRows(), 0);
    EXPECT_EQ(confirmation.GetGrid()->GetNumberCols(), 7);
}
} // namespace
