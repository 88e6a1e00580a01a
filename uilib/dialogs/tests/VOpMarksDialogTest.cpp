// The operator marks correction dialog over a test-kit ride (marks at its kilometre posts, its bridge and its
// switch, and one frog mark of a kind the dialog does not list), driven through its list and buttons; and the
// table export of a list control.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <wx/filedlg.h>
#include <wx/frame.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/folders/tests/VOpenedDocuments.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/texttable/tests/CsvReader.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/ListCtrlExport.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/dialogs/VOpMarksDialog.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// Opens the marks dialog on a synthetic ride, clicks its rows with made-up mouse events, and reads
// the file again to see what was stored. A checked row stands for a mark whose flag 0 is clear, so
// switching a mark off sets that flag. The fixture writes the ride before each test, and each call
// of Dialog reads the file afresh, which is how a stored change is seen again. The last test needs
// no ride and covers the export of a plain list control to HTML and separated text.
constexpr std::size_t FrogFlag = 9;

// The place in a row where a click lands, which decides between switching the mark and selecting
// the row.
enum class VPart
{
    Icon,
    Text,
};

// A left click on the row's check-box icon (the first 16 pixels of the row) or its text, where the toolkit's list
// gets it: in its inner window of rows.
void Click(VOpMarksDialog::VOpMarksListCtrl* list, long row, VPart part)
{
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(row, rect));
    wxWindow* rows = list->GetRowsWindow();
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    // The icon takes the first 16 pixels, so 8 is its middle. Half the row's width lies well
    // inside the text.
    const int x = part == VPart::Icon ? 8 : rect.width / 2;
    // The row's rectangle is in the coordinates of the list, while the event goes to the inner
    // window. Subtracting that window's position converts one into the other; otherwise the click
    // would be off by the height of the header.
    event.SetPosition(wxPoint(rect.x + x, rect.y + rect.height / 2) - rows->GetPosition());
    event.SetEventObject(rows);
    rows->HandleWindowEvent(event);
}

class OpMarksDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        ride.SetStep(1.0);
        // This mark is stored in the file but has no row, so the stored marks and the rows do not
        // have the same number.
        ride.AddOpMark({3000.0, {FrogFlag}});
        ride.Write(path);
    }

    std::unique_ptr<VOpMarksDialog> Dialog()
    {
        // Reads the file as it is at the time of the call, so a test that changes the ride must
        // write it first. The second path is the folder offered for exports.
        return std::make_unique<VOpMarksDialog>(nullptr, platform::ToWide(path), platform::ToWide(folder.Path()));
    }

    // The flag 0 of every mark the file holds, in list order, with the kinds.
    std::vector<std::pair<bool, std::wstring>> StoredMarks()
    {
        VDataSet data;
        EXPECT_TRUE(data.OpenWithLosses(platform::ToWide(path), VFileOpenMode::Read));
        EXPECT_TRUE(data.Load(PRM_OP_MARKS));
        // The first member is true for a mark that is switched off, the opposite of the row's
        // check box.
        std::vector<std::pair<bool, std::wstring>> marks;
        for (std::uint64_t i = 0; i < data.GetOpMarkList().GetCount(); ++i)
            marks.emplace_back(data.GetOpMarkList().GetItem(i).flags[0], data.GetOpMarkList().GetItem(i).GetKindText());
        return marks;
    }

    TempFolder folder;
    // Built from the folder, so it must be declared after it: members are initialised in the order
    // of their declaration.
    fs::path path = folder.Path() / "ride.c4f";
    testkit::VSyntheticRide ride;
};

