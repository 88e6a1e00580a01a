// The main window's connection: connecting the current database as the application user, leaving it without
// committing unsaved changes unasked, the checks after a connection, the work as the server administrator, the
// titles, and the commands "Подключить БД", "Создать БД из резервной копии" and "Отключить БД".

#include <exception>

#include <boost/format.hpp>

#include <wx/msgdlg.h>

#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "brenk/maintenance/DatabaseCommands.h"
#include "brenk/maintenance/VCreateBaseFromBackupDialog.h"
#include "brenk/ui/VBrenkMainFrame.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBServiceRestore.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/VOpenBaseDialog.h"

void VBrenkMainFrame::ConnectDatabase()
{
    ConnectDescribedDatabase(this, *database, currentDatabase, GetApplicationDbAccount());
}

bool VBrenkMainFrame::DisconnectDatabase()
{
    if (transaction->handle != 0 && transaction->executed && !ConfirmPendingChanges(DisconnectCaption))
        return false;
    // What is left open has no changes: its commit ends it, and a failed one is rolled back by the disconnect.
    bool done = true;
    if (transaction->handle != 0 && database->IsConnected())
        done = ShowingErrors(this, [this] { database->Commit(*transaction); });
    done = ShowingErrors(this, [this] { database->Disconnect(); }) && done;
    if (!database->IsConnected())
        *transaction = VIBTransaction();
    return done && !database->IsConnected();
}

void VBrenkMainFrame::CheckConnectedDatabase()
{
    OfferUpdateAndMaintenance(
        this, database, currentDatabase, [this] { DisconnectDatabase(); }, [this] { ConnectDatabase(); });
}

void VBrenkMainFrame::RunAsAdministrator(const std::function<void(VIBDatabase&)>& work)
{
    if (!DisconnectDatabase())
        return;
    std::exception_ptr failure;
    try
    {
        const VServiceAccount administrator = GetServiceAdminAccount();
        ConnectDescribedDatabase(this, *database, currentDatabase,
                                 VApplicationDbAccount{administrator.user, administrator.password});
        work(*database);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // Back to the application user, also after a failure: nothing more runs as the administrator.
    try
    {
        database->Disconnect();
        ConnectDatabase();
    }
    catch (...)
    {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void VBrenkMainFrame::ShowConnectedTitle()
{
    SetTitle(wxString(EditorTitle(currentDatabase.name)));
}

void VBrenkMainFrame::ShowDisconnectedTitle()
{
    SetTitle(wxString((boost::wformat(L"Редактор БД %s") % GetProgramVersionAndDate()).str()));
}

void VBrenkMainFrame::OnConnectDatabase(wxCommandEvent&)
{
    if (!ConfirmPendingChanges(DisconnectCaption))
        return;
    VOpenBaseDialog dialog(this, true, databaseList.get());
    if (dialog.ShowModal() != wxID_OPEN)
        return;
    ShowingErrors(this,
                  [this]
                  {
                      currentDatabase = ParseDatabaseString(databaseList->Read(L"Database", wxString()).ToStdWstring());
                      if (!DisconnectDatabase())
                          return;
                      ConnectDatabase();
                      ShowConnectedTitle();
                      CheckConnectedDatabase();
                      ReloadRootGrids();
                      UpdateStatusBar();
                  });
}

void VBrenkMainFrame::OnCreateDatabaseFromBackup(wxCommandEvent&)
{
    if (!ConfirmPendingChanges(DisconnectCaption))
        return;
    VCreateBaseFromBackupDialog dialog(this, NewDatabaseDescription());
    if (dialog.ShowModal() != wxID_SAVE)
        return;
    currentDatabase = dialog.GetDatabase();
    const std::string backup = WStringToString(dialog.GetBackupPath().ToStdWstring());
    // A failed restore is shown and the editor still tries the new database; the list keeps only one that opened.
    ShowingErrors(this,
                  [&]
                  {
                      const VApplicationDbAccount account = GetApplicationDbAccount();
                      RestoreDatabaseFromBackup(LocalServiceServer(WStringToString(currentDatabase.server)), backup,
                                                WStringToString(currentDatabase.path),
                                                VServiceAccount{account.user, account.password}, ProgressWindows());
                  });
    ShowingErrors(this,
                  [this]
                  {
                      if (!DisconnectDatabase())
                          return;
                      ConnectDatabase();
                      ShowConnectedTitle();
                      CheckConnectedDatabase();
                      ReloadRootGrids();
                      RegisterNewDatabase(*databaseList, currentDatabase);
                  });
}

void VBrenkMainFrame::OnDisconnectDatabase(wxCommandEvent&)
{
    if (!ConfirmPendingChanges(DisconnectCaption))
        return;
    if (!DisconnectDatabase())
        return;
    ShowDisconnectedTitle();
    ShowingErrors(this,
                  [this]
                  {
                      ReloadRootGrids();
                      UpdateStatusBar();
                  });
}
