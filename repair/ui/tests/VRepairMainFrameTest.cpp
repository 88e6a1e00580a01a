// The main window of the repair program as the application makes it, over the suite database of the real server
// and a data folder of test-kit rides: its panes and menus, the repair list and the rides before and after the
// selected repair, the settings written on close and read at the next start, a damaged setting, the filter
// of repairs ready for evaluation, and the commands of the repair list run from the menus: a repair added and
// changed through the repair project dialog, its estimate deleted, the estimate of a ride saved as a page, the
// XML import.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "repair/ui/VRepairApp.h"
#include "repair/ui/VRepairGridEdit.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/tests/AdminFrameDriving.h"
#include "uilib/lists/tests/RepairTestData.h"

namespace
{
// The names of the rides shown in the list, or of the selected ones, in the order of names.
std::vector<std::string> Rides(const VFileListCtrl& list, bool selectedOnly = false)
{
    // The index into the shown items serves as the row number of the control as well, so this
    // works only while both keep the same order.
    std::vector<std::string> names;
    const auto& shown = list.GetShown().GetItems();
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (!selectedOnly || list.GetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED) != 0)
            names.push_back(WStringToUtf8(shown[row]->GetName()));
    // Sorting makes the result independent of the sort order of the list. The order is that of
    // UTF-8 bytes, so an expected list has to be written that way: "в день конца.c4f" before
    // "июнь.c4f".
    std::sort(names.begin(), names.end());
    return names;
}

// The menu command sent to the frame as the choice of its item sends it.
void SendMenu(wxFrame& frame, int id)
{
    // The event is handled before ProcessWindowEvent returns, modal dialogs included. A test can
    // therefore check the outcome on its next line, but a recorder for the expected dialogs has to
    // exist before the call.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

// Everything the program wrote into its logs.
std::string ProgramLogText()
{
    std::string text;
    // The folder is iterated in no fixed order and may hold messages of earlier tests of this
    // suite, which share it. The text is therefore good for searching a message, not for comparing
    // the whole log or the order of its lines.
    const auto folder = platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("repair["))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            // The empty braces make a default iterator, which stands for the end of the stream, so
            // the file is appended whole.
            text.append(std::istreambuf_iterator<char>(in), {});
        }
    return text;
}

// The text of the first field of the status bar, in UTF-8 so that it compares with the Russian
// literals of the tests.
std::string StatusText(wxFrame& frame)
{
    return frame.GetStatusBar()->GetStatusText(0).ToStdString(wxConvUTF8);
}
} // namespace

// Adds the main window to the database fixture. A test prepares rows, rides and settings first,
// because the window reads them while it starts, then calls Open. To start a second time it calls
// Close and then Open again; the database and the settings folder stay in place between the two.
class RepairFrame : public RepairDb
{
protected:
    static void SetUpTestSuite()
    {
        // The settings and log folders of this process alone, before the folders are first asked for.
        home = new TempFolder;
        setenv("HOME", home->Path().c_str(), 1);
        RepairDb::SetUpTestSuite();
    }
    // Taken down in the reverse order of the set-up: the database part first, then the folder that
    // HOME still points to.
    static void TearDownTestSuite()
    {
        RepairDb::TearDownTestSuite();
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        // The base fixture comes first and wxWidgets is started before a window can be made.
        // Nothing here opens the frame, so a test can still change the database, the settings file
        // or the developer mode before it does.
        RepairDb::SetUp();
        EnsureWxStarted();
        const auto settings = VTestDbSettings::FromEnvironment();
        // The account is passed on separately because the database line written below names the
        // server and the paths but no user or password.
        SetApplicationDbAccount({settings.user, settings.password});
        std::filesystem::create_directories(ConfigFile(""));
        // Closing the window in the previous test wrote its settings into the same HOME. Without
        // this removal its filters and its selected repair would leak into the next test. Removing
        // a file that does not exist is no error.
        std::filesystem::remove(ConfigFile(".repair"));
        // One line describes one database, its fields parted by semicolons. The name "Тестовая" is
        // what the window title shows in brackets, and the folder of the rides is where the ride
        // lists find their files.
        WriteTestDescriptions(ConfigFile(".databases"), "Database=Тестовая;" + settings.server + ";" + SuitePath() +
                                                            ";" + rides.Path().string() + ";2147483647;2147483647\n");
    }
    void TearDown() override
    {
        // The window goes first, while its database and its settings folder still exist, since
        // closing writes the settings. A test that has already closed its window loses nothing:
        // resetting an empty pointer does nothing.
        Close();
        // The developer mode belongs to the whole process, not to the window, so a test that
        // switched it on would otherwise change the windows of the tests after it.
        DEVELOPER_MODE::Mutable().SetValue(false);
        RepairDb::TearDown();
    }

    VRepairMainFrame& Open()
    {
        // The recorder has to stand before the window is made: an error box during the start would
        // otherwise wait for a user and hang the test. It ends with this method, so a test that
        // expects dialogs later makes its own.
        VModalDialogRecorder boxes(wxID_CANCEL);
        // The new window is made before reset deletes the old one. A second start therefore needs
        // Close first, or the new window would read the settings before the old one has written
        // them.
        frame.reset(CreateRepairMainFrame());
        frame->Show();
        PumpEvents();
        // Copied out because the recorder ends with this method; a test then checks that the start
        // showed no box.
        shownBoxes = boxes.GetDialogs();
        return *frame;
    }
    void Close()
    {
        // Deleting the window is what closing means here: after this call the settings file can be
        // read. The pending events are then run so that none is left over for the next window.
        frame.reset();
        PumpEvents();
    }

