// The file, settings and list commands of the main window, each run through its handler as the menu runs it, on
// the frame as the program builds it (the settings folder of the test run, a suite database on the real server, a
// data folder of two test-kit rides); their dialogs are driven through their events and their results read back
// from the ride files, the option files and the files written.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/fswatcher.h>
#include <wx/richmsgdlg.h>
#include <wx/statusbr.h>

#include "admin/commands/AdminCommands.h"
#include "admin/dialogs/VCommentDialog.h"
#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/tests/VAdminFrameFixture.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/PackedDateTime.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionSet.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/VOpenBaseDialog.h"
#include "uilib/dialogs/VCopyParamDialog.h"
#include "uilib/dialogs/VCorrectTrailDialog.h"
#include "uilib/dialogs/VDataExportDialog.h"
#include "uilib/dialogs/VOptionsDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailDescription.h"
#include "uilib/lists/VTrailListCtrl.h"

namespace fs = std::filesystem;
using namespace dialog_test;

namespace
{
// The read is binary, so files compare byte for byte. A file that cannot be opened gives an empty
// string rather than a failure, so a comparison of two files needs one of them known to exist.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// SetValue alone raises no event in wxWidgets, so a handler bound to the box would not hear of the
// tick. The checkbox event is therefore built by hand; its int of 1 is what IsChecked reads in the
// handler.
void Check(wxCheckBox* box)
{
    box->SetValue(true);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(1);
    box->HandleWindowEvent(event);
}

// The steps run inside the modal loop of the first dialog of type D, as the user's input would; every other
// dialog (file choosers, boxes) is answered by the answer and recorded.
template <typename D>
VModalDialogRecorder::Answer Driving(const std::function<void(D&)>& steps, const VModalDialogRecorder::Answer& answer)
{
    // Both functions are captured by value, because the returned answer is called long after this
    // call and its arguments are gone.
    return [steps, answer](wxDialog* shown)
    {
        // The cast tells the dialog under test from the others. An empty answer, passed as {} by
        // several tests, accepts the others with OK.
        auto* driven = dynamic_cast<D*>(shown);
        if (driven == nullptr)
            return answer ? answer(shown) : int(wxID_OK);
        // The steps are only queued here. wxID_NONE gives no answer for this dialog, so its own
        // modal loop starts and then takes the queued steps from the pending events.
        driven->CallAfter(
            [driven, steps]
            {
                steps(*driven);
                // Steps that pressed a closing button have already ended the loop. If they did
                // not, for instance because the dialog refused the input or an ASSERT left the
                // steps early, the dialog is ended here so that the test fails instead of hanging.
                if (driven->IsModal())
                    driven->EndModal(wxID_ABORT);
            });
        return int(wxID_NONE);
    };
}

// A file chooser answered by the folder, the name and the filter; other dialogs by OK.
VModalDialogRecorder::Answer ChooseFile(const fs::path& file, int filter = 0, wxString* proposed = nullptr,
                                        wxString* folder = nullptr)
{
    // The path and the two pointers are copied into the lambda, but not what the pointers refer
    // to: the strings of the caller must live as long as the recorder that holds this answer.
    return [=](wxDialog* shown)
    {
        auto* chooser = dynamic_cast<wxFileDialog*>(shown);
        if (chooser == nullptr)
            return int(wxID_OK);
        // What the command proposed is read first, since the name and the folder are overwritten
        // just below.
        if (proposed != nullptr)
            *proposed = chooser->GetFilename();
        if (folder != nullptr)
            *folder = chooser->GetDirectory();
        chooser->SetDirectory(wxString::FromUTF8(file.parent_path().string()));
        chooser->SetFilename(wxString::FromUTF8(file.filename().string()));
        chooser->SetFilterIndex(filter);
        return int(wxID_OK);
    };
}

// The PPR file codes of the ride's frames, the pattern spread evenly over them.
void WritePprFileCodes(const fs::path& path, const std::vector<std::uint32_t>& pattern)
{
    // The codes can be written only with one value per frame, and the frame count is taken from
    // the absolute coordinate, which is why that parameter is loaded first. The pattern must not
    // be empty, as it is indexed for each frame.
    VDataSet ride;
    // A failed ASSERT returns from this helper only and the calling test would run on, so the
    // callers check HasFatalFailure after the call.
    ASSERT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    ASSERT_TRUE(ride.Load(PRM_ABS_COORD));
    const std::uint64_t frames = ride.GetAbsCoord().GetCount();
    VUlongParameter& codes = ride.GetUlongParameter(PRM_PPR_FILE_CODE);
    codes.Create(frames, 0, 0);
    // Integer division cuts the ride into runs of nearly equal length. With 3 pattern entries and
    // 300 frames, frames 0 to 99 get entry 0, 100 to 199 entry 1 and 200 to 299 entry 2; as i
    // stays below frames, the index stays below the pattern size.
    for (std::uint64_t i = 0; i < frames; ++i)
        codes.GetItem(i) = pattern[i * pattern.size() / frames];
    // The values were changed in place through a reference, so the data set is told which
    // parameter changed before it is saved.
    ride.MarkChanged(PRM_PPR_FILE_CODE);
    ASSERT_TRUE(ride.Save(L"")) << WStringToString(ride.GetLastError());
}

// The line of the LSF file names that a PPR file code gives.
std::string LsfLine(std::uint32_t code)
{
    // The date text comes from PackedDateTimeText itself, so an expectation built here checks
    // which codes are written, their order and the layout of the line, not the output of that
    // function.
    return std::to_string(code) + ", " + WStringToString(PackedDateTimeText(code)) + ".lsf\n";
}

// The command ids of the menu's items, those of its submenus in their places; separators and submenus left out.
void CollectCommands(const wxMenu& menu, std::vector<int>& ids)
{
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        if (item->IsSubMenu())
            CollectCommands(*item->GetSubMenu(), ids);
        else if (!item->IsSeparator())
            ids.push_back(item->GetId());
    }
}

// The ids keep the order of the menu, and a vector compares by order, so a misplaced item fails a
// test just as a missing one does.
std::vector<int> Commands(const wxMenu& menu)
{
    std::vector<int> ids;
    CollectCommands(menu, ids);
    return ids;
}

