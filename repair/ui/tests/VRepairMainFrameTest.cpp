// The main window of the repair program as the application makes it, over the suite database of the real server
// and a data folder of test-kit rides: its panes and menus, the repair list and the rides before and after the
// selected repair, the settings written on close and read at the next start, a damaged setting, and the filter
// of repairs ready for evaluation.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "admin/mainframe/VFileListCtrl.h"
#include "admin/mainframe/VListTrails.h"
#include "admin/mainframe/tests/AdminFrameDriving.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "repair/ui/VRepairApp.h"
#include "repair/ui/VRepairListCtrl.h"
#include "repair/ui/tests/RepairTestData.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"

namespace
{
// The names of the rides shown in the list, or of the selected ones, in the order of names.
std::vector<std::string> Rides(const VFileListCtrl& list, bool selectedOnly = false)
{
    std::vector<std::string> names;
    const auto& shown = list.GetShown().GetItems();
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (!selectedOnly || list.GetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED) != 0)
            names.push_back(WStringToUtf8(shown[row]->GetName()));
    std::sort(names.begin(), names.end());
    return names;
}

// The menu command sent to the frame as the choice of its item sends it.
void SendMenu(wxFrame& frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

// Everything the program wrote into its logs.
std::string ProgramLogText()
{
    std::string text;
    const auto folder = platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("repair["))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), {});
        }
    return text;
}

std::string StatusText(wxFrame& frame)
{
    return frame.GetStatusBar()->GetStatusText(0).ToStdString(wxConvUTF8);
}
} // namespace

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
    static void TearDownTestSuite()
    {
        RepairDb::TearDownTestSuite();
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        RepairDb::SetUp();
        EnsureWxStarted();
        const auto settings = VTestDbSettings::FromEnvironment();
        SetApplicationDbAccount({settings.user, settings.password});
        std::filesystem::create_directories(ConfigFile(""));
        std::filesystem::remove(ConfigFile(".repair"));
        std::ofstream(ConfigFile(".databases")) << "Database=Тестовая;" << settings.server << ";" << SuitePath()
                                                << ";" << rides.Path().string() << ";2147483647;2147483647\n";
    }
    void TearDown() override
    {
        Close();
        DEVELOPER_MODE::Mutable().SetValue(false);
        RepairDb::TearDown();
    }

    VRepairMainFrame& Open()
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame.reset(CreateRepairMainFrame());
        frame->Show();
        PumpEvents();
        shownBoxes = boxes.GetDialogs();
        return *frame;
    }
    void Close()
    {
        frame.reset();
        PumpEvents();
    }

    // The rides of the data folder around a repair of 3 km to 6 km, its works from 10.05.2024 10:30 (the start
    // day as the database keeps it, 00:00) to 20.05.2024.
    std::int32_t AddRepairWithRides()
    {
        const std::int32_t repair = AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
        WriteRide("апрель.c4f", {2024, 4, 2, 8, 0, 0});
        WriteRide("в ту же минуту.c4f", {2024, 5, 10, 0, 0, 59});
        WriteRide("минутой позже.c4f", {2024, 5, 10, 0, 1, 0});
        WriteRide("в день конца.c4f", {2024, 5, 20, 0, 0, 30});
        WriteRide("июнь.c4f", {2024, 6, 3, 9, 0, 0});
        return repair;
    }

    static inline TempFolder* home = nullptr;
    std::unique_ptr<VRepairMainFrame> frame;
    std::vector<VShownDialog> shownBoxes;
};

