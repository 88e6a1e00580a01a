// The looked-up columns of a GORS CSV import's rows: the way's period valid today, known from the period update or
// found by its query, and the catalogues' ids by their codes, each query read once for its values.

#include "brenk/gors/csv/VGorsCsvImport.h"

#include "brenk/gors/csv/GorsCsvRecords.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Turns the columns of pending inserts whose value is an id in the database into ids or, failing
// that, into SQL that the insert runs itself. A row first carries a lookup: a period key, or a
// query with its values. GatherLookups lists the distinct ones, FindLookupsFrom reads their
// answers ahead, and BindLookups writes them into the row. Both go through Find, which keeps
// answers in found by query and values; periods already in currentPeriods need no query.
void VGorsCsvRun::AddCurrentPeriod(VLookupRow& row, const std::string& column, const std::string& periodTable,
                                   const WayDistanceRecord& record, const std::string& trainType) const
{
    // The queries are spelled out only for a period that the period update leaves unknown.
    row.lookups.push_back({column, {}, {}, {}, PeriodKey{periodTable, trainType, record.wayId}});
}

// A lookup by period key gets its two queries here, one for a single way and one for many; other
// lookups come back as they are. The key is kept in the result, since FindEvery matches the rows'
// unspelled lookups by it.
VLookedUpColumn VGorsCsvRun::Spelled(const VLookedUpColumn& lookup) const
{
    if (!lookup.period)
        return lookup;
    const PeriodKey& key = *lookup.period;
    // The train type stands in the query's text and only the way is a bound value, so each type
    // has its own entries in found and foundEvery. Both queries take the same condition, or their
    // answers would differ.
    const std::string condition = key.trainType.empty() ? "" : " and enu_type_train_id = " + key.trainType;
    return {lookup.column, CurrentPeriodOfWayQuery(key.table, today) + condition, {std::to_wstring(key.wayId)},
            CurrentPeriodsQuery(key.table, today) + condition, key};
}

// Answers a one-value lookup by reading its query for many ways at once. True means that a value
// still absent from found has no row; false sends the caller to the single query.
bool VGorsCsvRun::FindEvery(const VLookedUpColumn& lookup)
{
    if (lookup.every.empty() || lookup.values.size() != 1)
        return false;
    if (const auto read = foundEvery.find(lookup.every); read != foundEvery.end())
        return read->second;
    // Entered as false before the reading, so a query that fails is not tried again for the next
    // way.
    bool& read = foundEvery.emplace(lookup.every, false).first->second;
    // The ways of every row of the query, taken kWaysAtOnce at a time.
    std::set<std::int64_t> wayIds;
    // The ways are collected once, at the first read, so inserts must already hold the rows that
    // use this query: a way added later would count as having no row.
    for (const VInsert& other : inserts)
        for (const VLookedUpColumn& column : other.lookups)
        {
            // Spelled lookups are matched by their query, and those still holding only a key by
            // table and train type. The value must be a number, as stoll throws on other text.
            if (!column.period && column.every == lookup.every && column.values.size() == 1)
                wayIds.insert(std::stoll(column.values.front()));
            else if (column.period && lookup.period && column.period->table == lookup.period->table &&
                     column.period->trainType == lookup.period->trainType && !currentPeriods.contains(*column.period))
                wayIds.insert(column.period->wayId);
        }
    const std::vector<std::int64_t> ways(wayIds.begin(), wayIds.end());
    std::map<std::wstring, VFound> ids;
    for (std::size_t at = 0; at < ways.size(); at += kWaysAtOnce)
    {
        VIBDataHandlerParameter rows;
        try
        {
            database.QueryCachedWithParams(transaction, lookup.every, WaysAtOnce(ways, at), rows);
        }
        catch (const std::exception&)
        {
            if (database.IsLost())
                throw;
            // The batches read so far are dropped with ids: found gets entries only once the last
            // batch has succeeded, so it never holds a partial reading.
            return false;
        }
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        {
            // The id is that of the last row read, so it means something only where count is 1.
            VFound& value = ids[std::to_wstring(rows.GetField(row, 0).GetInt())];
            ++value.count;
            value.id = rows.GetField(row, 1).GetInt();
        }
    }
    for (const auto& [value, id] : ids)
        found.emplace(std::make_pair(lookup.query, std::vector<std::wstring>{value}), id);
    read = true;
    return true;
}