// Looks for a part of the message only, not of the title. No boxes give false, and the position of
// the box does not matter, which suits tests where a file chooser is recorded before it.
bool Mentions(const std::vector<VShownDialog>& boxes, const std::string& text)
{
    for (const VShownDialog& box : boxes)
        if (box.message.utf8_string().find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

// Each test starts from two rides on disk that the test passport knows, no rides in msr_trail, the
// admin commands registered and the frame open. The helpers read the result from three separate
// places: the list model, the list controls and the database.
class FrameCommands : public VAdminFrameFixture
{
protected:
    // The order counts. The base fixture comes first because its folder and database are used
    // here; the trail rows go because the database is shared by the suite; the rides must lie in
    // the folder and the commands be registered before Open, which lists the folder and shows only
    // menu items that have a handler.
    void SetUp() override
    {
        VAdminFrameFixture::SetUp();
        Exec("DELETE FROM msr_trail");
        for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
        {
            // A place the test passport knows, so that the rides can be registered.
            testkit::VSyntheticRide ride;
            ride.directionCode = 12345;
            ride.wayText = "1";
            ride.Write(rides.Path() / name);
        }
        WriteDatabaseList(2);
        RegisterAdminCommands();
        Open();
    }

    // The command's event sent to the frame, as a menu item or an accelerator sends it; true when a handler took it.
    bool Send(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame.get());
        return frame->ProcessWindowEvent(event);
    }

    // The handler registered for the command run as the menu item's event runs it.
    void Run(int id) { RunCommandHandler(*frame, id, id); }

    // Item -1 addresses all rows of the list, so the old selection is cleared first. A negative
    // row then leaves nothing selected, which the tests use as a case of its own.
    void Select(int row)
    {
        frame->GetFileList()->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        if (row >= 0)
            frame->GetFileList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    // Finds the row by the name in the shown items, so that a test does not depend on how the list
    // is sorted. A name that is not shown leaves the selection empty without a failure.
    void SelectByName(const std::wstring& name)
    {
        Select(-1);
        const auto& shown = frame->GetFileList()->GetShown().GetItems();
        for (std::size_t row = 0; row < shown.size(); ++row)
            if (shown[row]->GetName() == name)
                frame->GetFileList()->SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED,
                                                   wxLIST_STATE_SELECTED);
    }

    // Reads the first field of the first row, so the query must give a row, as count(*) does even
    // on an empty table. It runs in a transaction of its own, apart from those of the command
    // under test.
    std::int64_t Count(const std::string& sql)
    {
        VIBDataHandlerParameter rows;
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        db.ExecuteQuery(transaction, sql.c_str(), rows);
        db.Commit(transaction);
        return rows.GetField(0, 0).GetInt();
    }

    // Answers from the mark in the list model, not from the database, so it shows whether the
    // command brought the list up to date. A name that is not listed fails the test, otherwise the
    // false returned would pass for a ride that is not registered.
    bool Registered(const std::wstring& name)
    {
        for (const auto& file : frame->GetListModel()->GetMainFiles().GetItems())
            if (file->GetName() == name)
                return file->IsInBase;
        ADD_FAILURE() << "not listed";
        return false;
    }

    // Takes the whole trail list rather than the rows shown.
    std::set<std::wstring> RidesInDatabaseList()
    {
        std::set<std::wstring> names;
        for (const auto& ride : frame->GetTrailList()->GetAll().GetItems())
            names.insert(ride->File.GetName());
        return names;
    }

    // The names of the main-way files the list model holds.
    std::set<std::wstring> Listed()
    {
        // A set drops a name listed twice, which is why tests also compare the item count of the
        // list control.
        std::set<std::wstring> names;
        for (const auto& item : frame->GetListModel()->GetMainFiles().GetItems())
            names.insert(item->GetName());
        return names;
    }
};

// The ride is brought from a folder outside the data folder, so that a real copy is needed to list
// it.
TEST_F(FrameCommands, AddedRidesAreCopiedIntoTheDataFolderAndListedWithoutMovingTheWorkingFolder)
{
    TempFolder elsewhere;
    testkit::VSyntheticRide().Write(elsewhere.Path() / "brought.c4f");
    // The working folder belongs to the whole process and a file chooser can move it, so it is
    // noted before the command and compared after it.
    const fs::path workingFolder = fs::current_path();
    VModalDialogRecorder dialogs(ChooseFile(elsewhere.Path() / "brought.c4f"));
    Run(22);

    ASSERT_FALSE(dialogs.GetDialogs().empty());
    EXPECT_EQ(dialogs.GetDialogs().front().title.utf8_string(), "Открыть");
    // A missing copy would read as an empty string and differ from the ride's bytes. The check of
    // the source after it shows that the file was copied, not moved.
    EXPECT_EQ(ReadAll(rides.Path() / "brought.c4f"), ReadAll(elsewhere.Path() / "brought.c4f"));
    EXPECT_TRUE(fs::exists(elsewhere.Path() / "brought.c4f"));
    EXPECT_EQ(Listed(), (std::set<std::wstring>{L"brought.c4f", L"ride-1.c4f", L"ride-2.c4f"}));
    EXPECT_EQ(frame->GetFileList()->GetItemCount(), 3);
    EXPECT_EQ(fs::current_path(), workingFolder);
}

// A ride file of no ride kind and a file of another kind in the data folder when it is read again: both stay in the
// list, their rows marked with their damage, and the status bar counts the files as the list shows them.
TEST_F(FrameCommands, DamagedRidesAreListedMarkedAndCountedAsTheListShowsThem)
{
    const std::string ride = ReadAll(rides.Path() / "ride-1.c4f");
    std::ofstream(rides.Path() / "cut.c4f", std::ios::binary) << testkit::OfNoRideKind(ride);
    std::ofstream(rides.Path() / "other.c4f", std::ios::binary) << std::string(ride.size(), 'x');
    // The files were written behind the frame's back, so the folder has to be read again before
    // the list can know them.
    frame->GetLists().ReadFolder(true);

    const VFileListCtrl& list = *frame->GetFileList();
    ASSERT_EQ(list.GetItemCount(), 4);
    std::set<std::wstring> marked;
    // A row without damage has no attribute of its own, so a non-null one identifies the marked
    // rows. Column 7 gives the name of the file and column 2 the text of the damage.
    for (long row = 0; row < list.GetItemCount(); ++row)
        if (list.OnGetItemAttr(row) != nullptr)
        {
            marked.insert(list.GetItemText(row, 7).ToStdWstring());
            EXPECT_EQ(list.GetItemText(row, 2).ToStdWstring(), L"Файл поврежден: неверный тип файла");
        }
    EXPECT_EQ(marked, (std::set<std::wstring>{L"cut.c4f", L"other.c4f"}));
    // Only the end of the text is compared, because the size before it depends on the bytes of the
    // rides. The count is 4, the two sound rides and the two damaged files.
    for (int field : {0, 1})
        EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(field).EndsWith(wxString::FromUTF8(" МБ в 4 файлах")))
            << frame->GetStatusBar()->GetStatusText(field).utf8_string();
}