TEST_F(RepairFrame, OpensOnTheDatabaseWithItsPanesTheRepairsAndOnlyTheBuiltCommands)
{
    AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    AddRepair({2024, 7, 1}, {2024, 7, 9}, 7, 0, 8, 0);
    Exec("delete from enu_manage_uklon");
    Exec("insert into enu_manage_uklon (id, name, uklon) values (1, 'Равнинный', 0)");
    Exec("insert into enu_manage_uklon (id, name, uklon) values (2, 'Горный', 12)");
    VRepairMainFrame& window = Open();
    EXPECT_TRUE(shownBoxes.empty());
    ASSERT_TRUE(window.GetDatabase()->IsConnected());
    EXPECT_NE(window.GetTitle().ToStdString(wxConvUTF8).find("Оценка ремонтов "), std::string::npos);
    EXPECT_NE(window.GetTitle().ToStdString(wxConvUTF8).find("[Тестовая]"), std::string::npos);
    for (const char* pane : {"RepairListCtrl", "TrailBeforeList", "TrailAfterList", "LogText"})
        EXPECT_TRUE(window.GetPaneManager().GetPane(pane).IsShown()) << pane;
    EXPECT_TRUE(window.GetRepairList()->IsShownOnScreen());
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);
    EXPECT_EQ(StatusText(window), "В списке 2 ремонтов");
    // Without a settings file both filters are off, their controls disabled, the road is every road.
    EXPECT_FALSE(window.GetTimeLimitBox()->GetValue());
    EXPECT_FALSE(window.GetDateFrom()->IsEnabled());
    EXPECT_FALSE(window.GetDirWayText()->IsEnabled());
    EXPECT_FALSE(window.GetApplyButton()->IsEnabled());
    EXPECT_EQ(window.GetSelectedRoad(), L"Все дороги");
    EXPECT_EQ(window.GetReadyBox(), nullptr);
    // The choice lists of the repair project dialog.
    EXPECT_EQ(window.GetDirectionNames().at(L"12345"), L"12345 (Москва - Петушки)");
    EXPECT_EQ(window.GetWaysByDirection().at(L"12345"), (std::vector<std::wstring>{L"1"}));
    EXPECT_FALSE(window.GetRepairTypes().empty());
    EXPECT_FALSE(window.GetWayCategories().empty());
    EXPECT_EQ(window.GetRulingGradients(), (std::vector<std::wstring>{L"Равнинный", L"Горный (12.000000)"}));
    // The commands of the menus each have their handler; no item stands for a command not there.
    wxMenuBar* bar = window.GetMenuBar();
    for (const int id : {3, 4, 5, 7, 8, 22, 23, 24, 25})
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    for (const int id : {17, 18})
        EXPECT_EQ(bar->FindItem(id), nullptr) << id;
    EXPECT_EQ(window.GetRepairMenu().GetMenuItemCount(), 1u);
    EXPECT_NE(window.GetRepairMenu().FindItem(VRepairMainFrame::IdDeleteRepair), nullptr);
    // "Показать журнал" follows the pane.
    SendMenu(window, VRepairMainFrame::IdToggleLog);
    EXPECT_FALSE(window.GetPaneManager().GetPane("LogText").IsShown());
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(bar->IsChecked(VRepairMainFrame::IdToggleLog));
    SendMenu(window, VRepairMainFrame::IdToggleLog);
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(VRepairMainFrame::IdToggleLog));
}

TEST_F(RepairFrame, TheRideListsOfTheSelectedRepairSplitAtTheMinutesOfItsWorksAndShowItsEstimate)
{
    const std::int32_t repair = AddRepairWithRides();
    VRepairMainFrame& window = Open();
    EXPECT_TRUE(Rides(*window.GetRidesBefore()).empty());
    window.GetRepairList()->SelectById(repair);
    window.FillRideLists();
    window.SelectEstimateRides();
    EXPECT_EQ(Rides(*window.GetRidesBefore()), (std::vector<std::string>{"апрель.c4f", "в ту же минуту.c4f"}));
    EXPECT_EQ(Rides(*window.GetRidesAfter()), (std::vector<std::string>{"в день конца.c4f", "июнь.c4f"}));
    EXPECT_TRUE(Rides(*window.GetRidesBefore(), true).empty());
    // Item 31 waits for a ride before, whatever is selected after.
    window.GetRidesAfter()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxUpdateUIEvent info(VRepairMainFrame::IdRideInfoBefore);
    window.ProcessWindowEvent(info);
    EXPECT_FALSE(info.GetEnabled());
    Close();

    // With an evaluation stored on two of the rides, those are selected when the repair is selected at start.
    const std::int64_t before = RegisterRide(rides.Path() / "апрель.c4f");
    const std::int64_t after = RegisterRide(rides.Path() / "июнь.c4f");
    AddEstimate(repair, before, after, "2024-06-05 10:00:00");
    std::ofstream(ConfigFile(".repair")) << "SelectedRepair=" << repair << "\n";
    VRepairMainFrame& again = Open();
    EXPECT_EQ(again.GetRepairList()->GetSelected()->Id, repair);
    EXPECT_EQ(Rides(*again.GetRidesBefore(), true), (std::vector<std::string>{"апрель.c4f"}));
    EXPECT_EQ(Rides(*again.GetRidesAfter(), true), (std::vector<std::string>{"июнь.c4f"}));
}

