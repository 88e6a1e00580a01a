#pragma once

// The current period of a way in a period table: a table named after the data table with "_PERIOD" (ID,
// ADM_WAY_ID, START_DATE, END_DATE, both dates inclusive, as the database's own coordinate procedures read them),
// whose rows give the validity of a way's data. A way without a current period gets a new open one (up to
// 9999-12-31) that begins the day after its latest ended period, or on 1970-01-01. The train-type speeds share
// APR_SPEED_TR_PERIOD, one period row per way and train type; their importers name a marker in place of a table.
// A new period is made, and a current one given to the import's rows, with the way taken for the import
// (TakeWayForImport, RowMadeMeanwhile.h): two programs at once make one current period of the way, whatever starts
// they would choose, and a way that another program holds (the editor's unsaved edit of it) refuses its period after a
// moment's wait, once in the import's work, rather than hold each statement of its rows. A way that the import knows
// is looked up by its id, whatever codes another program gives it meanwhile.

#include "brenk/passport/VSrvReporter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct VIBTransaction;
struct VWaysLooked;
class VIBDatabase;

// The period table and data table of a data table name or a train-type marker ("___SPEED_SAPSAN___" and the
// others of the speed import).
struct VPeriodTable
{
    std::string dataTable;
    std::string periodTable;
    // The train type of a marker: the periods of APR_SPEED_TR_PERIOD with this ENU_TYPE_TRAIN_ID.
    std::optional<std::int32_t> trainType;

    // The data table's column of the period id, as the schema spells it ("apr_waycat_period_id").
    std::string PeriodColumn() const;
};

VPeriodTable PeriodTableOf(const std::string& dataTable);

enum class VPeriodAnswer
{
    Found,
    // The way is not in the way table: no period is made for it.
    WayUnknown,
    // The way has more than one current period; none is made.
    Conflict,
    // A query or the insert of the new period failed (logged).
    Failed,
};

struct VPeriodLookup
{
    VPeriodAnswer answer = VPeriodAnswer::Failed;
    std::int64_t id = 0;
    // The lookup made the period, in the caller's transaction: no row of the data table refers to it yet.
    bool made = false;
    // The way of the period found, taken (or refused to the take): of the way table, or the way of the codes that the
    // table lacks; none for a way that the lookup could not tell.
    std::int64_t wayId = 0;
    // Not loaded, nothing told yet, as the way's rows that another program changed and committed after the transaction
    // began refused its take (the refusal's words; for a lookup that begins again): the caller may commit what it
    // wrote, begin again and look the way up again (TakeWayForImport), or tell it (TellNotLoaded).
    std::wstring changedMeanwhile{};
};

// Tells the program log of a lookup refused as changed meanwhile (VPeriodLookup::changedMeanwhile) that its caller
// gives up on, as a lookup that does not begin again tells it.
void TellNotLoaded(const VPeriodLookup& lookup);

// Finds the way's current period in the table, or makes it, in the caller's transaction, the way taken first
// (TakeWayForImport). A way that the way table lacks (another program made it after the table was read) gets no
// period made, but its current period is found by its codes and the way taken so too. The codes are bound to the
// queries as values. A caller that begins its transaction again (beginsAgain) gets a take refused as changed meanwhile
// untold (VPeriodLookup::changedMeanwhile).
VPeriodLookup FindCurrentPeriod(VIBDatabase& database, VIBTransaction& transaction, const VWayTable& ways,
                                const VPeriodTable& table, const std::wstring& directionCode,
                                const std::wstring& wayCode, bool beginsAgain = false);

// What the log calls the way's period in the table when its take refuses it ("Период пути 100 - 1 в таблице ...").
std::wstring PeriodWhat(const VPeriodTable& table, const std::wstring& directionCode, const std::wstring& wayCode);

// A way whose period is looked up: its codes and its id in the way table.
struct VPeriodWay
{
    std::wstring directionCode;
    std::wstring wayCode;
    std::int64_t id = 0;
};

// The current periods of the ways in the table, read in a few queries, as FindCurrentPeriod's first look reads them
// for each way alone: by the index of the way; none for a way whose row the transaction does not see with its codes
// (FindCurrentPeriod then looks at it by its codes itself). For a lookup of many ways ahead; throws what the
// database throws.
std::vector<std::optional<std::vector<std::int64_t>>> CurrentPeriodsOfWays(VIBDatabase& database,
                                                                           VIBTransaction& transaction,
                                                                           const VPeriodTable& table,
                                                                           const std::vector<VPeriodWay>& ways);

// As FindCurrentPeriod, with the way's current periods as CurrentPeriodsOfWays read them in the same transaction,
// and the way taken for a new period as looked (LookAtWays, when given) found it.
VPeriodLookup FindCurrentPeriod(VIBDatabase& database, VIBTransaction& transaction, const VWayTable& ways,
                                const VPeriodTable& table, const std::wstring& directionCode,
                                const std::wstring& wayCode, const std::vector<std::int64_t>& current,
                                const VWaysLooked* looked = nullptr);
