/*
 * Carries out the main window's database commands on one shared session: it opens, restores and
 * closes databases, ends the pending changes and runs maintenance. A switch of database keeps an
 * order: the new description is set, the old connection ends, the new one opens, and then the
 * title and the root grids follow. The work on the database runs inside ShowingErrors, so a step
 * that throws skips the rest of its block and is shown over the frame. Most maintenance commands
 * reach the session through a VMaintenanceContext built for the one call.
 */
#include "brenk/ui/VBrenkDatabaseCommands.h"

#include <string>

#include <boost/format.hpp>

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "brenk/maintenance/DatabaseCommands.h"
#include "brenk/maintenance/VCreateBaseFromBackupDialog.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "brenk/pages/VTablePages.h"
#include "brenk/passport/WayChangeRecords.h"
#include "brenk/ui/VBrenkLists.h"
#include "brenk/ui/VBrenkSession.h"
#include "brenk/ui/VBrenkSettings.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBServiceRestore.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/VOpenBaseDialog.h"

VBrenkDatabaseCommands::VBrenkDatabaseCommands(wxFrame& frame, VBrenkSession& session, VBrenkSettings& settings,
                                               VBrenkLists& lists)
    : frame(frame), session(session), settings(settings), lists(lists)
{
}

// Works in two guarded blocks, so that a failure to find or make the description is shown and ends
// the method before a connection is tried. The description passes between them as text, which
// ParseDatabaseString turns into the session's current database.
void VBrenkDatabaseCommands::OpenLastDatabase()
{
    // A first start that cannot make its embedded database goes on unconnected.
    std::wstring text;
    const bool described = ShowingErrors(&frame,
                                         [&]
                                         {
                                             text = ReadOrCreateDatabaseDescription(
                                                 settings.GetDatabaseList(), GetApplicationDbAccount(),
                                                 WStringToString(VDirectory::Instance().GetSqlDir().GetFullName()),
                                                 FirstRunWindows(&frame));
                                         });
    // An empty text without an error also leaves the editor unconnected, with no further message
    // from here.
    if (!described || text.empty())
        return;
    ShowingErrors(&frame,
                  [&]
                  {
                      session.SetCurrentDatabase(ParseDatabaseString(text));
                      // Connect takes no argument: it relies on the description set in the line
                      // before.
                      session.Connect();
                      // The title and the grids follow the check, so that a throw in it leaves
                      // both untouched.
                      session.CheckConnected();
                      ShowConnectedTitle();
                      lists.ReloadRootGrids();
                  });
}

// Takes the name from the session's current database, so SetCurrentDatabase must have run before.
void VBrenkDatabaseCommands::ShowConnectedTitle()
{
    frame.SetTitle(wxString(EditorTitle(session.GetCurrentDatabase().name)));
}

void VBrenkDatabaseCommands::ShowDisconnectedTitle()
{
    frame.SetTitle(wxString((boost::wformat(L"Редактор БД %s") % GetProgramVersionAndDate()).str()));
}

// wxWidgets sends this event again and again while the program is idle, so the check for pending
// changes has to stay cheap.
void VBrenkDatabaseCommands::OnUpdateChangeCommand(wxUpdateUIEvent& event)
{
    event.Enable(session.HasPendingChanges());
}

// Settles the pending changes before the dialog opens, because the connection that holds them is
// ended further down. A refusal there, or a dialog closed without a choice, leaves the present
// connection as it is.
void VBrenkDatabaseCommands::OnConnectDatabase(wxCommandEvent&)
{
    if (!session.ConfirmPendingChanges(VBrenkSession::DisconnectCaption))
        return;
    VOpenBaseDialog dialog(&frame, true, &settings.GetDatabaseList());
    if (dialog.ShowModal() != wxID_OPEN)
        return;
    ShowingErrors(&frame,
                  [this]
                  {
                      // The choice comes back through the database list that the dialog was given:
                      // the key "Database" is read once the dialog has closed, with an empty
                      // string as the default.
                      session.SetCurrentDatabase(
                          ParseDatabaseString(settings.GetDatabaseList().Read(L"Database", wxString()).ToStdWstring()));
                      // The old connection must be gone before Connect; a false result leaves the
                      // block without an error box from here.
                      if (!session.Disconnect())
                          return;
                      session.Connect();
                      ShowConnectedTitle();
                      session.CheckConnected();
                      lists.ReloadRootGrids();
                      lists.GetPages().UpdateStatusBar();
                  });
}

