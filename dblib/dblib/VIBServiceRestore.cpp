#include "dblib/dblib/VIBServiceRestore.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/ServerPassword.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBServiceRun.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VOpenConnections.h"
#include "dblib/dblib/VRestoreRecord.h"

#include <boost/format.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

namespace
{
// The server that an attachment handed in by the caller is taken to serve.
const char* const LocalServer = "127.0.0.1";
const wchar_t* const FirebirdError = L"Ошибка Firebird.";

[[noreturn]] void Refuse(const std::wstring& log, const std::wstring& reason)
{
    DbLog(VDbLogLevel::Debug, log);
    throw VSimpleException(FirebirdError, reason);
}

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::path(path), ignored);
}

// Whether a line of the server's output reports an error (gbak writes "gbak: ERROR:...").
bool IsErrorLine(const std::string& line)
{
    return line.find("ERROR:") != std::string::npos;
}

// The line of a restore that got to its end: a restore that breaks off (a truncated backup) ends its output
// without an error line, leaving a database that is shut down.
bool IsFinishingLine(const std::string& line)
{
    return line.find("finishing, closing, and going home") != std::string::npos;
}

// How long the server may go on holding a restore's file once its client has detached.
constexpr std::chrono::seconds kRestoreWindDown(5);

// Whether the refusal of a drop is the server still holding the file: the restore winds down after the detach.
bool StillHeld(const VIBException& error)
{
    return error.HasCode(isc_lock_timeout) || error.HasCode(isc_obj_in_use) || error.HasCode(isc_shutdown) ||
           error.HasCode(isc_lock_conflict);
}

// The line of a restore that has made its database file: only then is a database at the target the restore's. The
// path alone tells it not: the server reads it as its own (an alias, a folder of its own) and another program may put
// a database there after the restore has looked.
bool IsCreationLine(const std::string& line)
{
    return line.rfind("gbak:created database ", 0) == 0;
}

// Connects the database of the path through the server (the embedded engine for the empty one) as the administrator,
// who may drop a database whoever restored it: a restore that a later run finishes was made under a login of its own.
void ConnectAsAdministrator(VIBDatabase& database, const std::string& server, const std::string& path)
{
    const VServiceAccount administrator = GetServiceAdminAccount();
    if (server.empty())
        database.ConnectEmbedded(path.c_str(), administrator.user.c_str(), "", VConnectLogging::Quiet);
    else
        database.Connect(server.c_str(), path.c_str(), administrator.user.c_str(), administrator.password.c_str(),
                         VConnectLogging::Quiet);
}

using VConnectDatabase = std::function<void(VIBDatabase& database)>;