TEST_F(OpMarksDialog, TheObjectMarksAreListedCheckedWithTheirPlaces)
{
    auto dialog = Dialog();
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Корректировка меток оператора");
    EXPECT_GE(dialog->GetSize().GetWidth(), 450);
    VOpMarksDialog::VOpMarksListCtrl* list = dialog->GetList();
    // Ten kilometre posts, the bridge and the switch; the frog mark is not listed.
    ASSERT_EQ(list->GetItemCount(), 12);
    EXPECT_EQ(list->GetItemText(0, VOpMarksDialog::COLUMN_WAY).utf8_string(), "100 км 0 м");
    EXPECT_EQ(list->GetItemText(0, VOpMarksDialog::COLUMN_ABS).utf8_string(), "0.00");
    EXPECT_EQ(list->GetItemText(0, VOpMarksDialog::COLUMN_KIND).utf8_string(), "км столб");
    // The row of the bridge depends on its place among the kilometre posts, so it is searched for
    // and not expected at a fixed index.
    bool bridge = false;
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        EXPECT_TRUE(list->IsChecked(row)) << row;
        bridge = bridge || list->GetItemText(row, VOpMarksDialog::COLUMN_KIND).utf8_string() == "мост";
    }
    EXPECT_TRUE(bridge);
}

// Damages the block the kilometres come from. The marks must still be listed with their absolute
// coordinates, the kilometre column stays empty, and the reason appears in one box when the dialog
// runs.
TEST_F(OpMarksDialog, ARideThatLostItsAprioriBlockListsItsMarksWithoutKilometresAndSaysWhy)
{
    testkit::DamageBlock(path, PRM_APRINFO, testkit::VDamage::Checksum);
    // Loading the damaged block directly gives the expected error text, so its wording is not
    // repeated in the test. The place in the text is cut off before the comparison with the box.
    VDataSet reference;
    reference.OpenWithLosses(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_FALSE(reference.Load(PRM_APRINFO));
    const std::wstring lost = WithoutLocation(reference.GetLastError());
    ASSERT_FALSE(lost.empty());

    auto dialog = Dialog();
    VOpMarksDialog::VOpMarksListCtrl* list = dialog->GetList();
    ASSERT_EQ(list->GetItemCount(), 12);
    EXPECT_EQ(list->GetItemText(0, VOpMarksDialog::COLUMN_ABS).utf8_string(), "0.00");
    for (long row = 0; row < list->GetItemCount(); ++row)
        EXPECT_EQ(list->GetItemText(row, VOpMarksDialog::COLUMN_WAY).utf8_string(), "") << row;
    int result = 0;
    // No steps are given, so the one box collected here is shown by the dialog of its own accord.
    const auto shown = RunModal(
        *dialog, [] {}, result);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message.ToStdWstring(), lost);
}

TEST_F(OpMarksDialog, AClickOnTheIconTogglesAndOkStoresTheUncheckedMarkOnly)
{
    const auto before = StoredMarks();
    auto dialog = Dialog();
    VOpMarksDialog::VOpMarksListCtrl* list = dialog->GetList();
    int result = 0;
    RunModal(
        *dialog,
        [&]
        {
            // The click on the text comes first, while the row is still checked. Done after the
            // click on the icon, it could not be told from a click that switches the mark back.
            Click(list, 1, VPart::Text);
            EXPECT_TRUE(list->IsChecked(1)) << "a click on the text selects";
            EXPECT_TRUE(list->GetItemState(1, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED);
            Click(list, 1, VPart::Icon);
            EXPECT_FALSE(list->IsChecked(1));
            Press(dialog->GetOkButton());
        },
        result);
    ASSERT_EQ(result, wxID_OK);

    const auto after = StoredMarks();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].second, before[i].second);
        // Row 1 and stored mark 1 are the same mark, because the unlisted frog mark at 3000 comes
        // later in the list. Flag 0 must be set there and nowhere else.
        EXPECT_EQ(after[i].first, i == 1) << "only the second mark is switched off";
    }
    EXPECT_FALSE(Dialog()->GetList()->IsChecked(1)) << "the stored mark opens unchecked";
}

