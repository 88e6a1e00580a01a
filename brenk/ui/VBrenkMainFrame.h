#pragma once

// The one main window of the database editor: it owns the connection to the current database and the one shared
// transaction that every table grid and query of the editor runs in, the settings ".brenk" and the database list
// ".databases", the program log and its journal pane, the menus, the tool bar and the status bar. Nothing done in
// the shared transaction is committed but by "Сохранить изменения" or by the user's answer to the question that
// comes before the editor leaves the database (ConfirmPendingChanges).
//
// The table grids, the panes, the object notebook and the view modes are the table pages (VTablePages); the free
// query window is made once with them. The commands on the database file work through ConfirmPendingChanges,
// DisconnectDatabase, ConnectDatabase and CheckConnectedDatabase (VMaintenanceContext), and through
// RunAsAdministrator for work that needs the server administrator.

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
#include "uilib/common/PaneLayout.h"

class VIBDatabase;
class VLogViewer;
class VQueryWindow;
class VTablePages;
class wxAuiNotebookEvent;
class wxMenuItem;
struct VCurveSelection;
struct VIBTransaction;
struct VMaintenanceContext;

class VBrenkMainFrame : public wxFrame, public VPaneLayoutOwner
{
public:
    // The command ids of the menus and the tool bar.
    enum
    {
        IdConnectDatabase = wxID_HIGHEST + 1,
        IdCreateDatabase,
        IdCreateDatabaseFromBackup,
        IdDisconnectDatabase,
        IdExportXml,
        IdImportXml,
        IdSaveChanges,
        IdCancelChanges,
        IdDatabaseInfo,
        IdDatabaseSettings,
        IdExit,
        IdMainWays,
        IdStationWays,
        IdObjectPages,
        IdShowAllObjectPages,
        IdHideAllObjectPages,
        IdJournal,
        IdReportForms,
        IdShowQueryWindow,
        IdRunSqlFile,
        IdFillAprCurves,
        IdUpdateAprCurveWear,
        IdTransferAprCurvesToZeroLinePoints,
        IdConvertGorsAdminSections,
        IdConvertGorsXml,
        IdImportGorsCsv,
        IdImportEkasuiWayIdsCsv,
        IdImportEkasui,
        IdImportEkasuiZip,
        IdCompareWithEkasui,
        IdImportGorsPackage,
        IdBackupDatabase,
        IdRestoreDatabase,
        IdCheckDatabase,
        IdRepairDatabase,
        IdFirebirdFileInfo,
        IdUpdateIndexStatistics,
        IdRecalcNstKmCache,
        IdClearNstKmCache,
        IdReportFormSettings,
        IdAbout,
        // One check item per object page, in the order of ObjectPageDefinitions.
        IdFirstObjectPage,
        IdLastObjectPage = IdFirstObjectPage + 39,
    };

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

    // The saved layout of the view mode again, now that the window has its size.
    void RestorePaneLayout() override;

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

    // The two view modes and Alt+D (any other mode: the layout kept in the slot of the current mode); the submenu
    // "Объекты главных путей" is enabled in the main ways only.
    void SetViewMode(int mode);
    int GetViewMode() const;
    void UpdateStatusBar();
    void HideCellEditors();
    // Writes the layout keys of the view modes and the object pages present into the settings.
    void SaveLayout();
    // Brings the object notebook into agreement with the page set.
    void ApplyObjectPageSet(const std::wstring& set);
    // Reloads the root grids "Дороги", "Направления" and "Станции"; their detail grids follow.
    void ReloadRootGrids();