// Drops the database file of the restore, once its output told that it made it: through its server, once the server
// has let it go (within windDown); after the end of the program too. A file of this computer in which the restore
// wrote no database yet (a disk full at its start) is removed as a file. A database the restore never made is nothing
// to remove; a drop that cannot be done is logged. Whether the restore's database is settled: dropped, or none of the
// restore's there; false while the server still holds it or the drop failed.
bool DropRestored(const VConnectDatabase& connect, const std::string& databasePath, bool created,
                  std::chrono::milliseconds windDown)
{
    if (!created && !FileExists(databasePath))
        return true;
    const VOpenConnections::VCleanupAfterTheEnd cleanup;
    const auto deadline = std::chrono::steady_clock::now() + windDown;
    for (;;)
    {
        try
        {
            VIBDatabase database;
            connect(database);
            if (!created)
            {
                DbLog(VDbLogLevel::Debug, L"Restore: the database at the target is not the restore's, kept");
                return true;
            }
            database.DropDatabase();
            DbLog(VDbLogLevel::Info, L"Недовосстановленная БД удалена: " + StringToWString(databasePath));
            return true;
        }
        catch (const VIBException& error)
        {
            if (error.HasCode(isc_bad_db_format))
            {
                std::error_code ignored;
                std::filesystem::remove(std::filesystem::path(databasePath), ignored);
                DbLog(VDbLogLevel::Info, L"Недовосстановленный файл БД удалён: " + StringToWString(databasePath));
                return true;
            }
            if (!StillHeld(error) || std::chrono::steady_clock::now() >= deadline)
            {
                DbLog(VDbLogLevel::Debug, L"Restore: nothing dropped: " + error.GetFullText());
                return false;
            }
        }
        catch (const std::exception& error)
        {
            DbLog(VDbLogLevel::Error, L"Не удалось удалить недовосстановленную БД " + StringToWString(databasePath) +
                                          L": " + StringToWString(error.what()));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Finishes the restore a record left: drops its database when the file at the path is still the one the restore
// made (a database put there by another program since is kept), and removes the record once that is settled. One try:
// a database the server still holds waits for the next sweep.
void DropLeftRestore(const VLeftRestore& left)
{
    const VRestoreRecordContent& restore = left.content;
    std::error_code ignored;
    if (restore.finished || !FileExists(restore.database))
    {
        std::filesystem::remove(left.file, ignored);
        return;
    }
    const std::wstring database = StringToWString(restore.database);
    if (!restore.created || !restore.identity.Known() || IdentityOfFile(restore.database) != restore.identity)
    {
        DbLog(VDbLogLevel::Info,
              L"БД " + database + L" оставлена: не установлено, что её создало прерванное восстановление");
        std::filesystem::remove(left.file, ignored);
        return;
    }
    DbLog(VDbLogLevel::Info, L"Удаляется БД прерванного восстановления: " + database);
    if (DropRestored([&restore](VIBDatabase& base) { ConnectAsAdministrator(base, restore.server, restore.database); },
                     restore.database, true, std::chrono::milliseconds(0)))
        std::filesystem::remove(left.file, ignored);
}

void Restore(VIBService& service, const VRestorePlan& plan, const std::string& backupPath,
             const std::string& databasePath, const VProgressFactory& createProgress)
{
    VRestoreCharsetFix fix = VRestoreCharsetFix::None;
    if (plan.backupVersion == SV_FIREBIRD_21 && plan.serverVersion > SV_FIREBIRD_21)
    {
        DbLog(VDbLogLevel::Debug, L"Restore: SV_21 backup (using FIX_FSS_DATA WIN1251)");
        DbLog(VDbLogLevel::Debug, L"Restore: SV_21 backup (using FIX_FSS_METADATA WIN1251)");
        fix = VRestoreCharsetFix::Win1251;
    }
    const std::string request = BuildRestoreRequest(databasePath, fix, isc_spb_res_create);
    VServiceProgress progress(createProgress, L"Восстановление БД из файла");
    RunRestoreRequest(service, request, backupPath, databasePath, progress.window.get());
}
// Runs the request, feeding it the backup, and refuses a restore that did not reach its end; created tells whether
// the restore has made its database file, which the record (when one is kept) is told at once.
void FollowRestore(VIBService& service, const std::string& request, const std::string& backupPath,
                   const std::string& databasePath, VProgressInterface* progress, bool& created, VRestoreRecord* record)
{
    std::string errors;
    bool finished = false;
    FeedServiceInput(service, request, backupPath, progress,
                     [&](const std::string& line)
                     {
                         if (IsErrorLine(line) || !errors.empty())
                             errors += (errors.empty() ? "" : "\n") + line;
                         finished = finished || IsFinishingLine(line);
                         if (!created && IsCreationLine(line))
                         {
                             created = true;
                             if (record != nullptr)
                                 record->Created();
                         }
                     });
    const std::wstring database = StringToWString(databasePath);
    if (!errors.empty())
        throw std::runtime_error(
            WStringToString(L"Ошибка восстановления БД " + database + L":\n" + DecodeClientMessage(errors)));
    if (!finished)
        throw std::runtime_error(WStringToString(L"Восстановление БД " + database +
                                                 L" не завершено: резервная копия прочитана не полностью."));
}
} // namespace

VRestorePlan PlanRestore(const std::string& server, const std::string& backupPath, const std::string& databasePath)
{
    if (FileExists(databasePath))
        Refuse(L"Restore: the database file exists",
               L"Файл базы данных " + StringToWString(databasePath) + L" уже существует.");
    VRestorePlan plan;
    plan.backupVersion = GetBackupFileVersion(backupPath);
    if (plan.backupVersion == 0)
        Refuse(L"Restore: SV_NULL", L"Невозможно определить версию резервной копии.");
    if (plan.backupVersion == 1)
        Refuse(L"Restore: SV_UNKNOWN", L"Неизвестная версия резервной копии.");
    // The embedded engine is the client's own, a Firebird 3 as the connection takes it (VIBDatabase::ConnectEmbedded).
    // A server that refused or is not there is told so, not compared with the backup as the oldest of servers.
    plan.serverVersion =
        server.empty() ? int(SV_FIREBIRD_3) : ServerClassOrRefusal(server, L"Восстановление БД невозможно");
    if (plan.serverVersion == SV_UNREACHABLE)
        Refuse(L"Restore: SV_UNREACHABLE", L"Сервер Firebird не найден.\nВосстановление БД невозможно.");
    if (plan.backupVersion > plan.serverVersion)
        Refuse(boost::str(boost::wformat(L"Restore: BackupVersion=%d > ServerVersion=%d.") % plan.backupVersion %
                          plan.serverVersion),
               L"Резервная копия сделана на более новой версии Firebird.");
    return plan;
}

bool RestoresAsApplicationUser(const VRestorePlan& plan)
{
    return plan.backupVersion < plan.serverVersion;
}

void DropLeftRestores()
{
    for (const VLeftRestore& left : LeftRestores())
        DropLeftRestore(left);
}

void RunRestoreRequest(VIBService& service, const std::string& request, const std::string& backupPath,
                       const std::string& databasePath, VProgressInterface* progress)
{
    DropLeftRestores();
    // A file there before, or one this process cannot tell is not there, is never the restore's to remove.
    std::error_code unknown;
    const bool there = std::filesystem::exists(std::filesystem::path(databasePath), unknown) || unknown;
    // Kept before the restore makes its file, so that a kill leaves what the next run needs to drop it.
    std::optional<VRestoreRecord> record;
    if (!there)
        record.emplace(service.Server(), databasePath);
    bool created = false;
    try
    {
        FollowRestore(service, request, backupPath, databasePath, progress, created, record ? &*record : nullptr);
    }
    catch (...)
    {
        // A database that was not restored whole is of no use and must not pass for one: the action is given up and
        // its file removed. A file the server holds past the wind-down keeps its record for the next sweep.
        try
        {
            service.Detach();
        }
        catch (...)
        {
        }
        if (!there && DropRestored([&](VIBDatabase& database) { service.ConnectDatabase(database, databasePath); },
                                   databasePath, created, kRestoreWindDown))
            record->Remove();
        throw;
    }
    if (record)
        record->Finished();
}

void ServiceRestoreDatabase(VIBService& service, const std::string& backupPath, const std::string& databasePath,
                            const VProgressFactory& createProgress)
{
    Restore(service, PlanRestore(LocalServer, backupPath, databasePath), backupPath, databasePath, createProgress);
}

void RestoreDatabaseFromBackup(const std::string& server, const std::string& backupPath,
                               const std::string& databasePath, const VServiceAccount& applicationAccount,
                               const VProgressFactory& createProgress)
{
    const VRestorePlan plan = PlanRestore(server, backupPath, databasePath);
    const VServiceAccount account = RestoresAsApplicationUser(plan) ? applicationAccount : GetServiceAdminAccount();
    RefuseServerWithoutPassword(server, account.user, account.password);
    VIBService service;
    try
    {
        service.Attach(server, account.user, account.password);
        Restore(service, plan, backupPath, databasePath, createProgress);
    }
    catch (...)
    {
        try
        {
            service.Close();
        }
        catch (...)
        {
        }
        throw;
    }
    service.Close();
}
