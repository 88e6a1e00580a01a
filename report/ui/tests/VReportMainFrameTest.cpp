// The main window of the report program as the application makes it, over the suite database of the real server
// with test-kit rides registered and a repair: its panes, pages, lists and menus, the ways modes, the settings
// written on close and read at the next start, and damaged settings.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>

#include "admin/mainframe/VTrailListCtrl.h"
#include "admin/mainframe/tests/AdminFrameDriving.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "dblib/dblib/VIBDatabase.h"
#include "repair/ui/VRepairListCtrl.h"
#include "repair/ui/tests/RepairTestData.h"
#include "report/ui/VReportApp.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/trees/VDirectionTree.h"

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
} // namespace

class ReportFrame : public RepairDb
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
        std::filesystem::remove(ConfigFile(".report"));
        std::ofstream(ConfigFile(".databases")) << "Database=Тестовая;" << settings.server << ";" << SuitePath()
                                                << ";" << rides.Path().string() << ";2147483647;2147483647\n";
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
    std::string Settings() { return ReadFile(ConfigFile(".report")); }

    static inline TempFolder* home = nullptr;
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
    ASSERT_TRUE(window.GetDatabase()->IsConnected());
    const std::string title = window.GetTitle().ToStdString(wxConvUTF8);
    EXPECT_TRUE(title.starts_with("Отчетные формы ")) << title;
    EXPECT_NE(title.find("[Тестовая]"), std::string::npos) << title;
    EXPECT_EQ(window.GetWaysMode(), VReportMainFrame::MainWays);
    for (const std::wstring& pane : VReportMainFrame::MainWaysPanes)
        EXPECT_TRUE(window.GetPaneManager().GetPane(pane).IsShown()) << pane;
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"StationTree").IsShown());
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"TrailListCtrlStw").IsShown());
    wxAuiNotebook* pages = window.GetNotebook();
    ASSERT_EQ(pages->GetPageCount(), 2u);
    EXPECT_EQ(pages->GetPageText(0), L"Направления и пути");
    EXPECT_EQ(pages->GetPageText(1), L"Ремонты");
    EXPECT_EQ(window.GetCurrentPage(), VReportMainFrame::DirectionsPage);
    EXPECT_GT(window.GetDirectionTree()->GetCount(), 2u);
    EXPECT_EQ(window.GetRepairList()->GetItemCount(), 1);
    // Both registered rides, the date limit off: its controls disabled, the first package entry.
    EXPECT_EQ(window.GetTrailList()->GetAll().GetCount(), 2u);
    EXPECT_EQ(window.GetTrailList()->GetItemCount(), 2);
    EXPECT_FALSE(window.GetDateLimitBox()->GetValue());
    EXPECT_FALSE(window.GetDateFrom()->IsEnabled());
    EXPECT_EQ(window.GetPackages()->GetValue(), VReportMainFrame::NoPackage);
    EXPECT_TRUE(window.GetShowNoTrails());
    // The date limit filters the rides by their day.
    window.GetDateLimitBox()->SetValue(true);
    window.GetDateFrom()->SetValue(wxDateTime(1, wxDateTime::May, 2024));
    window.GetDateTo()->SetValue(wxDateTime(30, wxDateTime::Jun, 2024));
    wxCommandEvent check(wxEVT_CHECKBOX, VReportMainFrame::IdDateLimit);
    window.ProcessWindowEvent(check);
    EXPECT_TRUE(window.GetDateFrom()->IsEnabled());
    EXPECT_EQ(window.GetTrailList()->GetItemCount(), 1);
    // The menus hold the window's commands and the two modes follow the notebook's pane.
    wxMenuBar* bar = window.GetMenuBar();
    for (const int id : {15, 16, 18, 19, 17, 20, 21, 33, 34})
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    window.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(VReportMainFrame::IdMainWays));
    EXPECT_TRUE(bar->IsChecked(VReportMainFrame::IdShowNoTrails));
    SendMenu(window, VReportMainFrame::IdStationWays);
    EXPECT_EQ(window.GetWaysMode(), VReportMainFrame::StationWays);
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
    EXPECT_EQ(window.GetWaysMode(), VReportMainFrame::MainWays);
    EXPECT_TRUE(window.GetPaneManager().GetPane(L"AuiNotebook").IsShown());
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"StationTree").IsShown());
    // "Информация о поездке" with two rides selected says that one is needed.
    window.GetDateLimitBox()->SetValue(false);
    window.ProcessWindowEvent(check);
    ASSERT_EQ(window.GetTrailList()->GetItemCount(), 2);
    for (long row : {0L, 1L})
        window.GetTrailList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    VModalDialogRecorder boxes(wxID_OK);
    SendMenu(window, VReportMainFrame::IdTrailInfo);
    ASSERT_EQ(boxes.GetDialogs().size(), 1u);
    EXPECT_EQ(boxes.GetDialogs().front().message, L"Необходимо выделить одну поездку");
}

