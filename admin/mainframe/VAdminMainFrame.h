#pragma once

// The one top-level window of the workstation: the ride lists of the data folder and of the database beside the
// direction and station trees, the log pane, the toolbar of the road and time filters, and the menus of the
// commands. Its construction opens the program log, reads the option files and the settings file ".admin",
// lays out the panes from the saved perspectives and opens the database; its destruction writes the settings back.
//
// The window builds itself and binds its own events; what it does lies in parts it owns: the settings files
// (VAdminSettings), the database connection (VAdminDatabase), the pane layouts (VAdminPaneLayout), the toolbar
// (VAdminToolbar), the ride lists and their filling (VAdminRideLists), the menus (VAdminMenus) and the classes of
// the menu commands, each registering its handlers in the window's command registry.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>

#include "admin/mainframe/VAdminCommandIds.h"
#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/mainframe/VAdminPaneLayout.h"
#include "uilib/common/PaneLayout.h"

class VAdminDatabase;
class VAdminMenus;
class VAdminRideLists;
class VAdminSettings;
class VAdminToolbar;
class VDirectionTree;
class VFileListCtrl;
class VListModel;
class VLogViewer;
class VMenuActionRegistry;
class VStationListCtrl;
class VStationTree;
class VTrailListCtrl;
class wxDateEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxTreeEvent;

class VAdminMainFrame : public wxFrame, public VPaneLayoutOwner, public VAdminCommandIds, public VAdminFrameServices
{
public:
    // Layout kinds.
    static constexpr int MainWays = VAdminPaneLayout::MainWays;
    static constexpr int StationWays = VAdminPaneLayout::StationWays;

    // The pane of the program log.
    static constexpr const wchar_t* LogPaneName = L"LogText";

    // The context actions of the lists start at this command id.
    static constexpr int FirstActionId = 10001;

    // Returns a complete frame or throws; nothing it opened is left behind on a throw.
    VAdminMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size,
                    long style);
    // Closes the database and writes the settings back.
    ~VAdminMainFrame() override;

    // The layout of the current kind and variant again, now that the window has its size, unless it leaves the file
    // list fewer than a few rows.
    void RestorePaneLayout() override;

    // Applies the saved perspective of the kind and variant, after saving the current layout into the entry of
    // the kind and variant in use; nothing when both equal the ones in use.
    void ApplyLayout(int kind, int variant);
    // The watcher of the settings folder, made once when the main loop is first entered.
    void StartOptionsWatcher();

    // The services of the window to its commands.
    void OpenDatabase(std::wstring& roadName) override;
    bool CloseGraphWindows(bool force) override;
    void WithoutOptionsWatcher(const std::function<void()>& action) override;

    int GetLayoutKind() const { return layout.GetKind(); }
    int GetLayoutVariant() const { return layout.GetVariant(); }
    wxAuiManager& GetPaneManager() { return paneManager; }
    // Its closing closes the graph windows first: each ends its drawing's transaction (asking about unsaved edits)
    // while the connection is still there.
    VAdminDatabase& GetConnection() { return *connection; }
    VAdminRideLists& GetLists() { return *lists; }
    VAdminSettings& GetSettings() { return *settingsFiles; }
    const std::shared_ptr<VListModel>& GetListModel() const { return listModel; }
    VDirectionTree* GetDirectionTree() const { return directionTree; }
    VStationTree* GetStationTree() const { return stationTree; }
    VFileListCtrl* GetFileList() const { return fileList; }
    VTrailListCtrl* GetTrailList() const { return trailList; }
    VStationListCtrl* GetStationList() const { return stationList; }
    VTrailListCtrl* GetStationTrailList() const { return stationTrailList; }
    VLogViewer* GetLogViewer() const { return logViewer; }
    wxMenu& GetFileListMenu();
    wxMenu& GetTrailListMenu();
    wxMenu& GetStationListMenu();
    bool ShowsStationsWithoutParks() const { return showNoParks; }
    // The menu commands by their ids, and the classes that own them.
    const VAdminCommandRegistry& GetCommands() const { return commands; }
    const std::vector<std::unique_ptr<VAdminCommands>>& GetCommandClasses() const { return commandClasses; }

private:
    // The steps of the construction.
    void Build();
    // Opens the log of this run after removing the outdated logs; their names, or why they stayed in failure.
    std::vector<std::wstring> OpenLog(std::wstring& failure);
    void WriteStartLines(const std::vector<std::wstring>& removedLogs, const std::wstring& failure);
    // The command classes made and registered, the window's own view commands among them, and the menus built
    // from them.
    void CreateCommands();
    void RegisterViewCommands();
    void CreatePanes();
    void RestoreSelections();
    // What the lists of the layout show at the end of the start.
    void LogListedRides();
    void WriteSettings();

    // The window's own events.
    void OnShow(wxShowEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDateChanged(wxDateEvent& event);
    void OnTimeLimit(wxCommandEvent& event);
    void OnTreeSelChanged(wxTreeEvent& event);
    void OnRoadSelected(wxCommandEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnOptionsFileChanged(wxFileSystemWatcherEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);

    // The view commands: the layout kinds and variants, the panes shown.
    void ToggleTrailList();
    void ToggleNoParks();

    std::unique_ptr<VAdminDatabase> connection;
    std::shared_ptr<VListModel> listModel;
    std::unique_ptr<VMenuActionRegistry> contextActions;
    std::unique_ptr<VAdminToolbar> toolbar;
    wxAuiManager paneManager;
    VAdminPaneLayout layout{paneManager};
    std::unique_ptr<VAdminSettings> settingsFiles;
    std::shared_ptr<wxFileSystemWatcher> optionsWatcher;
    // Made once the lists and the settings files they use are there.
    std::unique_ptr<VAdminRideLists> lists;
    VAdminCommandRegistry commands;
    std::vector<std::unique_ptr<VAdminCommands>> commandClasses;
    std::unique_ptr<VAdminMenus> menus;
    VDirectionTree* directionTree = nullptr;
    VFileListCtrl* fileList = nullptr;
    VTrailListCtrl* trailList = nullptr;
    VStationTree* stationTree = nullptr;
    VStationListCtrl* stationList = nullptr;
    VTrailListCtrl* stationTrailList = nullptr;
    bool showNoParks = true;
    VAdminGraphChoice graphChoice;
    VLogViewer* logViewer = nullptr;

    wxDECLARE_EVENT_TABLE();
};