    // The rides of the data folder around a repair of 3 km to 6 km, its works from 10.05.2024 10:30 (the start
    // day as the database keeps it, 00:00) to 20.05.2024.
    std::int32_t AddRepairWithRides()
    {
        // The arguments are the start and end dates, then kilometre and metre of the start and of
        // the end: 3 km 0 m to 6 km 0 m.
        const std::int32_t repair = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
        WriteRidesAroundRepair();
        return repair;
    }
    // Five rides placed at the edges of the works, which are compared by the minute. 10.05
    // 00:00:59 falls into the starting minute 00:00 and counts as before; 00:01:00 is one minute
    // later and is in neither list. 20.05 00:00:30 falls into the ending minute and counts as
    // after. April and June lie clearly outside.
    void WriteRidesAroundRepair()
    {
        WriteRide("апрель.c4f", {2024, 4, 2, 8, 0, 0});
        WriteRide("в ту же минуту.c4f", {2024, 5, 10, 0, 0, 59});
        WriteRide("минутой позже.c4f", {2024, 5, 10, 0, 1, 0});
        WriteRide("в день конца.c4f", {2024, 5, 20, 0, 0, 30});
        WriteRide("июнь.c4f", {2024, 6, 3, 9, 0, 0});
    }

    // Static because the suite set-up is static and the folder has to outlive the fixture object,
    // which is made anew for each test.
    static inline TempFolder* home = nullptr;
    // Null until Open and again after Close; a reference returned by Open is dead once Close has
    // run.
    std::unique_ptr<VRepairMainFrame> frame;
    // The dialogs shown during the last Open, not those of commands run later.
    std::vector<VShownDialog> shownBoxes;
};

TEST_F(RepairFrame, OpensOnTheDatabaseWithItsPanesTheRepairsAndOnlyTheBuiltCommands)
{
    AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    AddRepair({2024, 7, 1}, {2024, 7, 9}, 7, 0, 8, 0);
    // The table is emptied first so that the list of gradients can be compared whole. The two rows
    // cover both forms of the text: a gradient of 0 shows the name alone, 12 is added as
    // "(12.000000)".
    Exec("delete from enu_manage_uklon");
    Exec("insert into enu_manage_uklon (id, name, uklon) values (1, 'Равнинный', 0)");
    Exec("insert into enu_manage_uklon (id, name, uklon) values (2, 'Горный', 12)");
    VRepairMainFrame& window = Open();
    // An empty list means that the start, with its connection to the database, raised no error
    // box.
    EXPECT_TRUE(shownBoxes.empty());
    ASSERT_TRUE(window.GetDatabase()->IsConnected());
    EXPECT_NE(window.GetTitle().ToStdString(wxConvUTF8).find("Оценка ремонтов "), std::string::npos);
    EXPECT_NE(window.GetTitle().ToStdString(wxConvUTF8).find("[Тестовая]"), std::string::npos);
    EXPECT_TRUE(window.GetIcon().IsOk());
    for (const char* pane : {"RepairListCtrl", "TrailBeforeList", "TrailAfterList", "LogText"})
        EXPECT_TRUE(window.GetPaneManager().GetPane(pane).IsShown()) << pane;
    EXPECT_TRUE(window.GetRepairList()->IsShownOnScreen());
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);
    EXPECT_EQ(StatusText(window), "В списке 2 ремонта");
    // Without a settings file both filters are off, their controls disabled, the road is every road.
    EXPECT_FALSE(window.GetTimeLimitBox()->GetValue());
    EXPECT_FALSE(window.GetDateFrom()->IsEnabled());
    EXPECT_FALSE(window.GetDirWayText()->IsEnabled());
    EXPECT_FALSE(window.GetApplyButton()->IsEnabled());
    EXPECT_EQ(window.GetSelectedRoad(), L"Все дороги");
    // The box of the ready filter is made only when the developer mode is on as the window is
    // created, so the pointer is null here and code using it has to check.
    EXPECT_EQ(window.GetReadyBox(), nullptr);
    // The choice lists of the repair project dialog.
    EXPECT_EQ(window.GetDirectionNames().at(L"12345"), L"12345 (Москва - Петушки)");
    // The ways are looked up by the bare code of the direction, while the name shown for it also
    // carries the title in parentheses.
    EXPECT_EQ(window.GetWaysByDirection().at(L"12345"), (std::vector<std::wstring>{L"1"}));
    EXPECT_FALSE(window.GetRepairTypes().empty());
    EXPECT_FALSE(window.GetWayCategories().empty());
    EXPECT_EQ(window.GetRulingGradients(), (std::vector<std::wstring>{L"Равнинный", L"Горный (12.000000)"}));
    // The commands of the menus each have their handler; no item stands for a command not there.
    wxMenuBar* bar = window.GetMenuBar();
    for (const int id : {3, 4, 5, 7, 8, 17, 18, 22, 23, 24, 25})
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    // The repair menu in its order; the year-after evaluation is in the menu of the rides after.
    const std::vector<int> repairItems = {12, 13, 14, 15, 34, wxID_SEPARATOR, 9, 20, 10, wxID_SEPARATOR, 33, 11, 16};
    // Thirteen entries with the separators counted. The sizes are asserted first because the loop
    // dereferences the item at each position, which has to exist.
    ASSERT_EQ(window.GetRepairMenu().GetMenuItemCount(), repairItems.size());
    for (std::size_t i = 0; i < repairItems.size(); ++i)
        EXPECT_EQ(window.GetRepairMenu().FindItemByPosition(i)->GetId(), repairItems[i]) << i;
    EXPECT_NE(window.GetRidesAfterMenu().FindItem(VRepairMainFrame::IdSaveEstimateHtml), nullptr);
    EXPECT_NE(window.GetRidesAfterMenu().FindItem(VRepairMainFrame::IdEstimateYearAfter), nullptr);
    // "Показать журнал" follows the pane.
    SendMenu(window, VRepairMainFrame::IdToggleLog);
    EXPECT_FALSE(window.GetPaneManager().GetPane("LogText").IsShown());
    // The tick of the item is set by the update handler, which normally runs when the program is
    // idle. The test asks for the update itself; without it IsChecked would still give the old
    // state.
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(bar->IsChecked(VRepairMainFrame::IdToggleLog));
    SendMenu(window, VRepairMainFrame::IdToggleLog);
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(VRepairMainFrame::IdToggleLog));
}