TEST_F(ReportFrame, ClosingWritesTheSettingsThatTheNextStartReads)
{
    AddRepair({2024, 5, 10}, {2024, 5, 20}, 3, 0, 6, 0);
    {
        VReportMainFrame& window = Open();
        window.GetDateLimitBox()->SetValue(true);
        window.GetDateFrom()->SetValue(wxDateTime(5, wxDateTime::Mar, 2024));
        window.GetDateTo()->SetValue(wxDateTime(25, wxDateTime::Dec, 2024));
        window.GetNotebook()->SetSelection(1);
        window.GetRepairList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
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
    EXPECT_EQ(window.GetWaysMode(), VReportMainFrame::StationWays);
    EXPECT_TRUE(window.GetPaneManager().GetPane(L"StationTree").IsShown());
    EXPECT_FALSE(window.GetPaneManager().GetPane(L"AuiNotebook").IsShown());
    EXPECT_TRUE(window.GetDateLimitBox()->GetValue());
    EXPECT_TRUE(window.GetDateFrom()->IsEnabled());
    EXPECT_EQ(window.GetDateFrom()->GetValue(), wxDateTime(5, wxDateTime::Mar, 2024));
    EXPECT_EQ(window.GetDateTo()->GetValue(), wxDateTime(25, wxDateTime::Dec, 2024));
    EXPECT_EQ(window.GetCurrentPage(), VReportMainFrame::RepairsPage);
    EXPECT_EQ(window.GetRepairList()->GetSelectedItemCount(), 1);
    EXPECT_FALSE(window.GetShowNoTrails());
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
    EXPECT_EQ(window.GetWaysMode(), VReportMainFrame::MainWays);
    for (const std::wstring& pane : VReportMainFrame::MainWaysPanes)
        EXPECT_TRUE(window.GetPaneManager().GetPane(pane).IsShown()) << pane;
    EXPECT_EQ(window.GetDateFrom()->GetValue(), wxDateTime::Today());
    EXPECT_EQ(window.GetDateTo()->GetValue(), wxDateTime::Today());
    EXPECT_TRUE(window.GetDateLimitBox()->GetValue());
    EXPECT_EQ(window.GetCurrentPage(), VReportMainFrame::DirectionsPage);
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
    EXPECT_EQ(window.GetWaysMode(), VReportMainFrame::NoMode);
    EXPECT_TRUE(window.GetPaneManager().GetPane(L"AuiNotebook").IsShown());
    EXPECT_TRUE(window.GetPaneManager().GetPane(L"StationTree").IsShown());
    Close();
    const std::string written = Settings();
    EXPECT_NE(written.find("CurPerspective=2"), std::string::npos) << written;
    EXPECT_EQ(written.find("MainWaysPerspective"), std::string::npos) << written;
    EXPECT_NE(written.find("DateFrom="), std::string::npos) << written;
}