// "Добавить файл(ы)" with a ride file of no ride kind: nothing is copied or listed, and the closing message names the
// file.
TEST_F(FrameCommands, AnAddedDamagedRideIsRefusedAndNamedInTheClosingMessage)
{
    TempFolder elsewhere;
    const std::string ride = ReadAll(rides.Path() / "ride-1.c4f");
    std::ofstream(elsewhere.Path() / "cut.c4f", std::ios::binary) << testkit::OfNoRideKind(ride);
    VModalDialogRecorder dialogs(ChooseFile(elsewhere.Path() / "cut.c4f"));
    Run(22);

    EXPECT_FALSE(fs::exists(rides.Path() / "cut.c4f"));
    // The whole closing text up to the reason is expected, so the count, the name and the reason
    // must stand together in one message.
    EXPECT_TRUE(Mentions(dialogs.GetDialogs(), "Добавление файлов завершено\n\nНе добавлены поврежденные файлы: 1\n"
                                               "cut.c4f - Файл поврежден: неверный тип файла"));
    EXPECT_EQ(Listed(), (std::set<std::wstring>{L"ride-1.c4f", L"ride-2.c4f"}));
    EXPECT_EQ(frame->GetFileList()->GetItemCount(), 2);
    EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(0).EndsWith(wxString::FromUTF8(" МБ в 2 файлах")));
}

// The two cases share one ride and one new name. The free case puts the name back at its end, so
// that the taken case starts from the same folder and list.
TEST_F(FrameCommands, ARenameInTheRideInformationNeverReplacesAnotherRide)
{
    struct Case
    {
        const char* name;
        // Another ride takes the new name after the dialog checked it, before the command renames.
        bool taken;
    };
    for (const Case& c : {Case{"free", false}, Case{"taken", true}})
    {
        SCOPED_TRACE(c.name);
        const fs::path renamed = rides.Path() / "renamed.c4f";
        fs::remove(renamed);
        Select(0);
        // Taken before the command runs, because after the rename the selection no longer leads to
        // the old path.
        const fs::path original(platform::ToPath(frame->GetLists().GetSelectedFilePath()));
        const std::set<std::wstring> before = Listed();
        const std::string otherRide = "another ride of that name";
        VModalDialogRecorder dialogs(Driving<VCorrectTrailDialog>(
            [&](VCorrectTrailDialog& dialog)
            {
                Check(dialog.GetRenameCheck());
                Type(dialog.GetNewNameField(), "renamed.c4f");
                // The press lets the dialog check the name and save, but the command goes on only
                // after these steps return. A file written right after the press therefore appears
                // between the check and the rename.
                Press(dialog.GetSaveButton());
                if (c.taken)
                    std::ofstream(renamed, std::ios::binary) << otherRide;
            },
            {}));
        Run(43);

        if (c.taken)
        {
            // The bytes of the other ride must be untouched; that a file of this name exists would
            // also be true after an overwrite.
            EXPECT_EQ(ReadAll(renamed), otherRide);
            EXPECT_TRUE(fs::exists(original));
            EXPECT_EQ(Listed(), before);
            EXPECT_TRUE(Mentions(dialogs.GetDialogs(), "уже существует"));
        }
        else
        {
            EXPECT_FALSE(fs::exists(original));
            std::set<std::wstring> expected = before;
            expected.erase(platform::ToWide(original.filename()));
            expected.insert(L"renamed.c4f");
            EXPECT_EQ(Listed(), expected);
            // The moved file is the ride the dialog saved.
            VDataSet moved;
            EXPECT_TRUE(moved.Open(platform::ToWide(renamed), VFileOpenMode::Read));
            // Back to the name the next case starts from.
            fs::rename(renamed, original);
            // The rename on disk did not go through the frame, so the model is given the old name
            // and the list is refreshed. Without this the next case would select a ride whose file
            // is gone.
            frame->GetListModel()->UpdateMainItem(VFileName(platform::ToWide(renamed)), platform::ToWide(original));
            frame->GetLists().Refresh();
        }
    }
}

// Both filters write to the same name ending in .html, so only the filter index can decide the
// form.
TEST_F(FrameCommands, TheFileListIsSavedInTheFormOfTheChosenFilterWhateverTheNameEndsIn)
{
    struct Case
    {
        int filter;
        bool html;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}})
    {
        SCOPED_TRACE(c.filter);
        const fs::path target = rides.Path() / "list.html";
        wxString proposed, folder;
        // The chooser's proposed name and folder are kept before the answer replaces them with the
        // target.
        VModalDialogRecorder dialogs(ChooseFile(target, c.filter, &proposed, &folder));
        Run(20);

        // A search backwards from position 0 can match only at the start, so 0 means that the name
        // begins with this prefix.
        EXPECT_EQ(proposed.utf8_string().rfind("Тестовая_", 0), 0u) << proposed.utf8_string();
        // The length is counted in characters, not in UTF-8 bytes: the prefix has 9, so the
        // proposed name has 21. The 12 after the prefix are checked by number only, as they may
        // differ between runs.
        EXPECT_EQ(proposed.length(), wxString::FromUTF8("Тестовая_").length() + 12);
        EXPECT_EQ(folder.ToStdWstring(), VDirectory::Instance().GetReportDir().GetFullName());
        const std::string text = ReadAll(target);
        // The second case runs over the file of the first, so the missing table tag also shows
        // that the HTML text was replaced.
        EXPECT_EQ(text.find("<table") != std::string::npos, c.html);
        EXPECT_NE(text.find("ride-1.c4f"), std::string::npos);
        EXPECT_NE(text.find("ride-2.c4f"), std::string::npos);
    }
}

