// The main window of the report program as the application makes it, over the suite database of the real server
// with test-kit rides registered and a repair: its panes, pages, lists and menus, the ride list's pop-up menu with
// its actions, the ways modes, the settings written on close and read at the next start, damaged settings, and
// report forms built over a road, over a route made through the window's commands, over a station ride and from a
// saved package.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/textdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/StationRides.h"
#include "calclib/options/VBuildReportOptions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "report/ui/VReportApp.h"
#include "report/ui/VReportCommands.h"
#include "report/ui/VReportDatabase.h"
#include "report/ui/VReportPackages.h"
#include "report/ui/VReportSelectionLists.h"
#include "report/ui/VReportWindowState.h"
#include "report/ui/VReportRoadTree.h"
#include "report/ui/VUserRouteDialogs.h"
#include "report/ui/VUserRouteTree.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/lists/VRepairListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/lists/tests/AdminFrameDriving.h"
#include "uilib/lists/tests/RepairTestData.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VReportTemplateTree.h"
#include "uilib/trees/VStationTree.h"
#include "uilib/trees/VTree.h"

namespace
{
void SendMenu(wxFrame& frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

std::string ProgramLogText()
{
    std::string text;
    const auto folder = platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("report["))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), {});
        }
    return text;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The selection as the document shows it and the numbers of way sections and rides of its queries.
const char* const SelectionTemplate =
    "<root><report name=\"Выборка\" group=\"Проверка\" out_file=\"выборка.xml\">"
    "<sel desc=\"%WAY_SECTIONS_DESCRIPTION%\" from=\"%START_DATE%\"/>"
    "<query sql=\"select count(*) as n from (%SQL_WAY_SECTIONS%)\"><sections>%N%</sections></query>"
    "<query sql=\"select count(*) as n from (%SQL_TRAILS%)\"><trails>%N%</trails></query>"
    "</report></root>";

// The station ride as the document shows it; the main ways' parameters stay unset.
const char* const StationTemplate =
    "<root><report name=\"Проезд по станции\" group=\"Станции\" filter=\"station\" out_file=\"станция.xml\">"
    "<ride st=\"%st_name%\" park=\"%park_name%\" way=\"%way_name%\" from=\"%START_DATE%\"/></report></root>";

// A right click at the point of the list, as the user makes it.
void RightClick(wxWindow& list, const wxPoint& point)
{
    wxMouseEvent click(wxEVT_RIGHT_DOWN);
    click.SetId(list.GetId());
    click.SetEventObject(&list);
    click.SetPosition(point);
    list.SetFocus();
    list.GetEventHandler()->ProcessEvent(click);
}

std::filesystem::path FolderPath(const VFileName& folder)
{
    return platform::ToPath(folder.GetFullName());
}

// Closes the pop-up menu while it is shown, as Escape does, but without the keyboard of the shared test display:
// a key sent there reaches whichever window holds the focus or a grab. The GTK call is looked up in the library
// the toolkit has loaded; a menu that is not shown (its grab refused) is left as it is.
void CloseShownMenu(wxMenu& menu)
{
    using Popdown = void (*)(void* gtkMenu);
    if (auto* popdown = reinterpret_cast<Popdown>(::dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
        popdown != nullptr && menu.m_menu != nullptr)
        popdown(menu.m_menu);
}

void PressOk(wxDialog& dialog)
{
    dialog.Show();
    PumpEvents();
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(press);
    dialog.Hide();
}

// A key press on the routes tree, as the user makes it.
void PressKey(wxWindow& tree, int key)
{
    wxKeyEvent press(wxEVT_KEY_DOWN);
    press.m_keyCode = key;
    press.SetEventObject(&tree);
    tree.GetEventHandler()->ProcessEvent(press);
}

wxTreeItemId ChildOf(const wxTreeCtrl& tree, const wxTreeItemId& item, const wxString& text)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        if (tree.GetItemText(child) == text)
            return child;
    return {};
}
} // namespace

class ReportFrame : public RepairDb
{
protected:
    static void SetUpTestSuite()
    {
        // The settings and log folders of this process alone, before the folders are first asked for: one home for
        // every suite of the process, as the folders stay those of their first use.
        static const TempFolder home;
        setenv("HOME", home.Path().c_str(), 1);
        RepairDb::SetUpTestSuite();
    }