TEST_F(RepairFrame, TheRideListsOfTheSelectedRepairSplitAtTheMinutesOfItsWorksAndShowItsEstimate)
{
    // The repair and its five rides have to be there before Open; no estimate is stored yet, so
    // the first half sees plain lists.
    const std::int32_t repair = AddRepairWithRides();
    VRepairMainFrame& window = Open();
    // Without a selected repair there are no dates to split the rides at, and the list stays
    // empty.
    EXPECT_TRUE(Rides(*window.GetRidesBefore()).empty());
    window.GetRepairList()->SelectById(repair);
    // The lists are filled first and the rides of the estimate selected second, since a row can be
    // selected only once it is there.
    window.FillRideLists();
    window.SelectEstimateRides();
    // The ride at 00:00:59 is still before and the one at 00:01:00 is missing from both lists: the
    // seconds are left out of the comparison.
    EXPECT_EQ(Rides(*window.GetRidesBefore()), (std::vector<std::string>{"апрель.c4f", "в ту же минуту.c4f"}));
    EXPECT_EQ(Rides(*window.GetRidesAfter()), (std::vector<std::string>{"в день конца.c4f", "июнь.c4f"}));
    // No estimate is stored for the repair, so SelectEstimateRides selects nothing.
    EXPECT_TRUE(Rides(*window.GetRidesBefore(), true).empty());
    // Item 31 waits for a ride before, whatever is selected after.
    window.GetRidesAfter()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The update event is sent by hand, and the answer of the handler is read back from the event
    // itself instead of from the menu.
    wxUpdateUIEvent info(VRepairMainFrame::IdRideInfoBefore);
    window.ProcessWindowEvent(info);
    EXPECT_FALSE(info.GetEnabled());
    // Closing has to come before the settings file is written below, or the window would overwrite
    // it with its own settings.
    Close();

    // With an evaluation stored on two of the rides, those are selected when the repair is selected at start.
    const std::int64_t before = RegisterRide(rides.Path() / "апрель.c4f");
    // The estimate refers to rides by their ids in the database, so both files are registered
    // before the row is added.
    const std::int64_t after = RegisterRide(rides.Path() / "июнь.c4f");
    AddEstimate(repair, before, after, "2024-06-05 10:00:00");
    // The stream is a temporary and is closed at the end of the statement, so the file is complete
    // when Open reads it. It holds this one key; the other settings keep their defaults.
    std::ofstream(ConfigFile(".repair")) << "SelectedRepair=" << repair << "\n";
    VRepairMainFrame& again = Open();
    // This time the test calls neither FillRideLists nor SelectEstimateRides: the start itself has
    // to select the repair, fill the lists and mark the rides.
    EXPECT_EQ(again.GetRepairList()->GetSelected()->Id, repair);
    EXPECT_EQ(Rides(*again.GetRidesBefore(), true), (std::vector<std::string>{"апрель.c4f"}));
    EXPECT_EQ(Rides(*again.GetRidesAfter(), true), (std::vector<std::string>{"июнь.c4f"}));
}

