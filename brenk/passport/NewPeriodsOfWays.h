#pragma once

// The new current periods of many ways at once, for an import that looked at its ways ahead (LookAtWays) and found
// them without a current period: each way is taken and its period made as FindCurrentPeriod takes and makes it one
// way at a time (the way's rows of changes locked in the import's transaction, its own row there made, a period of the
// kind that another program made meanwhile looked for, the current periods read again, the new open period
// inserted), some dozens of ways in one statement.

#include <cstdint>
#include <unordered_map>
#include <vector>

struct VIBTransaction;
struct VPeriodTable;
struct VWaysLooked;
class VIBDatabase;

// Makes the new current period of each way of wayIds that the look found free or the transaction's own, in the
// transaction: the ids of the periods made, by way. A way that this cannot make so is left out, taken and made by
// FindCurrentPeriod itself with its words: another program made a period of the kind meanwhile, or one is current now,
// or the way has too many rows to list; a statement that the database refuses (a row held past the wait's bound, a key
// that refuses the period) leaves its ways out, as it undoes its work, and looks at them again into looked, so that a
// way that another program took since the look is refused after a moment's look, not waited for once more. A lost
// connection goes on to the caller.
std::unordered_map<std::int64_t, std::int64_t> MakeNewPeriodsOfWays(VIBDatabase& database, VIBTransaction& transaction,
                                                                    const VPeriodTable& table,
                                                                    const std::vector<std::int64_t>& wayIds,
                                                                    VWaysLooked& looked);
