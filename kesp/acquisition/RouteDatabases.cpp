/*
 * Gives each route section a database, then fills in its direction name and logs the result.
 * ChooseRouteDatabases drives the work: it reads the candidates and passes FindDatabase a check,
 * by identifier or by direction-way, which opens its own connection to one candidate. The database
 * found is kept in `current`, which is tried first for the next section. A database that does not
 * open, or an error in the direction-way query, is logged and counts as "no match", so the search
 * goes on. Names are read last, because each is read from its section's own database.
 */
#include "kesp/acquisition/RouteDatabases.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "kesp/acquisition/VFileConfig.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"

#include <functional>

namespace
{
std::wstring ConnectionText(const VIBDatabase& connection)
{
    return StringToWString(connection.GetConnectionString());
}

void LogNotOpened(const VIBDatabase& connection)
{
    WriteLog(LogLevelError, L"Не удалось открыть базу " + ConnectionText(connection));
}

// A number for a `?` of a query, bound as a typed field instead of being written into the SQL
// text.
VIBField IntParam(std::int32_t value)
{
    VIBField field;
    field.Assign(SQL_LONG, &value, 0);
    return field;
}

// The current database first, then the registered ones in order; the first that passes the check becomes the
// current one. True when one passed.
bool FindDatabase(VRegisteredDatabase& current, const std::vector<VRegisteredDatabase>& registered,
                  VProgressInterface& progress, const std::function<bool(const VRegisteredDatabase&)>& check)
{
    // The database already in use is kept as long as it passes, even if an earlier registered one
    // would pass too.
    if (check(current))
    {
        WriteLog(LogLevelInfo, L"Выбрана текущая база: " + current.GetConnectionString());
        return true;
    }
    progress.SetRange(0, static_cast<unsigned>(registered.size()));
    for (std::size_t i = 0; i < registered.size(); ++i)
    {
        // The position moves before the check, which may take a while to connect. With three
        // databases it shows 0, 1 and 2.
        progress.SetPosition(0, static_cast<unsigned>(i));
        if (check(registered[i]))
        {
            current = registered[i];
            WriteLog(LogLevelInfo, L"Выбрана база: " + current.GetConnectionString());
            return true;
        }
    }
    // `current` is unchanged here, so the caller still holds the database it started with.
    return false;
}

void Announce(VProgressInterface& progress, const std::wstring& text)
{
    WriteLog(LogLevelInfo, text);
    progress.SetMessage(0, text);
}

// Looks up the name by direction code in the section's own database. A failed open, a missing row
// or a query error is logged and leaves directionName as it was; none of these stops the loop over
// the sections.
void ReadDirectionName(VRideSection& section, const VKespConfig& settings)
{
    VDirWay& dirWay = *section.dirWay;
    WriteLog(LogLevelDebug, L"Определяем имя направления с кодом " + dirWay.directionCode);
    VIBDatabase connection;
    if (!OpenKespDatabase(connection, section.database, settings))
    {
        LogNotOpened(connection);
        return;
    }
    VIBTransaction transaction;
    VIBTransactionGuard guard(connection, transaction);
    try
    {
        connection.StartReadOnlyTransaction(transaction);
        VIBDataHandlerParameter rows;
        connection.QueryWithParams(transaction, "select name from adm_direction where code = ?",
                                   {MakeTextParam(dirWay.directionCode)}, rows);
        // The transaction ends as soon as the query has run; the checks and reads below, and the
        // early return, work on `rows` alone.
        guard.Commit();
        if (rows.GetRowCount() == 0)
        {
            WriteLog(LogLevelError, L"Отсутствует запись имени направления");
            return;
        }
        if (rows.GetRowCount() > 1)
            WriteLog(LogLevelWarn, L"Не уникальная запись имени направления");
        // With several rows the first one is used. The query has no order, so which row comes
        // first is up to the server.
        dirWay.directionName = ReadText(rows, 0, 0);
        WriteLog(LogLevelDebug, dirWay.directionName);
    }
    catch (const std::exception&)
    {
        WriteLog(LogLevelError,
                 L"Ошибка чтения имени направления (" + StringToWString(connection.GetErrorText()) + L")");
    }
}
} // namespace

std::vector<VRegisteredDatabase> ReadRegisteredDatabases(const std::wstring& databasesFile)
{
    const VFileConfig file(databasesFile);
    std::vector<VRegisteredDatabase> databases;
    // Numbering starts at 1 and must have no gaps: with Database1, Database2 and Database4 in the
    // file, two databases are returned. Their order is the order in which FindDatabase tries them.
    for (int number = 1;; ++number)
    {
        const std::wstring key = L"Database" + std::to_wstring(number);
        if (!HasText(file.tree, key))
            return databases;
        databases.push_back(ParseDatabaseString(GetTextRef(file.tree, key)));
    }
}

bool DatabaseMatchesId(const VRegisteredDatabase& database, const std::wstring& databaseId, const VKespConfig& settings)
{
    VIBDatabase connection;
    if (!OpenKespDatabase(connection, database, settings))
    {
        LogNotOpened(connection);
        return false;
    }
    // The comparison is exact, including case. There is no handler here, so an exception from
    // reading the identifier passes through FindDatabase and ends the choice, unlike a query error
    // in HasDirectionWay.
    return GetDatabaseId(connection) == databaseId;
}

bool DatabaseHasDirectionWay(const VRegisteredDatabase& database, const VRideSection& section,
                             const VKespConfig& settings)
{
    VIBDatabase connection;
    if (!OpenKespDatabase(connection, database, settings))
    {
        LogNotOpened(connection);
        return false;
    }
    return HasDirectionWay(connection, section);
}