TEST_F(RepairFrame, TheFiltersOfTheToolBarRebuildTheListAndClosingWritesThemBack)
{
    // One repair in March and one in August, on the same way. The dates set below, 1 June to 31
    // December, let through only the one of August.
    const std::int32_t early = AddRepair({2024, 3, 1}, {2024, 3, 5}, 3, 0, 6, 0);
    const std::int32_t late = AddRepair({2024, 8, 1}, {2024, 8, 5}, 3, 500, 6, 0);
    VRepairMainFrame& window = Open();
    window.GetTimeLimitBox()->SetValue(true);
    window.GetDateFrom()->SetValue(wxDateTime(1, wxDateTime::Jun, 2024));
    window.GetDateTo()->SetValue(wxDateTime(31, wxDateTime::Dec, 2024));
    // SetValue on a check box sends no event, so the click is imitated. The event does not carry
    // the state; the handler has to read it from the box, which is why the same event serves again
    // below for switching off.
    wxCommandEvent check(wxEVT_CHECKBOX, VRepairMainFrame::IdTimeLimit);
    check.SetEventObject(window.GetTimeLimitBox());
    window.GetTimeLimitBox()->GetEventHandler()->ProcessEvent(check);
    EXPECT_TRUE(window.GetDateFrom()->IsEnabled());
    ASSERT_EQ(window.GetRepairList()->GetItemCount(), 1);
    EXPECT_EQ(window.GetRepairList()->GetShown().GetItems()[0]->Id, late);
    EXPECT_EQ(StatusText(window), "В списке 1 ремонт");

    // The time limit is lifted first, so that both repairs are open to the direction filter tested
    // next.
    window.GetTimeLimitBox()->SetValue(false);
    window.GetTimeLimitBox()->GetEventHandler()->ProcessEvent(check);
    window.GetDirWayBox()->SetValue(true);
    wxCommandEvent dirWay(wxEVT_CHECKBOX, VRepairMainFrame::IdDirWayLimit);
    dirWay.SetEventObject(window.GetDirWayBox());
    window.GetDirWayBox()->GetEventHandler()->ProcessEvent(dirWay);
    EXPECT_TRUE(window.GetApplyButton()->IsEnabled());
    // ChangeValue, unlike SetValue, sends no text event, so the new text reaches the list only
    // through the button pressed below. "99" matches neither repair and empties the list.
    window.GetDirWayText()->ChangeValue(L"99");
    wxCommandEvent apply(wxEVT_BUTTON, VRepairMainFrame::IdApply);
    apply.SetEventObject(window.GetApplyButton());
    window.GetApplyButton()->GetEventHandler()->ProcessEvent(apply);
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 0);
    // The filter text is the direction and the way joined by a hyphen; both repairs lie on way 1
    // of direction 12345, so both come back.
    window.GetDirWayText()->ChangeValue(L"12345-1");
    window.GetApplyButton()->GetEventHandler()->ProcessEvent(apply);
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);

    // Sorted by the end column, reversed; the later repair selected.
    for (int click = 0; click < 2; ++click)
    {
        wxListEvent event(wxEVT_LIST_COL_CLICK, VRepairMainFrame::IdRepairList);
        // Columns are counted from 0 here, while the sort state counts from 1 and uses the sign
        // for the direction. The first click on column 4 gives 5, the second -5. Counting from 1
        // leaves 0 free for an unsorted list.
        event.m_col = 4;
        window.GetRepairList()->GetEventHandler()->ProcessEvent(event);
    }
    window.GetRepairList()->SelectById(early);
    // Setting the date sends no event, so the list does not change; the value only has to reach
    // the settings file.
    window.GetDateFrom()->SetValue(wxDateTime(2, wxDateTime::Feb, 2024));
    GetProgramLog().SetLevel(LogLevelDebug);
    Close();
    // The file is read after Close, because that is when the settings are written.
    std::map<std::string, std::string> keys = ReadKeys(ConfigFile(".repair"));
    EXPECT_EQ(keys["DateFrom"], "02.02.2024");
    // Dates are written with the month first: 31 December becomes 12.31.2024. This key shows the
    // order; 02.02.2024 in DateFrom reads the same both ways.
    EXPECT_EQ(keys["DateTo"], "12.31.2024");
    EXPECT_EQ(keys["Checked"], "0");
    EXPECT_EQ(keys["DirWayChecked"], "1");
    EXPECT_EQ(keys["DirWay"], "12345-1");
    EXPECT_EQ(keys["SelectedRoad"], "Все дороги");
    EXPECT_EQ(keys["SelectedRepair"], std::to_string(early));
    EXPECT_EQ(keys["RepairSortType"], "-5");
    EXPECT_EQ(keys["log_debug"], "1");
    // Only the presence of the pane layout is checked, since its text depends on the window
    // library and the sizes of the window.
    EXPECT_FALSE(keys["Layout"].empty());

    // The next start reads them as they were written.
    GetProgramLog().SetLevel(LogLevelInfo);
    // The log level was put back to Info just before, so the Debug level found at the end can only
    // come from the file.
    VRepairMainFrame& again = Open();
    EXPECT_EQ(again.GetDateFrom()->GetValue().Format("%d.%m.%Y").ToStdString(), "02.02.2024");
    EXPECT_EQ(again.GetDateTo()->GetValue().Format("%d.%m.%Y").ToStdString(), "31.12.2024");
    EXPECT_TRUE(again.GetDirWayBox()->GetValue());
    EXPECT_EQ(again.GetDirWayText()->GetValue().ToStdString(wxConvUTF8), "12345-1");
    EXPECT_EQ(again.GetRepairList()->GetSelected()->Id, early);
    // The reversed order is restored from the file, although no column was clicked in this window.
    EXPECT_EQ(again.GetRepairList()->GetSortState(), -5);
    EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelDebug);
}

TEST_F(RepairFrame, ADamagedSettingIsLoggedAndLeavesItsDefault)
{
    AddRepair({2024, 3, 1}, {2024, 3, 5}, 3, 0, 6, 0);
    // A day first, as another program might write it: no month 31.
    std::ofstream(ConfigFile(".repair")) << "DateFrom=31.12.2024\nSelectedRepair=первый\n"
                                            "RepairSortType=99999999999\nChecked=1\n";
    // Each of the three damaged values is to be dropped on its own, without stopping the start.
    VRepairMainFrame& window = Open();
    // A damaged setting is reported in the log alone; a box would hold up the start of the
    // program.
    EXPECT_TRUE(shownBoxes.empty());
    // The default of the start date is the current day.
    EXPECT_EQ(window.GetDateFrom()->GetValue().Format("%d.%m.%Y"), wxDateTime::Today().Format("%d.%m.%Y"));
    // With nothing selected GetSelected still returns a record, one with the id -1, so the id has
    // to be checked before the record is used.
    EXPECT_EQ(window.GetRepairList()->GetSelected()->Id, -1);
    // 99999999999 is a number but above 2147483647, the largest 32-bit integer. It is rejected
    // instead of being cut to some other column, and 0, unsorted, remains.
    EXPECT_EQ(window.GetRepairList()->GetSortState(), 0);
    // The log is read while the window is still open, so the messages have to be on disk by now
    // and not only when the program ends.
    const std::string log = ProgramLogText();
    EXPECT_NE(log.find("Неверная дата в настройке DateFrom: 31.12.2024"), std::string::npos) << log;
    EXPECT_NE(log.find("Неверное значение настройки SelectedRepair: первый"), std::string::npos);
    EXPECT_NE(log.find("Неверное значение настройки RepairSortType: 99999999999"), std::string::npos);
}

