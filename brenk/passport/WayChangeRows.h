#pragma once

// The way's rows of SRV_WAY_CHANGE, on which the writers of a way's periods and the looks at a way meet: shared by
// the take of one way (RowMadeMeanwhile.cpp) and the look at many (WaysLook.cpp), no one else's.

#include "dblib/dblib/VIBDataHandler.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct VIBTransaction;
class VIBDatabase;
class VIBException;

namespace way_change
{
// The insert of the way's new open period (its id returned), beginning the day after its latest ended one, or after
// the latest start before today of one without an end (which holds no day, and whose start the table's key holds), or
// on 1970-01-01; where one without an end begins on that day (today), the day before the first of the days up to it
// that periods begin on one after the other. Way and train are a block's variables of the way and of the train type
// (when the kind has one). First and last, when given, are the expressions of the day to begin on instead (moved back
// so too) and of the end (9999-12-31 without one).
std::string NewPeriodInsert(const std::string& periodTable, bool trainType, const std::string& way,
                            const std::string& train, const std::string& first = {}, const std::string& last = {});

// Whether the error is another program's hold of a row (or its key) that the statement met, or a statement of TakeWays
// cancelled past its wait: also the way's row that another program deleted and has not committed yet (an editor's
// unsaved delete), which refuses the way's own row by its key, in a look and in a take alike. A take whose way was
// deleted and committed since its transaction began meets the same refusal, which its look then finds no other
// program holding and no longer finds the way: told deleted.
bool HeldByAnother(const VIBException& error);

// The rows of the statement of the way; its statement cached, for a transaction that makes many periods.
std::size_t Query(VIBDatabase& database, VIBTransaction& transaction, const char* sql,
                  const std::vector<VIBField>& params, bool cached, VIBDataHandlerParameter& rows);

// Locks the way's rows that the transaction sees in it: their ids (the way's own row among them where it has one).
std::vector<std::int64_t> LockWayRows(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId,
                                      bool cached);

// Makes the way's own row in the transaction, which no other program sees until it commits.
void MakeOwnRow(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId, bool cached);

// The ids of the way's rows of SRV_WAY_CHANGE that the transaction holds itself: of its own version, which it wrote
// (its edit of the way, whose trigger writes them, or its own row made) or locked. Its statement is cached: an import
// asks it for every way it makes periods of.
std::vector<std::int64_t> RowsHeldBy(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId);

// Locks the way in the transaction of a look as LockWayRows does, its own row made where it has none, all but the rows
// that the asking transaction holds itself, which no other program holds and the look would only wait for. A way that
// the look does not see (the asking transaction's new way, unsaved) is no other program's: nothing to lock then. In a
// look that reads what others committed (StartReadCommittedTransaction), a way that another program held and committed
// while the look waited is locked as committed, its own row too. Its statements are cached: a look asks it for every
// way of a group that met a row held.
void LockWayRowsBut(VIBDatabase& database, VIBTransaction& look, std::int64_t wayId,
                    const std::vector<std::int64_t>& asked);

// Starts the transaction of a look of a moment (LockWayRowsBut in it), which reads what others committed and waits more
// than a second for a way held, at most two: the engine's lock timeout runs out at a turn of the second of its clock,
// so that a timeout of one second waits anywhere up to a second, a few milliseconds for a look begun as a second ends.
VIBTransaction& StartLookOfAMoment(VIBDatabase& database, VIBTransaction& look);

// The wait of a statement of TakeWays for a way that another program holds: a statement that has not returned by then
// is cancelled. Longer than the statement's own work on a server at its usual load, and far shorter than the
// transaction's bound; on a server loaded far past it, the statement's own work of many rows can take longer, and the
// caller, which finds nothing held then, takes the ways again as the transaction waits.
constexpr std::chrono::milliseconds TakeWait{5000};

// The ways of one statement of TakeWays: every statement has the same text, so that one prepared statement takes
// them all, a shorter list repeating its last way.
constexpr std::size_t WaysAtOnce = 32;

// What TakeWays did with a way.
enum class VWayTake
{
    // Locked in the transaction, its own row there made (or held already); its new period made when asked.
    Taken,
    // Another program that took no lock committed the way's first rows after the transaction began, and with them a
    // period of the kind that the transaction cannot see: its rows locked, nothing made.
    MadeMeanwhile,
    // Another program made the way's own row after the transaction began, which the transaction can neither see nor
    // make, and no period of the kind: its rows locked, nothing made, for the take of one way, which looks at it now.
    OwnRowMeanwhile,
};

// The days of a way's new period that its maker chose ("YYYY-MM-DD"): the start, moved back as every new period's
// where another period of the way begins on it, and the end.
struct VNewPeriodDays
{
    std::string first;
    std::string last;
};

struct VWayTaken
{
    std::int64_t wayId = 0;
    VWayTake take = VWayTake::MadeMeanwhile;
    // The way's new open period, made when asked and the way had no current period of the kind.
    std::optional<std::int64_t> period;
};

// Takes the ways (at most WaysAtOnce, in the order of their ids) for their periods of the kind (the period table, and
// in APR_SPEED_TR_PERIOD the train type), as the writers of periods take a way: the way's rows locked in the
// transaction, and where the way's own row is not among them, a period of the kind that another program made
// meanwhile looked for, then the way's own row made. A take whose ways all have their own rows locked is one
// statement. Else its first statement locks the ways' rows, one look in the connection's transaction of looks
// (VIBDatabase::KeptLook: read-only, no transaction that writes begun or ended) follows for those ways, a second
// statement makes their own rows, and where an own row was made before later ways', those ways are looked at once
// more, after all own rows, before the statement settles and tells them. A way of make (some of wayIds) taken so that
// has no current period of the kind gets its new open one, beginning the day after its latest ended one (1970-01-01
// without one). A way that the transaction does not see is left out. The take waits a few seconds (TakeWait, from
// when the blocks that the transaction's writer has on their way have landed) for a way that another program holds,
// which took it since its look, and is then refused as cancelled (isc_cancelled, HeldByAnother), or, unbounded, as the
// transaction waits; a refusal goes on to the caller, which learns no way told. One at a way's rows comes in the first
// statement and undoes its work; one at an own row comes in the second and undoes that statement's work, the rows
// that the first locked staying locked in the transaction. One while the ways are told (at a new period) keeps what
// the statement did up to the last row it gave (the engine undoes what a selectable block did since its last row):
// the own rows made and taken back, the earlier ways' new periods, which the next take of those ways finds current.
// Without a period table (rows that go with the way itself) the ways are taken so with no period looked for or made
// (make empty). With days (each way of make among them), a way of make taken gets its period on the days chosen
// instead, whatever holds the current day, while no period of the way of the kind ends on the chosen end or later: a
// statement made again after a refusal while its ways were told makes no way's period twice.
std::vector<VWayTaken> TakeWays(VIBDatabase& database, VIBTransaction& transaction, const std::string& periodTable,
                                std::optional<std::int32_t> trainType, const std::vector<std::int64_t>& wayIds,
                                const std::vector<std::int64_t>& make, bool bounded = true,
                                const std::map<std::int64_t, VNewPeriodDays>* days = nullptr);
} // namespace way_change