bool HasDirectionWay(VIBDatabase& connection, const VRideSection& section)
{
    const VDirWay& dirWay = *section.dirWay;
    const std::wstring range = dirWay.GetRangeText();
    // Built ahead of the try block so that the three handlers share it. It ends with an open
    // bracket, which each handler closes after the connection's error text.
    const std::wstring failure =
        L"Ошибка чтения направления-пути " + range + L" из " + ConnectionText(connection) + L" (";
    VIBTransaction transaction;
    VIBTransactionGuard guard(connection, transaction);
    try
    {
        connection.StartReadOnlyTransaction(transaction);
        const std::int32_t startKm = dirWay.wayRange.start.km;
        const std::int32_t endKm = dirWay.wayRange.end.km;
        VIBDataHandlerParameter rows;
        // Both kilometres are tested against the same row g. For a section from km 12 to km 15 a
        // row 10 to 20 matches, while two rows 10 to 13 and 14 to 20 do not. Start and end get the
        // same pair of conditions, so a section running from km 15 down to km 12 gives the same
        // answer. The parameters must stay in the order of the question marks.
        connection.QueryWithParams(transaction,
                                   "select count(*) from adm_way w "
                                   "inner join adm_direction d on d.id = w.adm_direction_id "
                                   "inner join get_way_coord_dp g on g.adm_way_id = w.id "
                                   "where d.code = ? and w.code = ? and g.start_km <= ? and g.end_km >= ? "
                                   "and g.start_km <= ? and g.end_km >= ?",
                                   {MakeTextParam(dirWay.directionCode), MakeTextParam(dirWay.wayNumber),
                                    IntParam(startKm), IntParam(startKm), IntParam(endKm), IntParam(endKm)},
                                   rows);
        guard.Commit();
        // A count(*) without grouping yields one row even when nothing matches, so an empty result
        // is an error and not a count of zero.
        if (rows.GetRowCount() == 0)
        {
            WriteLog(LogLevelError,
                     L"Ошибка чтения пути-направления из " + ConnectionText(connection) + L" (отсутствует запись)");
            return false;
        }
        const std::int32_t count = ReadInt(rows, 0, 0);
        if (count > 1)
            WriteLog(LogLevelWarn, range + L": не уникальная запись");
        else if (count == 1)
            WriteLog(LogLevelDebug, range + L": уникальная запись");
        else
            WriteLog(LogLevelWarn, range + L": запись не найдена");
        // Duplicate ways are only warned about; the database still qualifies.
        return count >= 1;
    }
    catch (const VIBException& error)
    {
        WriteLog(LogLevelError, failure + StringToWString(connection.GetErrorText()) + L") " + error.GetFullText());
    }
    catch (const std::exception& error)
    {
        WriteLog(LogLevelError,
                 failure + StringToWString(connection.GetErrorText()) + L")" + StringToWString(error.what()));
    }
    catch (...)
    {
        // Together the handlers turn an exception of the query into false, so one bad database
        // does not end the search through the others.
        WriteLog(LogLevelError, failure + StringToWString(connection.GetErrorText()) + L")");
    }
    return false;
}

void ChooseRouteDatabases(VKespRideDescr& description, const std::wstring& databaseId,
                          const std::wstring& databasesFile, VProgressInterface& progress)
{
    const VKespConfig& settings = description.settings;
    // The file and the setting are both parsed before a section is touched, so a malformed
    // description throws with the route unchanged.
    const std::vector<VRegisteredDatabase> registered = ReadRegisteredDatabases(databasesFile);
    // `chosen` stays as the user's setting, while `current` moves on with each successful search.
    const VRegisteredDatabase chosen = ParseDatabaseString(settings.Database.value);
    VRegisteredDatabase current = chosen;
    std::vector<VRideSection>& route = description.route;

    if (!databaseId.empty())
    {
        if (databaseId != L"default")
        {
            Announce(progress, L"Поиск базы по ID: " + databaseId);
            // The result is not needed: when no database carries the identifier, `current` is
            // still the chosen one and is used for the route below. The identifier "default" skips
            // the search and gives the same outcome.
            FindDatabase(current, registered, progress,
                         [&](const VRegisteredDatabase& database)
                         { return DatabaseMatchesId(database, databaseId, settings); });
        }
        // An empty path means that nothing was chosen or found. The sections are then left alone,
        // so that the search by direction-way can follow.
        if (!current.path.empty())
        {
            for (VRideSection& section : route)
                section.database = current;
        }
    }
    else
    {
        WriteLog(LogLevelInfo, L"Не указан dbid, при поездке будет использована заранее выбранная пользователем база");
        for (VRideSection& section : route)
            section.database = chosen;
    }

    // The first section stands for the whole route, because the assignments above give one and the
    // same database to every section.
    if (!route.empty() && route.front().database.path.empty())
    {
        for (VRideSection& section : route)
        {
            Announce(progress, L"Поиск базы по участку направления-пути: " + section.dirWay->GetRangeText());
            // `current` carries over from section to section. If sections 1 and 2 lie in the same
            // database, section 2 is settled by the first check, without going through the list. A
            // section that is not found keeps its database as it was, and the next one starts from
            // the last success.
            if (FindDatabase(current, registered, progress,
                             [&](const VRegisteredDatabase& database)
                             { return DatabaseHasDirectionWay(database, section, settings); }))
                section.database = current;
        }
    }

    for (VRideSection& section : route)
        ReadDirectionName(section, settings);
    for (const VRideSection& section : route)
        WriteLog(LogLevelInfo, L"Участок маршрута " + section.dirWay->GetRangeText() + L": база " +
                                   section.database.name + L" / подключение " + section.database.GetConnectionString() +
                                   L" / файлы " + section.database.ridesFolder);
}