TEST_F(RepairFrame, TheReadyFilterInDeveloperModeAndItsFailingQueryGivesTheFiltersBack)
{
    // Set before Open, since the ready box is made together with the window.
    DEVELOPER_MODE::Mutable().SetValue(true);
    const std::int32_t ready = AddRepair({2024, 5, 1}, {2024, 5, 5}, 3, 0, 6, 0);
    AddRepair({2024, 7, 1}, {2024, 7, 5}, 3, 0, 6, 0);
    // The first repair gets a project speed and, with the next line, a ride of 10 June, after its
    // end on 5 May. The July repair has neither a speed nor a later ride and has to drop out of
    // the filter.
    AddProjectSpeed(ready);
    RegisterRide(WriteRide("июнь.c4f", {2024, 6, 10, 9, 0, 0}));
    VRepairMainFrame& window = Open();
    ASSERT_NE(window.GetReadyBox(), nullptr);
    // Sets the box and sends the event of a click, since SetValue alone sends none.
    const auto toggle = [&](bool value)
    {
        window.GetReadyBox()->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, VRepairMainFrame::IdReadyForEstimate);
        event.SetEventObject(window.GetReadyBox());
        window.GetReadyBox()->GetEventHandler()->ProcessEvent(event);
    };
    toggle(true);
    ASSERT_EQ(window.GetRepairList()->GetItemCount(), 1);
    EXPECT_EQ(window.GetRepairList()->GetShown().GetItems()[0]->Id, ready);
    EXPECT_EQ(StatusText(window), "Включен фильтр по доступности оценки :: В списке 1 ремонт");
    // The ready filter replaces the others, so their controls are disabled while it is on. The
    // ready box stays enabled, or the filter could not be switched off again.
    EXPECT_FALSE(window.GetTimeLimitBox()->IsEnabled());
    EXPECT_FALSE(window.GetDateFrom()->IsEnabled());
    EXPECT_TRUE(window.GetReadyBox()->IsEnabled());
    toggle(false);
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);
    // Enabled again although the time limit stays off.
    EXPECT_TRUE(window.GetDateFrom()->IsEnabled());

    // Cutting the connection makes the next query of the filter fail.
    window.GetDatabase()->Disconnect();
    // Needed before the toggle: the failure shows a box, which would otherwise wait for a user.
    VModalDialogRecorder boxes(wxID_OK);
    toggle(true);
    EXPECT_EQ(boxes.GetDialogs().size(), 1u);
    // After the failure the window has to be as before the click: the box unticked, the controls
    // usable and the earlier two rows in the list. Otherwise the ready filter would look switched
    // on over a list it did not make.
    EXPECT_FALSE(window.GetReadyBox()->GetValue());
    EXPECT_TRUE(window.GetReadyBox()->IsEnabled());
    // The element type is spelled out because the controls are of different classes and the
    // compiler could not deduce a common one.
    for (wxWindow* control : std::initializer_list<wxWindow*>{window.GetTimeLimitBox(), window.GetDateFrom(),
                                                               window.GetDateTo(), window.GetDirWayBox(),
                                                               window.GetDirWayText(), window.GetApplyButton()})
        EXPECT_TRUE(control->IsEnabled());
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);
    EXPECT_EQ(StatusText(window), "В списке 2 ремонта");
}

namespace
{
// Sets the cell as its editor leaves it and tells the dialog that it changed.
void SetCell(wxGrid& grid, int row, const std::wstring& text)
{
    // The grid has one column, and each row is one field of the repair. SetCellValue does not
    // report a change, so the event an editor would cause is sent by hand; without it the dialog
    // would not know of the new value.
    grid.SetCellValue(row, 0, text);
    wxGridEvent changed(grid.GetId(), wxEVT_GRID_CELL_CHANGED, &grid, row, 0);
    grid.GetEventHandler()->ProcessEvent(changed);
}

// The repair project dialog, when it is the one shown, gets the steps run inside its modal loop and ends by its
// own buttons; every other box is answered by the answer.
VModalDialogRecorder::Answer DrivingProjectDialog(std::function<void(VRepairGridEdit&)> steps, int answer = wxID_OK)
{
    // The steps are captured by copy, here and in the inner function, because both run after the
    // function that was given them has returned.
    return [steps, answer](wxDialog* shown)
    {
        auto* dialog = dynamic_cast<VRepairGridEdit*>(shown);
        if (dialog == nullptr)
            return answer;
        // The steps are only queued here and run once the dialog is processing events in its modal
        // loop, so that its buttons can end it as they do for a user.
        dialog->CallAfter(
            [dialog, steps]
            {
                // When the steps saved successfully the dialog has already left its modal loop. If
                // saving was refused it is still modal, and wxID_ABORT ends it, so the test fails
                // on its checks instead of hanging.
                steps(*dialog);
                if (dialog->IsModal())
                    dialog->EndModal(wxID_ABORT);
            });
        // No answer is given for the project dialog, so the recorder leaves it to run its own
        // loop.
        return int(wxID_NONE);
    };
}

// The save button is the one with the id wxID_OK. The event goes to the button and, being a
// command event, passes up to the dialog if the button does not handle it.
void PressSave(VRepairGridEdit& dialog)
{
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    press.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(press);
}

// The titles in the order in which the boxes were shown, so one comparison checks their number,
// their order and that no unexpected box came in between.
std::vector<std::string> Titles(const std::vector<VShownDialog>& boxes)
{
    std::vector<std::string> titles;
    for (const VShownDialog& box : boxes)
        titles.push_back(box.title.ToStdString(wxConvUTF8));
    return titles;
}

// The third argument names the state bits to touch and the second, 0, clears them. The focus is
// cleared along with the selection.
void Deselect(wxListCtrl& list)
{
    for (long row = 0; row < list.GetItemCount(); ++row)
        list.SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

// Selects the row of the ride in the list, alone.
void SelectRide(VFileListCtrl& list, const std::string& name)
{
    // Earlier selections are cleared first because the list may hold several. If no shown ride has
    // the name, nothing is selected and no error is given.
    Deselect(list);
    const auto& shown = list.GetShown().GetItems();
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (WStringToUtf8(shown[row]->GetName()) == name)
            list.SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}
} // namespace

TEST_F(RepairFrame, ARepairAddedAndChangedThroughTheDialogIsSelectedWithItsRides)
{
    // Another repair exists and is selected first, so that the selection and the ride lists have
    // to move to the new one to pass.
    const std::int32_t other = AddRepair({2024, 7, 1}, {2024, 7, 9}, 7, 0, 8, 0);
    WriteRidesAroundRepair();
    // The row is inserted or updated by its id, so the statement works whether or not an earlier
    // test left a gradient 1. The dialog needs at least one gradient to choose.
    Exec("update or insert into enu_manage_uklon (id, name, uklon) values (1, 'Равнинный', 0) matching (id)");
    VRepairMainFrame& window = Open();
    window.GetRepairList()->SelectById(other);
    // Asserted before front() is called below, which is undefined on an empty list.
    ASSERT_FALSE(window.GetRulingGradients().empty());
    ASSERT_FALSE(window.GetWayCategories().empty());
    const std::wstring category = window.GetWayCategories().front();
    const std::wstring gradient = window.GetRulingGradients().front();
    wxString title;
    {
        VModalDialogRecorder boxes(DrivingProjectDialog(
            [&](VRepairGridEdit& dialog)
            {
                title = dialog.GetTitle();
                wxGrid& grid = *dialog.GetGrid();
                using Row = VRepairGridEdit::Row;
                // The direction is set before the way, since the ways to choose from belong to a
                // direction.
                SetCell(grid, Row::DirectionRow, L"12345 (Москва - Петушки)");
                SetCell(grid, Row::WayRow, L"1");
                SetCell(grid, Row::StartDateRow, L"10.05.2024");
                SetCell(grid, Row::EndDateRow, L"20.05.2024");
                SetCell(grid, Row::CategoryBeforeRow, category);
                SetCell(grid, Row::CategoryAfterRow, category);
                SetCell(grid, Row::SpeedRow, L"120");
                SetCell(grid, Row::GradientRow, gradient);
                SetCell(grid, Row::PmsRow, L"7");
                // The section and the dates are those of AddRepairWithRides, 3 km to 6 km from
                // 10.05 to 20.05, so the same split of the rides is expected.
                for (const auto& [row, text] : {std::pair{Row::StartKmRow, L"3"}, std::pair{Row::StartMRow, L"0"},
                                               std::pair{Row::EndKmRow, L"6"}, std::pair{Row::EndMRow, L"0"}})
                    SetCell(grid, row, text);
                // Pressed inside the modal loop; a successful save closes the dialog and lets
                // SendMenu below return.
                PressSave(dialog);
            }));
        SendMenu(window, VRepairMainFrame::IdAddRepair);
        EXPECT_EQ(Titles(boxes.GetDialogs()), std::vector<std::string>{"Добавление ремонта"});
    }
    EXPECT_EQ(title, wxString::FromUTF8("Добавление ремонта"));
    // The new repair is taken to be the one with the highest id. The next check stops the test if
    // that is still the old one, which would mean nothing was saved.
    const std::int32_t added = static_cast<std::int32_t>(Number("select max(id) from repair_project"));
    ASSERT_NE(added, other);
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);
    EXPECT_EQ(window.GetRepairList()->GetSelected()->Id, added);
    EXPECT_EQ(StatusText(window), "В списке 2 ремонта");
    // The ride lists are those of the new repair, not of the one selected before.
    EXPECT_EQ(Rides(*window.GetRidesBefore()), (std::vector<std::string>{"апрель.c4f", "в ту же минуту.c4f"}));
    EXPECT_EQ(Rides(*window.GetRidesAfter()), (std::vector<std::string>{"в день конца.c4f", "июнь.c4f"}));