// Follows one outside change of an option file through both states of the watcher: during the
// dialog it must not change the options in memory, after the dialog it must. The change is made on
// a copy of the option set, so memory can get the new value only by reading the file.
TEST_F(FrameCommands, AnOptionsDialogKeepsTheWatcherFromTheFrameUntilItEnds)
{
    // The watcher is made in a running loop, as the program makes it when its main loop starts.
    wxGUIEventLoop loop;
    const wxEventLoopActivator active(&loop);
    frame->StartOptionsWatcher();
    const std::wstring detectFile = GetOptionFilePath(L".detectoptions");
    // The expected values are built from the one in force, so the test does not depend on the
    // default of the option.
    const std::wstring before = VDetectOptions::Instance().GetVar(L"VPS").GetValue();
    VOptionSet changed = VDetectOptions::Instance();
    ASSERT_TRUE(changed.GetVar(L"VPS").SetValue(before + L"-2"));
    std::wstring whileOpen;
    VModalDialogRecorder dialogs(Driving<VOptionsDialog>(
        [&](VOptionsDialog& dialog)
        {
            // A file saved from outside while the dialog is open reaches the watcher, not the frame.
            changed.Save(detectFile);
            // The condition is never true, so events are handled for the full 1500 ms. That gives
            // a notice of the saved file time to arrive; reading the option at once would prove
            // nothing.
            PumpEventsUntil([] { return false; }, std::chrono::milliseconds(1500));
            whileOpen = VDetectOptions::Instance().GetVar(L"VPS").GetValue();
            // The dialog is also given a change of its own, to show that OK still saves while the
            // watcher is held back.
            dialog.GetGrid()->SetPropertyValue("GPX_COORDINATES_STEP", wxString("7"));
            Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
        },
        {}));
    Run(68);

    ASSERT_FALSE(dialogs.GetDialogs().empty());
    EXPECT_EQ(dialogs.GetDialogs().front().title.utf8_string(), "Настройка методов расчета");
    EXPECT_EQ(whileOpen, before);
    EXPECT_EQ(VCalcOptions::Instance().GetVar(L"GPX_COORDINATES_STEP").GetValue(), L"7");
    // The file holds the value: a copy set back reads it from there.
    VOptionSet saved = VCalcOptions::Instance();
    ASSERT_TRUE(saved.GetVar(L"GPX_COORDINATES_STEP").SetValue(L"5"));
    saved.LoadFile(GetOptionFilePath(L".calcoptions"));
    EXPECT_EQ(saved.GetVar(L"GPX_COORDINATES_STEP").GetValue(), L"7");
    // The frame owns the watcher again: a file saved now is read back.
    changed.Save(detectFile);
    // The notice arrives through the event loop, so the value is polled while events are pumped
    // instead of being read once after the save.
    EXPECT_TRUE(PumpEventsUntil([&] { return VDetectOptions::Instance().GetVar(L"VPS").GetValue() == before + L"-2"; }));
}

// With no row selected there must be no question and both rides stay; with row 0 selected there is
// one question and one ride is left.
TEST_F(FrameCommands, TheDeleteKeyReachingTheFrameDeletesOnlyWhatTheListHasSelected)
{
    struct Case
    {
        int row;
        std::size_t questions;
        std::size_t listed;
    };
    for (const Case& c : {Case{-1, 0, 2}, Case{0, 1, 1}})
    {
        SCOPED_TRACE(c.row);
        Select(c.row);
        // The path is asked for before the key is sent, since the deletion takes the selected row
        // away.
        const std::wstring chosen = c.row < 0 ? std::wstring() : frame->GetLists().GetSelectedFilePath();
        // Yes is the answer in both cases, so a deletion wrongly offered without a selection would
        // be carried out and show in the counts.
        VModalDialogRecorder dialogs(wxID_YES);
        // The event carries the object and the id of the list, as a key pressed in the list does,
        // so handlers that look at either one find the list.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_DELETE;
        key.SetEventObject(frame->GetFileList());
        key.SetId(VAdminMainFrame::IdFileList);
        frame->GetFileList()->HandleWindowEvent(key);

        EXPECT_EQ(dialogs.GetDialogs().size(), c.questions);
        EXPECT_EQ(Listed().size(), c.listed);
        EXPECT_EQ(frame->GetFileList()->GetItemCount(), static_cast<int>(c.listed));
        if (!chosen.empty())
        {
            EXPECT_FALSE(fs::exists(platform::ToPath(chosen)));
        }
    }
}

// Both rides are first registered through the command itself, then one of them is deleted from the
// database. The state is compared in the table, the database list, the marks of the file list and
// the names it holds.
TEST_F(FrameCommands, ARideDeletedFromTheDatabaseStaysListedAsNotRegisteredAndLeavesTheDatabaseList)
{
    ASSERT_TRUE(frame->GetConnection().Get()->IsConnected());
    Select(-1);
    frame->GetFileList()->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    {
        // The block ends this recorder before the cases below make their own with another answer.
        VModalDialogRecorder boxes(wxID_OK);
        Run(VAdminMainFrame::IdStoreOrUpdateTrail);
    }
    ASSERT_EQ(Count("select count(*) from msr_trail"), 2);
    ASSERT_EQ(RidesInDatabaseList(), (std::set<std::wstring>{L"ride-1.c4f", L"ride-2.c4f"}));
    struct Case
    {
        int answer;
        std::int64_t rows;
        bool registered;
        std::set<std::wstring> rides;
    };
    // The refusal comes first because it must change nothing: the Yes case then still starts from
    // two registered rides.
    for (const Case& c : {Case{wxID_NO, 2, true, {L"ride-1.c4f", L"ride-2.c4f"}}, Case{wxID_YES, 1, false, {L"ride-2.c4f"}}})
    {
        SCOPED_TRACE(c.answer);
        SelectByName(L"ride-1.c4f");
        VModalDialogRecorder boxes(c.answer);
        Run(53);

        ASSERT_FALSE(boxes.GetDialogs().empty());
        EXPECT_EQ(boxes.GetDialogs().front().message.utf8_string(), "Удалить выбранные поездки из базы?");
        EXPECT_EQ(Count("select count(*) from msr_trail"), c.rows);
        // The ride that was not selected is checked by name, as a count of 1 would also fit the
        // deletion of the wrong row.
        EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'ride-2.c4f'"), 1);
        EXPECT_EQ(Registered(L"ride-1.c4f"), c.registered);
        EXPECT_TRUE(Registered(L"ride-2.c4f"));
        EXPECT_EQ(RidesInDatabaseList(), c.rides);
        EXPECT_EQ(Listed(), (std::set<std::wstring>{L"ride-1.c4f", L"ride-2.c4f"}));
    }
}

