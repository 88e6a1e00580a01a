/*
 * Backs up and validates a database through a service manager attached with an administrator
 * account, and records the outcome in the database over its ordinary connection. Backup and
 * validation follow the same path: the server address is settled first, outside ShowingErrors, so
 * a refused database reaches the caller as an exception; the service work then runs inside
 * ShowingErrors, which turns a failure into a false result. The database version decides where,
 * and whether, a backup or a validation leaves a record. A backup is recorded here at once, while
 * the date of a validation is left to the caller, who may have to reconnect first.
 */
#include "uilib/database/DatabaseMaintenance.h"

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/StatementTransaction.h"

#include <wx/datetime.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <memory>
#include <vector>

namespace
{
// The connection's local server address; VIBDatabase keeps the default, which no program changes.
const char* const LocalServerAddress = "127.0.0.1";
// Backups are recorded in SRV_BACKUP above this version, in SRV_VERSION.LAST_BACKUP from 594 up to it.
constexpr int BackupTableVersion = 605;
// Both bounds matter: 606 inserts a row into SRV_BACKUP, 605 and 594 update the date, and 593
// records nothing.
constexpr int BackupDateVersion = 594;
// SRV_VERSION.LAST_CHECK exists above this version.
constexpr int CheckDateVersion = 768;

std::string Host(const std::string& address)
{
    // Without a slash, find gives npos and substr keeps the whole text: "localhost/3050" becomes
    // "localhost", while "::1" stays as it is.
    return address.substr(0, address.find('/'));
}

// Errors of the statement go to the caller, which must not take them for a failed backup. Below
// version 594 the call does nothing and reports nothing.
void RecordBackup(VIBDatabase& database, int version, const wxString& file)
{
    if (version > BackupTableVersion)
    {
        // The path is bound in the client's encoding, so the length given to the field is counted
        // in bytes, not in characters; the two differ for Cyrillic file names.
        const std::string bytes = WStringToClient(file.ToStdWstring());
        VIBField path;
        path.Assign(SQL_TEXT, bytes.data(), static_cast<int>(bytes.size()));
        RunStatementInTransaction(database, "insert into srv_backup (time_backup, path) values (current_timestamp, ?)",
                                  {path});
    }
    else if (version >= BackupDateVersion)
        RunStatementInTransaction(database,
                                  "update srv_version set last_backup = current_date "
                                  "where version = (select max(version) from srv_version)",
                                  {});
}
void ShowUnrecordedBackup(const wxString& file, const std::wstring& reason)
{
    ShowErrorMessage(L"Резервная копия БД создана: " + file.ToStdWstring() +
                         L"\nНо запись о ней в базу данных не сохранена:\n" + reason,
                     nullptr);
}
} // namespace

std::string ResolveLocalhostAddress(const VIBDatabase& database)
{
    // Only the bare word is replaced: "localhost/3050" comes back unchanged with its port, and so
    // does an empty server.
    return database.GetServer() == "localhost" ? std::string(LocalServerAddress) : database.GetServer();
}

bool IsLocalBackupAddress(const std::string& address)
{
    // The port is cut off before the comparison, which is exact and case-sensitive.
    const std::string host = Host(address);
    return host == "localhost" || host == "127.0.0.1" || host == "::1";
}

bool IsLocalValidationAddress(const std::string& address)
{
    return address == LocalServerAddress;
}

namespace
{
// The server whose service manager backs up or validates the connection's database: none (the embedded engine's)
// for a database opened by path alone, else the local address; a database of another computer is refused.
std::string BackupServiceServer(const VIBDatabase& database)
{
    // A database opened by path alone is served by the embedded engine, whose service manager has no host.
    if (database.GetServer().empty())
        return std::string();
    // The address keeps its port, so a backup of "localhost/3051" attaches to the service manager
    // at that port.
    const std::string server = ResolveLocalhostAddress(database);
    if (!IsLocalBackupAddress(server))
        LOCATION_ERROR(L"Резервное копирование удаленных баз данных не поддерживается.");
    return server;
}

std::string ValidationServiceServer(const VIBDatabase& database)
{
    if (database.GetServer().empty())
        return std::string();
    if (!IsLocalValidationAddress(ResolveLocalhostAddress(database)))
        LOCATION_ERROR(L"Проверка удаленных баз данных не поддерживается.");
    return LocalServerAddress;
}
} // namespace