    // Changed: the dialog shows the selected repair; its row is changed and stays selected.
    std::wstring shownPms;
    {
        VModalDialogRecorder boxes(DrivingProjectDialog(
            [&](VRepairGridEdit& dialog)
            {
                title = dialog.GetTitle();
                // Read before the cell is changed, to prove that the dialog was filled from the
                // selected repair.
                shownPms = dialog.GetGrid()->GetCellValue(VRepairGridEdit::PmsRow, 0).ToStdWstring();
                SetCell(*dialog.GetGrid(), VRepairGridEdit::PmsRow, L"44");
                PressSave(dialog);
            }));
        SendMenu(window, VRepairMainFrame::IdEditRepair);
    }
    EXPECT_EQ(title, wxString::FromUTF8("Изменение ремонта"));
    EXPECT_EQ(shownPms, L"7");
    EXPECT_EQ(Number("select cast(pms as integer) from repair_project where id = " + std::to_string(added)), 44);
    EXPECT_EQ(window.GetRepairList()->GetSelected()->Id, added);
    // Only the first two characters are compared, since the text of the number may go on with
    // decimals.
    EXPECT_EQ(window.GetRepairList()->GetSelected()->Pms.substr(0, 2), L"44");
    // Saving a change must not lose the ride lists of the repair that stays selected.
    EXPECT_EQ(Rides(*window.GetRidesAfter()), (std::vector<std::string>{"в день конца.c4f", "июнь.c4f"}));

    // A cancelled dialog changes nothing; without a selected repair there is nothing to change.
    {
        // One recorder covers both commands: the cancelled dialog comes first in its list, the
        // error box second.
        VModalDialogRecorder boxes(wxID_CANCEL);
        SendMenu(window, VRepairMainFrame::IdAddRepair);
        // The row is deselected only after the cancelled dialog, so that the next command meets an
        // empty selection.
        Deselect(*window.GetRepairList());
        SendMenu(window, VRepairMainFrame::IdEditRepair);
        ASSERT_EQ(Titles(boxes.GetDialogs()), (std::vector<std::string>{"Добавление ремонта", "Ошибка"}));
        EXPECT_EQ(boxes.GetDialogs()[1].message, wxString::FromUTF8("Должен быть выделен ремонт"));
    }
    EXPECT_EQ(Number("select count(*) from repair_project"), 2);
}

