#pragma once

// The main window's commands on the database: opening the database of the last run, connecting, creating,
// restoring into a new database and disconnecting, saving and discarding the changes of the shared transaction,
// the database information and settings, the backup, restore, check and repair commands with the window's
// maintenance context, the index statistics as the server administrator and the cache of the non-standard
// kilometres; the window's title follows the connection.

#include <boost/shared_ptr.hpp>

#include <wx/event.h>

class VBrenkLists;
class VBrenkSession;
class VBrenkSettings;
class VIBDatabase;
class wxFrame;
class wxWindow;
struct VIBTransaction;
struct VMaintenanceContext;

class VBrenkDatabaseCommands : public wxEvtHandler
{
public:
    VBrenkDatabaseCommands(wxFrame& frame, VBrenkSession& session, VBrenkSettings& settings, VBrenkLists& lists);

    // The database of the last run, connected and checked; one that cannot be connected is shown in an error box
    // and the window stays unconnected.
    void OpenLastDatabase();

    void OnUpdateChangeCommand(wxUpdateUIEvent& event);
    void OnConnectDatabase(wxCommandEvent& event);
    void OnCreateDatabase(wxCommandEvent& event);
    void OnCreateDatabaseFromBackup(wxCommandEvent& event);
    void OnDisconnectDatabase(wxCommandEvent& event);
    void OnSaveChanges(wxCommandEvent& event);
    void OnCancelChanges(wxCommandEvent& event);
    void OnDatabaseInfo(wxCommandEvent& event);
    void OnDatabaseSettings(wxCommandEvent& event);
    void OnBackupDatabase(wxCommandEvent& event);
    void OnRestoreDatabase(wxCommandEvent& event);
    void OnCheckDatabase(wxCommandEvent& event);
    void OnRepairDatabase(wxCommandEvent& event);
    void OnFirebirdFileInfo(wxCommandEvent& event);
    void OnUpdateIndexStatistics(wxCommandEvent& event);
    void OnRecalcNstKmCache(wxCommandEvent& event);
    void OnClearNstKmCache(wxCommandEvent& event);

private:
    // "Редактор БД <version and date> [<name>]" for a connected window; a disconnected one without the name.
    void ShowConnectedTitle();
    void ShowDisconnectedTitle();
    // Ends the shared transaction with the session's end and reloads the root grids; errors are shown.
    void EndChanges(void (VBrenkSession::*end)());
    // What the database commands need of the window.
    VMaintenanceContext MaintenanceContext();
    // Runs a database command with the window's context; what it does not catch is shown.
    void RunDatabaseCommand(void (*command)(wxWindow*, VMaintenanceContext&));
    // Runs a statement of the non-standard kilometre cache in the shared transaction, which it commits retaining
    // it: unsaved changes are settled by the user first.
    void RunNstKmCacheCommand(void (*command)(boost::shared_ptr<VIBDatabase>, VIBTransaction&));

    wxFrame& frame;
    VBrenkSession& session;
    VBrenkSettings& settings;
    VBrenkLists& lists;
};
