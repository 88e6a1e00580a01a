// The user-data deletion and parameter swap dialogs over test-kit rides, driven through their check boxes and
// buttons: what the saved file holds afterwards, block by block, and what the dialogs said.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/checkbox.h>

#include "admin/mainframe/DelUserDataDialog.h"
#include "admin/mainframe/SwapParamDialog.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/DialogDriving.h"

namespace fs = std::filesystem;
using namespace dialog_test;
using testkit::VSyntheticCurve;
using testkit::VSyntheticRide;

namespace
{
// Sets the box and then sends the event by hand, because wxCheckBox::SetValue changes the state
// without raising wxEVT_CHECKBOX. Without the event a dialog's handler for the click would not
// run.
void Check(wxCheckBox* box)
{
    box->SetValue(true);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    // The integer is what wxCommandEvent::IsChecked reports to a handler, so it has to agree with
    // the value set above.
    event.SetInt(1);
    box->HandleWindowEvent(event);
}

// Keeps the message texts in the order the boxes appeared and drops the titles. A test that also
// checks a title has to use the VShownDialog entries themselves.
std::vector<std::wstring> MessagesOf(const std::vector<VShownDialog>& shown)
{
    std::vector<std::wstring> messages;
    for (const VShownDialog& box : shown)
        messages.push_back(box.message.ToStdWstring());
    return messages;
}

// Each test gets a fixture of its own, hence a fresh folder and ride file. The helpers open the
// file again by its path on each call, so they report what was saved and not what a dialog held in
// memory.
class UserDataDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        ride.SetStep(1.0);
        ride.Write(path);
    }

    // Adds the curve marking and the model curves of the passport curves to the file.
    void MarkCurves()
    {
        VDataSet data;
        // A failed ASSERT in this helper returns from the helper alone; the calling test goes on
        // with an unmarked file.
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        std::vector<VSyntheticCurve> curves = ride.GetCurves();
        // Sorts a copy by start, so the marking gets the curves in rising order while the ride
        // keeps its own order.
        std::sort(curves.begin(), curves.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
        testkit::MarkPassportCurves(data, ride, curves);
        data.MarkChanged(PRM_CURVE_MARKS);
        data.MarkChanged(PRM_MODEL_CURVES);
        ASSERT_TRUE(data.Save(std::wstring())) << data.GetLastError();
    }

    // Samples every 1000th item, starting with item 0: a channel of 2500 items gives items 0, 1000
    // and 2000. Equal results therefore mean equal samples, not equal channels. EXPECT is used
    // because ASSERT cannot be used in a function that returns a value.
    std::vector<double> Values(std::int32_t code)
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        EXPECT_TRUE(data.Load(code)) << data.GetLastError();
        const VDoubleParameter& values = data.GetDoubleParameter(code);
        std::vector<double> result;
        for (std::uint64_t i = 0; i < values.GetCount(); i += 1000)
            result.push_back(values.GetItem(i));
        return result;
    }

    std::vector<std::wstring> History()
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        // The result of this load is not checked, unlike in Values, so a history that fails to
        // load is not reported here.
        data.Load(PRM_HISTORY);
        std::vector<std::wstring> lines;
        for (std::uint64_t i = 0; i < data.GetHistory().GetCount(); ++i)
            lines.push_back(data.GetHistory().GetItem(i).GetText());
        return lines;
    }

    // Runs the swap dialog with the boxes of the groups checked and OK pressed.
    std::vector<std::wstring> Swap(std::initializer_list<std::size_t> groups, int& result)
    {
        // The dialog lives only for this call: it reads the file as the previous step left it and
        // is gone before the caller reads the file again.
        SwapParamDialog dialog(nullptr, VFileName(platform::ToWide(path)));
        return MessagesOf(RunModal(
            dialog,
            [&]
            {
                // The numbers are box indexes of the dialog: 0 is the GPS pair and 2 the rail
                // profile pair. An empty list leads straight to OK.
                for (const std::size_t group : groups)
                    Check(dialog.GetBox(group));
                Press(dialog.GetOkButton());
            },
            result));
    }

    TempFolder folder;
    // Initialised from folder, so it must stay declared after it; members are constructed in the
    // order of declaration.
    fs::path path = folder.Path() / testkit::RideFileName;
    VSyntheticRide ride;
};