// The station ride is written but not registered, which is the state both commands have to notice.
TEST_F(FrameCommands, StationObjectCommandsRefuseOrReportARideThatIsNotRegistered)
{
    testkit::VSyntheticRide station;
    station.SetStationRide(101, L"Тестовая", L"1");
    station.Write(rides.Path() / "station-1.s4f");
    // The layout is switched before the folder is read, so that the station list is the one in use
    // when the ride is found.
    frame->ApplyLayout(VAdminMainFrame::StationWays, 0);
    frame->GetLists().ReadFolder(true);
    ASSERT_EQ(frame->GetStationList()->GetItemCount(), 1);
    struct Case
    {
        int id;
        const char* title;
        std::string message;
    };
    const std::string path = (rides.Path() / "station-1.s4f").string();
    // Command 39 refuses with a titled box, command 40 reports the path and the missing record.
    // The empty title of the second case means that its title is not compared.
    for (const Case& c : {Case{39, "Файл не зарегистрирован", "Для привязки объектов файл должен быть занесён в базу"},
                          Case{40, "", path + "\nЗапись о файле отсутствует в базе"}})
    {
        SCOPED_TRACE(c.message);
        frame->GetStationList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        VModalDialogRecorder boxes(wxID_OK);
        Run(c.id);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        if (*c.title != '\0')
        {
            EXPECT_EQ(boxes.GetDialogs()[0].title.utf8_string(), c.title);
        }
        EXPECT_TRUE(Mentions(boxes.GetDialogs(), c.message)) << boxes.GetDialogs()[0].message.utf8_string();
    }
    EXPECT_TRUE(fs::exists(rides.Path() / "station-1.s4f"));
}

// The copy outside the data folder goes first, so the list still holds only the two rides when the
// second copy, under the same file name, lands inside it.
TEST_F(FrameCommands, AParameterCopyIsListedOnlyWhenItLandsInTheDataFolder)
{
    TempFolder elsewhere;
    struct Case
    {
        fs::path target;
        bool listed;
    };
    for (const Case& c : {Case{elsewhere.Path() / "copy.c4f", false}, Case{rides.Path() / "copy.c4f", true}})
    {
        SCOPED_TRACE(c.target.string());
        Select(0);
        const std::set<std::wstring> before = Listed();
        // Two answers work together here: the steps press the copy button, and the file chooser
        // that the press brings up gets the target of the case.
        VModalDialogRecorder dialogs(Driving<VCopyParamDialog>(
            [](VCopyParamDialog& dialog) { Press(dialog.GetCopyButton()); }, ChooseFile(c.target)));
        Run(24);

        // The file must exist in both cases, otherwise an unchanged list could simply mean that
        // nothing was copied.
        ASSERT_TRUE(fs::exists(c.target));
        std::set<std::wstring> expected = before;
        if (c.listed)
            expected.insert(L"copy.c4f");
        EXPECT_EQ(Listed(), expected);
        EXPECT_EQ(frame->GetFileList()->GetItemCount(), static_cast<int>(expected.size()));
    }
}

TEST_F(FrameCommands, TheLsfNamesOfARideAreItsDistinctPprFileCodesInAscendingOrder)
{
    // Two file codes, the later one the greater.
    const std::uint32_t early = (25u << 26) | (5u << 22) | (14u << 17) | (9u << 12) | (30u << 6);
    // The codes differ only in their two lowest parts. 10 << 12 plus 5 << 6 is 41280, while 9 <<
    // 12 plus 30 << 6 is 38784, so the part at bit 12 decides and the smaller value at bit 6 does
    // not turn the order round.
    const std::uint32_t late = (25u << 26) | (5u << 22) | (14u << 17) | (10u << 12) | (5u << 6);
    struct Case
    {
        std::vector<std::uint32_t> pattern;
        std::string lines;
    };
    const std::string earlyLine = LsfLine(early);
    const std::string lateLine = LsfLine(late);
    // The second pattern starts with the greater code and repeats it after the smaller one, so
    // frame order and plain repetition would both give a wrong text. Two ascending lines are
    // expected from its three runs.
    for (const Case& c : {Case{{early}, earlyLine}, Case{{late, early, late}, earlyLine + lateLine}})
    {
        SCOPED_TRACE(c.lines);
        SelectByName(L"ride-1.c4f");
        WritePprFileCodes(rides.Path() / "ride-1.c4f", c.pattern);
        // The helper's own ASSERT cannot stop this test, so a ride without its codes is caught
        // here.
        ASSERT_FALSE(HasFatalFailure());
        const fs::path target = rides.Path() / "names.txt";
        wxString proposed;
        VModalDialogRecorder dialogs(ChooseFile(target, 0, &proposed));
        Run(145);

        EXPECT_EQ(proposed.utf8_string(), "ride-1.txt");
        EXPECT_EQ(ReadAll(target), c.lines);
    }
}

// The ride goes the whole way under its Cyrillic name: brought in by command 22, given a code,
// selected by name and exported back into the Cyrillic folder it came from.
TEST_F(FrameCommands, TheLsfNamesOfARideWithACyrillicNameBroughtFromACyrillicFolderGoUnderItsName)
{
    TempFolder elsewhere;
    const fs::path folder = elsewhere.Path() / "Поездки 1";
    fs::create_directory(folder);
    testkit::VSyntheticRide ride;
    ride.directionCode = 12345;
    ride.wayText = "1";
    ride.Write(folder / "Тележка 1_12345_1_поездка.c4f");
    {
        // The recorder for the adding ends with the block, so the one below counts only the
        // dialogs of the export.
        VModalDialogRecorder dialogs(ChooseFile(folder / "Тележка 1_12345_1_поездка.c4f"));
        Run(22);
    }
    const fs::path brought = rides.Path() / "Тележка 1_12345_1_поездка.c4f";
    ASSERT_TRUE(fs::exists(brought));
    const std::uint32_t code = (25u << 26) | (5u << 22) | (14u << 17) | (9u << 12) | (30u << 6);
    WritePprFileCodes(brought, {code});
    ASSERT_FALSE(HasFatalFailure());
    SelectByName(L"Тележка 1_12345_1_поездка.c4f");

    const fs::path target = folder / "Тележка 1_12345_1_поездка.txt";
    wxString proposed;
    VModalDialogRecorder dialogs(ChooseFile(target, 0, &proposed));
    Run(145);

    // The single dialog is the file chooser; a second one would be a message about a failure,
    // which is why the last message is printed.
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u) << dialogs.GetDialogs().back().message.utf8_string();
    EXPECT_EQ(proposed.utf8_string(), "Тележка 1_12345_1_поездка.txt");
    EXPECT_EQ(ReadAll(target), LsfLine(code));
    // The folder holds the source ride and the text file. A third entry would mean that something
    // was also written under another name.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// A row is put into the database for a ride that has no file in the data folder, and the trail
