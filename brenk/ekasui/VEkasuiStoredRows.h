#pragma once

// The stored rows of a table updated in place (VEkasuiEntity::updatesInPlace) that the entity frame's import may
// replace (of the file's road, by the road column or by the distance sections of their ways): read once before the
// first row, matched by the file's rows (by the match columns, else by source id), and given the update statement
// that puts a row's values into the one it matched; what a full import met and nothing matched goes at its end.

#include "brenk/ekasui/VEkasuiRoadRows.h"
#include "brenk/ekasui/VEkasuiTarget.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class VIBDatabase;
struct VIBTransaction;

class VEkasuiStoredRows
{
public:
    // The road is read when the rows are, after the file is open.
    VEkasuiStoredRows(VIBDatabase& database, VIBTransaction& transaction, const VEkasuiEntity& entity,
                      const VEkasuiRoadRows& road)
        : database(database), transaction(transaction), entity(entity), road(road)
    {
    }

    // The table's rows that the import (an update package's or a full one's) may replace, with their ways and
    // source ids.
    void Load(const VEkasuiTarget& table, bool update);
    // The stored rows of the way (and of the file's road, with a road column) with the row's values of the match
    // columns, oldest first; none without match columns.
    std::vector<std::int64_t> Same(const VEkasuiTarget& target, std::int64_t way);
    // The stored row that the file's row of the way names again and no earlier row of the file took: the first of
    // the same values of the match columns, else the one of its source id (in an update, of the road's own rows or
    // of the way's unmarked ones); none: the row is to be inserted.
    std::optional<std::int64_t> Matched(std::int32_t id, const std::vector<std::int64_t>& same, std::int64_t way);
    // The statement and its parameters that give the matched stored row the row's values and source id, keeping its
    // id.
    std::pair<std::string, std::vector<VIBField>> UpdateOf(const VEkasuiTarget& target, std::int64_t key,
                                                           std::int32_t id, const std::vector<std::int32_t>& coded,
                                                           const std::optional<std::int64_t>& stamp,
                                                           std::int64_t match) const;
    // A way that the full import met.
    void Meet(std::int64_t way) { ways.insert(way); }
    // Deletes the stored rows of the ways that the full import met and that no row of the file matched.
    void DeleteUnmatched(const VEkasuiTarget& table);

private:
    VIBDatabase& database;
    VIBTransaction& transaction;
    const VEkasuiEntity& entity;
    const VEkasuiRoadRows& road;
    // The ids of each source id (oldest first), the way of every row, the rows stored without the road column's
    // mark, the rows that the run matched and the ways that a full import met.
    bool update = false;
    std::map<std::int32_t, std::vector<std::int64_t>> bySource;
    std::map<std::int64_t, std::int64_t> wayOf;
    std::set<std::int64_t> unmarked;
    std::set<std::int64_t> matched;
    std::set<std::int64_t> ways;
};