const VGorsCsvRun::VFound& VGorsCsvRun::Find(const VLookedUpColumn& lookup)
{
    const auto key = std::make_pair(lookup.query, lookup.values);
    auto known = found.find(key);
    // After a successful FindEvery this emplace keeps an entry that the reading made, and
    // otherwise records that the value has no row.
    if (known == found.end() && FindEvery(lookup))
        known = found.emplace(key, VFound{0, 0}).first;
    if (known != found.end())
        return known->second;
    // A count of 2 stands for "no single id": a failed query is then bound like an ambiguous one,
    // and being kept in found it is not run again here.
    VFound ids{2, 0};
    try
    {
        std::vector<VIBField> params;
        for (const std::wstring& value : lookup.values)
            params.push_back(MakeTextParam(value));
        VIBDataHandlerParameter rows;
        database.QueryCachedWithParams(transaction, lookup.query, params, rows);
        ids = {rows.GetRowCount(), rows.GetRowCount() == 1 ? rows.GetField(0, 0).GetInt() : 0};
    }
    catch (const std::exception&)
    {
        if (database.IsLost())
            throw;
        // Each row then runs the query itself and is refused with its error.
    }
    return found.emplace(key, ids).first->second;
}

namespace
{
// Whether the two columns look up the same: one period, or one query of the same values.
bool SameLookup(const VLookedUpColumn& a, const VLookedUpColumn& b)
{
    // PeriodKey is compared by its order alone: neither key before the other means the same
    // period. A period never equals a query.
    if (a.period || b.period)
        return a.period && b.period && !(*a.period < *b.period) && !(*b.period < *a.period);
    return a.query == b.query && a.values == b.values;
}

// How many lookups one query of the catalogues reads: their queries together stay far below the length of a statement
// that the server takes.
constexpr std::size_t kCataloguesAtOnce = 100;
} // namespace

void VGorsCsvRun::FindCataloguesTogether(std::size_t begin)
{
    std::vector<const VLookedUpColumn*> lookups;
    lookupsLookedAt += gathered.size();
    // The pointers lead into gathered, which must not grow until the batches are read.
    for (const VGatheredLookup& entry : gathered)
        if (const VLookedUpColumn& given = entry.lookup; entry.insert >= begin && !given.period &&
                                                         given.every.empty() &&
                                                         !found.contains({given.query, given.values}))
            lookups.push_back(&given);
    // A batch of one gains nothing and is left to Find: of 101 lookups the first 100 go together
    // and the last alone, while 102 make batches of 100 and 2.
    for (std::size_t at = 0; at + 1 < lookups.size(); at += kCataloguesAtOnce)
        FindCataloguesOf(
            {lookups.begin() + static_cast<std::ptrdiff_t>(at),
             lookups.begin() + static_cast<std::ptrdiff_t>(std::min(lookups.size(), at + kCataloguesAtOnce))});
}

