#pragma once

// The one main window of the database editor: it owns the connection to the current database and the one shared
// transaction that every table grid and query of the editor runs in, the settings ".brenk" and the database list
// ".databases", the program log and its journal pane, the menus, the tool bar and the status bar. Nothing done in
// the shared transaction is committed but by "Сохранить изменения" or by the user's answer to the question that
// comes before the editor leaves the database (ConfirmPendingChanges).
//
// The table pages plug in through AddTableGrid, AddRootGrid and the pane-name lists of the two view modes; the
// commands on the database file work through ConfirmPendingChanges, DisconnectDatabase, ConnectDatabase and
// CheckConnectedDatabase, and through RunAsAdministrator for work that needs the server administrator.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/aui/framemanager.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/fswatcher.h>

#include "dblib/dbfunc/VRegisteredDatabase.h"

class VDBGrid;
class VIBDatabase;
class VLogViewer;
struct VIBTransaction;

class VBrenkMainFrame : public wxFrame
{
public:
    // The command ids of the menus and the tool bar.
    enum
    {
        IdConnectDatabase = wxID_HIGHEST + 1,
        IdDisconnectDatabase,
        IdSaveChanges,
        IdCancelChanges,
        IdDatabaseInfo,
        IdExit,
        IdMainWays,
        IdStationWays,
        IdJournal,
        IdReportFormSettings,
        IdAbout,
    };

    static constexpr const wchar_t* JournalPane = L"Журнал";
    static constexpr const wchar_t* MainWaysPane = L"Главные пути";
    static constexpr const wchar_t* StationWaysPane = L"Станционные пути";
    static constexpr const wchar_t* DisconnectCaption = L"Отключение БД";
    // The view modes; a window starts in none.
    static constexpr int NoViewMode = -1;
    static constexpr int MainWaysMode = 0;
    static constexpr int StationWaysMode = 1;

    // Returns a complete window or throws; nothing it registered elsewhere is left behind on a throw. A database
    // of the last run that cannot be connected is shown in an error box and the window opens unconnected.
    VBrenkMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size,
                    long style);
    // Writes the settings back; errors are logged and go no further.
    ~VBrenkMainFrame() override;

    // The watcher of the settings folder, made once when the main loop is first entered.
    void StartSettingsWatcher();

    // Asks what becomes of unsaved changes of the shared transaction before the editor leaves the database: Yes
    // commits, No rolls back, Cancel keeps everything. True when the caller may go on; without changes nothing
    // is asked.
    bool ConfirmPendingChanges(const wxString& caption);
    // Connects the current database as the application user; errors go on to the caller.
    void ConnectDatabase();
    // Ends the shared transaction and disconnects. Unsaved changes are never committed unasked: with changes the
    // question of ConfirmPendingChanges comes first. False when the user kept them (Cancel) or the disconnect
    // failed; errors are shown and go no further.
    bool DisconnectDatabase();
    // The structure update offer, the backup and the validation reminders of a database just connected; errors of
    // the operations they run go on to the caller.
    void CheckConnectedDatabase();
    // Disconnects, connects the current database as the server administrator and runs the work, then connects it
    // again as the application user, on every way out: a failure never leaves the editor attached as the
    // administrator. The work's or the reconnection's error goes on after that.
    void RunAsAdministrator(const std::function<void(VIBDatabase&)>& work);

    // The two view modes and Alt+D (any other mode: the layout kept in the slot of the current mode).
    void SetViewMode(int mode);
    int GetViewMode() const { return viewMode; }
    void UpdateStatusBar();
    void HideCellEditors();
    // Writes the layout keys of the view modes into the settings.
    void SaveLayout();

    // What the table pages register: every grid (its cell editor hidden before a commit), and the root grids that
    // are reloaded after a connection, a save and a discard.
    void AddTableGrid(VDBGrid* grid);
    void AddRootGrid(VDBGrid* grid);
    void ReloadRootGrids();
    // The panes shown in each view mode, by name.
    std::vector<wxString>& GetMainWayPanes() { return mainWayPanes; }
    std::vector<wxString>& GetStationWayPanes() { return stationWayPanes; }

    const boost::shared_ptr<VIBDatabase>& GetDatabase() const { return database; }
    const std::shared_ptr<VIBTransaction>& GetTransaction() const { return transaction; }
    VRegisteredDatabase& GetCurrentDatabase() { return currentDatabase; }
    const wxString& GetBackupFolder() const { return backupFolder; }
    // The object pages of the last run ("Notebook"), kept until the pages take them and written back at the end.
    wxString& GetObjectPageSet() { return objectPageSet; }
    wxFileConfig& GetSettings() { return *settings; }
    wxFileConfig& GetDatabaseList() { return *databaseList; }
    wxAuiManager& GetPaneManager() { return paneManager; }
    VLogViewer* GetJournal() const { return journal; }
    // The title of a connected window: "Редактор БД <version and date> [<name>]"; of a disconnected one without
    // the name.
    void ShowConnectedTitle();
    void ShowDisconnectedTitle();

    // The window's own events and its commands.
    void OnClose(wxCloseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnUpdateMenuItem(wxUpdateUIEvent& event);
    void OnSettingsFileChanged(wxFileSystemWatcherEvent& event);
    void OnConnectDatabase(wxCommandEvent& event);
    void OnDisconnectDatabase(wxCommandEvent& event);
    void OnSaveChanges(wxCommandEvent& event);
    void OnCancelChanges(wxCommandEvent& event);
    void OnDatabaseInfo(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnMainWays(wxCommandEvent& event);
    void OnStationWays(wxCommandEvent& event);
    void OnToggleJournal(wxCommandEvent& event);
    void OnReportFormSettings(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

private:
    // The steps of the construction.
    void Build();
    void WriteStartLines(const std::vector<std::wstring>& removedLogs);
    void OpenSettings();
    void ReadSettings();
    void CreateMenuBar();
    void BuildToolBar();
    void DockTablePanes();
    void ApplyViewModeSetting();
    void OpenLastDatabase();
    void WriteSettings();
    bool PaneShown(const wxString& name);
    // Shows exactly the panes of the list.
    void ShowPanes(const std::vector<wxString>& names);
    // Ends the shared transaction with a commit or a rollback and reloads the root grids; errors are shown.
    void EndChanges(bool commit);

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    VRegisteredDatabase currentDatabase;
    wxAuiManager paneManager;
    std::unique_ptr<wxFileConfig> settings;
    std::unique_ptr<wxFileConfig> databaseList;
    std::shared_ptr<wxFileSystemWatcher> settingsWatcher;
    wxString mainWaysLayout;
    wxString stationWaysLayout;
    int viewMode = NoViewMode;
    wxString backupFolder;
    wxString objectPageSet;
    VLogViewer* journal = nullptr;
    std::vector<VDBGrid*> tableGrids;
    std::vector<VDBGrid*> rootGrids;
    std::vector<wxString> mainWayPanes;
    std::vector<wxString> stationWayPanes;

    wxDECLARE_EVENT_TABLE();
};