TEST_F(RepairFrame, ARepairChangedThroughTheDialogKeepsTheFractionsOfItsMetres)
{
    // The metres are chosen to tell cutting from rounding: 999.7 is shown as 999 when cut but
    // would be 1000 when rounded.
    const std::int32_t repair = AddRepair({2024, 7, 1}, {2024, 7, 9}, 3, 250.4f, 6, 999.7f);
    VRepairMainFrame& window = Open();
    window.GetRepairList()->SelectById(repair);
    // The list shows whole metres, cut.
    EXPECT_EQ(window.GetRepairList()->OnGetItemText(0, 5), wxString::FromUTF8("3 км 250 м"));
    EXPECT_EQ(window.GetRepairList()->OnGetItemText(0, 6), wxString::FromUTF8("6 км 999 м"));
    std::wstring startShown;
    std::wstring endShown;
    {
        VModalDialogRecorder boxes(DrivingProjectDialog(
            [&](VRepairGridEdit& dialog)
            {
                // The cells have to show 250.4 and 999.7. If the dialog took the whole metres of
                // the list, saving any other field would quietly turn 250.4 into 250.
                startShown = dialog.GetGrid()->GetCellValue(VRepairGridEdit::StartMRow, 0).ToStdWstring();
                endShown = dialog.GetGrid()->GetCellValue(VRepairGridEdit::EndMRow, 0).ToStdWstring();
                // Only this cell is changed, so any difference in the metres would come from the
                // dialog itself.
                SetCell(*dialog.GetGrid(), VRepairGridEdit::PmsRow, L"12");
                PressSave(dialog);
            }));
        SendMenu(window, VRepairMainFrame::IdEditRepair);
        EXPECT_EQ(Titles(boxes.GetDialogs()), std::vector<std::string>{"Изменение ремонта"});
    }
    EXPECT_EQ(startShown, L"250.4");
    EXPECT_EQ(endShown, L"999.7");
    const std::string where = " from repair_project where id = " + std::to_string(repair);
    EXPECT_EQ(Number("select cast(pms as integer)" + where), 12);
    // A float holds 250.4 only approximately. Multiplied by 1000 and rounded it gives exactly
    // 250400, which can be compared as an integer and still shows a lost fraction.
    EXPECT_EQ(Number("select cast(round(start_m * 1000, 0) as integer)" + where), 250400);
    EXPECT_EQ(Number("select cast(round(end_m * 1000, 0) as integer)" + where), 999700);
    // The record in the list has to keep the fractions too, since the next edit starts from it.
    const auto& saved = window.GetRepairList()->GetSelected()->Section;
    EXPECT_FLOAT_EQ(saved.start.m, 250.4f);
    EXPECT_FLOAT_EQ(saved.end.m, 999.7f);
}

TEST_F(RepairFrame, TheProjectDataEditorOpensForTheSelectedRepairOnly)
{
    const std::int32_t repair = AddRepair({2024, 7, 1}, {2024, 7, 9}, 7, 0, 8, 0);
    VRepairMainFrame& window = Open();
    window.GetRepairList()->SelectById(repair);
    // The same recorder cancels the editor opened for the selected repair and the error box that
    // follows once the selection is gone.
    VModalDialogRecorder boxes(wxID_CANCEL);
    SendMenu(window, VRepairMainFrame::IdEditProjectData);
    Deselect(*window.GetRepairList());
    SendMenu(window, VRepairMainFrame::IdEditProjectData);
    ASSERT_EQ(Titles(boxes.GetDialogs()), (std::vector<std::string>{"Редактор проектных данных", "Ошибка"}));
    EXPECT_EQ(boxes.GetDialogs()[1].message, wxString::FromUTF8("Должен быть выделен ремонт"));
}

TEST_F(RepairFrame, TheEstimateIsDeletedOnlyForASelectedRepairAndOnlyWhenTheStatementSucceeded)
{
    const std::int32_t repair = AddRepairWithRides();
    AddEstimate(repair, RegisterRide(rides.Path() / "апрель.c4f"), RegisterRide(rides.Path() / "июнь.c4f"),
                "2024-06-05 10:00:00");
    VRepairMainFrame& window = Open();
    // Counted in the database itself, so the checks do not depend on what the list shows.
    const auto estimates = [this] { return Number("select count(*) from repair_estim"); };

    // No repair selected: said so, nothing deleted.
    {
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(window, VRepairMainFrame::IdDeleteEstimate);
        ASSERT_EQ(Titles(boxes.GetDialogs()), std::vector<std::string>{"Ошибка"});
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("Должен быть выделен ремонт"));
    }
    EXPECT_EQ(estimates(), 1);

    window.GetRepairList()->SelectById(repair);
    // The record is kept across the following steps to see that a failed deletion leaves it alone
    // and a successful one clears this same object.
    const auto record = window.GetRepairList()->GetSelected();
    ASSERT_TRUE(record->IsInBase);
    // The server refuses the deletion: its error is shown and the row still shows the estimate.
    Exec("create trigger keep_estimate for repair_estim before delete as declare x integer; begin x = 1 / 0; end");
    {
        // The trigger divides by zero before the row is removed, so the server rejects the
        // statement itself. The message has to carry both the statement and the cause given by the
        // server.
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(window, VRepairMainFrame::IdDeleteEstimate);
        ASSERT_EQ(Titles(boxes.GetDialogs()), std::vector<std::string>{"Ошибка"});
        const std::string message = boxes.GetDialogs()[0].message.ToStdString(wxConvUTF8);
        EXPECT_NE(message.find("delete from repair_estim where repair_project_id = ?"), std::string::npos) << message;
        EXPECT_NE(message.find("divide by zero"), std::string::npos) << message;
    }
    // Removed so that the second attempt can succeed.
    Exec("drop trigger keep_estimate");
    EXPECT_EQ(estimates(), 1);
    EXPECT_TRUE(record->IsInBase);
    EXPECT_EQ(record->FileAfter.GetName(), L"июнь.c4f");
    // The failed statement must not leave its transaction open, where it could go on holding the
    // row.
    EXPECT_EQ(window.GetDatabase()->GetOpenTransactionCount(), 0u);

    {
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(window, VRepairMainFrame::IdDeleteEstimate);
        ASSERT_EQ(Titles(boxes.GetDialogs()), std::vector<std::string>{"Сообщение"});
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("Оценка ремонта удалена"));
    }
    EXPECT_EQ(estimates(), 0);
    // The sections stored with the estimate have to go as well, or rows without an estimate would
    // remain.
    EXPECT_EQ(Number("select count(*) from repair_sections"), 0);
    // The pointers are compared: the selected record is the same object as before, now emptied of
    // its date and its rides.
    EXPECT_EQ(window.GetRepairList()->GetSelected(), record);
    EXPECT_FALSE(record->IsInBase);
    EXPECT_TRUE(record->EstimateDate.empty());
    EXPECT_TRUE(record->FileBefore.GetName().empty());
    EXPECT_TRUE(record->FileAfter.GetName().empty());
    // The reloaded list agrees.
    EXPECT_FALSE(window.GetRepairList()->GetAll().GetItems().front()->IsInBase);
}

