#pragma once

// Restoring a database from a backup file through the service manager of this computer: the local server
// "127.0.0.1", or the embedded engine's own (the empty server). Paths are narrow texts; the backup file is a file of
// this computer, which the server reads through the client, the database file a path on the server's machine.

#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBService.h"

#include <string>

// What a restore rests on: the codes of GetBackupFileVersion for the backup and of CheckServerVersion for the
// server that restores.
struct VRestorePlan
{
    int backupVersion = 0;
    int serverVersion = 0;
};

// Checks a restore before anything is attached or started: the database file must not exist yet, and the backup
// must be one the server reads (a known format, made by the same or an older Firebird). A refusal is a
// VSimpleException "Ошибка Firebird." with the reason as its details.
VRestorePlan PlanRestore(const std::string& server, const std::string& backupPath, const std::string& databasePath);

// The restore logs in as the application user for a backup made by an older Firebird than the server's, otherwise
// as the administrator.
bool RestoresAsApplicationUser(const VRestorePlan& plan);

// Restores the backup into a new database file on an attached service manager of the local server "127.0.0.1",
// after the checks of PlanRestore,
// under a progress window "Восстановление БД из файла". The server's lines go to the log; errors the server reports
// among them, output that ends before the restore's closing line and the program's end are a std::runtime_error
// (see RunRestoreRequest). The attachment stays open for the caller, but after a failure.
void ServiceRestoreDatabase(VIBService& service, const std::string& backupPath, const std::string& databasePath,
                            const VProgressFactory& createProgress);

// The editor's restore: checks, attaches to the server (LocalServiceServer) as the application user
// (applicationAccount) or the administrator (GetServiceAdminAccount), restores and detaches on every path. An account
// without a password is refused before the server is asked (RefuseServerWithoutPassword).
void RestoreDatabaseFromBackup(const std::string& server, const std::string& backupPath,
                               const std::string& databasePath, const VServiceAccount& applicationAccount,
                               const VProgressFactory& createProgress);

// Drops the half-restored databases that restores ended by a kill, a power cut or a drop the server did not let happen
// in time left, by the records they kept (VRestoreRecord.h): a database whose file is the one the restore made goes, a
// file put at its path since (another program's database) stays, and a record of a restore that finished drops
// nothing; each is told in the log. A database the server still holds waits for the next call. Called by each restore
// before it starts and at the start of the programs that restore.
void DropLeftRestores();

// Runs a restore request on an attached service manager, sending it the backup file, and follows its output; shared
// with the repair. A restore that does not finish (an error, a backup that breaks off, a full disk, the program's end)
// detaches the service and drops the database file it made (its output told so), through a connection of the cleanup
// (VOpenConnections::VCleanupAfterTheEnd), once the server lets it go; a file with no database written yet is removed
// as a file. A file that was at the path before, or that cannot be told absent, and a database that the restore did
// not make (one that came there meanwhile, one that the server's name for the path leads to) are left alone. What the
// restore makes is recorded first (VRestoreRecord) and the record goes once the restore finished or its database was
// dropped, so that the next run drops what a kill or a drop held past the wind-down left.
void RunRestoreRequest(VIBService& service, const std::string& request, const std::string& backupPath,
                       const std::string& databasePath, VProgressInterface* progress);
