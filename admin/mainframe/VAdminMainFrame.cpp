/*
 * Builds the main window of the workstation and keeps its state between runs. The constructor
 * hands over to Build, which goes from the log to the settings, the panes, the ride lists, the
 * commands and menus, the layout and at last the database, later stages using the objects of
 * earlier ones. View commands change the layout through ApplyLayout, which also refreshes the
 * lists. The destructor disconnects the database and stores the settings for the next start. A
 * watcher on the settings folder reloads option files and can be detached while an action runs.
 */
#include "admin/mainframe/VAdminMainFrame.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include <wx/fileconf.h>
#include <wx/fswatcher.h>
#include <wx/icon.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminMaintenanceCommands.h"
#include "admin/mainframe/VAdminMenus.h"
#include "admin/mainframe/VAdminPaneLayout.h"
#include "admin/mainframe/VAdminReportCommands.h"
#include "admin/mainframe/VAdminRideLists.h"
#include "admin/mainframe/VAdminSettings.h"
#include "admin/mainframe/VAdminToolbar.h"
#include "admin/mainframe/VAdminUserDataCommands.h"
#include "admin/mainframe/VAdminVerificationCommands.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeNumbers.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/AboutBox.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/MainFrameInstance.h"
#include "uilib/common/TreeSelectionPath.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VMenuActionRegistry.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/lists/VUpdateListEvent.h"
#include "uilib/logview/VLogViewer.h"
#include "uilib/program/AdminIcon.h"
#include "uilib/program/SettingsFile.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VStationTree.h"

VAdminMainFrame::VAdminMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                 const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style),
      contextActions(std::make_unique<VMenuActionRegistry>(FirstActionId, GetFileInfoCommands()))
{
    paneManager.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_LIVE_RESIZE);
    // Set before Build, so that code which Build calls already finds the frame through
    // MainFrameInstance.
    MainFrameInstance() = this;
    // The destructor does not run for an object whose constructor throws, so the catch has to undo
    // the pane manager and MainFrameInstance by itself before it passes the exception on.
    try
    {
        Build();
    }
    catch (...)
    {
        // The toolkit destroys the children; what the frame registered elsewhere goes now.
        paneManager.UnInit();
        if (MainFrameInstance() == this)
            MainFrameInstance() = nullptr;
        throw;
    }
}

void VAdminMainFrame::Build()
{
    CheckParameterDescriptions(GetParameterDescriptions());
    std::wstring logFailure;
    const std::vector<std::wstring> removedLogs = OpenLog(logFailure);
    WriteStartLines(removedLogs, logFailure);
    // The lambda reads lists when an event arrives, not now, so it may be bound before lists is
    // created further down.
    Bind(VEVT_UPDATE_LIST, [this](VUpdateListEvent& event) { lists->Update(event.GetFiles(), event.GetLists()); });
    VAdminSettings::InstallOptionFiles();

    connection = std::make_unique<VAdminDatabase>(*this, [this] { CloseGraphWindows(true); });
    listModel = std::make_shared<VListModel>(connection->GetRidesFolder());
    SetIcon(wxIcon(ADMIN_ICON_XPM));
    settingsFiles = std::make_unique<VAdminSettings>();
    wxFileConfig& adminSettings = settingsFiles->GetAdmin();
    // OpenLog opened the log at debug level, so the start lines are written whatever the setting;
    // from here on log_debug decides, and a settings file without it gives the info level.
    GetProgramLog().SetLevel(adminSettings.ReadBool(L"log_debug", false) ? LogLevelDebug : LogLevelInfo);
    graphChoice.group = adminSettings.Read(L"SelectedGraphGroup", wxEmptyString).ToStdWstring();
    graphChoice.name = adminSettings.Read(L"SelectedGraphName", wxEmptyString).ToStdWstring();

    toolbar = std::make_unique<VAdminToolbar>(*this, IdTimeLimit, IdDateFrom, IdDateTo);
    toolbar->ReadSettings(adminSettings);
    CreatePanes();
    lists = std::make_unique<VAdminRideLists>(
        *this, VAdminListControls{*directionTree, *fileList, *trailList, *stationTree, *stationList, *stationTrailList},
        *listModel, VAdminListSources{*connection, layout, *toolbar}, adminSettings);
    CreateCommands();
    // Activating a row runs the same handler as the menu item. Find gives null for an unregistered
    // id, so one of the command classes has to register IdShowFileInfo.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) { (*commands.Find(IdShowFileInfo))(event); });
    layout.CreatePerspectives(adminSettings);
    logViewer = new VLogViewer(this, wxID_ANY);
    paneManager.AddPane(logViewer, wxAuiPaneInfo()
                                       .Name(LogPaneName)
                                       .Caption(L"Журнал")
                                       .Bottom()
                                       .Layer(1)
                                       .Floatable(false)
                                       .Dockable(false)
                                       .BottomDockable(true)
                                       .Movable(true)
                                       .CloseButton(true));
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0);
    const int widths[] = {300, 300, 250};
    GetStatusBar()->SetFieldsCount(3, widths);

    // CurLayout holds the variant and CurPerspective the kind, while ApplyLayout takes the kind
    // first. Without saved values both are 0.
    const long variant = adminSettings.ReadLong(L"CurLayout", 0);
    const long kind = adminSettings.ReadLong(L"CurPerspective", 0);
    ApplyLayout(static_cast<int>(kind), static_cast<int>(variant));

    // The order matters: OpenDatabase loads the trees and may change road, RestoreSelections needs
    // the loaded trees to find its paths in, and the lists are then refreshed for the restored
    // selection before their rows are counted for the log.
    std::wstring road = adminSettings.Read(L"SelectedRoad", VDirectionTree::AllRoads).ToStdWstring();
    showNoParks = adminSettings.ReadBool(L"ShowNoParks", true);
    OpenDatabase(road);
    RestoreSelections();
    lists->Refresh();
    ApplyWindowTheme(this);
    LogListedRides();
}