void VGorsCsvRun::FindCataloguesOf(const std::vector<const VLookedUpColumn*>& lookups)
{
    std::string sql;
    std::vector<VIBField> params;
    for (std::size_t n = 0; n < lookups.size(); ++n)
    {
        // Each part carries its index n, by which its rows are told apart in the union. The
        // parameters follow in the same order as the parts.
        sql += (n == 0 ? "select " : " union all select ") + std::to_string(n) + ", t.* from (" + lookups[n]->query +
               ") t";
        for (const std::wstring& value : lookups[n]->values)
            params.push_back(MakeTextParam(value));
    }
    VIBDataHandlerParameter rows;
    // On failure, or when the parts do not give exactly one column beside the index, found stays
    // unchanged and Find runs each query by itself.
    if (!AheadUnlessLost(database,
                         [&]
                         {
                             database.QueryCachedWithParams(transaction, sql, params, rows);
                             return true;
                         }) ||
        rows.GetColumnCount() != 2)
        return;
    std::vector<VFound> ids(lookups.size());
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VFound& value = ids.at(static_cast<std::size_t>(rows.GetField(row, 0).GetInt()));
        ++value.count;
        value.id = rows.GetField(row, 1).GetInt();
    }
    // A part without rows is entered too, with count 0, so its query is not repeated.
    for (std::size_t n = 0; n < lookups.size(); ++n)
        found.emplace(std::make_pair(lookups[n]->query, lookups[n]->values),
                      VFound{ids[n].count, ids[n].count == 1 ? ids[n].id : 0});
}

// Goes on from gatheredEnd, so repeated calls look only at new rows. Each distinct lookup is
// listed with the index of the first row that has it.
void VGorsCsvRun::GatherLookups()
{
    std::vector<const VLookedUpColumn*> before;
    for (; gatheredEnd < inserts.size(); ++gatheredEnd)
    {
        const std::vector<VLookedUpColumn>& lookups = inserts[gatheredEnd].lookups;
        before.resize(std::max(before.size(), lookups.size()), nullptr);
        for (std::size_t column = 0; column < lookups.size(); ++column)
        {
            ++lookupsLookedAt;
            const VLookedUpColumn& given = lookups[column];
            const VLookedUpColumn* const last = std::exchange(before[column], &given);
            // A shortcut for runs of equal values in a column, sparing the search in the sets. For
            // values A, A, B, A it drops the second A; the last one is dropped by the set.
            if (last != nullptr && SameLookup(*last, given))
                continue;
            if (given.period ? gatheredPeriods.insert(*given.period).second
                             : gatheredValues.emplace(given.query, given.values).second)
                gathered.push_back({gatheredEnd, given});
        }
    }
}

void VGorsCsvRun::FindLookupsFrom(std::size_t begin)
{
    GatherLookups();
    FindCataloguesTogether(begin);
    lookupsLookedAt += gathered.size();
    for (const VGatheredLookup& entry : gathered)
    {
        // A lookup first seen before begin is skipped even if later rows share it; BindLookups
        // still finds it when it needs it.
        if (entry.insert < begin || (entry.lookup.period && currentPeriods.contains(*entry.lookup.period)))
            continue;
        StopIfAsked();
        Find(Spelled(entry.lookup));
    }
}

void VGorsCsvRun::BindLookups(std::size_t index)
{
    VInsert& insert = inserts[index];
    for (const VLookedUpColumn& given : insert.lookups)
    {
        if (given.period)
            if (const auto known = currentPeriods.find(*given.period); known != currentPeriods.end())
            {
                // A period made in the pass is made again, of another id, when the pass is taken back.
                if (!periodsBefore.contains(*given.period))
                    periodSlots.push_back({index, insert.row.GetValues().size(), &*known});
                // The slot must be taken before this adds the value: with 4 values in the row, the
                // id becomes the one at index 4, which RedoPeriodsAhead overwrites.
                insert.row.AddInt(given.column, known->second);
                continue;
            }
        const VLookedUpColumn lookup = Spelled(given);
        const VFound& ids = Find(lookup);
        // One row gives its id and none gives NULL. With several, or after a failure, the query
        // itself goes into the insert, so the server decides on that row.
        if (ids.count == 1)
            insert.row.AddInt(lookup.column, ids.id);
        else if (ids.count == 0)
            insert.row.AddExpression(lookup.column, "NULL");
        else
            insert.row.AddBoundExpression(lookup.column, lookup.query, lookup.values);
    }
}
