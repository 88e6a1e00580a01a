// The commands that hand files to the service manager's restore and repair, and show a backup file's header.

#include "brenk/maintenance/DatabaseCommands.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "brenk/maintenance/FilePickerRows.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "brenk/maintenance/VRepairDatabaseDialog.h"
#include "dblib/dblib/VBackupFileHeader.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBServiceRepair.h"
#include "dblib/dblib/VIBServiceRestore.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VEditBaseDialog.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

namespace
{

std::string Narrow(const wxString& path)
{
    return WStringToString(path.ToStdWstring());
}

// Restores and repairs are done by the engine that serves the editor's database: the embedded one for a database in
// a file of the user's own, the local server otherwise.
std::string ServiceServer(const VMaintenanceContext& context)
{
    return LocalServiceServer(WStringToString(context.description->server));
}
} // namespace

void RestoreDatabaseCommand(wxWindow* parent, VMaintenanceContext& context)
{
    VRestoreDatabaseDialog dialog(parent, VDirectory::Instance().GetBackupDir().GetFullName());
    if (dialog.ShowModal() != wxID_OK)
        return;
    const bool restored = ShowingErrors(
        parent,
        [&]
        {
            // A backup of an older server is restored by the application user, whose role lets the
            // server convert it; any other by the administrator.
            const VApplicationDbAccount account = GetApplicationDbAccount();
            RestoreDatabaseFromBackup(ServiceServer(context), Narrow(dialog.backupPath), Narrow(dialog.databasePath),
                                      VServiceAccount{account.user, account.password}, ProgressWindows());
        });
    if (restored)
        wxMessageBox(RestoreDoneText + dialog.databasePath, L"Восстановление БД", wxOK | wxICON_INFORMATION, parent);
}

void RepairDatabaseCommand(wxWindow* parent, VMaintenanceContext& context)
{
    VRepairDatabaseDialog dialog(parent, wxString(context.description->path));
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (!context.confirmPendingChanges(L""))
        return;
    const bool repaired =
        ShowingErrors(parent,
                      [&]
                      {
                          WriteLog(LogLevelInfo, L"Начало исправления БД");
                          context.disconnectDatabase();
                          RepairDatabase(ServiceServer(context), Narrow(dialog.damagedPath),
                                         Narrow(dialog.temporaryPath), Narrow(dialog.repairedPath), ProgressWindows());
                      });
    // However the repair ended, the damaged database is online again: the editor goes back to its database.
    if (ShowingErrors(parent, [&] { context.connectDatabase(); }) && repaired)
        WriteLog(LogLevelInfo, L"Исправление БД завершено");
    // The grids go on in a new shared transaction; without a connection this fails, and the main loop shows it.
    context.database->StartTransaction(*context.transaction);
}

void FirebirdFileInfoCommand(wxWindow* parent)
{
    wxFileDialog chooser(parent, L"Выберите файл БД или файл резервной копии", wxString(), wxString(),
                         wxString(DatabaseFilesFilter) + L"|" + BackupFilesFilter + L"|" + AllFilesFilter,
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const wxString path = ChosenFilePath(chooser);
    wxMessageBox(StringToWString(DescribeBackupFile(Narrow(path))), path, wxOK | wxICON_INFORMATION, nullptr);
}