void VAdminMainFrame::CreateCommands()
{
    // The frame goes in twice, as the parent window and as VAdminFrameServices. The context is a
    // local that ends with this method, so a command class that needs it later has to keep a copy,
    // not a reference to it.
    const VAdminCommandContext context{
        *this,
        *this,
        *connection,
        *settingsFiles,
        *listModel,
        *lists,
        VAdminListControls{*directionTree, *fileList, *trailList, *stationTree, *stationList, *stationTrailList},
        layout,
        graphChoice};
    wxFileConfig& adminSettings = settingsFiles->GetAdmin();
    commandClasses.push_back(std::make_unique<VAdminMaintenanceCommands>(context));
    commandClasses.push_back(std::make_unique<VAdminUserDataCommands>(context));
    commandClasses.push_back(std::make_unique<VAdminVerificationCommands>(context));
    commandClasses.push_back(std::make_unique<VAdminReportCommands>(
        *this, connection->Get(),
        VReportSettings{adminSettings, settingsFiles->GetReportParameters(), settingsFiles->GetExportParameters()},
        *trailList, *directionTree, [this] { lists->UpdateSelection(); }));
    for (const VAdminCommandsMaker& make : GetAdminCommandMakers())
        commandClasses.push_back(make(context));
    // Where two classes use the same id the later one wins, because Add replaces the handler:
    // classes from the makers come after the four built here, and RegisterViewCommands comes after
    // them all.
    for (const auto& each : commandClasses)
        each->Register(commands);
    RegisterViewCommands();
    // Made after the last registration, because an item whose id has no handler is not shown.
    menus = std::make_unique<VAdminMenus>(*this, commands);
}

void VAdminMainFrame::RegisterViewCommands()
{
    // IdExit closes with force, so a close handler cannot veto it. IdWideScreenLayout is a switch
    // that keeps the kind: variant 1 goes to 0 and any other variant to 1.
    const std::pair<int, std::function<void()>> view[] = {
        {IdExit, [this] { Close(true); }},
        {IdMainWays, [this] { ApplyLayout(MainWays, GetLayoutVariant()); }},
        {IdStationWays, [this] { ApplyLayout(StationWays, GetLayoutVariant()); }},
        {IdWideScreenLayout, [this] { ApplyLayout(GetLayoutKind(), GetLayoutVariant() == 1 ? 0 : 1); }},
        {IdToggleLog, [this] { layout.TogglePane(LogPaneName); }},
        {IdToggleTrailList, [this] { ToggleTrailList(); }},
        {IdToggleNoParks, [this] { ToggleNoParks(); }},
    };
    // Each lambda keeps its own copy of the action, since the array is gone when the method
    // returns.
    for (const auto& [id, action] : view)
        commands.Add(id, [run = action](wxCommandEvent&) { run(); });
}

wxMenu& VAdminMainFrame::GetFileListMenu()
{
    return menus->GetFileListMenu();
}

wxMenu& VAdminMainFrame::GetTrailListMenu()
{
    return menus->GetTrailListMenu();
}

wxMenu& VAdminMainFrame::GetStationListMenu()
{
    return menus->GetStationListMenu();
}

void VAdminMainFrame::LogListedRides()
{
    const bool main = GetLayoutKind() != StationWays;
    const long files = main ? fileList->GetItemCount() : stationList->GetItemCount();
    const long rides = main ? trailList->GetItemCount() : stationTrailList->GetItemCount();
    WriteLog(LogLevelInfo,
             L"Файлов в папке: " + std::to_wstring(files) + L", поездок в базе: " + std::to_wstring(rides));
}

