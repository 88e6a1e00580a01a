#pragma once

// The conditions of the stored rows that an entity file's road may delete, for the statements of the entity frame
// (EkasuiEntityImport.h): by the road column where the entity or the table has one (an update's unmarked rows, stored
// before the column, on the update row's way alone), else by the distance sections of the rows' ways. Each adds its
// parameters in the order of its text.

#include "brenk/ekasui/VEkasuiTarget.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VEkasuiRoadRows
{
public:
    // A numeric column as a condition on the rows that the source id index gives: the sum is no column, so no
    // statistics of the column's own index (a road's foreign key, a period's, few rows while the table was small)
    // can make the optimizer read the table by it instead of by the source ids.
    static std::string AfterIdIndex(const std::string& column);
    // The condition of the rows that the import may delete, joined to a where clause.
    static std::string ReplaceableOnly(const std::string& replaceable);

    // The table and condition ("table where ...") of the stored rows of the source ids in the keys' table that an
    // update row of the way (ADM_WAY id; none: a way this database lacks) may delete, its parameters put into
    // params. In a table with the road column, the rows that the road's packages stored, and of the rows that no
    // package marked only those on the row's own way: a source id names the same object on the same way only, and
    // another road's row stored before the column may have it on its own way.
    std::string ByIds(const VEkasuiKeys& keys, const std::vector<std::int32_t>& ids,
                      const std::optional<std::int64_t>& way, std::vector<VIBField>& params) const;

    // The distance sections (s, of the distances dd) of the latest distance period of the way (an SQL expression
    // of its ADM_WAY id) that hold the start (kilometre and metre columns): the text after "from" of a query.
    static std::string SectionsAtStart(const std::string& way, const std::string& km, const std::string& m);

    // The condition (" and ..."; empty for a table with a road column or without start columns) that keeps the
    // table's rows that start on a stretch of their way that the sections of the way's latest distance period
    // give to another road: a road's file replaces only its own stretch of a way that two roads share. Its
    // parameter added.
    std::string OffOtherRoads(const std::string& table, const VEkasuiKeys& keys, std::vector<VIBField>& params) const;

    // The condition (" and ...") of the table's rows that the file's road may delete: without the road column,
    // those on the ways of the road (ways, none: any) off the other roads' stretches (off, as OffOtherRoads
    // gives it); with it, the rows that the road's packages stored, and of the rows that no package marked (stored
    // before the column, or by another import) those that ways and off give. The parameters of ways and off are
    // in params from index at on; the road's goes before them.
    std::string OfFileRoad(const std::string& table, const VEkasuiKeys& keys, const std::string& ways,
                           const std::string& off, std::vector<VIBField>& params, std::size_t at) const;

    // The condition of a table's rows on the ways of the file's road, its parameters added. A direction is
    // another road's when the distance sections of its ways are of other roads alone; a direction without any is
    // taken as the file's.
    std::string OnRoadWays(const VEkasuiKeys& keys, std::vector<VIBField>& params) const;

    // The entity's column of the file's road (VEkasuiEntity::roadColumn); empty: none.
    std::string roadColumn;
    // The ADM_ROAD id of the file's road, set once the file is open.
    std::int64_t roadId = 0;

private:
    // The condition (" and ...") of the table's rows that the road's packages stored and of its unmarked rows on
    // the way (none: the road's rows alone), its parameters added.
    std::string OwnOrOnWay(const std::string& table, const VEkasuiKeys& keys, const std::optional<std::int64_t>& way,
                           std::vector<VIBField>& params) const;
};