    void SetUp() override
    {
        RepairDb::SetUp();
        EnsureWxStarted();
        const auto settings = VTestDbSettings::FromEnvironment();
        SetApplicationDbAccount({settings.user, settings.password});
        std::filesystem::create_directories(ConfigFile(""));
        std::filesystem::remove(ConfigFile(".report"));
        WriteTestDescriptions(ConfigFile(".databases"), "Database=Тестовая;" + settings.server + ";" + SuitePath() +
                                                            ";" + rides.Path().string() + ";2147483647;2147483647\n");
    }
    void TearDown() override
    {
        Close();
        RepairDb::TearDown();
    }

    VReportMainFrame& Open()
    {
        VModalDialogRecorder boxes(wxID_CANCEL);
        frame.reset(CreateReportMainFrame());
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
    void WriteSettings(const std::string& text) { std::ofstream(ConfigFile(".report")) << text; }
    // The user's template of the selection; documents go into the documents folder and are opened by a command.
    void InstallTemplate()
    {
        const auto templates = FolderPath(VDirectory::Instance().GetTemplateDir());
        std::filesystem::create_directories(templates);
        std::ofstream(templates / "выборка.xml") << SelectionTemplate;
        std::ofstream(templates / "станция.xml") << StationTemplate;
    }
    void SetReportOptions()
    {
        std::filesystem::remove_all(documents);
        std::filesystem::create_directories(documents);
        VBuildReportOptions& options = VBuildReportOptions::Instance();
        options.SetDefaults();
        options.GetVar(L"SAVE_MODE").SetValue(L"В произвольную папку");
        options.GetVar(L"SAVE_FOLDER").SetValue(platform::ToWide(documents));
        options.GetVar(L"REPORT_FILE_FORMAT").SetValue(L"XML");
        options.GetVar(L"OPEN_MODE").SetValue(L"Произвольная команда");
        options.GetVar(L"OPEN_COMMAND").SetValue(L"touch \"%f.opened\"");
    }
    // The menu command with every box answered OK; the document it made.
    std::string BuildThrough(int command, const char* document = "выборка.xml")
    {
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(*frame, command);
        PumpEvents();
        for (const VShownDialog& box : boxes.GetDialogs())
            ADD_FAILURE() << box.message.ToStdString(wxConvUTF8);
        return ReadFile(documents / document);
    }
    void SelectTemplate(const wchar_t* groupName = L"Проверка", const wchar_t* name = L"Выборка")
    {
        VReportTemplateTree& tree = *frame->GetTemplateTree();
        const wxTreeItemId group = ChildOf(tree, tree.GetRootItem(), groupName);
        ASSERT_TRUE(group.IsOk());
        const wxTreeItemId item = ChildOf(tree, group, name);
        ASSERT_TRUE(item.IsOk());
        tree.SelectItem(item);
        PumpEvents();
        ASSERT_TRUE(tree.GetCurrentTemplate());
    }
    void SelectPage(VReportMainFrame::Page page)
    {
        frame->GetLists().GetNotebook()->SetSelection(page);
        PumpEvents();
        ASSERT_EQ(frame->GetLists().GetCurrentPage(), page);
    }
    std::string Settings() { return ReadFile(ConfigFile(".report")); }

    TempFolder folder;
    const std::filesystem::path documents = folder.Path() / "мои документы";
    std::unique_ptr<VReportMainFrame> frame;
    std::vector<VShownDialog> shownBoxes;
};

TEST_F(ReportFrame, OpensOnTheDatabaseWithThePanesPagesAndListsOfTheMainWays)
{
    AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    RegisterRide(WriteRide("апрель.c4f", {2024, 4, 2, 8, 0, 0}));
    RegisterRide(WriteRide("июнь.c4f", {2024, 6, 3, 9, 0, 0}));
    VReportMainFrame& window = Open();
    EXPECT_TRUE(shownBoxes.empty()) << shownBoxes.front().message;
    ASSERT_TRUE(window.GetDatabase().IsConnected());
    const std::string title = window.GetTitle().ToStdString(wxConvUTF8);
    EXPECT_TRUE(title.starts_with("Отчетные формы ")) << title;
    EXPECT_NE(title.find("[Тестовая]"), std::string::npos) << title;
    EXPECT_TRUE(window.GetIcon().IsOk());
    EXPECT_EQ(window.GetState().GetWaysMode(), VReportMainFrame::MainWays);
    for (const std::wstring& pane : VReportMainFrame::MainWaysPanes)
        EXPECT_TRUE(window.GetPaneManager().GetPane(pane).IsShown()) << pane;
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"StationTree").IsShown());
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"TrailListCtrlStw").IsShown());
    wxAuiNotebook* pages = window.GetLists().GetNotebook();
    ASSERT_EQ(pages->GetPageCount(), 4u);
    EXPECT_EQ(pages->GetPageText(0), L"Направления и пути");
    EXPECT_EQ(pages->GetPageText(1), L"Дороги и дистанции");
    EXPECT_EQ(pages->GetPageText(2), L"Ремонты");
    EXPECT_EQ(pages->GetPageText(3), L"Маршруты");
    EXPECT_EQ(window.GetLists().GetCurrentPage(), VReportMainFrame::DirectionsPage);
    EXPECT_GT(window.GetLists().GetDirectionTree()->GetCount(), 2u);
    EXPECT_EQ(window.GetLists().GetRepairList()->GetItemCount(), 1);
    // Both registered rides, the date limit off: its controls disabled, the first package entry.
    EXPECT_EQ(window.GetLists().GetTrailList()->GetAll().GetCount(), 2u);
    EXPECT_EQ(window.GetLists().GetTrailList()->GetItemCount(), 2);
    EXPECT_FALSE(window.GetLists().GetDateLimitBox()->GetValue());
    EXPECT_FALSE(window.GetLists().GetDateFrom()->IsEnabled());
    EXPECT_EQ(window.GetPackages()->GetSelectedPackage(), VReportPackages::NoPackage);
    EXPECT_TRUE(window.GetLists().GetShowNoTrails());
    // The date limit filters the rides by their day.
    window.GetLists().GetDateLimitBox()->SetValue(true);
    window.GetLists().GetDateFrom()->SetValue(wxDateTime(1, wxDateTime::May, 2024));
    window.GetLists().GetDateTo()->SetValue(wxDateTime(30, wxDateTime::Jun, 2024));
    wxCommandEvent check(wxEVT_CHECKBOX, VReportMainFrame::IdDateLimit);
    window.ProcessWindowEvent(check);
    EXPECT_TRUE(window.GetLists().GetDateFrom()->IsEnabled());
    EXPECT_EQ(window.GetLists().GetTrailList()->GetItemCount(), 1);
    // The menus hold the window's commands and the two modes follow the notebook's pane.
    wxMenuBar* bar = window.GetMenuBar();
    for (const int id : {15, 16, 18, 19, 17, 35, 36, 20, 21, 33, 34})
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(VReportMainFrame::IdMainWays));
    EXPECT_TRUE(bar->IsChecked(VReportMainFrame::IdShowNoTrails));
    SendMenu(window, VReportMainFrame::IdStationWays);
    EXPECT_EQ(window.GetState().GetWaysMode(), VReportMainFrame::StationWays);
    for (const std::wstring& pane : VReportMainFrame::StationWaysPanes)
        EXPECT_TRUE(window.GetPaneManager().GetPane(pane).IsShown()) << pane;
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"AuiNotebook").IsShown());
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(VReportMainFrame::IdStationWays));
    // Alt+A back to the main ways, with their own layout.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'A';
    key.SetAltDown(true);
    window.ProcessWindowEvent(key);
    EXPECT_EQ(window.GetState().GetWaysMode(), VReportMainFrame::MainWays);
    EXPECT_TRUE(window.GetPaneManager().GetPane(L"AuiNotebook").IsShown());
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"StationTree").IsShown());
    // "Информация о поездке" with two rides selected says that one is needed.
    window.GetLists().GetDateLimitBox()->SetValue(false);
    window.ProcessWindowEvent(check);
    ASSERT_EQ(window.GetLists().GetTrailList()->GetItemCount(), 2);
    for (long row : {0L, 1L})
        window.GetLists().GetTrailList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    VModalDialogRecorder boxes(wxID_OK);
    SendMenu(window, VReportMainFrame::IdTrailInfo);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs().front().message, L"Необходимо выделить одну поездку");
}