// Makes the dialog's description the current one before the restore, since the restore and the
// later Connect both take the new database from the session.
void VBrenkDatabaseCommands::OnCreateDatabaseFromBackup(wxCommandEvent&)
{
    if (!session.ConfirmPendingChanges(VBrenkSession::DisconnectCaption))
        return;
    VCreateBaseFromBackupDialog dialog(&frame, NewDatabaseDescription());
    if (dialog.ShowModal() != wxID_SAVE)
        return;
    session.SetCurrentDatabase(dialog.GetDatabase());
    const std::string backup = WStringToString(dialog.GetBackupPath().ToStdWstring());
    // A reference into the session, not a copy: nothing may replace the current database until the
    // restore has read the server and the path from it.
    const VRegisteredDatabase& created = session.GetCurrentDatabase();
    // A failed restore is shown and the editor still tries the new database; the list keeps only one that opened.
    ShowingErrors(&frame,
                  [&]
                  {
                      const VApplicationDbAccount account = GetApplicationDbAccount();
                      RestoreDatabaseFromBackup(LocalServiceServer(WStringToString(created.server)), backup,
                                                WStringToString(created.path),
                                                VServiceAccount{account.user, account.password}, ProgressWindows());
                  });
    ShowingErrors(&frame,
                  [this]
                  {
                      // The session may still be connected to the earlier database here, since the
                      // restore went through the server's service and not through this connection.
                      if (!session.Disconnect())
                          return;
                      session.Connect();
                      ShowConnectedTitle();
                      session.CheckConnected();
                      lists.ReloadRootGrids();
                      RegisterNewDatabase(settings.GetDatabaseList(), session.GetCurrentDatabase());
                  });
}

void VBrenkDatabaseCommands::OnDisconnectDatabase(wxCommandEvent&)
{
    if (!session.ConfirmPendingChanges(VBrenkSession::DisconnectCaption))
        return;
    // A false result keeps the title and the grids as they are.
    if (!session.Disconnect())
        return;
    ShowDisconnectedTitle();
    // Reloading after the disconnect keeps the grids from going on showing rows of the closed
    // database.
    ShowingErrors(&frame,
                  [this]
                  {
                      lists.ReloadRootGrids();
                      lists.GetPages().UpdateStatusBar();
                  });
}

// Takes the session method that ends the changes, so that saving and discarding share the reload
// after it. When that method throws, the reload is skipped and the grids keep what they showed.
void VBrenkDatabaseCommands::EndChanges(void (VBrenkSession::*end)())
{
    ShowingErrors(&frame,
                  [&]
                  {
                      (session.*end)();
                      lists.ReloadRootGrids();
                  });
}

void VBrenkDatabaseCommands::OnSaveChanges(wxCommandEvent&)
{
    EndChanges(&VBrenkSession::SaveChanges);
}

void VBrenkDatabaseCommands::OnCancelChanges(wxCommandEvent&)
{
    EndChanges(&VBrenkSession::DiscardChanges);
}

void VBrenkDatabaseCommands::OnDatabaseInfo(wxCommandEvent&)
{
    ShowingErrors(&frame,
                  [this]
                  {
                      wxMessageBox(wxString(GetDatabaseInfoText(*session.GetDatabase())), L"Информация о базе данных",
                                   wxOK | wxICON_INFORMATION, &frame);
                  });
}

// Gathers what a maintenance command needs without handing it the session itself. The database and
// the transaction are those of this moment, while the callbacks go to the session anew at each
// call. The description and the list are plain pointers and the callbacks capture this, so the
// context must not be kept after the command.
VMaintenanceContext VBrenkDatabaseCommands::MaintenanceContext()
{
    VMaintenanceContext context;
    context.database = session.GetDatabase();
    // The command borrows the transaction; ownership stays with the session.
    context.transaction = session.GetTransaction().get();
    context.description = &session.GetCurrentDatabase();
    context.databaseList = &settings.GetDatabaseList();
    context.backupFolder = settings.GetBackupFolder();
    context.supportSite = ReadSupportSite(settings.GetSettings());
    context.sqlFolder = WStringToString(VDirectory::Instance().GetSqlDir().GetFullName());
    context.confirmPendingChanges = [this](const std::wstring& caption)
    { return session.ConfirmPendingChanges(caption); };
    context.connectDatabase = [this] { session.Connect(); };
    context.disconnectDatabase = [this] { session.Disconnect(); };
    context.reloadRootGrids = [this] { lists.ReloadRootGrids(); };
    return context;
}

