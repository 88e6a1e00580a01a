// The main window as the program builds it, on the settings folder of the test run, over a suite database on the
// real server and a data folder of two test-kit rides: its panes and layouts, the settings file ".admin" read at
// the start and written at the end, the menus and their states, the view commands.

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dateevt.h>
#include <wx/datectrl.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include "admin/mainframe/VAdminApp.h"
#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/tests/VAdminFrameFixture.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionSet.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/trees/VDirectionTree.h"

namespace fs = std::filesystem;

namespace
{
std::string LogText()
{
    std::string text;
    for (std::size_t i = 0; i < GetProgramLog().GetVisibleCount(); ++i)
        text += WStringToString(GetProgramLog().GetVisibleRecord(i).GetText()) + "\n";
    return text;
}

// The frame's pane, by name.
const wxAuiPaneInfo& Pane(VAdminMainFrame& frame, const char* name)
{
    return frame.GetPaneManager().GetPane(name);
}

// The state the update-UI handler gives the command.
struct UiState
{
    bool enabled;
    bool checked;
};

UiState AskState(VAdminMainFrame& frame, int id)
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(&frame);
    event.Enable(true);
    event.Check(false);
    frame.ProcessWindowEvent(event);
    return {event.GetEnabled(), event.GetChecked()};
}

// The items of the menu from top to bottom: "-" a separator, a submenu's items in brackets after its label.
std::string Dump(const wxMenu& menu)
{
    std::string text;
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        if (!text.empty())
            text += "|";
        if (item->IsSeparator())
            text += "-";
        else
            text += item->GetItemLabel().ToStdString(wxConvUTF8);
        if (item->GetSubMenu() != nullptr)
            text += "[" + Dump(*item->GetSubMenu()) + "]";
    }
    return text;
}
} // namespace

class AdminMainFrame : public VAdminFrameFixture
{
protected:
    void SetUp() override
    {
        VAdminFrameFixture::SetUp();
        for (const char* name : {"ride-1.c4f", "ride-2.c4f"})
            testkit::VSyntheticRide().Write(rides.Path() / name);
    }
};

TEST_F(AdminMainFrame, AFirstStartShowsTheMainWayPanesAndWritesEveryKeyAtTheEnd)
{
    VAdminMainFrame& window = Open();
    EXPECT_TRUE(shownBoxes.empty()) << shownBoxes.front().message;
    EXPECT_TRUE(window.GetConnection().Get()->IsConnected());
    ASSERT_TRUE(window.GetIcon().IsOk()) << "the program's own icon";
    EXPECT_EQ(window.GetIcon().GetSize(), wxSize(32, 32));
    EXPECT_EQ(window.GetLayoutKind(), VAdminMainFrame::MainWays);
    EXPECT_EQ(window.GetLayoutVariant(), 0);
    struct Case
    {
        const char* pane;
        const char* caption;
        bool shown;
    };
    for (const Case& c : {Case{"DirectionTree", "Главные пути", true}, Case{"FileListCtrl", "Файлы в папке", true},
                          Case{"TrailListCtrl", "Файлы в базе", true}, Case{"StationTree", "Станционные пути", false},
                          Case{"StationListCtrl", "Файлы в папке", false},
                          Case{"StTrailListCtrl", "Файлы в базе", false}, Case{"LogText", "Журнал", false}})
    {
        SCOPED_TRACE(c.pane);
        const wxAuiPaneInfo& pane = Pane(window, c.pane);
        ASSERT_TRUE(pane.IsOk());
        EXPECT_EQ(pane.caption.ToStdString(wxConvUTF8), c.caption);
        EXPECT_EQ(pane.IsShown(), c.shown);
        if (c.shown)
        {
            EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_CENTER);
        }
    }
    EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelInfo);
    EXPECT_EQ(window.GetFileList()->GetItemCount(), 2) << "the two rides of the data folder";
    EXPECT_TRUE(window.ShowsStationsWithoutParks());

    Close();
    const std::map<std::string, std::string> keys = ReadKeys(ConfigFile(".admin"));
    for (const char* key : {"DateFrom", "DateTo", "Checked", "SelectedRoad", "SelectedDirectionWay", "SelectedStation",
                            "mainSortType", "stSortType", "log_debug", "ShowNoParks", "SelectedGraphGroup",
                            "SelectedGraphName", "CurPerspective", "CurLayout", "ShowLog", "MainWaysPerspective",
                            "MainWaysPerspective_20190523", "StWaysPerspective", "StWaysPerspective_20190523"})
        EXPECT_EQ(keys.count(key), 1u) << key;
    EXPECT_EQ(keys.at("Checked"), "0");
    EXPECT_EQ(keys.at("ShowNoParks"), "1");
    EXPECT_EQ(keys.at("CurPerspective"), "0");
    EXPECT_EQ(keys.at("CurLayout"), "0");
    EXPECT_EQ(keys.at("log_debug"), "0");
    EXPECT_NE(keys.at("MainWaysPerspective").find("name=DirectionTree"), std::string::npos);
}