// Two rows show the same coordinate, so a dialog that looked for the mark by its coordinate would
// switch off the wrong one or both.
TEST_F(OpMarksDialog, TwoMarksOfOneFrameAreSwitchedApart)
{
    // A bridge mark on the frame of the kilometre post 101: two rows of the same coordinate.
    ride.AddOpMark({1000.0, {1}});
    // Replaces the file written in SetUp, which does not have the added mark.
    ride.Write(path);
    const auto before = StoredMarks();
    auto dialog = Dialog();
    VOpMarksDialog::VOpMarksListCtrl* list = dialog->GetList();
    long second = -1;
    // Compares each row with the one above it and stops at the first equal pair, so the result is
    // the lower row of the two. It stays -1 when there is no such pair, and the check after the
    // loop stops the test.
    for (long row = 1; row < list->GetItemCount() && second < 0; ++row)
        if (list->GetItemText(row, VOpMarksDialog::COLUMN_ABS) ==
            list->GetItemText(row - 1, VOpMarksDialog::COLUMN_ABS))
            second = row;
    ASSERT_GT(second, 0);
    // Taken before the click, because the kind is what tells the two marks apart in the file
    // afterwards.
    const std::string kind = list->GetItemText(second, VOpMarksDialog::COLUMN_KIND).utf8_string();
    int result = 0;
    RunModal(
        *dialog,
        [&]
        {
            Click(list, second, VPart::Icon);
            Press(dialog->GetOkButton());
        },
        result);
    ASSERT_EQ(result, wxID_OK);
    const auto after = StoredMarks();
    std::size_t off = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i].first)
        {
            ++off;
            EXPECT_EQ(WStringToUtf8(after[i].second), kind) << "the clicked row's own mark";
        }
    // One mark in all, so the other mark of the frame was left on.
    EXPECT_EQ(off, 1u);
}

