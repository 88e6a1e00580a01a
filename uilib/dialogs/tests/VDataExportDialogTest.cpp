// The data export selection dialog: the choice remembered in the settings file of the config folder, or a fresh one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/checkbox.h>

#include "baselib/platform/WidePaths.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VDataExportDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// Runs the export selection dialog through a modal loop and compares three things: the set of
// kinds it returns, the ticks of a dialog opened afterwards, and the text of the settings file.
// The kinds are plain codes from 0 to 21, which also number the boxes. The fixture deletes the
// settings file before and after a test, so each test begins with nothing remembered. A test then
// either lets one dialog write the file for the next or writes it by hand.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DataExportDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        // The path is the real settings path and not a temporary one, so a file left by a run that
        // broke off would change the ticks the first dialog opens with.
        fs::remove(settings);
    }
    void TearDown() override { fs::remove(settings); }

    // Runs the dialog with the steps and OK; the selection taken after it.
    std::set<VDataExportKind> Choose(bool fresh, const std::function<void(VDataExportDialog&)>& steps)
    {
        VDataExportDialog dialog(nullptr, L"Выберите данные для экспорта", fresh);
        int result = 0;
        RunModal(
            dialog,
            [&]
            {
                steps(dialog);
                Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
            },
            result);
        // The ASSERT macros return without a value and cannot stand in a function with a result,
        // so a wrong answer is noted here and the selection is still returned.
        EXPECT_EQ(result, wxID_OK);
        return dialog.GetSelection();
    }

    fs::path settings = platform::ToPath(DataExportSettingsPath());
};

TEST_F(DataExportDialog, TheFirstRememberedChoiceIsEverythingAndAnUntickedKindStaysUnticked)
{
    std::set<VDataExportKind> all;
    for (VDataExportKind code = 0; code < 22; ++code)
        all.insert(code);
    EXPECT_EQ(Choose(false, [](VDataExportDialog&) {}), all);

    std::set<VDataExportKind> withoutCurves = all;
    withoutCurves.erase(1);
    EXPECT_EQ(Choose(false, [](VDataExportDialog& dialog) { dialog.GetBox(1)->SetValue(false); }), withoutCurves);
    const std::string text = ReadText(settings);
    // The text "Curves=0" would also be found at the end of "ModelCurves=0", so the next check
    // wants ModelCurves with 1.
    EXPECT_NE(text.find("Curves=0"), std::string::npos) << text;
    EXPECT_NE(text.find("ModelCurves=1"), std::string::npos);
    // A missing "Joints=" fails here as well, since find then gives npos, the largest value.
    EXPECT_LT(text.find("Joints="), text.find("PlanSpd=")) << "the keys in the file's order";

    // The title differs from the one used in Choose, yet the ticks are the remembered ones, so the
    // choice does not depend on the title.
    VDataExportDialog next(nullptr, L"Выберите данные для удаления", false);
    EXPECT_FALSE(next.GetBox(1)->IsChecked());
    EXPECT_TRUE(next.GetBox(2)->IsChecked());
    EXPECT_EQ(next.GetBox(1)->GetLabel().utf8_string(), "Кривые");
}

TEST_F(DataExportDialog, NothingTickedIsRememberedAndKeysMissingFromTheFileOpenTicked)
{
    EXPECT_TRUE(Choose(false, [](VDataExportDialog& dialog)
                       { Press(static_cast<wxButton*>(dialog.FindWindow(VDataExportDialog::ID_CLEAR_ALL))); })
                    .empty());
    {
        VDataExportDialog next(nullptr, L"t", false);
        for (VDataExportKind code = 0; code < 22; ++code)
            EXPECT_FALSE(next.GetBox(code)->IsChecked()) << code;
    }
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the next dialog reads it. Boxes 0 and 5 take their zeros from the two keys, while box 21 has
    // no key here and opens ticked.
    std::ofstream(settings) << "Oversteps=0\nZaz=0\n";
    VDataExportDialog older(nullptr, L"t", false);
    EXPECT_FALSE(older.GetBox(0)->IsChecked());
    EXPECT_FALSE(older.GetBox(5)->IsChecked());
    EXPECT_TRUE(older.GetBox(21)->IsChecked());
}

TEST_F(DataExportDialog, AFreshChoiceAndACancelLeaveTheFileAsItWas)
{
    std::ofstream(settings) << "Oversteps=0\n";
    const std::string before = ReadText(settings);
    // The result is exactly kind 3, so a fresh dialog opens with nothing ticked, unlike a
    // remembered one, where the keys missing from this file would be ticked.
    EXPECT_EQ(Choose(true, [](VDataExportDialog& dialog) { dialog.GetBox(3)->SetValue(true); }),
              (std::set<VDataExportKind>{3}));
    EXPECT_EQ(ReadText(settings), before);

    VDataExportDialog dialog(nullptr, L"t", false);
    int result = 0;
    RunModal(
        dialog,
        [&]
        {
            // All boxes are ticked before the cancel, so a dialog that stored its state on closing
            // would change the file and fail the comparison.
            Press(static_cast<wxButton*>(dialog.FindWindow(VDataExportDialog::ID_SELECT_ALL)));
            dialog.EndModal(wxID_CANCEL);
        },
        result);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(ReadText(settings), before);
}
} // namespace