TEST_F(AdminMainFrame, TheStoredStationLayoutOfWideMonitorsIsAppliedWithItsViewItems)
{
    std::ofstream(ConfigFile(".admin")) << "CurLayout=1\nCurPerspective=2\nChecked=1\nDateFrom=03.15.2024\n"
                                        << "log_debug=1\nForeignKey=kept\n";
    VAdminMainFrame& window = Open();
    EXPECT_EQ(window.GetLayoutKind(), VAdminMainFrame::StationWays);
    EXPECT_EQ(window.GetLayoutVariant(), 1);
    EXPECT_TRUE(Pane(window, "StationTree").IsShown());
    EXPECT_EQ(Pane(window, "StationTree").dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(Pane(window, "StationTree").best_size.x, 400);
    EXPECT_FALSE(Pane(window, "DirectionTree").IsShown());
    wxMenuBar* bar = window.GetMenuBar();
    EXPECT_TRUE(bar->IsEnabled(VAdminMainFrame::IdToggleTrailList));
    EXPECT_TRUE(bar->IsEnabled(VAdminMainFrame::IdToggleNoParks));
    EXPECT_TRUE(AskState(window, VAdminMainFrame::IdStationWays).checked);
    EXPECT_FALSE(AskState(window, VAdminMainFrame::IdMainWays).checked);
    EXPECT_TRUE(AskState(window, VAdminMainFrame::IdWideScreenLayout).checked);
    EXPECT_EQ(GetProgramLog().GetLevel(), LogLevelDebug);
    Close();
    const std::map<std::string, std::string> keys = ReadKeys(ConfigFile(".admin"));
    EXPECT_EQ(keys.at("ForeignKey"), "kept") << "a key the program does not know stays";
    EXPECT_EQ(keys.at("DateFrom"), "03.15.2024");
    EXPECT_EQ(keys.at("Checked"), "1");
    EXPECT_EQ(keys.at("CurPerspective"), "2");
    EXPECT_EQ(keys.at("CurLayout"), "1");
    EXPECT_EQ(keys.at("log_debug"), "1");
    GetProgramLog().SetLevel(LogLevelInfo);
}

TEST_F(AdminMainFrame, ALayoutChangedByTheUserComesBackAtTheNextStart)
{
    VAdminMainFrame& window = Open();
    SendCommand(window, VAdminMainFrame::IdToggleTrailList);
    EXPECT_FALSE(Pane(window, "TrailListCtrl").IsShown());
    EXPECT_FALSE(AskState(window, VAdminMainFrame::IdToggleTrailList).checked);
    SendCommand(window, VAdminMainFrame::IdToggleLog);
    EXPECT_TRUE(Pane(window, "LogText").IsShown());
    EXPECT_TRUE(AskState(window, VAdminMainFrame::IdToggleLog).checked);

    // Away to the station ways and back: the main-way layout was kept as the user left it.
    SendCommand(window, VAdminMainFrame::IdStationWays);
    EXPECT_EQ(window.GetLayoutKind(), VAdminMainFrame::StationWays);
    EXPECT_TRUE(Pane(window, "StationListCtrl").IsShown());
    EXPECT_FALSE(Pane(window, "FileListCtrl").IsShown());
    EXPECT_TRUE(AskState(window, VAdminMainFrame::IdToggleTrailList).checked) << "the station ways' ride list";
    SendCommand(window, VAdminMainFrame::IdMainWays);
    EXPECT_FALSE(Pane(window, "TrailListCtrl").IsShown());
    EXPECT_TRUE(Pane(window, "FileListCtrl").IsShown());

    SendCommand(window, VAdminMainFrame::IdWideScreenLayout);
    EXPECT_EQ(window.GetLayoutVariant(), 1);
    EXPECT_EQ(Pane(window, "DirectionTree").dock_direction, wxAUI_DOCK_LEFT);
    SendCommand(window, VAdminMainFrame::IdWideScreenLayout);
    EXPECT_EQ(window.GetLayoutVariant(), 0);
    EXPECT_FALSE(Pane(window, "TrailListCtrl").IsShown()) << "the variant 0 layout as it was left";
    SendCommand(window, VAdminMainFrame::IdToggleNoParks);
    EXPECT_FALSE(window.ShowsStationsWithoutParks());
    EXPECT_FALSE(AskState(window, VAdminMainFrame::IdToggleNoParks).checked);
    Close();
    EXPECT_EQ(ReadKeys(ConfigFile(".admin")).at("ShowLog"), "1");
    EXPECT_EQ(ReadKeys(ConfigFile(".admin")).at("ShowNoParks"), "0");

    VAdminMainFrame& again = Open();
    EXPECT_FALSE(Pane(again, "TrailListCtrl").IsShown());
    EXPECT_TRUE(Pane(again, "FileListCtrl").IsShown());
    EXPECT_TRUE(Pane(again, "LogText").IsShown());
}

TEST_F(AdminMainFrame, DamagedSettingsGiveTheirDefaultsAndALogLineButNeverAFailedStart)
{
    struct Case
    {
        const char* settings;
        const char* logged;
    };
    for (const Case& c : {Case{"mainSortType=abc\n", "mainSortType"}, Case{"stSortType=99999999999\n", "stSortType"},
                          Case{"DateFrom=31.31.2024\nChecked=1\n", "DateFrom"}})
    {
        SCOPED_TRACE(c.settings);
        std::ofstream(ConfigFile(".admin")) << c.settings;
        VAdminMainFrame& window = Open();
        EXPECT_EQ(window.GetLayoutKind(), VAdminMainFrame::MainWays);
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
        EXPECT_EQ(window.GetFileList()->GetSortState(), 0);
        Close();
    }
}

TEST_F(AdminMainFrame, TheMenusShowOnlyCommandsThatRunAndTheTimeFilterFollowsItsBox)
{
    for (const bool developer : {true, false})
    {
        SCOPED_TRACE(developer);
        DEVELOPER_MODE::Mutable().SetValue(developer);
        VAdminMainFrame& window = Open();
        std::string titles;
        for (std::size_t i = 0; i < window.GetMenuBar()->GetMenuCount(); ++i)
            titles += window.GetMenuBar()->GetMenuLabelText(i).ToStdString(wxConvUTF8) + ";";
        EXPECT_EQ(titles, developer ? "Файл;Вид;Инструменты;" : "Файл;Вид;");
        Close();
    }
    VAdminMainFrame& window = Open();
    wxMenuBar* bar = window.GetMenuBar();
    const wxMenu* view = bar->GetMenu(1);
    EXPECT_EQ(Dump(*view), "Главные пути (Alt+A)|Станционные пути (Alt+S)|-|Показать журнал|Показать список поездок в "
                           "базе|Показать станции без парков|-|Раскладка для широких мониторов");
    EXPECT_EQ(Dump(window.GetFileListMenu()),
              "Информация о файле|Обновить список\tCtrl+R|Перечитать папку с файлами|-|Операции над файлами[Удалить "
              "файлы]|Сохранить как таблицу[Оценка верификации файлов]|Постобработка[Оценка качества файла|Удаление "
              "пользовательских данных|Переставить местами параметры|-|Обновление географических координат начала "
              "поездки]|-|Занесение или обновление поездки в БД");
    EXPECT_EQ(Dump(window.GetTrailListMenu()), "Информация о поездке|Обновление поездки в базе|Обновление списка "
                                               "поездок в базе|-|Отчетные формы|Экспорт в ЕКАСУИ|Экспорт в ЕКАСУИ по "
                                               "километрам");
    for (const wxMenu* menu : std::initializer_list<const wxMenu*>{bar->GetMenu(0), view, &window.GetFileListMenu(),
                                                                   &window.GetTrailListMenu(),
                                                                   &window.GetStationListMenu()})
    {
        const wxMenuItemList& items = menu->GetMenuItems();
        ASSERT_FALSE(items.IsEmpty()) << "an empty menu is not shown";
        EXPECT_FALSE(items.GetFirst()->GetData()->IsSeparator());
        EXPECT_FALSE(items.GetLast()->GetData()->IsSeparator());
    }

    auto* box = dynamic_cast<wxCheckBox*>(window.FindWindow(VAdminMainFrame::IdTimeLimit));
    auto* from = dynamic_cast<wxDatePickerCtrl*>(window.FindWindow(VAdminMainFrame::IdDateFrom));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(from, nullptr);
    EXPECT_FALSE(box->GetValue());
    EXPECT_FALSE(from->IsShown());
    box->SetValue(true);
    wxCommandEvent checked(wxEVT_CHECKBOX, VAdminMainFrame::IdTimeLimit);
    checked.SetEventObject(box);
    checked.SetInt(1);
    box->HandleWindowEvent(checked);
    EXPECT_TRUE(from->IsShown());

    // The rides of the test kit were measured on 14.05.2025: the dates chosen in the pickers filter the list.
    auto* to = dynamic_cast<wxDatePickerCtrl*>(window.FindWindow(VAdminMainFrame::IdDateTo));
    ASSERT_NE(to, nullptr);
    struct Case
    {
        wxDateTime first;
        wxDateTime last;
        long rows;
    };
    for (const Case& c : {Case{wxDateTime(1, wxDateTime::Jan, 2024), wxDateTime(31, wxDateTime::Dec, 2024), 0},
                          Case{wxDateTime(1, wxDateTime::May, 2025), wxDateTime(31, wxDateTime::May, 2025), 2}})
    {
        SCOPED_TRACE(c.rows);
        from->SetValue(c.first);
        to->SetValue(c.last);
        wxDateEvent changed(to, c.last, wxEVT_DATE_CHANGED);
        to->HandleWindowEvent(changed);
        EXPECT_EQ(window.GetFileList()->GetItemCount(), c.rows);
    }
    box->SetValue(false);
    checked.SetInt(0);
    box->HandleWindowEvent(checked);
    EXPECT_FALSE(to->IsShown());
    EXPECT_EQ(window.GetFileList()->GetItemCount(), 2) << "no time limit";
}

namespace
{
// A command class of the layer above whose one command, on the item "Экспорт в GPX", toggles the log pane.
class VToggleLogAsGpx : public VAdminCommands
{
public:
    explicit VToggleLogAsGpx(const VAdminCommandContext& parts) : window(parts.window) {}

    void Register(VAdminCommandRegistry& registry) override
    {
        registry.Add(VAdminMainFrame::IdExportGpx,
                     [this](wxCommandEvent&)
                     {
                         wxCommandEvent toggle(wxEVT_MENU, VAdminMainFrame::IdToggleLog);
                         window.ProcessWindowEvent(toggle);
                     });
    }

private:
    wxFrame& window;
};
} // namespace

// A command that the layer above registers for an item of the table is shown where the table puts it and runs
// through the menu event; the items beside it that nothing registered stay away.
TEST_F(AdminMainFrame, ACommandRegisteredForAnItemIsShownAndRunsThroughItsMenuEvent)
{
    SetAdminCommandMakers({[](const VAdminCommandContext& parts) { return std::make_unique<VToggleLogAsGpx>(parts); }});
    VAdminMainFrame& window = Open();
    // Frames made later have the commands of this layer alone again.
    SetAdminCommandMakers({});
    EXPECT_EQ(Dump(window.GetFileListMenu()),
              "Информация о файле|Обновить список\tCtrl+R|Перечитать папку с файлами|-|Операции над файлами[Удалить "
              "файлы]|Сохранить как таблицу[Оценка верификации файлов|-|Экспорт в GPX]|Постобработка[Оценка "
              "качества файла|Удаление пользовательских данных|Переставить местами параметры|-|Обновление "
              "географических координат начала поездки]|-|Занесение или обновление поездки в БД");
    const bool shown = Pane(window, "LogText").IsShown();
    SendCommand(window, VAdminMainFrame::IdExportGpx);
    EXPECT_NE(Pane(window, "LogText").IsShown(), shown);
}

TEST_F(AdminMainFrame, TheKeysThatTheListsHandUpSwitchTheLayoutAndReadTheFolderAgain)
{
    VAdminMainFrame& window = Open();
    testkit::VSyntheticRide().Write(rides.Path() / "ride-3.c4f");
    // The folder's time tells the rescan that it changed, also within the second of the first read.
    fs::last_write_time(rides.Path(), fs::last_write_time(rides.Path()) + std::chrono::seconds(5));
    struct Case
    {
        int key;
        int modifiers;
        int kind;
        long files;
    };
    for (const Case& c : {Case{'S', wxMOD_ALT, VAdminMainFrame::StationWays, 2},
                          Case{'A', wxMOD_ALT, VAdminMainFrame::MainWays, 2},
                          Case{'R', wxMOD_CONTROL, VAdminMainFrame::MainWays, 3}})
    {
        SCOPED_TRACE(c.key);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.m_altDown = (c.modifiers & wxMOD_ALT) != 0;
        key.m_controlDown = (c.modifiers & wxMOD_CONTROL) != 0;
        key.SetEventObject(window.GetFileList());
        key.SetId(VAdminMainFrame::IdFileList);
        window.GetFileList()->HandleWindowEvent(key);
        EXPECT_EQ(window.GetLayoutKind(), c.kind);
        EXPECT_EQ(window.GetFileList()->GetItemCount(), c.files);
    }
}

TEST_F(AdminMainFrame, AChangedOptionFileIsReadAgainWhenTheWatcherReportsIt)
{
    VAdminMainFrame& window = Open();
    const std::wstring file = GetOptionFilePath(L".detectoptions");
    VOptionSet changed = VDetectOptions::Instance();
    const std::wstring before = changed.GetVar(L"VPS").GetValue();
    ASSERT_TRUE(changed.GetVar(L"VPS").SetValue(before + L"-2"));
    changed.Save(file);
    EXPECT_EQ(VDetectOptions::Instance().GetVar(L"VPS").GetValue(), before);

    wxFileSystemWatcherEvent modified(wxFSW_EVENT_MODIFY, wxFileName(file), wxFileName(file));
    modified.SetEventObject(&window);
    window.ProcessWindowEvent(modified);
    EXPECT_EQ(VDetectOptions::Instance().GetVar(L"VPS").GetValue(), before + L"-2");
}

TEST_F(AdminMainFrame, OutdatedLogsOfTheProgramGoAndOneThatCannotGoCostsALogLineNotTheStart)
{
    const fs::path logs = platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName());
    const fs::path outdated = logs / "admin[20200101.000000.1].log";
    const fs::path foreign = logs / "kesp[20200101.000000.1].log";
    const auto writeOld = [](const fs::path& file)
    {
        std::ofstream(file) << "old\n";
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
    };
    writeOld(outdated);
    writeOld(foreign);
    Open();
    EXPECT_FALSE(fs::exists(outdated));
    EXPECT_TRUE(fs::exists(foreign)) << "another program's log";
    EXPECT_NE(LogText().find("Удален устаревший журнал: " + outdated.string()), std::string::npos) << LogText();
    Close();

    // A log that even root cannot remove: the folder made immutable.
    writeOld(outdated);
    if (LacksRoot())
        GTEST_SKIP() << "only root can make the log folder immutable";
    if (std::system(("chattr +i '" + logs.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr cannot make the log folder immutable here";
    struct Mutable
    {
        fs::path folder;
        ~Mutable() { (void)std::system(("chattr -i '" + folder.string() + "'").c_str()); }
    } restore{logs};
    VAdminMainFrame& window = Open();
    EXPECT_EQ(window.GetLayoutKind(), VAdminMainFrame::MainWays);
    EXPECT_TRUE(fs::exists(outdated));
    EXPECT_NE(LogText().find("Не удалось удалить устаревшие журналы: "), std::string::npos) << LogText();
}

TEST_F(AdminMainFrame, TheCommandsOfTheListMenusAreEnabledByTheRowsSelected)
{
    VAdminMainFrame& window = Open();
    ASSERT_EQ(window.GetFileList()->GetItemCount(), 2);
    struct Case
    {
        int selected;
        int command;
        bool enabled;
    };
    for (const Case& c : {Case{0, VAdminMainFrame::IdShowFileInfo, false}, Case{1, VAdminMainFrame::IdShowFileInfo, true},
                          Case{2, VAdminMainFrame::IdShowFileInfo, false}, Case{0, VAdminMainFrame::IdDeleteFiles, false},
                          Case{2, VAdminMainFrame::IdDeleteFiles, true}, Case{1, VAdminMainFrame::IdFileQuality, true},
                          Case{2, VAdminMainFrame::IdStoreOrUpdateTrail, true},
                          Case{0, VAdminMainFrame::IdStoreOrUpdateTrail, false},
                          Case{0, VAdminMainFrame::IdReportForms, false}})
    {
        SCOPED_TRACE(testing::Message() << c.command << " with " << c.selected << " rows");
        window.GetFileList()->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        for (int row = 0; row < c.selected; ++row)
            window.GetFileList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        EXPECT_EQ(AskState(window, c.command).enabled, c.enabled);
    }
}

TEST_F(AdminMainFrame, AnActivatedRowOfTheFileListShowsTheInformationOfItsRide)
{
    VAdminMainFrame& window = Open();
    VFileListCtrl* list = window.GetFileList();
    ASSERT_EQ(list->GetItemCount(), 2);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    VModalDialogRecorder dialogs(wxID_CANCEL);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, VAdminMainFrame::IdFileList);
    activated.SetEventObject(list);
    activated.m_itemIndex = 1;
    list->HandleWindowEvent(activated);
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    const std::wstring title = dialogs.GetDialogs()[0].title.ToStdWstring();
    EXPECT_EQ(title.find(L"Информация о файле: "), 0u) << title;
    EXPECT_NE(title.find(list->GetShown().GetItems()[1]->GetName()), std::wstring::npos) << title;
}

TEST_F(AdminMainFrame, ARoadChosenOnTheToolbarReloadsTheTreesAndIsRememberedAtTheEnd)
{
    VAdminMainFrame& window = Open();
    wxComboBox* roads = nullptr;
    for (wxWindow* child : window.GetToolBar()->GetChildren())
        if (auto* box = dynamic_cast<wxComboBox*>(child))
            roads = box;
    ASSERT_NE(roads, nullptr);
    EXPECT_EQ(roads->GetStringSelection().ToStdString(wxConvUTF8), "Все дороги");
    VModalDialogRecorder boxes;
    dialog_test::Choose(roads, "Московская");
    EXPECT_TRUE(boxes.GetDialogs().empty());
    // The passport's one direction lies on that road: it is still under the main ways.
    VDirectionTree* tree = window.GetDirectionTree();
    std::string texts;
    std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item)
    {
        texts += tree->GetItemText(item).ToStdString(wxConvUTF8) + ";";
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
            walk(child);
    };
    walk(tree->GetRootItem());
    EXPECT_NE(texts.find("12345 - Москва - Петушки"), std::string::npos) << texts;
    Close();
    EXPECT_EQ(ReadKeys(ConfigFile(".admin")).at("SelectedRoad"), "Московская");
}