// Compares the bytes of the whole file and not just the marks, so a needless save that altered
// something else would show as well.
TEST_F(OpMarksDialog, ToggledTwiceOrCancelledLeavesTheFileAsItWas)
{
    const std::string bytes = ReadFileBytes(path);
    {
        auto dialog = Dialog();
        int result = 0;
        RunModal(
            *dialog,
            [&]
            {
                Click(dialog->GetList(), 0, VPart::Icon);
                EXPECT_FALSE(dialog->GetList()->IsChecked(0));
                // The second click restores the first state, so OK finds nothing to store.
                Click(dialog->GetList(), 0, VPart::Icon);
                Press(dialog->GetOkButton());
            },
            result);
        EXPECT_EQ(result, wxID_OK);
    }
    EXPECT_EQ(ReadFileBytes(path), bytes);
    auto dialog = Dialog();
    int result = 0;
    RunModal(
        *dialog,
        [&]
        {
            Click(dialog->GetList(), 0, VPart::Icon);
            dialog->EndModal(wxID_CANCEL);
        },
        result);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST_F(OpMarksDialog, TheListIsExportedAsTheChosenFilterSays)
{
    struct Case
    {
        // The folders for the ride and for its export, below the temporary one. An empty text
        // stands for the temporary folder itself.
        std::string rides;
        std::string name;
        std::string reports;
    };
    // The export opens its file with the desktop: the recording stand-in, which the test waits for, so that no opener
    // of this test is still running (and tells its failure in a box) in the test after it.
    const VOpenedDocuments opened;
    // A Russian user's ride: a Cyrillic name, folders with a space.
    for (const Case& c : {Case{"", "ride.c4f", ""}, Case{"Поездки 1", "Тележка 1_12345_1_поездка.c4f", "Отчёты 1"}})
    {
        SCOPED_TRACE(c.name);
        fs::create_directories(folder.Path() / c.rides);
        // Dialog reads the fixture's path, so the path is moved to the ride of this case.
        path = folder.Path() / c.rides / c.name;
        ride.Write(path);
        // Cuts off the four characters of ".c4f": "ride.c4f" becomes "ride", and the export is
        // expected as "ride_opmarks.csv".
        const std::string stem = c.name.substr(0, c.name.size() - 4);
        const fs::path out = folder.Path() / c.reports / (stem + "_opmarks.csv");
        fs::create_directories(out.parent_path());
        auto dialog = Dialog();
        std::vector<wxString> offered;
        const VModalDialogRecorder::Answer answer = [&](wxDialog* shown)
        {
            auto* file = dynamic_cast<wxFileDialog*>(shown);
            if (file == nullptr)
                return int(wxID_OK);
            // Kept before the dialog is changed below, since the test compares what was offered
            // and not what was chosen.
            offered = {file->GetMessage(), file->GetFilename(), file->GetWildcard()};
            file->SetDirectory(wxString(platform::ToWide(out.parent_path())));
            // The offered name has no extension, so the test adds one. Index 1 is the second
            // filter, the csv one, which decides the format.
            file->SetFilename(file->GetFilename() + ".csv");
            file->SetFilterIndex(1);
            return int(wxID_OK);
        };
        int result = 0;
        const auto boxes = RunModal(
            *dialog,
            [&]
            {
                Press(dialog->GetExportButton());
                dialog->EndModal(wxID_CANCEL);
            },
            result, answer);
        // The file dialog alone: neither a failed save nor a failed opener.
        ASSERT_EQ(boxes.size(), 1u) << boxes.back().message.utf8_string();
        // The opener runs beside the test, so events are handled until the recorded file turns up.
        EXPECT_TRUE(PumpEventsUntil([&] { return opened.Opened(out); }));
        ASSERT_EQ(offered.size(), 3u);
        EXPECT_EQ(offered[0].utf8_string(), "Сохранить");
        EXPECT_EQ(offered[1].utf8_string(), stem + "_opmarks");
        EXPECT_EQ(offered[2].utf8_string(), "Файлы html(*.html)|*.html|Файлы csv(*.csv)|*.csv");
        // The folder chosen in the file dialog replaces the one the dialog was built with, so that
        // the caller can remember it.
        EXPECT_EQ(dialog->GetExportFolder(), platform::ToWide(out.parent_path()));
        ASSERT_TRUE(fs::exists(out));
        const csv_test::Rows rows = csv_test::ReadCsv(out.string(), WStringToUtf8(GetListSeparator()));
        // One heading and the 12 listed marks; the frog mark is missing here as it is in the list.
        ASSERT_EQ(rows.size(), 13u);
        // Each line ends with a separator, so the reader finds an empty fourth field after the
        // three columns.
        EXPECT_EQ(rows[0], (std::vector<std::string>{"Коорд.", "Абс. коорд.", "Тип метки", ""}));
        EXPECT_EQ(rows[1], (std::vector<std::string>{"100 км 0 м", "0.00", "км столб", ""}));
    }
}

TEST(ListCtrlExport, TextsAreEscapedInHtmlAndQuotedInSeparatedText)
{
    EnsureWxStarted();
    TempFolder folder;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list");
    auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->AppendColumn("A<B");
    list->AppendColumn("C");
    // The separator depends on the settings of the system, so the cell that has to be quoted is
    // built with the one in force and not with a fixed comma.
    const std::string separator = WStringToUtf8(GetListSeparator());
    list->InsertItem(0, wxString::FromUTF8("x" + separator + "y"));
    list->SetItem(0, 1, "say \"hi\" & <b>");

    const fs::path html = folder.Path() / "list.html";
    ASSERT_TRUE(ExportFileListHtml(*list, platform::ToWide(html), VListExportKind::Html));
    const std::string page = ReadFileBytes(html);
    EXPECT_EQ(page.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(page.find("Список файлов в папке"), std::string::npos);
    EXPECT_NE(page.find("A&lt;B"), std::string::npos);
    EXPECT_NE(page.find("say &quot;hi&quot; &amp; &lt;b&gt;"), std::string::npos);
    // The other cell contains this tag, so finding it here would mean that the text reached the
    // page unescaped.
    EXPECT_EQ(page.find("<b>"), std::string::npos);

    const fs::path csv = folder.Path() / "list.csv";
    ASSERT_TRUE(ExportFileListHtml(*list, platform::ToWide(csv), VListExportKind::SeparatedText));
    const csv_test::Rows rows = csv_test::ReadCsv(csv.string(), separator);
    ASSERT_EQ(rows.size(), 2u);
    // The separator inside the first cell and the quotes inside the second must come back
    // unchanged when read, with both cells still apart.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"x" + separator + "y", "say \"hi\" & <b>", ""}));

    // The folder "no" does not exist, so the file cannot be created, and the function reports this
    // by its result.
    EXPECT_FALSE(
        ExportFileListHtml(*list, platform::ToWide(folder.Path() / "no" / "list.csv"), VListExportKind::SeparatedText));
    // The list is a child of the frame and goes with it. wx deletes a frame later, when events are
    // handled, so they are pumped before the test ends.
    frame->Destroy();
    PumpEvents();
}
} // namespace