    const boost::shared_ptr<VIBDatabase>& GetDatabase() const { return database; }
    const std::shared_ptr<VIBTransaction>& GetTransaction() const { return transaction; }
    VRegisteredDatabase& GetCurrentDatabase() { return currentDatabase; }
    const wxString& GetBackupFolder() const { return backupFolder; }
    VTablePages& GetPages() const { return *pages; }
    VQueryWindow* GetQueryWindow() const { return queryWindow; }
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
    void OnNotebookButton(wxAuiNotebookEvent& event);
    void OnConnectDatabase(wxCommandEvent& event);
    void OnCreateDatabase(wxCommandEvent& event);
    void OnCreateDatabaseFromBackup(wxCommandEvent& event);
    void OnDisconnectDatabase(wxCommandEvent& event);
    void OnExportXml(wxCommandEvent& event);
    void OnImportXml(wxCommandEvent& event);
    void OnSaveChanges(wxCommandEvent& event);
    void OnCancelChanges(wxCommandEvent& event);
    void OnDatabaseInfo(wxCommandEvent& event);
    void OnDatabaseSettings(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnMainWays(wxCommandEvent& event);
    void OnStationWays(wxCommandEvent& event);
    void OnToggleObjectPage(wxCommandEvent& event);
    void OnShowAllObjectPages(wxCommandEvent& event);
    void OnHideAllObjectPages(wxCommandEvent& event);
    void OnToggleJournal(wxCommandEvent& event);
    void OnReportForms(wxCommandEvent& event);
    void OnShowQueryWindow(wxCommandEvent& event);
    void OnRunSqlFile(wxCommandEvent& event);
    void OnFillAprCurves(wxCommandEvent& event);
    void OnUpdateAprCurveWear(wxCommandEvent& event);
    void OnTransferAprCurvesToZeroLinePoints(wxCommandEvent& event);
    void OnConvertGorsAdminSections(wxCommandEvent& event);
    void OnConvertGorsXml(wxCommandEvent& event);
    void OnImportGorsCsv(wxCommandEvent& event);
    void OnImportEkasuiWayIdsCsv(wxCommandEvent& event);
    void OnImportEkasui(wxCommandEvent& event);
    void OnImportEkasuiZip(wxCommandEvent& event);
    void OnCompareWithEkasui(wxCommandEvent& event);
    void OnImportGorsPackage(wxCommandEvent& event);
    void OnBackupDatabase(wxCommandEvent& event);
    void OnRestoreDatabase(wxCommandEvent& event);
    void OnCheckDatabase(wxCommandEvent& event);
    void OnRepairDatabase(wxCommandEvent& event);
    void OnFirebirdFileInfo(wxCommandEvent& event);
    void OnUpdateIndexStatistics(wxCommandEvent& event);
    void OnRecalcNstKmCache(wxCommandEvent& event);
    void OnClearNstKmCache(wxCommandEvent& event);
    void OnReportFormSettings(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

private:
    // The steps of the construction.
    void Build();
    void WriteStartLines(const std::vector<std::wstring>& removedLogs);
    void OpenSettings();
    void ReadSettings();
    void CreateMenuBar();
    wxMenu* CreateObjectPagesMenu();
    void BuildToolBar();
    void CreateTablePages();
    void DockTablePanes();
    void ApplyViewModeSetting();
    void OpenLastDatabase();
    void ApplyObjectPageSetting();
    void WriteSettings();
    bool PaneShown(const wxString& name);
    // The submenu "Объекты главных путей" follows the view mode: enabled in the main ways only.
    void EnableObjectPagesMenu();
    // Ends the shared transaction with a commit or a rollback and reloads the root grids; errors are shown.
    void EndChanges(bool commit);
    // What the database commands need of the window.
    VMaintenanceContext MaintenanceContext();
    // The direction, the way and the period of "Кривые ВЕЛТА" of the current rows.
    VCurveSelection CurrentCurveSelection() const;
    // Runs a database command with the window's context; what it does not catch is shown.
    void RunDatabaseCommand(void (*command)(wxWindow*, VMaintenanceContext&));
    // The question about unsaved changes as the import and maintenance pieces ask it, with an empty caption.
    std::function<bool()> PendingChangesQuestion();
    // After an import that worked on connections of its own: the shared transaction ended, the database connected
    // again and the root grids reloaded; nothing more when the user keeps unsaved changes.
    void ReconnectAndReload();
    // Runs a statement of the non-standard kilometre cache in the shared transaction, which it commits retaining
    // it: unsaved changes are settled by the user first.
    void RunNstKmCacheCommand(void (*command)(boost::shared_ptr<VIBDatabase>, VIBTransaction&));

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    VRegisteredDatabase currentDatabase;
    wxAuiManager paneManager;
    std::unique_ptr<wxFileConfig> settings;
    std::unique_ptr<wxFileConfig> databaseList;
    std::shared_ptr<wxFileSystemWatcher> settingsWatcher;
    wxString backupFolder;
    VLogViewer* journal = nullptr;
    std::unique_ptr<VTablePages> pages;
    VQueryWindow* queryWindow = nullptr;
    wxMenuItem* objectPagesItem = nullptr;

    wxDECLARE_EVENT_TABLE();
};