TEST_F(RepairFrame, TheEstimateStoredInARideAfterIsSavedAsAPageAndOpened)
{
    const std::int32_t repair = AddRepairWithRides();
    {
        // The data set lives in its own block, so it is gone before the window reads the file.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(rides.Path() / "июнь.c4f"), VFileOpenMode::ReadWrite));
        // The angle brackets test the escaping: unescaped, "<после ремонта>" would be read as a
        // tag and vanish from the page.
        data.GetRepairEstimation().tree.SetString(L"grk.note", L"участок <после ремонта>");
        // The tree was changed in place, so the parameter is marked as changed before the file is
        // saved.
        data.MarkChanged(PRM_REPAIR_ESTIMATION);
        ASSERT_TRUE(data.Save(L""));
    }
    // The desktop's open command: records the path it was given.
    TempFolder bin;
    const std::filesystem::path opened = bin.Path() / "opened";
    // The script writes to a temporary name and then renames the file. The test waits for "opened"
    // to appear, and the rename ensures that it is complete by then.
    const std::filesystem::path opener =
        bin.Write("xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.string() + ".tmp\"\nmv \"" +
                                  opened.string() + ".tmp\" \"" + opened.string() + "\"\n");
    // The script has to be executable to be found and started as a command.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    const std::string path = std::getenv("PATH");
    // The folder is put at the front, so this xdg-open is found before that of the desktop, while
    // the other commands stay reachable.
    setenv("PATH", (bin.Path().string() + ":" + path).c_str(), 1);

    VRepairMainFrame& window = Open();
    window.GetRepairList()->SelectById(repair);
    window.FillRideLists();
    // This ride has no estimate in it, so the command has to end with an error before it asks for
    // a file name.
    SelectRide(*window.GetRidesAfter(), "в день конца.c4f");
    {
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(window, VRepairMainFrame::IdSaveEstimateHtml);
        ASSERT_EQ(Titles(boxes.GetDialogs()), std::vector<std::string>{"Ошибка"});
        EXPECT_EQ(boxes.GetDialogs()[0].message, wxString::FromUTF8("В файле отсутствует оценка ремонта"));
    }

    SelectRide(*window.GetRidesAfter(), "июнь.c4f");
    const std::filesystem::path page = bin.Path() / "оценка июня.html";
    wxString proposedFolder;
    wxString proposedName;
    {
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
                {
                    // What the dialog proposes is noted before the path is replaced by one in the
                    // test folder.
                    proposedFolder = chooser->GetDirectory();
                    proposedName = chooser->GetFilename();
                    chooser->SetPath(wxString(platform::ToWide(page)));
                }
                return int(wxID_OK);
            });
        SendMenu(window, VRepairMainFrame::IdSaveEstimateHtml);
        // The file dialog is the only box: a successful save opens the page without a further
        // message.
        EXPECT_EQ(Titles(boxes.GetDialogs()), std::vector<std::string>{"Сохранить отчет..."});
    }
    // The proposed name is that of the ride without its extension, with "_repair.html" added.
    EXPECT_EQ(proposedName, wxString::FromUTF8("июнь_repair.html"));
    EXPECT_EQ(proposedFolder.ToStdWstring(), VDirectory::Instance().GetReportDir().GetFullName());
    std::ifstream in(page, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("Оценка ремонта в файле июнь.c4f"), std::string::npos) << text;
    EXPECT_NE(text.find("участок &lt;после ремонта&gt;"), std::string::npos) << text;
    // The opener is a separate process and may finish after the command has returned, so the test
    // waits for its file while events go on being handled.
    EXPECT_TRUE(PumpEventsUntil([&] { return std::filesystem::exists(opened); }));
    // Restored only after the opener has left its file, since it needs the changed PATH to be
    // found.
    setenv("PATH", path.c_str(), 1);
    std::ifstream openedIn(opened);
    // The page name holds a space and Cyrillic letters, so equality shows that the path arrived as
    // one unbroken argument.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(openedIn), {}), page.string());
}

TEST_F(RepairFrame, TheXmlImportRefreshesTheRepairList)
{
    AddRepair({2024, 3, 1}, {2024, 3, 5}, 3, 0, 6, 0);
    VRepairMainFrame& window = Open();
    ASSERT_EQ(window.GetRepairList()->GetItemCount(), 1);
    TempFolder folder;
    // The file holds one command: a question to confirm and the statement to run if the answer is
    // yes. The statement adds a second repair, 10 km to 12 km.
    const std::filesystem::path file = folder.Write(
        "ремонты.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<import><command confirm=\"Добавить ремонт?\" "
                       "sql=\"insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, "
                       "end_date) values (1, 10, 0, 12, 0, '2024-05-01', '2024-05-09')\"/></import>\n");
    {
        VModalDialogRecorder boxes(
            [&](wxDialog* shown)
            {
                if (auto* chooser = dynamic_cast<wxFileDialog*>(shown))
                    chooser->SetPath(wxString(platform::ToWide(file)));
                // The file dialog is accepted with OK, the question with Yes; each gets the answer
                // its own buttons would give.
                return dynamic_cast<wxFileDialog*>(shown) != nullptr ? int(wxID_OK) : int(wxID_YES);
            });
        SendMenu(window, VRepairMainFrame::IdImportXml);
        EXPECT_EQ(Titles(boxes.GetDialogs()), (std::vector<std::string>{"Открыть файл...", "Подтверждение"}));
    }
    // The new row appears without a restart, so the import itself has to reload the list and the
    // status text.
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);
    EXPECT_EQ(StatusText(window), "В списке 2 ремонта");
}
