#pragma once

// The take of many ways at once for their periods, for an import that looked at its ways ahead (LookAtWays): each way
// is taken as the take of one way takes it (TakeWayForImport, through the same statement: the way's rows of changes
// locked in the import's transaction, a period of the kind that another program made meanwhile looked for, the way's
// own row there made), and the ways found without a current period given their new open ones, some dozens of ways in
// one statement.

#include "brenk/passport/WayChangeRows.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

struct VIBTransaction;
struct VPeriodTable;
struct VWaysLooked;
class VIBDatabase;

// Takes each way of wayIds that the look found free or the transaction's own (or took already) for its periods in the
// table, in the transaction, in the order of their ids, WaysAtOnce ways a statement: looked then tells it taken, and
// TakeWayForImport takes it without a statement of its own. A way of withoutPeriod taken so that has no current period
// in the table gets its new one, beginning the day after its latest ended one: the ids of the periods made, by way. A
// way that this cannot take so is left as it was, taken by TakeWayForImport (or FindCurrentPeriod) itself with its
// words: another program made a period of the kind meanwhile; a statement that the database refuses (a row held past
// the take's moment, a key that refuses a period) undoes its work (but for its ways told before the refusal, which keep
// their periods made) and looks at its ways again into looked, so that a way that another program took since the look
// is refused after a moment's look, not waited for once more, and the ways found free again are taken together once
// more (left out where that is refused too), a way whose period the refused statement made told with it as made (and
// taken, where the take again is refused too). A lost connection, or a look again that the database refuses, goes on
// to the caller.
// With days (each way of withoutPeriod among them), a way of withoutPeriod taken gets its period on the days chosen
// (way_change::TakeWays).
std::unordered_map<std::int64_t, std::int64_t>
TakeWaysForTheirPeriods(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table,
                        const std::vector<std::int64_t>& wayIds, const std::vector<std::int64_t>& withoutPeriod,
                        VWaysLooked& looked, const std::map<std::int64_t, way_change::VNewPeriodDays>* days = nullptr);

// The ways of wayIds that the look found free (or the transaction's own) locked in the transaction as the take of a
// way locks them, with no period of any kind looked for or made, in the order of their ids, WaysAtOnce ways a
// statement: for a step that takes its ways for several tables, or one at a time at their rows, so that each of those
// takes then meets the way locked already. Two imports at once that name the same ways in other orders then never
// hold each a way that the other waits for. The look given is the locks' own (a copy of the step's), which tells the
// ways locked taken, as a table of ways (rows that go with the way itself) takes them: a take of a kind keeps its own
// look, and still looks for a period of its kind made meanwhile where another program wrote the way after the
// transaction began. A way that this cannot lock is left to its own take, which tells why; a lost connection goes on
// to the caller.
void LockWaysInIdOrder(VIBDatabase& database, VIBTransaction& transaction, const std::vector<std::int64_t>& wayIds,
                       VWaysLooked& locks);

// The same for ways that all lack a current period in the table: each way of wayIds taken gets its new one.
std::unordered_map<std::int64_t, std::int64_t> MakeNewPeriodsOfWays(VIBDatabase& database, VIBTransaction& transaction,
                                                                    const VPeriodTable& table,
                                                                    const std::vector<std::int64_t>& wayIds,
                                                                    VWaysLooked& looked);

// The same for ways whose new periods' days their maker chose (a table's own rule of a new period's days): each way
// of days taken gets its period on its days (its start moved back where another period of the way begins on it)
// while no period of the way of the kind ends on that end or later, whatever period holds the current day. A way left
// out (not taken so, or refused) has none made: its maker makes it itself, or leaves it.
std::unordered_map<std::int64_t, std::int64_t>
MakePeriodsOfWaysOnDays(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table,
                        const std::map<std::int64_t, way_change::VNewPeriodDays>& days, VWaysLooked& looked);