// Builds the context inside the guard, so that an error while reading the settings is shown like
// one of the command's own. No question about pending changes is asked here: a command that needs
// it calls confirmPendingChanges from its context.
void VBrenkDatabaseCommands::RunDatabaseCommand(void (*command)(wxWindow*, VMaintenanceContext&))
{
    ShowingErrors(&frame,
                  [&]
                  {
                      VMaintenanceContext context = MaintenanceContext();
                      command(&frame, context);
                  });
}

void VBrenkDatabaseCommands::OnCreateDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(CreateDatabaseCommand);
}

void VBrenkDatabaseCommands::OnDatabaseSettings(wxCommandEvent&)
{
    RunDatabaseCommand(DatabaseSettingsCommand);
}

void VBrenkDatabaseCommands::OnBackupDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(BackupDatabaseCommand);
}

void VBrenkDatabaseCommands::OnRestoreDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(RestoreDatabaseCommand);
}

void VBrenkDatabaseCommands::OnCheckDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(CheckDatabaseCommand);
}

void VBrenkDatabaseCommands::OnRepairDatabase(wxCommandEvent&)
{
    RunDatabaseCommand(RepairDatabaseCommand);
}

void VBrenkDatabaseCommands::OnFirebirdFileInfo(wxCommandEvent&)
{
    // This command needs just the window, so it runs without a context and takes nothing from the
    // session.
    ShowingErrors(&frame, [this] { FirebirdFileInfoCommand(&frame); });
}

// Settles the pending edits first, since the shared transaction is started afresh after the
// update.
void VBrenkDatabaseCommands::OnUpdateIndexStatistics(wxCommandEvent&)
{
    if (!session.ConfirmPendingChanges(wxString()))
        return;
    wxMessageBox(L"Операция может занять продолжительное время.", L"Внимание", wxOK | wxICON_WARNING);
    ShowingErrors(&frame,
                  [this]
                  {
                      const VApplicationDbAccount application = GetApplicationDbAccount();
                      // The update is given the session's own database and the application
                      // account; the database handed to the callback goes unused.
                      session.RunAsAdministrator(
                          [&](VIBDatabase&)
                          { UpdateIndexStatistics(session.GetDatabase(), application.user, application.password); });
                      // Editing goes on in the shared transaction, so it is started before the
                      // user is told that the work is done.
                      session.GetDatabase()->StartTransaction(*session.GetTransaction());
                      wxMessageBox(L"Обновление статистики индексов завершено.", L"Внимание",
                                   wxOK | wxICON_INFORMATION);
                  });
}

// Runs one cache command in the shared transaction once the pending edits are settled and the
// records of way changes are up to date. The command is passed in, so that recalculating and
// clearing cannot differ in this preparation.
void VBrenkDatabaseCommands::RunNstKmCacheCommand(void (*command)(boost::shared_ptr<VIBDatabase>, VIBTransaction&))
{
    // The commit that ends the statement would take the user's unsaved edits along unasked.
    if (!session.ConfirmPendingChanges(wxString()))
        return;
    ShowingErrors(&frame,
                  [&]
                  {
                      // A database of the last release gets today's records of the ways' changes first, in
                      // transactions of their own (the session's long one changes no structure), so that the starts
                      // cleared or computed again mark no way changed. Where the server refused it (another program
                      // at work on the kilometres), the command is not run: it would mark every way changed.
                      VIBDatabase& database = *session.GetDatabase();
                      // BringUpWayChangeRecords reports a refusal through this flag. The text it
                      // returns opens the warning below and is not used otherwise.
                      bool todays = true;
                      const std::wstring told = BringUpWayChangeRecords(database, &todays);
                      if (!todays)
                      {
                          wxMessageBox(told + L".\nКоманда не выполнена, чтобы не отметить изменёнными все пути; "
                                              L"повторите её, когда другая программа завершит работу с километрами.",
                                       L"Внимание", wxOK | wxICON_WARNING, &frame);
                          return;
                      }
                      VIBTransaction& transaction = *session.GetTransaction();
                      // A handle of 0 means that no transaction is running, so one is started; a
                      // transaction already running is used as it is.
                      if (transaction.handle == 0)
                          session.GetDatabase()->StartTransaction(transaction);
                      // The command takes the shared pointer by value, which keeps the database
                      // object alive until it returns.
                      command(session.GetDatabase(), transaction);
                  });
}

void VBrenkDatabaseCommands::OnRecalcNstKmCache(wxCommandEvent&)
{
    RunNstKmCacheCommand(RecalcNstKmAbsStart);
}

void VBrenkDatabaseCommands::OnClearNstKmCache(wxCommandEvent&)
{
    RunNstKmCacheCommand(ClearNstKmAbsStart);
}