TEST_F(RepairFrame, TheFiltersOfTheToolBarRebuildTheListAndClosingWritesThemBack)
{
    const std::int32_t early = AddRepair({2024, 3, 1}, {2024, 3, 5}, 3, 0, 6, 0);
    const std::int32_t late = AddRepair({2024, 8, 1}, {2024, 8, 5}, 3, 500, 6, 0);
    VRepairMainFrame& window = Open();
    window.GetTimeLimitBox()->SetValue(true);
    window.GetDateFrom()->SetValue(wxDateTime(1, wxDateTime::Jun, 2024));
    window.GetDateTo()->SetValue(wxDateTime(31, wxDateTime::Dec, 2024));
    wxCommandEvent check(wxEVT_CHECKBOX, VRepairMainFrame::IdTimeLimit);
    check.SetEventObject(window.GetTimeLimitBox());
    window.GetTimeLimitBox()->GetEventHandler()->ProcessEvent(check);
    EXPECT_TRUE(window.GetDateFrom()->IsEnabled());
    ASSERT_EQ(window.GetRepairList()->GetItemCount(), 1);
    EXPECT_EQ(window.GetRepairList()->GetShown().GetItems()[0]->Id, late);
    EXPECT_EQ(StatusText(window), "В списке 1 ремонтов");

    window.GetTimeLimitBox()->SetValue(false);
    window.GetTimeLimitBox()->GetEventHandler()->ProcessEvent(check);
    window.GetDirWayBox()->SetValue(true);
    wxCommandEvent dirWay(wxEVT_CHECKBOX, VRepairMainFrame::IdDirWayLimit);
    dirWay.SetEventObject(window.GetDirWayBox());
    window.GetDirWayBox()->GetEventHandler()->ProcessEvent(dirWay);
    EXPECT_TRUE(window.GetApplyButton()->IsEnabled());
    window.GetDirWayText()->ChangeValue(L"99");
    wxCommandEvent apply(wxEVT_BUTTON, VRepairMainFrame::IdApply);
    apply.SetEventObject(window.GetApplyButton());
    window.GetApplyButton()->GetEventHandler()->ProcessEvent(apply);
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 0);
    window.GetDirWayText()->ChangeValue(L"12345-1");
    window.GetApplyButton()->GetEventHandler()->ProcessEvent(apply);
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);

    // Sorted by the end column, reversed; the later repair selected.
    for (int click = 0; click < 2; ++click)
    {
        wxListEvent event(wxEVT_LIST_COL_CLICK, VRepairMainFrame::IdRepairList);
        event.m_col = 4;
        window.GetRepairList()->GetEventHandler()->ProcessEvent(event);
    }
    window.GetRepairList()->SelectById(early);
    window.GetDateFrom()->SetValue(wxDateTime(2, wxDateTime::Feb, 2024));
    GetProgramLog().SetLevel(LogLevelDebug);
    Close();
    std::map<std::string, std::string> keys = ReadKeys(ConfigFile(".repair"));
    EXPECT_EQ(keys["DateFrom"], "02.02.2024");
    EXPECT_EQ(keys["DateTo"], "12.31.2024");
    EXPECT_EQ(keys["Checked"], "0");
    EXPECT_EQ(keys["DirWayChecked"], "1");
    EXPECT_EQ(keys["DirWay"], "12345-1");
    EXPECT_EQ(keys["SelectedRoad"], "Все дороги");
    EXPECT_EQ(keys["SelectedRepair"], std::to_string(early));
    EXPECT_EQ(keys["RepairSortType"], "-5");
    EXPECT_EQ(keys["log_debug"], "1");
    EXPECT_FALSE(keys["Layout"].empty());

    // The next start reads them as they were written.
    GetProgramLog().SetLevel(LogLevelInfo);
    VRepairMainFrame& again = Open();
    EXPECT_EQ(again.GetDateFrom()->GetValue().Format("%d.%m.%Y").ToStdString(), "02.02.2024");
    EXPECT_EQ(again.GetDateTo()->GetValue().Format("%d.%m.%Y").ToStdString(), "31.12.2024");
    EXPECT_TRUE(again.GetDirWayBox()->GetValue());
    EXPECT_EQ(again.GetDirWayText()->GetValue().ToStdString(wxConvUTF8), "12345-1");
    EXPECT_EQ(again.GetRepairList()->GetSelected()->Id, early);
    EXPECT_EQ(again.GetRepairList()->GetSortState(), -5);
    EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelDebug);
}