// Old logs are removed before the new one is opened, so a failure cannot be logged on the spot; it
// goes back through failure for WriteStartLines to report, and the returned list is then empty.
std::vector<std::wstring> VAdminMainFrame::OpenLog(std::wstring& failure)
{
    const VFileName& folder = VDirectory::Instance().GetLogDir();
    std::vector<std::wstring> removed;
    try
    {
        removed = RemoveOldLogs(folder, L"admin");
    }
    catch (const std::exception& error)
    {
        // An old log that stays costs some disk; the start goes on and says so.
        failure = StringToWString(error.what());
    }
    GetProgramLog().Open(VFileName(folder, MakeStampedFileName(L"admin", L"log")).GetFullName(), LogLevelDebug);
    return removed;
}

void VAdminMainFrame::WriteStartLines(const std::vector<std::wstring>& removedLogs, const std::wstring& failure)
{
    WriteLog(LogLevelInfo, L"Начало работы (Ворнек: " + GetProgramVersion() + L")");
    WriteLog(LogLevelInfo,
             L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    WriteLog(LogLevelInfo, LocalServerLine());
    WriteLog(LogLevelInfo, L"Клиент: " + GetClientVersion());
    WriteRemovedLogs(removedLogs);
    if (!failure.empty())
        WriteLog(LogLevelWarn, L"Не удалось удалить устаревшие журналы: " + failure);
}

void VAdminMainFrame::CreatePanes()
{
    paneManager.SetManagedWindow(this);
    directionTree = new VDirectionTree(this, GetId());
    fileList = new VFileListCtrl(this, IdFileList, &contextActions->mainWayFiles, connection->Get());
    trailList = new VTrailListCtrl(this, 0, IdTrailList, &contextActions->mainWayRides, connection->Get());
    stationTree = new VStationTree(this, wxID_ANY);
    stationList = new VStationListCtrl(this, IdStationList, &contextActions->stationFiles, connection->Get());
    stationTrailList =
        new VTrailListCtrl(this, 1, IdStationTrailList, &contextActions->stationRides, connection->Get());

    // One pane info serves all six panes, as AddPane copies it. A value set in one turn carries
    // over to the next, which is why CloseButton is set every time: the true of TrailListCtrl
    // would otherwise stay for StationTree.
    wxAuiPaneInfo pane;
    pane.Floatable(false).Dockable(true).Movable(true).CaptionVisible(true).CloseButton(false);
    const struct
    {
        const wchar_t* name;
        const wchar_t* caption;
        wxWindow* window;
        bool closeButton;
    } panes[] = {
        {L"DirectionTree", L"Главные пути", directionTree, false},
        {L"FileListCtrl", L"Файлы в папке", fileList, false},
        {L"TrailListCtrl", L"Файлы в базе", trailList, true},
        {L"StationTree", L"Станционные пути", stationTree, false},
        {L"StationListCtrl", L"Файлы в папке", stationList, false},
        {L"StTrailListCtrl", L"Файлы в базе", stationTrailList, true},
    };
    for (const auto& each : panes)
        paneManager.AddPane(each.window, pane.Name(each.name).Caption(each.caption).CloseButton(each.closeButton));
}

void VAdminMainFrame::RestorePaneLayout()
{
    if (layout.RestoreSaved(*fileList, *stationList))
        lists->Refresh();
}

void VAdminMainFrame::RestoreSelections()
{
    wxFileConfig& settings = settingsFiles->GetAdmin();
    wxString path;
    if (settings.Read(L"SelectedDirectionWay", &path))
        directionTree->SelectPath(path.ToStdWstring());
    if (settings.Read(L"SelectedStation", &path))
        stationTree->SelectPath(path.ToStdWstring());
    // Both pointers are cast to wxListCtrl because the elements of the braced list must have one
    // type; the comparison with fileList below then finds the control whose SetSortState is
    // called.
    for (auto [key, list] : {std::pair{L"mainSortType", static_cast<wxListCtrl*>(fileList)},
                             std::pair{L"stSortType", static_cast<wxListCtrl*>(stationList)}})
    {
        wxString text;
        if (!settings.Read(key, &text))
            continue;
        const std::optional<std::int32_t> state = ParseWholeInt32(text.ToStdWstring());
        if (!state)
        {
            // A damaged setting costs the remembered order, never the start.
            WriteLog(LogLevelWarn,
                     std::wstring(L"Неверный порядок сортировки в настройке ") + key + L": " + text.ToStdWstring());
            continue;
        }
        if (list == fileList)
            fileList->SetSortState(*state);
        else
            stationList->SetSortState(*state);
    }
}

VAdminMainFrame::~VAdminMainFrame()
{
    // An exception that left a destructor would end the process, so both catches turn it into a
    // log line.
    try
    {
        // The graph windows are forced shut and the database is disconnected first. The settings
        // are read after that from the trees and lists, which still exist, as wxWidgets destroys
        // child windows later, in the base class destructors. The pane manager has to let go of
        // the frame before then.
        connection->Close();
        WriteSettings();
        paneManager.UnInit();
        settingsFiles.reset();
    }
    catch (const std::exception& error)
    {
        WriteLog(LogLevelError, StringToWString(error.what()));
    }
    catch (...)
    {
        WriteLog(LogLevelError, L"Не удалось сохранить настройки главного окна");
    }
    if (MainFrameInstance() == this)
        MainFrameInstance() = nullptr;
}

void VAdminMainFrame::WriteSettings()
{
    // The keys must match those read at the start. Sort states are written as decimal text, so a
    // state of 3 becomes "3", which RestoreSelections parses back to 3.
    wxFileConfig& settings = settingsFiles->GetAdmin();
    toolbar->WriteSettings(settings);
    settings.Write(L"SelectedDirectionWay", GetTreeSelectionPath(directionTree));
    settings.Write(L"SelectedStation", GetTreeSelectionPath(stationTree));
    settings.Write(L"mainSortType", wxString::Format(L"%d", fileList->GetSortState()));
    settings.Write(L"stSortType", wxString::Format(L"%d", stationList->GetSortState()));
    settings.Write(L"log_debug", GetProgramLog().GetLevel() == LogLevelDebug);
    settings.Write(L"ShowNoParks", showNoParks);
    settings.Write(L"SelectedGraphGroup", wxString(graphChoice.group));
    settings.Write(L"SelectedGraphName", wxString(graphChoice.name));
    layout.WriteCurrent(settings);
    settings.Write(L"ShowLog", layout.PaneShown(LogPaneName));
    layout.WritePerspectives(settings);
}

void VAdminMainFrame::ApplyLayout(int kind, int variant)
{
    // Asking for the layout already in place does nothing: with kind MainWays and variant 0
    // loaded, IdMainWays requests the same pair, and neither the panes nor the lists are reloaded.
    if (kind == layout.GetKind() && variant == layout.GetVariant())
        return;
    layout.Load(kind, variant);
    wxMenuBar* bar = GetMenuBar();
    if (kind == MainWays)
    {
        bar->Enable(IdToggleTrailList, true);
        bar->Enable(IdToggleNoParks, false);
        directionTree->SetFocus();
    }
    else if (kind == StationWays)
    {
        bar->Enable(IdToggleTrailList, true);
        bar->Enable(IdToggleNoParks, true);
        stationTree->SetFocus();
    }
    // wxAUI shows changed pane settings only after Update; the lists are refreshed because a new
    // kind brings other lists into use.
    paneManager.Update();
    lists->Refresh();
}

void VAdminMainFrame::StartOptionsWatcher()
{
    // The watcher is made once. wxFileSystemWatcher needs a running event loop, which is why
    // VAdminApp::OnEventLoopEnter makes this call and Build does not.
    if (optionsWatcher)
        return;
    optionsWatcher = std::make_shared<wxFileSystemWatcher>();
    optionsWatcher->SetOwner(this);
    optionsWatcher->Add(wxFileName::DirName(VDirectory::Instance().GetConfigDir().GetFullName()), wxFSW_EVENT_MODIFY);
}

void VAdminMainFrame::WithoutOptionsWatcher(const std::function<void()>& action)
{
    // While the action runs the watcher's events go to the watcher itself; then to the frame again, on every way out.
    class VDetached
    {
    public:
        VDetached(wxFileSystemWatcher* watcher, wxEvtHandler* frame) : watcher(watcher), frame(frame)
        {
            if (watcher != nullptr)
                watcher->SetOwner(watcher);
        }
        ~VDetached()
        {
            if (watcher != nullptr)
                watcher->SetOwner(frame);
        }
        VDetached(const VDetached&) = delete;
        VDetached& operator=(const VDetached&) = delete;

    private:
        wxFileSystemWatcher* watcher;
        wxEvtHandler* frame;
    };
    // Before the main loop has started there is no watcher, and the action simply runs. Otherwise
    // the destructor gives the events back to the frame both on a normal return and on an
    // exception, which still reaches the caller.
    const VDetached detached(optionsWatcher.get(), this);
    action();
}

void VAdminMainFrame::OnOptionsFileChanged(wxFileSystemWatcherEvent& event)
{
    WriteLog(LogLevelDebug, event.ToString().ToStdWstring());
    // The event's file name is not passed on, so the reload is the same whichever file of the
    // folder changed.
    VAdminSettings::ReloadOptionFiles();
}
