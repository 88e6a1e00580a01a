// The database's description of itself: structure version, maintenance ages and the connect information line.
// Each query that starts its own transaction ends it however it goes: a failed one is rolled back at once.

#include "dblib/dblib/VIBDatabase.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/format.hpp>

#include <climits>
#include <locale>
#include <mutex>
#include <optional>
#include <utility>

namespace
{
// Structure versions from which the reminders and the tables that feed them exist.
constexpr int kBackupReminderVersion = 594;
constexpr int kBackupTableVersion = 606;
// Below this version DaysSinceCheck returns -1 without a query and IsCheckOverdue returns false,
// so a missing date column is not taken for a missing check.
constexpr int kValidationDateVersion = 769;
// As a limit this switches the check reminder off. IsBackupOverdue needs no test for it, since no
// int is greater than INT_MAX.
constexpr int kNoReminder = INT_MAX;

// The integer of the only row of a query; nothing when it does not give exactly one row.
std::optional<int> SingleInt(VIBDatabase& database, VIBTransaction& transaction, const wchar_t* sql)
{
    VIBDataHandlerParameter result;
    database.ExecuteQueryW(transaction, sql, result);
    // No row and several rows both give nothing, and the caller picks the fallback: 0 for the
    // version and the backup age, -1 for the check age.
    if (result.GetRowCount() != 1)
        return std::nullopt;
    return static_cast<int>(result.GetField(0, 0).GetInt());
}
} // namespace

// Gives -1 without a connection and 0 when there is no single row. Both lie below the version
// constants above, so a caller that compares with those needs no connection test of its own.
int VIBDatabase::GetDbVersion()
{
    if (!IsConnected())
        return -1;
    VIBTransaction transaction;
    StartReadOnlyTransaction(transaction);
    VIBTransactionGuard exit(*this, transaction);
    const int version = SingleInt(*this, transaction, L"select max(version) from srv_version;").value_or(0);
    Commit(transaction);
    return version;
}

int VIBDatabase::DaysSinceBackup()
{
    if (!IsConnected())
        return -1;
    VIBTransaction transaction;
    StartReadOnlyTransaction(transaction);
    VIBTransactionGuard exit(*this, transaction);
    // This runs in a second transaction of its own while the one above stays open; its commit does
    // not end ours.
    const int version = GetDbVersion();
    std::optional<int> days;
    // Versions 594 to 605 already have the reminder but not srv_backup: at 600 the age comes from
    // last_backup in srv_version.
    if (version >= kBackupTableVersion)
    {
        days = SingleInt(*this, transaction,
                         L"select cast((cast(current_date+0.5 as timestamp) - time_backup) as integer) from srv_backup "
                         L"where id=(select max(id) from srv_backup);");
        // With srv_backup empty, max(id) is null and no row matches. The age is then counted from
        // date_comp of the oldest srv_version row, so a database without backups still becomes
        // overdue.
        if (!days)
            days = SingleInt(*this, transaction,
                             L"select cast((cast(current_date as timestamp) - date_comp) as integer) from srv_version "
                             L"where id=(select min(id) from srv_version);");
    }
    else
        days = SingleInt(*this, transaction,
                         L"select cast((cast(current_date as timestamp) - last_backup) as integer) from srv_version "
                         L"where version=(select max(version) from srv_version);");
    Commit(transaction);
    return days.value_or(0);
}

// A result of -1 means no connection, too old a structure, or no usable date (null or 01-01-1970).
// Callers that must tell these apart check the version first, as IsCheckOverdue does.
int VIBDatabase::DaysSinceCheck()
{
    if (GetDbVersion() < kValidationDateVersion)
        return -1;
    VIBTransaction transaction;
    StartReadOnlyTransaction(transaction);
    VIBTransactionGuard exit(*this, transaction);
    // last_check is a DATE in the suite's structure: both sides are made timestamps, for the server subtracts no
    // date from a timestamp.
    const int days = SingleInt(*this, transaction,
                               L"select cast((cast(current_date as timestamp) - cast(last_check as timestamp)) as "
                               L"integer) from srv_version where version=(select max(version) from srv_version) and "
                               L"last_check is not null and last_check != '01-01-1970';")
                         .value_or(-1);
    Commit(transaction);
    return days;
}

std::wstring VIBDatabase::GetCharacterSet()
{
    if (!IsConnected())
        return L"нет соединения с базой";
    VIBTransaction transaction;
    StartReadOnlyTransaction(transaction);
    VIBTransactionGuard exit(*this, transaction);
    VIBDataHandlerParameter result;
    ExecuteQuery(transaction, "SELECT r.RDB$CHARACTER_SET_NAME FROM RDB$DATABASE r;", result);
    std::wstring name;
    if (result.GetRowCount() == 1)
        name = result.GetField(0, 0).GetText(std::locale::classic());
    Commit(transaction);
    return name;
}

// Answers from characterSets when it can; otherwise it queries in the caller's transaction, which
// stays open.
std::pair<std::string, int> VIBDatabase::CharacterSetOf(VIBTransaction& transaction, short id)
{
    {
        // The lock covers only the lookup and is released before the query, so other threads do
        // not wait for the server.
        const std::lock_guard<std::mutex> lock(tablesGuard);
        if (const auto found = characterSets.find(id); found != characterSets.end())
            return found->second;
    }
    VIBDataHandlerParameter rows;
    QueryCachedWithParams(transaction,
                          "select trim(rdb$character_set_name), rdb$bytes_per_character from rdb$character_sets "
                          "where rdb$character_set_id = ?",
                          {MakeInt32Param(id)}, rows);
    // Starts as an empty name and 0 bytes. An id without a row is stored like that too and not
    // asked for again.
    std::pair<std::string, int> set;
    if (rows.GetRowCount() == 1)
        set = {WStringToUtf8(rows.GetField(0, 0).GetText(std::locale::classic())),
               static_cast<int>(rows.GetField(0, 1).GetInt())};
    const std::lock_guard<std::mutex> lock(tablesGuard);
    // Two threads may miss the same id and both query it; emplace keeps the first entry, and both
    // return that one. The copy is made while the lock is still held.
    return characterSets.emplace(id, std::move(set)).first->second;
}

void VIBDatabase::LogConnectionInfo()
{
    const std::wstring charsetName = GetCharacterSet();
    // A database opened by path alone runs in the client's own engine: no server is asked.
    const std::wstring serverVersion = server.empty() ? L"встроенный " + GetClientVersion() : GetServerVersion(server);
    const int version = GetDbVersion();
    DbLog(VDbLogLevel::Info,
          boost::str(boost::wformat(L"Соединение с БД: %1%(%2%) Версия сервера: %3% Версия БД: %4%") %
                     StringToWString(GetConnectionString()) % charsetName % serverVersion % version));
}

bool VIBDatabase::IsBackupOverdue(int limitDays)
{
    // The version test comes first, so older structures are not asked for their backup age. With a
    // limit of 7, an age of 7 is not overdue and 8 is.
    return GetDbVersion() >= kBackupReminderVersion && DaysSinceBackup() > limitDays;
}

bool VIBDatabase::IsCheckOverdue(int limitDays)
{
    // The limit must be tested here, because the -1 below counts as overdue whatever the limit is.
    if (GetDbVersion() < kValidationDateVersion || limitDays == kNoReminder)
        return false;
    const int days = DaysSinceCheck();
    // With a limit of 30, 30 days give false, 31 give true, and so does -1, a database with no
    // recorded check.
    return days > limitDays || days == -1;
}