TEST_F(UserDataDialogs, DeletionOffersTheKindsTheFileHoldsAndRemovesOnlyTheCheckedOne)
{
    MarkCurves();
    // Taken after the marking, so the snapshot already holds the blocks that the deletion is to
    // choose from.
    const auto before = testkit::ReadBlockPayloads(path);
    DelUserDataDialog dialog(nullptr, VFileName(platform::ToWide(path)));
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Данные пользователя"));
    for (std::size_t kind = 0; kind < DelUserDataDialog::Kinds().size(); ++kind)
    {
        SCOPED_TRACE(DelUserDataDialog::Kinds()[kind].text);
        // Kinds 1 and 2 are the ones whose blocks MarkCurves has just written; a kind without data
        // must stay disabled.
        EXPECT_EQ(dialog.GetBox(kind)->IsEnabled(), kind == 1 || kind == 2);
        EXPECT_FALSE(dialog.GetBox(kind)->IsChecked());
    }
    EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());

    int result = 0;
    const auto shown = RunModal(
        dialog,
        [&]
        {
            Check(dialog.GetBox(1));
            Press(dialog.GetOkButton());
        },
        result);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(MessagesOf(shown), std::vector<std::wstring>{L"Операция завершена"});

    // The expected file is the snapshot less the curve marks. Comparing whole maps catches a block
    // that was wrongly removed, added or altered as well as marks that stayed.
    auto expected = before;
    expected.erase(static_cast<std::uint32_t>(GetParameterDataType(PRM_CURVE_MARKS)));
    // Makes sure the model curves were there to begin with; otherwise the comparison could not
    // show that an unchecked kind survives.
    ASSERT_TRUE(before.contains(static_cast<std::uint32_t>(GetParameterDataType(PRM_MODEL_CURVES))));
    EXPECT_EQ(testkit::ReadBlockPayloads(path), expected);
}

// A file that went away, or was replaced by one that is no ride, after the dialog read it: confirming says in an
// error box why nothing was removed, not that the operation is done.
TEST_F(UserDataDialogs, DeletionFromAFileThatNoLongerOpensIsAFailure)
{
    for (const bool replaced : {false, true})
    {
        SCOPED_TRACE(replaced ? "replaced" : "gone");
        // The previous pass removed or overwrote the file, so each pass starts from a freshly
        // written and marked ride.
        ride.Write(path);
        MarkCurves();
        DelUserDataDialog dialog(nullptr, VFileName(platform::ToWide(path)));
        ASSERT_TRUE(dialog.GetBox(1)->IsEnabled());
        // The file has to go only after the dialog has read it, while the box is already enabled;
        // removed earlier, it would test the case of a missing file instead.
        fs::remove(path);
        if (replaced)
            std::ofstream(path) << "не поездка";
        int result = 0;
        const auto shown = RunModal(
            dialog,
            [&]
            {
                Check(dialog.GetBox(1));
                Press(dialog.GetOkButton());
            },
            result);
        // The dialog closes with OK even though the deletion failed; the error box is the only
        // sign of the failure.
        EXPECT_EQ(result, wxID_OK);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, wxString::FromUTF8("Ошибка"));
        EXPECT_NE(shown[0].message.ToStdWstring().find(platform::ToWide(path)), std::wstring::npos)
            << shown[0].message.utf8_string();
    }
}

TEST_F(UserDataDialogs, DeletionOfAFileWithoutUserDataOffersNothingAndCancelChangesNothing)
{
    MarkCurves();
    const auto before = testkit::ReadBlockPayloads(path);
    struct Case
    {
        const char* name;
        fs::path file;
        bool anyKind;
    };
    // The order matters for the first entry, which is written by its index below. The second is
    // never created, and the third is the marked ride of the fixture.
    const std::vector<Case> cases = {
        {"a plain ride", folder.Path() / "plain.c4f", false},
        {"no file", folder.Path() / "missing.c4f", false},
        {"a marked ride", path, true},
    };
    VSyntheticRide().Write(cases[0].file);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DelUserDataDialog dialog(nullptr, VFileName(platform::ToWide(c.file)));
        bool anyEnabled = false;
        for (std::size_t kind = 0; kind < DelUserDataDialog::Kinds().size(); ++kind)
            anyEnabled = anyEnabled || dialog.GetBox(kind)->IsEnabled();
        EXPECT_EQ(anyEnabled, c.anyKind);
        // OK follows the kinds: it is enabled exactly when at least one box is.
        EXPECT_EQ(dialog.GetOkButton()->IsEnabled(), c.anyKind);
        int result = 0;
        const auto shown = RunModal(
            dialog,
            [&]
            {
                // Checks a box before cancelling, so the final comparison shows that a choice
                // alone removes nothing until OK is pressed.
                if (c.anyKind)
                    Check(dialog.GetBox(1));
                Press(static_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL)));
            },
            result);
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_TRUE(shown.empty());
    }
    EXPECT_EQ(testkit::ReadBlockPayloads(path), before);
}

