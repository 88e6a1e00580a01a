#include "dblib/dbfunc/VWrittenTableStatistics.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/RelationCountItem.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/algorithm/string/replace.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <optional>
#include <utility>

namespace
{
std::string Text(const VIBField& field)
{
    return WStringToString(field.GetText(std::locale::classic()));
}

// A name of the schema as a quoted identifier.
std::string Quoted(const std::string& name)
{
    return "\"" + boost::algorithm::replace_all_copy(name, "\"", "\"\"") + "\"";
}

// The transaction of a look's own reads, begun at its first use: a look that finds nothing to read asks the server
// for no transaction. Read-only where the reads are the relations' alone, so that its end waits for no write of the
// server's disk; read committed and writable where they are of a table that may be due, so that its statistics are
// taken in the same transaction, over those that another program took and committed after the look's reads began
// rather than refused as an update conflict, and refused at once where another holds them uncommitted (VHeld), or,
// where it waits, once the lock wait has passed.
VIBTransaction& Begun(VIBDatabase& database, VIBTransaction& own, bool mayTake, bool waits = false)
{
    if (own.handle == 0)
        mayTake ? database.StartReadCommittedTransaction(own, waits ? kRowWaitSeconds : 0)
                : database.StartReadOnlyTransaction(own);
    return own;
}

// Another transaction holds the statistics of a table's indexes (its renewal uncommitted): another program's renewal
// of the table, no failure; the tables stay due for the next look.
class VHeld : public VSimpleException
{
public:
    using VSimpleException::VSimpleException;
};

// Within a handler of a statement of the table's statistics refused: VHeld where a transaction that waits for nothing
// met a row that another transaction holds, or else what was thrown.
[[noreturn]] void ThrowHeldOr(const std::string& table)
{
    try
    {
        throw;
    }
    catch (const VIBException& error)
    {
        if (!error.HasCode(isc_lock_conflict) && !error.HasCode(isc_deadlock) && !error.HasCode(isc_read_conflict))
            throw;
        throw VHeld(L"Статистику индексов таблицы " + StringToWString(table) + L" обновляет другая программа.",
                    CurrentExceptionText(VErrorText::FullText));
    }
}
} // namespace

VWrittenTableStatistics::VWrittenTableStatistics(VIBDatabase& database, VIBTransaction* counting,
                                                 std::set<std::string> unplanned)
    : database(database), counting(counting), unplanned(std::move(unplanned))
{
    try
    {
        // Only the counts by relation: the relations are named at the looks, those that they find written.
        ReadCounts();
        monitored = true;
    }
    catch (...)
    {
        // A connection that failed: the import goes on without renewing.
        WriteLog(LogLevelError, L"Статистика индексов не будет обновлена: " +
                                    CurrentExceptionText(VErrorText::FullText));
    }
}

