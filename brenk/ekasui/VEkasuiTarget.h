#pragma once

// What the parts of the entity frame (EkasuiEntityImport.h) share: the row being imported, the keys of a table that
// the rows go to (its periods or ways) and the table itself with its insert and the values of the row being read.

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/WaysLook.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The text of a missing attribute in the messages.
inline constexpr wchar_t EkasuiMissingText[] = L"NULL";

// The row being imported: its way, its texts for messages and its own position.
struct VEkasuiRow
{
    std::wstring direction;
    std::wstring way;
    std::wstring key;
    // The ROWSTAMP text as the messages quote it ("NULL" when missing) and as the audit rows store it (only a
    // whole number, else nothing).
    std::wstring rowstamp;
    std::wstring storedRowstamp;
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
};

// A way that the run took for the rows of a period it found: its codes and id, and the step commits made when it was
// taken (a step commit lets it go).
struct VEkasuiTakenWay
{
    std::wstring direction;
    std::wstring way;
    std::int64_t wayId = 0;
    std::uint32_t commits = 0;
};

// Where the rows of one table get their periods (or ways): the period table, the column of the rows that holds
// the period (or the way), the texts of a way without one, the rows that a full import may delete, and the
// period (or way) of each way key that the run found (none: the way has none).
struct VEkasuiKeys
{
    VPeriodTable periodTable;
    std::string column;
    std::wstring head;
    std::wstring tail;
    // The rows hold their way itself, or the way's period of the row's own dates.
    bool byWay = false;
    bool dated = false;
    std::string replaceable;
    std::map<std::wstring, std::optional<std::int64_t>> found;
    // The head of the program log's line of a way without one, when it is not the message's.
    std::wstring logHead;
    // The periods (or ways) whose stored rows a full import replaces and that no row of the file has replaced
    // yet: they go with the first row of theirs that the database takes (or that is stored already).
    std::set<std::int64_t> unreplaced;
    // The periods (or ways) of found: a spelling of a way's codes that the database takes as another's (trailing
    // blanks) finds the period (or way) that the run met already, whose stored rows it emptied or that it made.
    std::set<std::int64_t> entered;
    // The columns of a row's start in the data table (kilometre, metre); empty when it has none.
    std::pair<std::string, std::string> start;
    // The data table has the road column (EkasuiRoadColumn) that tells which road's package stored a row.
    bool marked = false;
    // The current periods of the file's ways by way key, read ahead of the rows (none for a way not read ahead).
    std::map<std::wstring, std::vector<std::int64_t>> ahead;
    // What the look ahead found of the ways, and the ways taken ahead for the table's periods: a way taken for
    // another table's is taken for this one's again.
    VWaysLooked looked;
    // The ways taken for the periods of found, by its key, and the keys whose ways another program took after a step
    // commit, with the words of the refusal, until a row of theirs tells it.
    std::map<std::wstring, VEkasuiTakenWay> taken;
    // Of a dated table, the ways taken for their periods, with the step commits made when each was taken: a take
    // holds until the transaction ends, so a way's periods of other dates in the same transaction need none.
    std::map<std::int64_t, std::uint32_t> datedTakes;
    std::map<std::wstring, std::wstring> refusedUntold;
};

// The start columns of a table's rows among its columns: START_KM and START_M, else KM and M (a point) or KM and
// START_M (a non-standard kilometre); none without them.
std::pair<std::string, std::string> StartColumns(const std::vector<VPassportColumn>& columns);
// The keys of a table that the entity's rows go to (settings: the entity's own or a target's).
VEkasuiKeys TableKeys(const VEkasuiEntity& entity, const VEkasuiEntity& settings);

// One table that the file's rows go to: its settings (the entity's own or a target's), its keys, its insert and
// the values of the row being read.
struct VEkasuiTarget
{
    VEkasuiTarget(const VEkasuiEntity& entity, const VEkasuiEntity& settings)
        : settings(settings), keys(TableKeys(entity, settings)), values(settings.columns.size())
    {
    }

    const VEkasuiEntity& settings;
    VEkasuiKeys keys;
    std::unique_ptr<VIBStatement> insert;
    // The settings' columns with the lengths of the prepared insert's text columns.
    std::vector<VPassportColumn> columns;
    std::vector<VPassportValue> values;
    // The stored rows that stay (see VEkasuiEntity::replaceable) and their source ids.
    std::set<std::int64_t> keptRows;
    std::set<std::int32_t> kept;
};

// The row's value of the target's column as a statement parameter (a date column of the entity's as a date); none
// for NULL.
std::optional<VIBField> TargetValueParam(const VEkasuiEntity& entity, const VEkasuiTarget& target, std::size_t i);