// list is read again so that the row can be selected.
TEST_F(FrameCommands, AnUpdateOfRegisteredRidesSkipsARideWithoutItsFileAndOffersTheLog)
{
    Exec("INSERT INTO msr_trail (adm_way_id, filename) VALUES (1, 'elsewhere.c4f')");
    Run(VAdminMainFrame::IdUpdateTrailListInBase);
    VTrailListCtrl& list = *frame->GetTrailList();
    list.SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    for (std::size_t row = 0; row < list.GetShown().GetCount(); ++row)
        if (list.GetShown().GetItems()[row]->File.GetName() == L"elsewhere.c4f")
            list.SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The selection by name above is silent when nothing matches, so it is confirmed before the
    // command runs.
    ASSERT_EQ(list.GetSelectedItemCount(), 1);

    VModalDialogRecorder boxes([](wxDialog*) { return int(wxID_NO); });
    // A command without a menu item: its event alone reaches it.
    EXPECT_TRUE(Send(77));
    // The first box lists what was skipped and the second offers to save the log. No is answered
    // to both, so no file chooser follows.
    ASSERT_EQ(boxes.GetDialogs().size(), 2u);
    EXPECT_EQ(boxes.GetDialogs()[0].title.utf8_string(), "Операция завершена с ошибками");
    EXPECT_EQ(boxes.GetDialogs()[0].message.utf8_string(),
              "elsewhere.c4f\nФайл отсутствует в папке, операция пропущена\n\n");
    EXPECT_EQ(boxes.GetDialogs()[1].message.utf8_string(), "Операция завершена с ошибками. Сохранить журнал?");
    // Skipping must leave the record in the database although its file is missing.
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = 'elsewhere.c4f'"), 1);
}

