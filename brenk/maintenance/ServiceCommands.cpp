// The commands that hand files to the service manager's restore and repair, and show a backup file's header.

#include "brenk/maintenance/DatabaseCommands.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "brenk/maintenance/FilePickerRows.h"
#include "brenk/maintenance/VMaintenanceContext.h"
#include "brenk/maintenance/VRepairDatabaseDialog.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/database/VEditBaseDialog.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

// The service-manager operations on backup files, beside the backup and the validation in dblib/dblib.
std::string DescribeBackupFile(const std::string& path);
void ServiceRestoreDatabase(VIBService& service, const std::string& backupPath, const std::string& databasePath);
void ServiceRepairDatabase(VIBService& service, const std::string& damagedPath, const std::string& temporaryPath,
                           const std::string& restoredPath);

namespace
{
const char* const LocalServer = "127.0.0.1";

void LogInfo(const wchar_t* text)
{
    GetProgramLog().Write(VLogRecord(text, LogLevelInfo));
}

std::string Narrow(const wxString& path)
{
    return WStringToString(path.ToStdWstring());
}
} // namespace

void RestoreDatabaseCommand(wxWindow* parent, VMaintenanceContext&)
{
    VRestoreDatabaseDialog dialog(parent, VDirectory::Instance().GetBackupDir().GetFullName());
    if (dialog.ShowModal() != wxID_OK)
        return;
    VIBService service;
    ShowingErrors(parent,
                  [&]
                  {
                      // A backup of an older server is restored by the application user, whose role lets the
                      // server convert it; any other by the administrator.
                      if (dialog.backupFormat < CheckServerVersion(LocalServer))
                      {
                          const VApplicationDbAccount account = GetApplicationDbAccount();
                          service.Attach(LocalServer, account.user, account.password);
                      }
                      else
                      {
                          const VServiceAccount admin = GetServiceAdminAccount();
                          service.Attach(LocalServer, admin.user, admin.password);
                      }
                      ServiceRestoreDatabase(service, Narrow(dialog.backupPath), Narrow(dialog.databasePath));
                  });
    service.Close();
}

void RepairDatabaseCommand(wxWindow* parent, VMaintenanceContext& context)
{
    VRepairDatabaseDialog dialog(parent, wxString(context.description->path));
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (!context.confirmPendingChanges(L""))
        return;
    VIBService service;
    ShowingErrors(parent,
                  [&]
                  {
                      LogInfo(L"Начало исправления БД");
                      context.disconnectDatabase();
                      const VServiceAccount admin = GetServiceAdminAccount();
                      service.Attach(LocalServer, admin.user, admin.password);
                      ServiceRepairDatabase(service, Narrow(dialog.damagedPath), Narrow(dialog.temporaryPath),
                                            Narrow(dialog.repairedPath));
                      context.connectDatabase();
                      LogInfo(L"Исправление БД завершено");
                  });
    service.Close();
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