TEST_F(RepairFrame, ADamagedSettingIsLoggedAndLeavesItsDefault)
{
    AddRepair({2024, 3, 1}, {2024, 3, 5}, 3, 0, 6, 0);
    // A day first, as another program might write it: no month 31.
    std::ofstream(ConfigFile(".repair")) << "DateFrom=31.12.2024\nSelectedRepair=первый\n"
                                            "RepairSortType=99999999999\nChecked=1\n";
    VRepairMainFrame& window = Open();
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_EQ(window.GetDateFrom()->GetValue().Format("%d.%m.%Y"), wxDateTime::Today().Format("%d.%m.%Y"));
    EXPECT_EQ(window.GetRepairList()->GetSelected()->Id, -1);
    EXPECT_EQ(window.GetRepairList()->GetSortState(), 0);
    const std::string log = ProgramLogText();
    EXPECT_NE(log.find("Неверная дата в настройке DateFrom: 31.12.2024"), std::string::npos) << log;
    EXPECT_NE(log.find("Неверное значение настройки SelectedRepair: первый"), std::string::npos);
    EXPECT_NE(log.find("Неверное значение настройки RepairSortType: 99999999999"), std::string::npos);
}

TEST_F(RepairFrame, TheReadyFilterInDeveloperModeAndItsFailingQueryGivesTheFiltersBack)
{
    DEVELOPER_MODE::Mutable().SetValue(true);
    const std::int32_t ready = AddRepair({2024, 5, 1}, {2024, 5, 5}, 3, 0, 6, 0);
    AddRepair({2024, 7, 1}, {2024, 7, 5}, 3, 0, 6, 0);
    AddProjectSpeed(ready);
    RegisterRide(WriteRide("июнь.c4f", {2024, 6, 10, 9, 0, 0}));
    VRepairMainFrame& window = Open();
    ASSERT_NE(window.GetReadyBox(), nullptr);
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
    EXPECT_EQ(StatusText(window), "Включен фильтр по доступности оценки :: В списке 1 ремонтов");
    EXPECT_FALSE(window.GetTimeLimitBox()->IsEnabled());
    EXPECT_FALSE(window.GetDateFrom()->IsEnabled());
    EXPECT_TRUE(window.GetReadyBox()->IsEnabled());
    toggle(false);
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);
    // Enabled again although the time limit stays off.
    EXPECT_TRUE(window.GetDateFrom()->IsEnabled());

    window.GetDatabase()->Disconnect();
    VModalDialogRecorder boxes(wxID_OK);
    toggle(true);
    EXPECT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_FALSE(window.GetReadyBox()->GetValue());
    EXPECT_TRUE(window.GetReadyBox()->IsEnabled());
    for (wxWindow* control : std::initializer_list<wxWindow*>{window.GetTimeLimitBox(), window.GetDateFrom(),
                                                               window.GetDateTo(), window.GetDirWayBox(),
                                                               window.GetDirWayText(), window.GetApplyButton()})
        EXPECT_TRUE(control->IsEnabled());
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 2);
    EXPECT_EQ(StatusText(window), "В списке 2 ремонтов");
}