std::vector<std::string> VWrittenTableStatistics::RenewChanged() noexcept
{
    return RenewChangedIn(nullptr).value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>>
VWrittenTableStatistics::RenewChangedBeforeCommit(VIBTransaction& ending) noexcept
{
    return RenewChangedIn(&ending);
}

bool VWrittenTableStatistics::ConfirmCommitted() noexcept
{
    if (!unconfirmed)
        return false;
    for (const auto& [name, writes] : *unconfirmed)
        tables[name] = renewedAt[name] = writes;
    unconfirmed.reset();
    return true;
}

std::optional<std::vector<std::string>> VWrittenTableStatistics::RenewChangedIn(VIBTransaction* ending) noexcept
{
    try
    {
        return Renew(true, ending);
    }
    catch (const VHeld&)
    {
        try
        {
            // Another program's renewal of the table: the tables stay due for the next look.
            WriteLog(LogLevelDebug,
                     std::wstring(ending != nullptr ? L"Статистика индексов будет обновлена после фиксации: "
                                                    : L"Статистика индексов будет обновлена следующим просмотром: ") +
                         CurrentExceptionText(VErrorText::FullText));
        }
        catch (...)
        {
            // No memory for the log line: the import goes on.
        }
    }
    catch (...)
    {
        try
        {
            // Before a writer's commit the look after the commit follows, which tells a failure of its own: another
            // program's statistics committed since the writer's snapshot began refuse this one alone.
            if (ending != nullptr)
                WriteLog(LogLevelDebug, L"Статистика индексов будет обновлена после фиксации: " +
                                            CurrentExceptionText(VErrorText::FullText));
            else
                WriteLog(LogLevelError,
                         L"Статистика индексов не обновлена: " + CurrentExceptionText(VErrorText::FullText));
        }
        catch (...)
        {
            // No memory for the log line: the import goes on.
        }
    }
    return std::nullopt;
}

std::vector<std::string> VWrittenTableStatistics::RenewWritten()
{
    return Renew(false, nullptr);
}

VIBTransaction& VWrittenTableStatistics::Reading(VIBTransaction* ending, VIBTransaction& own, bool mayTake)
{
    if (counting != nullptr)
        return *counting;
    return ending != nullptr ? *ending : Begun(database, own, mayTake);
}

std::vector<std::string> VWrittenTableStatistics::Renew(bool onlyMuch, VIBTransaction* ending)
{
    std::vector<std::string> renewed;
    // A look before a writer's commit that no confirm followed: the commit failed, and its statistics went with it.
    unconfirmed.reset();
    if (!monitored)
        return renewed;
    // The relations new to the look, the rows that the statistics saw and the statistics taken anew, in the writer's
    // ending transaction where one is given, or else in one transaction of the look's own where it can (Begun).
    VIBTransaction own;
    VIBTransactionGuard exit(database, own);
    // A table is seen only once it is weighed and found not due; one found due is seen as written until its
    // statistics are taken: a look that fails while weighing a table or after finding it due leaves it for the next
    // look, not taken for renewed.
    std::map<std::string, VWrites> due;
    const std::map<std::string, VWrites> now = ReadWrites(ending, own);
    // Written since the last look: a table that none wrote since is not looked at again.
    const auto writtenSinceLook = [this](const std::string& name, const VWrites& writes)
    {
        const VWrites& at = tables[name];
        return (writes.inserts != at.inserts || writes.deletes != at.deletes) && !unplanned.contains(name);
    };
    // The statistics of the tables written that the writes since their renewal could have changed by much, read at
    // once.
    std::vector<std::string> candidates;
    for (const auto& [name, writes] : now)
    {
        const VWrites since = WrittenSinceRenewal(name, writes);
        if (onlyMuch && since.inserts + since.deletes >= MuchRows && writtenSinceLook(name, writes))
            candidates.push_back(name);
    }
    const std::map<std::string, std::int64_t> statisticsRows = StatisticsRows(candidates, ending, own);
    for (const auto& [name, writes] : now)
    {
        const bool written = writtenSinceLook(name, writes);
        VWrites& at = tables[name];
        const auto statistics = statisticsRows.find(name);
        if (written && (!onlyMuch || (statistics != statisticsRows.end() &&
                                      Weighed(name, writes, statistics->second, ending, own))))
        {
            renewed.push_back(name);
            due.emplace(name, writes);
        }
        else
            at = writes;
    }
    if (!renewed.empty())
    {
        TakeStatistics(renewed, ending, own, !onlyMuch);
        if (own.handle != 0)
            exit.Commit();
        // The statements that the connection keeps for the tables plan anew with their new statistics (those that a
        // writer's transaction holds are not kept at its commit).
        database.ForgetKeptStatementsNaming(renewed);
    }
    else if (own.handle != 0)
        exit.CommitOrRollback();
    if (ending != nullptr)
        unconfirmed = std::move(due);
    else
        for (const auto& [name, writes] : due)
            tables[name] = renewedAt[name] = writes;
    return renewed;
}

VWrittenTableStatistics::VWrites VWrittenTableStatistics::WrittenSinceStart(const std::string& table,
                                                                            const VWrites& writes) const
{
    const auto start = started.find(table);
    if (start == started.end())
        return {};
    return {writes.inserts - start->second.inserts, writes.deletes - start->second.deletes,
            writes.backouts - start->second.backouts};
}

VWrittenTableStatistics::VWrites VWrittenTableStatistics::WrittenSinceRenewal(const std::string& table,
                                                                              const VWrites& writes)
{
    const VWrites& at = renewedAt[table];
    return {writes.inserts - at.inserts, writes.deletes - at.deletes, writes.backouts - at.backouts};
}

bool VWrittenTableStatistics::Weighed(const std::string& table, const VWrites& writes, std::int64_t statisticsRows,
                                      VIBTransaction* ending, VIBTransaction& own)
{
    try
    {
        return ChangedMuch(table, writes, statisticsRows, ending, own);
    }
    catch (...)
    {
        // The next look learns the table's relation anew: a table dropped since is no user table then, and is not
        // weighed again, while one that is still there stays due.
        std::erase_if(userTables, [&table](const auto& relation) { return relation.second == table; });
        throw;
    }
}

std::map<std::string, std::int64_t> VWrittenTableStatistics::StatisticsRows(const std::vector<std::string>& names,
                                                                            VIBTransaction* ending, VIBTransaction& own)
{
    std::map<std::string, std::int64_t> rows;
    // The names bound, a list of one length a query (the last name repeated to fill it), so that every look of a run
    // runs the text prepared at its first.
    constexpr std::size_t NamesAQuery = 64;
    std::string markers = "?";
    for (std::size_t name = 1; name < NamesAQuery; ++name)
        markers += ", ?";
    const std::string sql = "select trim(rdb$relation_name), min(rdb$statistics) from rdb$indices where "
                            "rdb$relation_name in (" +
                            markers + ") and rdb$statistics > 0 group by rdb$relation_name";
    for (std::size_t at = 0; at < names.size(); at += NamesAQuery)
    {
        const std::size_t end = std::min(at + NamesAQuery, names.size());
        std::vector<VIBField> params;
        for (std::size_t name = at; name < at + NamesAQuery; ++name)
        {
            params.push_back(MakeTextParam(StringToWString(names[std::min(name, end - 1)])));
            if (name < end)
                rows.emplace(names[name], 0);
        }
        VIBDataHandlerParameter seen;
        database.QueryCachedWithParams(Reading(ending, own, true), sql, params, seen);
        for (std::size_t row = 0; row < seen.GetRowCount(); ++row)
            if (const VIBField& selectivity = seen.GetField(row, 1); !selectivity.IsNull())
                rows[Text(seen.GetField(row, 0))] = std::llround(1 / selectivity.GetDouble());
    }
    return rows;
}

bool VWrittenTableStatistics::ChangedMuch(const std::string& table, const VWrites& writes, std::int64_t statisticsRows,
                                          VIBTransaction* ending, VIBTransaction& own)
{
    const VWrites sinceRenewal = WrittenSinceRenewal(table, writes);
    const std::int64_t writtenSinceRenewal = sinceRenewal.inserts + sinceRenewal.deletes;
    if (writtenSinceRenewal < MuchRows)
        return false;
    // Statistics of no rows, and since then only the connection's inserts, at least MuchRows of them: the table holds
    // them now (unless another connection deleted them meanwhile, when the statistics are merely taken early), so it
    // is not read whole to be counted, which a first fill of a large table would cost. A row backed out since (an
    // insert that the server undid with its block or savepoint, or another's dead row that the connection met) makes
    // the inserts no count of the rows held: the table is counted.
    const bool filledFromNothing = statisticsRows == 0 && sinceRenewal.deletes == 0 && sinceRenewal.backouts == 0;
    if (filledFromNothing || 2 * writtenSinceRenewal < statisticsRows)
        return filledFromNothing;
    std::int64_t held = 0;
    const VWrites sinceStart = WrittenSinceStart(table, writes);
    if (emptyAtStart.contains(table) && sinceStart.deletes == 0 && sinceStart.backouts == 0)
        held = sinceStart.inserts;
    else
    {
        VIBDataHandlerParameter count;
        database.ExecuteQuery(Reading(ending, own, true), ("select count(*) from " + Quoted(table)).c_str(), count);
        held = count.GetField(0, 0).GetInt();
    }
    const std::int64_t change = std::llabs(held - statisticsRows);
    return change >= MuchRows && 2 * change >= statisticsRows;
}

std::map<std::int32_t, VWrittenTableStatistics::VWrites> VWrittenTableStatistics::ReadCounts()
{
    // The engine's counters of the connection, every kind in one request without a transaction, as the monitoring
    // tables of the connection give them.
    if (!database.IsConnected())
        throw VSIMPLE_EXCEPTION(L"Нет соединения с базой данных.", L"");
    auto [now, counts] =
        AskRelationCounts(database, {isc_info_insert_count, isc_info_delete_count, isc_info_backout_count});
    std::map<std::int32_t, VWrites> byRelation;
    for (const auto& [relation, rows] : counts[isc_info_insert_count])
        byRelation[relation].inserts = rows;
    for (const auto& [relation, rows] : counts[isc_info_delete_count])
        byRelation[relation].deletes = rows;
    for (const auto& [relation, rows] : counts[isc_info_backout_count])
        byRelation[relation].backouts = rows;
    if (now != attachment)
    {
        // A connection made anew counts its writes from nothing; the counts at the start are the first ones.
        for (auto& [name, writes] : tables)
            writes = {};
        for (auto& [name, writes] : renewedAt)
            writes = {};
        for (auto& [name, writes] : started)
            writes = {};
        // A connection made anew no longer writes in the transaction that found the tables empty.
        if (attachment != 0)
            emptyAtStart.clear();
        atStart = attachment == 0 ? byRelation : std::map<std::int32_t, VWrites>{};
        attachment = now;
    }
    return byRelation;
}

std::map<std::string, VWrittenTableStatistics::VWrites> VWrittenTableStatistics::ReadWrites(VIBTransaction* ending,
                                                                                            VIBTransaction& own)
{
    const std::map<std::int32_t, VWrites> counts = ReadCounts();
    // The relations written since the start: only those need their names.
    std::set<std::int32_t> written;
    for (const auto& [relation, now] : counts)
        if (const auto start = atStart.find(relation);
            start == atStart.end() || start->second.inserts != now.inserts || start->second.deletes != now.deletes)
            written.insert(relation);
    LearnRelations(written, ending, own);
    std::map<std::string, VWrites> writes;
    for (const std::int32_t relation : written)
        if (const auto found = userTables.find(relation); found != userTables.end())
        {
            // A table made anew under the name of one whose counts these are: its writes count from its own start.
            if (const auto known = relationOf.find(found->second);
                known != relationOf.end() && known->second != relation)
            {
                tables.erase(found->second);
                renewedAt.erase(found->second);
                started.erase(found->second);
                emptyAtStart.erase(found->second);
            }
            relationOf[found->second] = relation;
            // A table met for the first time was written since the start by what it counts past the start's counts.
            if (const auto start = atStart.find(relation); !tables.contains(found->second))
            {
                const VWrites before = start != atStart.end() ? start->second : VWrites{};
                tables[found->second] = renewedAt[found->second] = started[found->second] = before;
            }
            writes[found->second] = counts.at(relation);
        }
    return writes;
}

void VWrittenTableStatistics::LearnRelations(const std::set<std::int32_t>& written, VIBTransaction* ending,
                                             VIBTransaction& own)
{
    // Only the relations new to the map are read: a table made since, or the relations of the first look that found
    // one written.
    std::set<std::int32_t> unknown;
    for (const std::int32_t relation : written)
        if (!userTables.contains(relation) && !otherRelations.contains(relation))
            unknown.insert(relation);
    if (unknown.empty())
        return;
    // They are read in the counting transaction, which asks for no transaction of the look's own, those written
    // alone; a relation that its snapshot, begun before the table was made, does not show is read again in own.
    // Without a counting transaction the first look learns every relation at once, in the writer's ending transaction
    // where one is given (a relation made after its start is read again in own), so that the steps after it, which
    // write other tables, need no transaction to learn theirs; a later look learns only the tables made since.
    const bool first = userTables.empty() && otherRelations.empty();
    if (counting != nullptr)
        unknown = LearnRelationsIn(*counting, unknown, false);
    else if (ending != nullptr)
        unknown = LearnRelationsIn(*ending, unknown, first);
    if (!unknown.empty())
        unknown =
            LearnRelationsIn(Begun(database, own, false), unknown, first && counting == nullptr && ending == nullptr);
    // Still unknown (a table dropped since): none of the user's.
    otherRelations.insert(unknown.begin(), unknown.end());
}

std::set<std::int32_t> VWrittenTableStatistics::LearnRelationsIn(VIBTransaction& reading,
                                                                 const std::set<std::int32_t>& unknown, bool all)
{
    const auto learn = [this, &reading](const std::string& sql)
    {
        VIBDataHandlerParameter rows;
        database.ExecuteQuery(reading, sql.c_str(), rows);
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        {
            const auto id = static_cast<std::int32_t>(rows.GetField(row, 0).GetInt());
            if (rows.GetField(row, 2).GetInt() == 0)
            {
                const std::string name = Text(rows.GetField(row, 1));
                // A table dropped and made anew under its name: the dropped one's relation is no user table now.
                if (const auto dropped = std::find_if(userTables.begin(), userTables.end(),
                                                      [id, &name](const auto& table)
                                                      { return table.first != id && table.second == name; });
                    dropped != userTables.end())
                {
                    otherRelations.insert(dropped->first);
                    userTables.erase(dropped);
                }
                userTables[id] = name;
            }
            else
                otherRelations.insert(id);
        }
    };
    const std::string relations =
        "select r.rdb$relation_id, trim(r.rdb$relation_name), coalesce(r.rdb$system_flag, 0) from rdb$relations r";
    if (all)
        learn(relations);
    else
    {
        // The engine's relation ids, spliced as digits, a bounded list a query.
        constexpr std::size_t IdsAQuery = 256;
        auto next = unknown.begin();
        while (next != unknown.end())
        {
            std::string ids;
            for (std::size_t taken = 0; taken < IdsAQuery && next != unknown.end(); ++taken, ++next)
            {
                if (!ids.empty())
                    ids += ',';
                ids += std::to_string(*next);
            }
            learn(relations + " where r.rdb$relation_id in (" + ids + ")");
        }
    }
    std::set<std::int32_t> left;
    for (const std::int32_t relation : unknown)
        if (!userTables.contains(relation) && !otherRelations.contains(relation))
            left.insert(relation);
    return left;
}

void VWrittenTableStatistics::TakeStatistics(const std::vector<std::string>& names, VIBTransaction* ending,
                                             VIBTransaction& own, bool waits)
{
    // A look whose reads went read-only ends them first: the statistics go in the writer's transaction, or else in a
    // writable transaction of their own.
    if (own.readOnly)
        database.CommitOrRollback(own);
    if (ending != nullptr)
        RefuseHeldStatistics(names);
    // One block a table, which sets the statistics of each of its indexes by name on the server: prepared at its first
    // execution, and run again for every table of the run's looks while the connection keeps its statements.
    VIBTransaction& taking = ending != nullptr ? *ending : Begun(database, own, true, waits);
    const auto take = [this, &taking](const std::string& table)
    {
        database.ExecuteCachedWithParams(
            taking,
            "execute block (t varchar(63) = ?) as declare n varchar(63); begin for select trim(rdb$index_name) "
            "from rdb$indices where rdb$relation_name = :t into :n do execute statement 'set statistics index "
            "\"' || replace(n, '\"', '\"\"') || '\"'; end",
            {MakeTextParam(StringToWString(table))}, VFirstExecution::Prepared);
    };
    for (const std::string& table : names)
        try
        {
            take(table);
        }
        catch (const VIBException& error)
        {
            if (!waits || ending != nullptr || !error.HasCode(isc_update_conflict))
                ThrowHeldOr(table);
            // Another program's renewal that own waited for was committed: the statement begun again reads it as
            // committed and takes the statistics over it.
            try
            {
                take(table);
            }
            catch (...)
            {
                ThrowHeldOr(table);
            }
        }
        catch (...)
        {
            ThrowHeldOr(table);
        }
}

void VWrittenTableStatistics::RefuseHeldStatistics(const std::vector<std::string>& names)
{
    // The statistics of an index are a row of it in the indexes' table, which the take changes: the rows of the
    // tables' indexes as their latest versions stand, read row by row, none of the indexes themselves (whose pages the
    // statistics read at the commit that holds them).
    VIBTransaction look;
    VIBTransactionGuard end(database, look);
    database.StartReadOnlyLatestVersionTransaction(look);
    for (const std::string& table : names)
        try
        {
            VIBDataHandlerParameter indexes;
            database.QueryCachedWithParams(look, "select rdb$index_name from rdb$indices where rdb$relation_name = ?",
                                           {MakeTextParam(StringToWString(table))}, indexes);
        }
        catch (...)
        {
            ThrowHeldOr(table);
        }
    end.CommitOrRollback();
}