// The pop-up menu of the ride list holds the window's items and the list's actions, the actions enabled while a
// ride is selected; "Удалить поездки из базы" deletes the ride under the pointer and the list shows what is left.
TEST_F(ReportFrame, TheRideListMenuOffersTheListsActionsAndDeletesTheRideUnderThePointer)
{
    RegisterRide(WriteRide("апрель.c4f", {2024, 4, 2, 8, 0, 0}));
    RegisterRide(WriteRide("июнь.c4f", {2024, 6, 3, 9, 0, 0}));
    VReportMainFrame& window = Open();
    // Room for the rows on the test display, which maximises nothing.
    window.SetSize(1200, 900);
    window.GetPaneManager().Update();
    PumpEvents();
    VTrailListCtrl& list = *window.GetLists().GetTrailList();
    ASSERT_EQ(list.GetItemCount(), 2);
    const auto& shown = list.GetShown().GetItems();
    const auto april = std::find_if(shown.begin(), shown.end(),
                                    [](const auto& ride) { return ride->File.GetName() == L"апрель.c4f"; });
    ASSERT_NE(april, shown.end());
    // The points of the list's mouse events: the ride's row, and a point below the rows.
    wxPoint onRide = wxDefaultPosition;
    for (int y = 0; y < list.GetClientSize().y && onRide == wxDefaultPosition; ++y)
    {
        int flags = 0;
        if (list.HitTest(wxPoint(5, y), flags) == april - shown.begin())
            onRide = wxPoint(5, y);
    }
    ASSERT_NE(onRide, wxDefaultPosition);
    const wxPoint beside(5, list.GetClientSize().y - 5);
    int flags = 0;
    ASSERT_EQ(list.HitTest(beside, flags), wxNOT_FOUND);

    // The menu's items, "-" after a disabled one, read and the menu closed while it is shown.
    const auto menuAt = [&](const wxPoint& point)
    {
        const auto items = std::make_shared<std::vector<std::string>>();
        window.CallAfter(
            [&window, items]
            {
                for (const wxMenuItem* item : window.GetLists().GetTrailMenu().GetMenuItems())
                    if (!item->IsSeparator())
                        items->push_back(item->GetItemLabelText().ToStdString(wxConvUTF8) +
                                         (item->IsEnabled() ? "" : "-"));
                CloseShownMenu(window.GetLists().GetTrailMenu());
            });
        RightClick(list, point);
        // A menu that could not be shown returns at once; the states are read after it then.
        EXPECT_TRUE(PumpEventsUntil([&] { return !items->empty(); }, std::chrono::minutes(2)));
        return *items;
    };
    const struct
    {
        const char* place;
        wxPoint point;
        std::vector<std::string> items;
    } cases[] = {
        {"beside the rows", beside,
         {"Информация о поездке", "Обновить список проездов в базе", "Обновить поездки в базе-",
          "Удалить поездки из базы-"}},
        {"on a ride", onRide,
         {"Информация о поездке", "Обновить список проездов в базе", "Обновить поездки в базе",
          "Удалить поездки из базы"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(menuAt(c.point), c.items);
    }
    ASSERT_EQ(list.GetSelectedItemCount(), 1);

    // The chosen item's command reaches the list the menu was shown over.
    VModalDialogRecorder boxes(wxID_OK);
    wxCommandEvent command(wxEVT_MENU, window.GetLists().GetTrailMenu().FindItem(L"Удалить поездки из базы"));
    list.GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(PumpEventsUntil([&] { return list.GetItemCount() == 1; }));
    EXPECT_TRUE(boxes.GetDialogs().empty()) << boxes.GetDialogs().front().message;
    EXPECT_EQ(Number("select count(*) from msr_trail where filename = 'апрель.c4f'"), 0);
    ASSERT_EQ(list.GetShown().GetCount(), 1u);
    EXPECT_EQ(list.GetShown().GetItems().front()->File.GetName(), L"июнь.c4f");
}

TEST_F(ReportFrame, ClosingWritesTheSettingsThatTheNextStartReads)
{
    AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    {
        VReportMainFrame& window = Open();
        window.GetLists().GetDateLimitBox()->SetValue(true);
        window.GetLists().GetDateFrom()->SetValue(wxDateTime(5, wxDateTime::Mar, 2024));
        window.GetLists().GetDateTo()->SetValue(wxDateTime(25, wxDateTime::Dec, 2024));
        window.GetLists().GetNotebook()->SetSelection(VReportMainFrame::RepairsPage);
        window.GetLists().GetRepairList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        SendMenu(window, VReportMainFrame::IdShowNoTrails);
        SendMenu(window, VReportMainFrame::IdStationWays);
        Close();
    }
    const std::string written = Settings();
    for (const char* line : {"DateFrom=03.05.2024", "DateTo=12.25.2024", "Checked=1", "CurPerspective=1",
                             "SelectedPage=2", "show_no_trails=0", "SelectedPackage=Произвольные ведомости"})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
    EXPECT_NE(written.find("MainWaysPerspective=layout2"), std::string::npos) << written;

    VReportMainFrame& window = Open();
    EXPECT_EQ(window.GetState().GetWaysMode(), VReportMainFrame::StationWays);
    EXPECT_TRUE(window.GetPaneManager().GetPane(L"StationTree").IsShown());
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"AuiNotebook").IsShown());
    EXPECT_TRUE(window.GetLists().GetDateLimitBox()->GetValue());
    EXPECT_TRUE(window.GetLists().GetDateFrom()->IsEnabled());
    EXPECT_EQ(window.GetLists().GetDateFrom()->GetValue(), wxDateTime(5, wxDateTime::Mar, 2024));
    EXPECT_EQ(window.GetLists().GetDateTo()->GetValue(), wxDateTime(25, wxDateTime::Dec, 2024));
    EXPECT_EQ(window.GetLists().GetCurrentPage(), VReportMainFrame::RepairsPage);
    EXPECT_EQ(window.GetLists().GetRepairList()->GetSelectedItemCount(), 1);
    EXPECT_FALSE(window.GetLists().GetShowNoTrails());
    // Back in the main ways their saved layout returns.
    SendMenu(window, VReportMainFrame::IdMainWays);
    EXPECT_TRUE(window.GetPaneManager().GetPane(L"AuiNotebook").IsShown());
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"TrailListCtrlStw").IsShown());
}

