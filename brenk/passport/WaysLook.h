#pragma once

// A look at the ways that an import's step is about to take, in a few statements for them all, for the step's own
// takes of the ways (TakeWayForImport, RowMadeMeanwhile.h).

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct VIBTransaction;
struct VPeriodTable;
class VIBDatabase;

// What a look at many ways ahead (LookAtWays) found of each way that it could tell.
enum class VWayLooked
{
    // The transaction holds the way already: taken without a look.
    Own,
    // Nothing held it when looked at: taken without a look of its own.
    Free,
    // Another program held it past the look's moment: refused at once, and noted in the transaction.
    Held,
    // Noted held in the transaction before: refused at once.
    NotedHeld,
    // Taken for its periods in the transaction since (TakeWaysOfTheirPeriods): nothing to ask again.
    Taken,
};

struct VWaysLooked
{
    std::unordered_map<std::int64_t, VWayLooked> ways;
    // A take of the ways on the look (TakeWaysForTheirPeriods) met a row that another program changed and committed
    // after the transaction began, which it can never lock (isc_update_conflict), or the own row of a way that another
    // program made and committed since (VWayTake::OwnRowMeanwhile): a transaction that holds nothing yet may begin
    // again and take them.
    bool conflicted = false;
};

// TakeWayForImport's look, for the ways that an import's step is about to take, in a few statements for them all: the
// transaction's notes and own rows of the ways in one query for some dozens of ways, their rows locked some dozens of
// ways a statement in one transaction of a look that does not wait; a group that meets a row held falls back to its
// ways one by one in a transaction that waits a moment, so that only a way held waits, once. A way whose rows the
// transaction wrote in part, which it cannot tell, is left out, for TakeWayForImport's own look. Throws what the
// database throws (its look's transaction refused at its start, a full disk, a lost connection), which every caller
// lets go on as the error that ends its work: a take of the ways without the look would meet another run's commit as
// a change of the way, where the look tells it conflicted (a transaction begun again).
VWaysLooked LookAtWays(VIBDatabase& database, VIBTransaction& transaction, const std::vector<std::int64_t>& wayIds);

// The rounds at most of a transaction begun again for a take of ways that another run's commit refused.
inline constexpr int RoundsAfterACommit = 16;

// A take of ways (take: their look and take, the look returned) that met a row another run changed and committed after
// the transaction began (the look conflicted) made again in the transaction begun anew, which sees that commit, while
// beginAgain begins it (what the transaction wrote committed as a step's; false where it cannot, and the take stands),
// RoundsAfterACommit rounds at most: two runs over the same ways each take them once the other's commit lands, never
// refused by it. A way that another program holds still is refused by the take as before. The last take's look.
VWaysLooked TakeBegunAgain(const std::function<VWaysLooked()>& take, const std::function<bool()>& beginAgain);

// The transactions that a run committed its steps in, each noted as it commits (Note): a transaction begun again for a
// take (TakeBegunAgain) sees the commits of other runs since, and with them whether another run wrote a way that this
// run began (WrittenByAnother).
struct VRunTransactions
{
    std::set<std::int64_t> numbers;

    // The transaction's number, asked of the server (no statement), before its commit.
    void Note(VIBDatabase& database, const VIBTransaction& transaction);
};

// Whether a transaction that is not the run's, numbered after its first one, wrote rows of the way's kind that the
// transaction sees: the way's periods in the table (of its train type) and their rows, or, without a period table (rows
// that go with the way itself), the data table's rows whose column given holds the way. Another run that took the way after this run's
// commit of the way's rows and wrote its own began after that commit, so its number follows the run's first; the
// stored rows from before the run are older. Its statement is cached, one a table.
bool WrittenByAnother(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table,
                      std::int64_t wayId, const VRunTransactions& run, const std::string& wayColumn = "adm_way_id");