TEST_F(UserDataDialogs, SwapExchangesTheGpsPairSavesTheHistoryAndASecondSwapRestoresTheValues)
{
    const std::vector<double> latitude = Values(PRM_GPS_LATITUDE);
    const std::vector<double> longitude = Values(PRM_GPS_LONGITUDE);
    // With equal samples a swap could not be told from no swap, so the test stops here.
    ASSERT_NE(latitude, longitude);
    {
        // The inner scope destroys this dialog before Swap opens another one on the same file.
        SwapParamDialog dialog(nullptr, VFileName(platform::ToWide(path)));
        EXPECT_EQ(dialog.GetBox(0)->GetLabel().ToStdWstring(),
                  GetParameterDisplayName(PRM_GPS_LATITUDE) + L" - " + GetParameterDisplayName(PRM_GPS_LONGITUDE));
        EXPECT_EQ(dialog.GetBox(2)->GetLabel().ToStdWstring(), L"ППР левая нить - ППР правая нить");
    }
    int result = 0;
    EXPECT_EQ(Swap({0}, result), std::vector<std::wstring>{L"Операция завершена"});
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Values(PRM_GPS_LATITUDE), longitude);
    EXPECT_EQ(Values(PRM_GPS_LONGITUDE), latitude);
    const std::wstring line = L"Переставлены параметры " + GetParameterDisplayName(PRM_GPS_LATITUDE) + L" и " +
                              GetParameterDisplayName(PRM_GPS_LONGITUDE);
    EXPECT_EQ(History().back(), line);

    // Swapping twice is the identity, so the values read at the start must come back.
    EXPECT_EQ(Swap({0}, result), std::vector<std::wstring>{L"Операция завершена"});
    EXPECT_EQ(Values(PRM_GPS_LATITUDE), latitude);
    EXPECT_EQ(Values(PRM_GPS_LONGITUDE), longitude);
    const auto history = History();
    ASSERT_GE(history.size(), 2u);
    // The last line belongs to the second swap, so the first swap's line is now the one before it.
    // This shows that the history is appended to and not rewritten.
    EXPECT_EQ(history[history.size() - 2], line);

    // No box checked: the unchanged ride is saved and the command ends as done.
    EXPECT_EQ(Swap({}, result), std::vector<std::wstring>{L"Операция завершена"});
    EXPECT_EQ(Values(PRM_GPS_LATITUDE), latitude);
    // With no pair exchanged, no line is added to the history.
    EXPECT_EQ(History().size(), history.size());
}

TEST_F(UserDataDialogs, AFailedSwapOfAGroupSavesNothingAndSaysNothing)
{
    // The ride records no rail profile channels: their group has nothing to swap.
    {
        const auto before = testkit::ReadBlockPayloads(path);
        int result = 0;
        // An empty list means neither a completion message nor an error box was shown.
        EXPECT_TRUE(Swap({2}, result).empty());
        EXPECT_EQ(testkit::ReadBlockPayloads(path), before);
    }
    // Without its GPS longitudes the ride's GPS pair cannot swap; the swap of the coordinates done after it in
    // memory is dropped with the data set.
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.RemoveParameterBlock(PRM_GPS_LONGITUDE));
        data.CloseFile();
    }
    // Taken after the longitudes were removed, so the comparison below concerns the dialog's
    // effect alone.
    const auto before = testkit::ReadBlockPayloads(path);
    int result = 0;
    // Group 1 could be exchanged by itself, but the failure of group 0 keeps the whole request
    // from being saved: the groups checked together succeed or fail as one.
    EXPECT_TRUE(Swap({0, 1}, result).empty());
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(testkit::ReadBlockPayloads(path), before);
}
} // namespace