wxString ProposedBackupName(const std::string& databasePath, int version, const wxDateTime& day)
{
    // GetName drops the folder and the extension, so "/data/vornek3.fdb" gives "vornek3".
    const wxString name = wxFileName(StringToWString(databasePath)).GetName();
    // wxDateTime counts months from zero, hence the added one: March is 2 and is written as 03.
    // The zero padding makes names of one database and version sort by day.
    return wxString::Format("%s[%d_%s].fbk", name, version,
                            wxString::Format("%04i-%02i-%02i", day.GetYear(), int(day.GetMonth()) + 1, day.GetDay()));
}

bool BackupDatabase(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, const wxString& folder)
{
    // Asked before the file dialog, so that nobody chooses a file for a backup that would then be
    // refused.
    const std::string server = BackupServiceServer(*database);
    // Read once, so the version in the proposed name is also the one that decides how the backup
    // is recorded.
    const int version = database->GetDbVersion();
    wxFileDialog chooser(parent, L"Резервное копирование", folder,
                         ProposedBackupName(database->GetPath(), version, wxDateTime::Today()),
                         L"Файлы Interbase(*.fbk;*.gbk)|*.fbk;*.gbk", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return false;
    const wxString file = ChosenFilePath(chooser);

    VIBService service;
    const VServiceAccount admin = GetServiceAdminAccount();
    const bool written =
        ShowingErrors(nullptr,
                      [&]
                      {
                          // The service is closed here before the error travels on to
                          // ShowingErrors, since the function returns right after a failure and
                          // doesn't reach the Detach at its end.
                          try
                          {
                              service.Attach(server, admin.user, admin.password);
                              ServiceBackupDatabase(service, database->GetPath(), WStringToString(file.ToStdWstring()),
                                                    ProgressWindows());
                          }
                          catch (...)
                          {
                              service.Close();
                              throw;
                          }
                      });
    if (!written)
        return false;
    // The backup file exists whatever happens to its record: the user is told that it was made, and apart from
    // that why the database does not know of it (so the backup reminder goes on).
    try
    {
        // Runs only after the backup has succeeded. An error here is caught and shown apart, and
        // the function still returns true.
        RecordBackup(*database, version, file);
    }
    catch (...)
    {
        ShowUnrecordedBackup(file, CurrentErrorText(VErrorText::Text));
    }
    service.Detach();
    return true;
}

// The mode decides only whether the database is shut down. For the offline mode the caller has to
// close its own connection beforehand and remake it afterwards.
bool ValidateDatabase(const boost::shared_ptr<VIBDatabase>& database, VValidationMode mode)
{
    const std::string server = ValidationServiceServer(*database);
    VIBService service;
    const VServiceAccount admin = GetServiceAdminAccount();
    // Declared outside the lambda because the verdict is drawn from it after the service work has
    // ended.
    std::string report;
    const bool ran = ShowingErrors(nullptr,
                                   [&]
                                   {
                                       try
                                       {
                                           service.Attach(server, admin.user, admin.password);
                                           ServiceValidateDatabase(service, database->GetPath(), report,
                                                                   mode == VValidationMode::Online
                                                                       ? VValidationShutdown::KeepOnline
                                                                       : VValidationShutdown::ShutDownAndBringOnline,
                                                                   ProgressWindows());
                                       }
                                       catch (...)
                                       {
                                           service.Close();
                                           throw;
                                       }
                                   });
    // A validation that failed to run must leave here: its report could be empty too and would
    // otherwise be taken for a database without errors.
    if (!ran)
        return false;
    // The report holds the errors found, so an empty one is the sign of success and becomes the
    // result.
    const bool clean = report.empty();
    wxMessageBox(clean ? wxString(L"Ошибок БД не обнаружено.")
                       : wxString(StringToWString(report)) + L"\nРекомендуется исправить ошибки БД.",
                 L"Проверка завершена", wxOK, nullptr);
    service.Detach();
    return clean;
}

void RecordValidationDate(const boost::shared_ptr<VIBDatabase>& database)
{
    // The date goes through the program's own connection: no administrator login is needed to write it.
    ShowingErrors(nullptr,
                  [&]
                  {
                      // Strictly above: at version 768 nothing is written and no error is shown.
                      // The connection must be open by now, as the version and the statement both
                      // go through it.
                      if (database->GetDbVersion() > CheckDateVersion)
                          RunStatementInTransaction(*database,
                                                    "update srv_version set last_check = current_date "
                                                    "where version = (select max(version) from srv_version)",
                                                    {});
                  });
}