TEST_F(FrameCommands, TheOverstepTypesAreWrittenAsATableIntoTheChosenFile)
{
    // Also a Cyrillic name in a Cyrillic folder, where the table is the only file left.
    TempFolder elsewhere;
    const fs::path folder = elsewhere.Path() / "Поездки 1";
    fs::create_directory(folder);
    for (const fs::path& target : {rides.Path() / "types.csv", folder / "Типы отступлений.csv"})
    {
        SCOPED_TRACE(target.string());
        // Old text is put into the target first, so that the check at the end can tell a replaced
        // file from one that was added to.
        std::ofstream(target) << "an older table";
        VModalDialogRecorder dialogs(ChooseFile(target));
        Run(131);

        ASSERT_EQ(dialogs.GetDialogs().size(), 1u) << dialogs.GetDialogs().back().message.utf8_string();
        EXPECT_EQ(dialogs.GetDialogs()[0].title.utf8_string(), "Открыть файл...");
        std::ifstream table(target);
        std::size_t lines = 0;
        // A line counts when it is read and must hold the separator. An absent or empty file gives
        // no lines and is caught by the count after the loop.
        for (std::string line; std::getline(table, line); ++lines)
            EXPECT_NE(line.find(", "), std::string::npos) << line;
        EXPECT_GT(lines, 10u);
        EXPECT_EQ(ReadAll(target).find("an older table"), std::string::npos);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// The steps type into the dialog the command opened; the result is read by new dialogs made on the
// ride files and not shown, so the text must have come from disk.
TEST_F(FrameCommands, TheCommentOfTheSelectedRideIsWrittenIntoItsFile)
{
    SelectByName(L"ride-2.c4f");
    VModalDialogRecorder dialogs(Driving<VCommentDialog>(
        [](VCommentDialog& dialog)
        {
            Type(dialog.GetText(), "Проезд после ремонта");
            Press(dialog.GetOkButton());
        },
        {}));
    Run(17);

    VCommentDialog reread(nullptr, platform::ToWide(rides.Path() / "ride-2.c4f"));
    EXPECT_EQ(reread.GetText()->GetValue().utf8_string(), "Проезд после ремонта");
    // The ride that was not selected must still have no comment.
    VCommentDialog other(nullptr, platform::ToWide(rides.Path() / "ride-1.c4f"));
    EXPECT_TRUE(other.GetText()->GetValue().empty());
}

// The same list row is selected in both cases and only the button differs, so the connection can
// be put down to the Open button.
TEST_F(FrameCommands, AnotherDatabaseIsConnectedOnlyByTheOpenButtonOfTheDatabaseList)
{
    struct Case
    {
        int button;
        bool connected;
    };
    for (const Case& c : {Case{wxID_CANCEL, false}, Case{wxID_OPEN, true}})
    {
        SCOPED_TRACE(c.button);
        // Closed for each case, so that a connection found afterwards was made by the command.
        frame->GetConnection().Close();
        ASSERT_FALSE(frame->GetConnection().Get()->IsConnected());
        VModalDialogRecorder dialogs(Driving<VOpenBaseDialog>(
            [&](VOpenBaseDialog& dialog)
            {
                // A failed ASSERT here leaves only these steps; the driver then ends the dialog
                // and the test goes on to its other checks.
                ASSERT_GT(dialog.GetList()->GetItemCount(), 0);
                dialog.GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                Press(static_cast<wxButton*>(dialog.FindWindow(c.button)));
            },
            [](wxDialog*) { return int(wxID_CANCEL); }));
        Run(0);
        EXPECT_EQ(frame->GetConnection().Get()->IsConnected(), c.connected);
    }
    // The rides come from the data folder, so closing and opening databases must leave the list of
    // files as it was.
    EXPECT_EQ(frame->GetFileList()->GetItemCount(), 2);
}

// A damaged row among the selected rides reaches the command, which skips it with its message and restores the others.
TEST_F(FrameCommands, ADamagedRowOfTheSelectionIsSkippedWithItsMessageAndTheOthersAreRestored)
{
    const std::string ride = ReadAll(rides.Path() / "ride-1.c4f");
    std::ofstream(rides.Path() / "cut.c4f", std::ios::binary) << testkit::OfNoRideKind(ride);
    frame->GetLists().ReadFolder(true);
    ASSERT_EQ(frame->GetFileList()->GetItemCount(), 3);
    // Selects all three rows at once, the damaged one with the two sound ones.
    frame->GetFileList()->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    VModalDialogRecorder dialogs;
    Run(139);

    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    EXPECT_TRUE(
        dialogs.GetDialogs()[0].message.ToStdWstring().starts_with(L"Не удалось обработать файлов: 1 (cut.c4f)\n"))
        << dialogs.GetDialogs()[0].message.utf8_string();
    EXPECT_NE(dialogs.GetDialogs()[0].message.Find(wxString::FromUTF8("Неверный тип файла")), wxNOT_FOUND);
    for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
    {
        SCOPED_TRACE(name);
        VDataSet restored;
        ASSERT_TRUE(restored.Open(platform::ToWide(rides.Path() / name), VFileOpenMode::Read));
        ASSERT_TRUE(restored.Load(PRM_HISTORY));
        // Without an entry the index of the last one, count minus 1, would wrap round as the count
        // is unsigned, so an empty history stops the test here.
        ASSERT_GT(restored.GetHistory().GetCount(), 0u);
        // The command leaves its trace as the last entry of the ride's history, and reading it
        // from the reopened file shows that the result was saved.
        EXPECT_EQ(restored.GetHistory().GetItem(restored.GetHistory().GetCount() - 1).text,
                  L"Курс и кривизна восстановлены по измерениям рихтовки");
    }
}

// The case without failures: no box at the end, and both files carry the history entry.
TEST_F(FrameCommands, TheCourseIsRestoredFromTheRichInEverySelectedRideFile)
{
    frame->GetFileList()->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    VModalDialogRecorder dialogs;
    Run(139);

    // The message after the shift is evaluated only when the check fails, so front is not called
    // on an empty list.
    EXPECT_TRUE(dialogs.GetDialogs().empty()) << dialogs.GetDialogs().front().message.utf8_string();
    for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
    {
        SCOPED_TRACE(name);
        VDataSet ride;
        ASSERT_TRUE(ride.Open(platform::ToWide(rides.Path() / name), VFileOpenMode::Read));
        ASSERT_TRUE(ride.Load(PRM_HISTORY));
        ASSERT_GT(ride.GetHistory().GetCount(), 0u);
        EXPECT_EQ(ride.GetHistory().GetItem(ride.GetHistory().GetCount() - 1).text,
                  L"Курс и кривизна восстановлены по измерениям рихтовки");
    }
}

// The first ride of the selection made a file of no ride kind after it was listed: the other is restored all the
// same, and the box at the end counts and names the one that failed.
TEST_F(FrameCommands, ARideThatCannotBeOpenedLeavesTheCourseOfTheOthersRestored)
{
    frame->GetFileList()->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    frame->GetLists().UpdateSelection();
    // The order of the paths decides which ride is spoilt, so they are taken from the selection
    // instead of assuming that ride-1 comes first.
    const std::vector<VFileName> selected = frame->GetLists().GetSelectedFilePaths();
    ASSERT_EQ(selected.size(), 2u);
    const fs::path spoilt = platform::ToPath(selected[0].GetFullName());
    // The bytes are read before the stream below is opened, because opening it truncates the file.
    const std::string bytes = ReadAll(spoilt);
    std::ofstream(spoilt, std::ios::binary | std::ios::trunc) << testkit::OfNoRideKind(bytes);
    VModalDialogRecorder dialogs;
    VLogCapture log;
    Run(139);

    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    EXPECT_EQ(dialogs.GetDialogs()[0].title, wxString::FromUTF8("Ошибка"));
    // The same opening is expected in the box and in the log. The reason that follows the colon is
    // left out of the comparison.
    const std::wstring failed =
        L"Восстановление кривизны и курса по рихтовке в файле " + selected[0].GetFullName() + L" завершено с ошибкой: ";
    EXPECT_TRUE(dialogs.GetDialogs()[0].message.ToStdWstring().starts_with(L"Не удалось обработать файлов: 1 (" +
                                                                           selected[0].GetName() + L")\n" + failed))
        << dialogs.GetDialogs()[0].message.utf8_string();
    EXPECT_TRUE(log.HasStart(failed));
    VDataSet ride;
    ASSERT_TRUE(ride.Open(selected[1].GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(ride.Load(PRM_HISTORY));
    ASSERT_GT(ride.GetHistory().GetCount(), 0u);
    EXPECT_EQ(ride.GetHistory().GetItem(ride.GetHistory().GetCount() - 1).text,
              L"Курс и кривизна восстановлены по измерениям рихтовки");
}

// "Занесение поездки в базу" of test-kit rides on the test passport: "Отступления" and "Статистика" end with
// "Операция завершена"; the kinds dialog opens with the kinds of the last write; a row the database refuses ends
// with the errors.
TEST_F(FrameCommands, ARideWriteEndsDoneAndItsKindsAreTheNextWritesStart)
{
    testkit::VSyntheticRide sample;
    sample.directionCode = 12345;
    // Twelve kilometres from number 1. The fifth has the length 1099 and the last 500, so the ride
    // is not all of even lengths; kilometre 5 is also the one the database is made to refuse
    // further down.
    sample.SetKilometres(1, {1000, 1000, 1000, 1000, 1099, 1000, 1000, 1000, 1000, 1000, 1000, 500});
    for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
        sample.Write(rides.Path() / name);
    // The rides were written anew after the frame had listed them, so the list is refreshed before
    // one is selected.
    Run(VAdminMainFrame::IdRefreshList);

    // Runs the command with the kinds ticked in its dialog; the kinds the dialog opened with are kept.
    std::set<int> opened;
    const auto run = [&](int id, const std::set<int>& kinds)
    {
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                auto* dialog = dynamic_cast<VDataExportDialog*>(shown);
                // Boxes other than the kinds dialog get No, which also declines an offer to save
                // the log.
                if (dialog == nullptr)
                    return int(wxID_NO);
                opened.clear();
                for (int code = 0; code < int(VDataExportDialog::KindCount); ++code)
                    if (dialog->GetBox(code)->IsChecked())
                        opened.insert(code);
                // The kinds the dialog opened with are noted first and then cleared, so that
                // exactly the wanted ones are ticked when OK is given.
                dialog->SetAll(false);
                for (const int code : kinds)
                    dialog->GetBox(code)->SetValue(true);
                return int(wxID_OK);
            });
        Run(id);
        // The auto return type gives a copy, so the recorded dialogs outlive the recorder, which
        // ends with this call.
        return boxes.GetDialogs();
    };

    SelectByName(L"ride-1.c4f");
    VLogCapture log;
    std::vector<VShownDialog> shown = run(VAdminMainFrame::IdExportToDatabase, {0, 3});
    // The kinds dialog and the closing box; a further box would mean that something was reported.
    ASSERT_EQ(shown.size(), 2u) << shown.back().message.utf8_string();
    EXPECT_EQ(shown[1].title.utf8_string(), "Операция завершена");
    EXPECT_EQ(shown[1].message.utf8_string(), "Операция завершена");
    EXPECT_TRUE(log.Texts(1).empty()) << testing::PrintToString(log.Texts(1));
    EXPECT_TRUE(Registered(L"ride-1.c4f"));
    EXPECT_GT(Count("select count(*) from msr_sssp_km"), 0);

    SelectByName(L"ride-2.c4f");
    // The check refuses the statistics row of kilometre 5, so the write meets a real database
    // error in the middle of a ride whose other rows are acceptable.
    Exec("alter table msr_sssp_km add constraint chk_frame_stat_km check (km <> 5)");
    shown = run(VAdminMainFrame::IdExportToDatabase, {0, 3});
    // Dropped right after the run and before the checks, because a failed ASSERT would leave the
    // constraint in the database the suite shares.
    Exec("alter table msr_sssp_km drop constraint chk_frame_stat_km");
    EXPECT_EQ(opened, (std::set<int>{0, 3})) << "the kinds of the last write";
    // The kinds dialog, the box with the errors and one more box, which the answer above declines.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].title.utf8_string(), "Операция завершена с ошибками");
    EXPECT_NE(shown[1].message.utf8_string().find("Занесение статистики: "), std::string::npos)
        << shown[1].message.utf8_string();
}

// In developer mode every command of the menus is shown, each in its place: an item is shown only when a handler
// takes its command. The two commands without an item are reached by their events.
TEST_F(FrameCommands, EveryCommandOfTheMenusAndTheTwoWithoutAnItemReachAHandler)
{
    // The frame is closed and opened again because the developer mode has to be on while the menus
    // are built.
    Close();
    DEVELOPER_MODE::Mutable().SetValue(true);
    Open();
    // Switched back before the first check, so that a failed ASSERT cannot leave the mode on for
    // the tests that follow.
    DEVELOPER_MODE::Mutable().SetValue(false);
    using Ids = std::vector<int>;
    const wxMenuBar& bar = *frame->GetMenuBar();
    const std::vector<std::pair<std::string, Ids>> barMenus = {
        {"Файл", {0, 5, 3, 6}},
        {"Вид", {2, 4, 11, 12, 13, 115}},
        {"Настройки", {68, 86, 120, 121}},
        {"Инструменты", {72, 108, 134, 131, 135, 136, 124, 146, 125, 126, 127}},
        {"Справка", {7}},
    };
    // The loop below indexes the table with the position in the menu bar, so a different number of
    // menus stops the test here.
    ASSERT_EQ(bar.GetMenuCount(), barMenus.size());
    for (std::size_t i = 0; i < barMenus.size(); ++i)
    {
        // The label text comes without the mnemonic marks, so the titles are compared as plain
        // words.
        EXPECT_EQ(bar.GetMenuLabelText(i).utf8_string(), barMenus[i].first);
        EXPECT_EQ(Commands(*bar.GetMenu(i)), barMenus[i].second) << barMenus[i].first;
    }
    // The five commands that open both the file list menu and the station list menu.
    const Ids head = {16, 17, 18, 19, 20};
    // The first list is taken by value, so the shared head is not changed and can be used for the
    // second menu.
    auto join = [](Ids first, const Ids& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    EXPECT_EQ(
        Commands(frame->GetFileListMenu()),
        join(head, {22,  23,  24,  25,  26,  27,  29,  30,  67,  31,  32,  88,  33,  34,  35,  140, 83,  145, 152, 153,
                    104, 114, 89,  69,  70,  118, 142, 51,  63,  64,  93,  103, 46,  94,  48,  49,  81,  92,  102, 98,
                    50,  107, 91,  47,  95,  96,  141, 110, 111, 112, 113, 159, 167, 155, 156, 157, 162, 163, 82,  106,
                    160, 105, 90,  101, 116, 117, 130, 132, 133, 158, 154, 66,  42,  97,  100, 43,  44,  99,  165, 84,
                    38,  147, 148, 149, 164, 150, 151, 144, 143, 119, 37,  129, 79,  53,  85,  137, 138, 139, 128}));
    EXPECT_EQ(Commands(frame->GetStationListMenu()),
              join(head, {22, 23, 24, 25, 58, 31, 29, 34, 33, 61, 109, 39, 40, 41, 42, 43, 59, 60, 37, 52, 53}));
    EXPECT_EQ(Commands(frame->GetTrailListMenu()), (Ids{55, 56, 87, 65, 80, 71, 122, 123}));

    VModalDialogRecorder boxes(wxID_NO);
    EXPECT_TRUE(Send(161));
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs()[0].title.utf8_string(), "Сервер данных");
    EXPECT_EQ(boxes.GetDialogs()[0].message.utf8_string(), "Under construction");
    // Only that a handler takes the event matters here; the recorder is still in place and would
    // answer No to a box.
    EXPECT_TRUE(Send(77));
    // An id no command has is not taken.
    EXPECT_FALSE(Send(9999));
}