TEST_F(ReportFrame, DamagedSettingsGiveTheirDefaultsAndALogLine)
{
    WriteSettings("DateFrom=45.13.2024\nDateTo=завтра\nCurPerspective=один\nSelectedPage=x\nSelectedRepair=1.5\n"
                  "MainWaysPerspective=не перспектива\nChecked=1\n");
    VReportMainFrame& window = Open();
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_EQ(window.GetState().GetWaysMode(), VReportMainFrame::MainWays);
    for (const std::wstring& pane : VReportMainFrame::MainWaysPanes)
        EXPECT_TRUE(window.GetPaneManager().GetPane(pane).IsShown()) << pane;
    EXPECT_EQ(window.GetLists().GetDateFrom()->GetValue(), wxDateTime::Today());
    EXPECT_EQ(window.GetLists().GetDateTo()->GetValue(), wxDateTime::Today());
    EXPECT_TRUE(window.GetLists().GetDateLimitBox()->GetValue());
    EXPECT_EQ(window.GetLists().GetCurrentPage(), VReportMainFrame::DirectionsPage);
    const std::string log = ProgramLogText();
    for (const char* line : {"Неверное значение настройки DateFrom: 45.13.2024",
                             "Неверное значение настройки DateTo: завтра",
                             "Неверное значение настройки CurPerspective: один",
                             "Неверное значение настройки SelectedPage: x",
                             "Неверное значение настройки SelectedRepair: 1.5"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(ReportFrame, AnUnknownWaysModeKeepsEveryPaneAndWritesNoPerspective)
{
    WriteSettings("CurPerspective=2\n");
    VReportMainFrame& window = Open();
    EXPECT_EQ(window.GetState().GetWaysMode(), VReportMainFrame::NoMode);
    EXPECT_TRUE(window.GetPaneManager().GetPane(L"AuiNotebook").IsShown());
    EXPECT_TRUE(window.GetPaneManager().GetPane(L"StationTree").IsShown());
    Close();
    const std::string written = Settings();
    EXPECT_NE(written.find("CurPerspective=2"), std::string::npos) << written;
    EXPECT_EQ(written.find("MainWaysPerspective"), std::string::npos) << written;
    EXPECT_NE(written.find("DateFrom="), std::string::npos) << written;
}

class ReportFrameBuilding : public ReportFrame
{
protected:
    void SetUp() override
    {
        ReportFrame::SetUp();
        InstallTemplate();
    }
    void TearDown() override
    {
        ReportFrame::TearDown();
        Exec("delete from adm_road where id >= 100");
        // The station rides a test registered, and its park; the passport's rows took the ids below by hand.
        Exec("delete from stw_trail where id >= 1000");
        Exec("delete from stw_way where id >= 100");
        Exec("delete from stw_park where id >= 100");
    }
    // A test-kit ride on the way of the park of station 230000 "Купавна", registered as a station ride.
    void RegisterStationRide(const std::string& name, const std::wstring& park, const std::string& way)
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, {1000, 1000, 1000});
        ride.SetStationRide(230000, L"Купавна", park);
        ride.wayText = way;
        const std::filesystem::path file = rides.Path() / name;
        ride.Write(file);
        ASSERT_EQ(WriteStationRideToDatabase(shared, VFileName(platform::ToWide(file)), nullptr), L"");
    }
};

// On "Дороги и дистанции" the ride list follows the chosen road, and the report form is built over the road and
// the ride selected in the list.
TEST_F(ReportFrameBuilding, ARoadChosenOnItsPageFillsTheRidesAndBuildsTheForm)
{
    Exec("insert into adm_road (id, code, name) values (100, 'Д100', 'Дорога без путей')");
    const std::int64_t april = RegisterRide(WriteRide("апрель.c4f", {2024, 4, 2, 8, 0, 0}));
    RegisterRide(WriteRide("июнь.c4f", {2024, 6, 3, 9, 0, 0}));
    VReportMainFrame& window = Open();
    SetReportOptions();
    SelectPage(VReportMainFrame::RoadsPage);
    VReportRoadTree& roads = *window.GetLists().GetRoadTree();
    const wxTreeItemId empty = ChildOf(roads, roads.GetRootItem(), L"Д100 - Дорога без путей");
    const wxTreeItemId road = ChildOf(roads, roads.GetRootItem(), L"17 - Московская");
    ASSERT_TRUE(empty.IsOk());
    ASSERT_TRUE(road.IsOk());
    roads.SelectItem(empty);
    PumpEvents();
    EXPECT_EQ(window.GetLists().GetTrailList()->GetItemCount(), 0);
    roads.SelectItem(road);
    PumpEvents();
    ASSERT_EQ(window.GetLists().GetTrailList()->GetItemCount(), 2);

    SelectTemplate();
    const auto& shown = window.GetLists().GetTrailList()->GetShown().GetItems();
    const auto row = std::find_if(shown.begin(), shown.end(), [&](const auto& ride) { return ride->Id == april; });
    ASSERT_NE(row, shown.end());
    window.GetLists().GetTrailList()->SetItemState(row - shown.begin(), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const std::string document = BuildThrough(VReportMainFrame::IdBuildReport);
    EXPECT_NE(document.find("desc=\"Московская\" from=\"1970-01-01\""), std::string::npos) << document;
    EXPECT_NE(document.find("<sections>1</sections>"), std::string::npos) << document;
    EXPECT_NE(document.find("<trails>1</trails>"), std::string::npos) << document;
    EXPECT_TRUE(PumpEventsUntil([&] { return std::filesystem::exists(documents / "выборка.xml.opened"); }));
    // The road chosen is chosen again at the next start.
    Close();
    EXPECT_NE(Settings().find("SelectedRoadDistantion=17 - Московская"), std::string::npos) << Settings();
    Open();
    EXPECT_EQ(frame->GetLists().GetRoadTree()->GetSelectedRoadCode(), L"17");
}

// A route made on "Маршруты" by Insert and the route menu, with a section of the way the rides run over: the ride
// list shows them, the route file is written, and the form is built over the route.
TEST_F(ReportFrameBuilding, ARouteMadeThroughTheCommandsBuildsTheForm)
{
    RegisterRide(WriteRide("апрель.c4f", {2024, 4, 2, 8, 0, 0}));
    VReportMainFrame& window = Open();
    SetReportOptions();
    SelectPage(VReportMainFrame::RoutesPage);
    VUserRouteTree& routes = *window.GetLists().GetRouteTree();
    {
        VModalDialogRecorder dialogs(
            [](wxDialog* shown)
            {
                if (auto* name = dynamic_cast<VRouteNameDialog*>(shown))
                {
                    name->GetNameField()->SetValue(L"Север");
                    PressOk(*name);
                    return int(wxID_OK);
                }
                if (auto* section = dynamic_cast<VRouteSectionDialog*>(shown))
                {
                    section->GetStartKmField()->SetValue(L"5");
                    section->GetStartMField()->SetValue(L"0");
                    section->GetEndKmField()->SetValue(L"6");
                    section->GetEndMField()->SetValue(L"0");
                    PressOk(*section);
                    return int(wxID_OK);
                }
                return int(wxID_CANCEL);
            });
        PressKey(routes, WXK_INSERT);
        PumpEvents();
        ASSERT_EQ(routes.GetRoutes().GetCount(), 1u);
        ASSERT_NE(routes.GetSelectedRoute(), nullptr);
        SendMenu(window, VReportMainFrame::IdCreateSection);
        PumpEvents();
        ASSERT_EQ(routes.GetRoutes().At(0).GetCount(), 1u);
        for (const VShownDialog& shown : dialogs.GetDialogs())
            EXPECT_TRUE(shown.title != L"Ошибка") << shown.message.ToStdString(wxConvUTF8);
    }
    EXPECT_TRUE(std::filesystem::exists(FolderPath(VDirectory::Instance().GetRoutesDir()) / "Север.xml"));
    EXPECT_EQ(window.GetLists().GetTrailList()->GetItemCount(), 1);

    SelectTemplate();
    const std::string document = BuildThrough(VReportMainFrame::IdBuildReport);
    EXPECT_NE(document.find("desc=\"Север\""), std::string::npos) << document;
    EXPECT_NE(document.find("<sections>1</sections>"), std::string::npos) << document;
    EXPECT_NE(document.find("<trails>1</trails>"), std::string::npos) << document;

    // Delete on the section deletes it; the route stays.
    const wxTreeItemId route = ChildOf(routes, routes.GetRootItem(), L"Север");
    ASSERT_TRUE(route.IsOk());
    wxTreeItemIdValue cookie;
    routes.SelectItem(routes.GetFirstChild(route, cookie));
    VModalDialogRecorder yes(wxID_YES);
    PressKey(routes, WXK_DELETE);
    PumpEvents();
    EXPECT_EQ(routes.GetRoutes().At(0).GetCount(), 0u);
    EXPECT_EQ(routes.GetRoutes().GetCount(), 1u);
    // Delete in another list of the window deletes no route. (The tree is rebuilt by every change.)
    const wxTreeItemId rebuilt = ChildOf(routes, routes.GetRootItem(), L"Север");
    ASSERT_TRUE(rebuilt.IsOk());
    routes.SelectItem(rebuilt);
    PressKey(*window.GetLists().GetRepairList(), WXK_DELETE);
    EXPECT_EQ(routes.GetRoutes().GetCount(), 1u);

    // A right click on the route shows the route menu with the route's commands.
    // Room for the tree's items on the test display, which maximises nothing.
    window.SetSize(1200, 900);
    window.GetPaneManager().Update();
    PumpEvents();
    // The menu's states are read, and the menu closed, while it is shown.
    std::vector<bool> enabled;
    window.CallAfter(
        [&]
        {
            for (const int id : {VReportMainFrame::IdImportRoute, VReportMainFrame::IdCreateRoute,
                                 VReportMainFrame::IdDeleteRoute, VReportMainFrame::IdEditSection})
                enabled.push_back(window.GetCommands().GetRouteMenu().IsEnabled(id));
            CloseShownMenu(window.GetCommands().GetRouteMenu());
        });
    wxMouseEvent click(wxEVT_RIGHT_DOWN);
    click.SetId(VReportMainFrame::IdRouteTree);
    click.SetEventObject(&routes);
    wxRect bounds;
    ASSERT_TRUE(routes.GetBoundingRect(rebuilt, bounds, true));
    click.SetPosition(bounds.GetPosition() + wxPoint(2, bounds.GetHeight() / 2));
    routes.SetFocus();
    routes.GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(PumpEventsUntil([&] { return !enabled.empty(); }, std::chrono::minutes(2)));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(routes.GetSelection(), rebuilt);
}

// In the station ways the station tree chooses the rides of a way, and the form is built over the station ride
// selected in their list; without one it is refused.
TEST_F(ReportFrameBuilding, AStationRideChosenInTheStationWaysBuildsTheForm)
{
    for (const char* table : {"stw_trail", "stw_opmark"})
        Exec(std::string("alter table ") + table + " alter id restart with 1000");
    Exec("insert into stw_park (id, adm_station_id, name) values (100, 1, 'Парк Б')");
    Exec("insert into stw_way (id, stw_park_id, code) values (100, 100, '5')");
    RegisterStationRide("станция А.s4f", L"Парк А", "3");
    RegisterStationRide("станция Б.s4f", L"Парк Б", "5");
    VReportMainFrame& window = Open();
    SetReportOptions();
    SendMenu(window, VReportMainFrame::IdStationWays);
    ASSERT_EQ(window.GetState().GetWaysMode(), VReportMainFrame::StationWays);
    // All the stations chosen: every station ride is listed.
    VTrailListCtrl& list = *window.GetLists().GetStationTrailList();
    const auto listed = [&](const wchar_t* name)
    {
        const auto& shown = list.GetShown().GetItems();
        const auto named = [&](const auto& ride) { return ride->File.GetName() == name; };
        return std::find_if(shown.begin(), shown.end(), named) - shown.begin();
    };
    EXPECT_EQ(list.GetItemCount(), static_cast<long>(list.GetAll().GetCount()));
    EXPECT_LT(listed(L"станция Б.s4f"), list.GetItemCount());

    SelectTemplate(L"Станции", L"Проезд по станции");
    {
        VModalDialogRecorder boxes(wxID_OK);
        SendMenu(window, VReportMainFrame::IdBuildReport);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u);
        EXPECT_EQ(boxes.GetDialogs().front().message, L"Должен быть выделен проезд по станции");
    }
    EXPECT_FALSE(std::filesystem::exists(documents / "станция.xml"));

    // Station, park and way chosen in the tree, each level loaded as it is chosen.
    VStationTree& tree = *window.GetLists().GetStationTree();
    wxTreeItemId item = tree.GetRootItem();
    for (const wchar_t* text : {L"230000 - Купавна", L"Парк А", L"3"})
    {
        item = ChildOf(tree, item, text);
        ASSERT_TRUE(item.IsOk()) << wxString(text);
        tree.SelectItem(item);
        PumpEvents();
    }
    EXPECT_EQ(listed(L"станция Б.s4f"), list.GetItemCount());
    const long row = listed(L"станция А.s4f");
    ASSERT_LT(row, list.GetItemCount());
    list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const std::string document = BuildThrough(VReportMainFrame::IdBuildReport, "станция.xml");
    EXPECT_NE(document.find("st=\"Купавна\" park=\"Парк А\" way=\"3\" from=\"%START_DATE%\""), std::string::npos)
        << document;
}

// A package saved in the window is chosen again at the next start, and "Построить выбранные отчеты" builds its
// templates.
TEST_F(ReportFrameBuilding, APackageSavedIsChosenAgainAndBuildsItsTemplates)
{
    {
        VReportMainFrame& window = Open();
        VReportTemplateTree& tree = *window.GetTemplateTree();
        window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(window.GetMenuBar()->IsEnabled(VReportMainFrame::IdBuildCheckedReports));
        ASSERT_TRUE(tree.CheckTemplates({{L"Выборка", L"Проверка"}}, L""));
        VModalDialogRecorder dialogs(
            [](wxDialog* shown)
            {
                auto* entry = dynamic_cast<wxTextEntryDialog*>(shown);
                if (entry == nullptr)
                    return int(wxID_OK);
                entry->CallAfter(
                    [entry]
                    {
                        entry->SetValue(L"Сводный пакет");
                        dialog_test::Press(static_cast<wxButton*>(entry->FindWindow(wxID_OK)));
                    });
                return int(wxID_NONE);
            });
        dialog_test::Press(window.GetPackages()->GetSaveButton());
        EXPECT_EQ(window.GetPackages()->GetSelectedPackage(), L"Сводный пакет");
        // Another choice in the window, then the package again as the user chooses it.
        window.GetPackages()->SelectPackage(VReportPackages::NoPackage);
        EXPECT_FALSE(tree.HasCheckedTemplates());
        window.GetPackages()->SelectPackage(L"Сводный пакет");
        EXPECT_TRUE(tree.HasCheckedTemplates());
        Close();
    }
    EXPECT_NE(Settings().find("SelectedPackage=Сводный пакет"), std::string::npos) << Settings();

    VReportMainFrame& window = Open();
    SetReportOptions();
    EXPECT_EQ(window.GetPackages()->GetSelectedPackage(), L"Сводный пакет");
    ASSERT_EQ(window.GetTemplateTree()->GetCheckedTemplates().size(), 1u);
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(window.GetMenuBar()->IsEnabled(VReportMainFrame::IdBuildCheckedReports));
    const std::string document = BuildThrough(VReportMainFrame::IdBuildCheckedReports);
    EXPECT_NE(document.find("from=\"1970-01-01\""), std::string::npos) << document;
}
