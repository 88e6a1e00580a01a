#pragma once

// A row that a unique key of the database holds once (a way's period, a direction by its code, a way by its
// direction and code), which an import makes when it finds none: another program importing at the same time may make
// the same row. The insert of the second then waits for the first one's transaction, and the key refuses it once that
// commits (or the wait passes its bound while the first still holds the row): nothing is written twice, and the
// row to use is the other program's, read again. Only the key that the insert relies on is taken so: a row that
// another key refuses is an error of its own, told with that key.
//
// A key of the way and start does not hold a way's periods of two starts apart, and a database of an earlier
// release may lack the key: the writers of a way's periods lock the way first, so that a second program's
// insert waits for the first one's transaction and is refused once that commits.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct VIBTransaction;
class VIBDatabase;

// The unique key that an insert relies on: its table and columns, in any order and letter case.
struct VGuardedKey
{
    std::string table;
    std::vector<std::string> columns;
};

// Runs the insert. False when the guarded key refused it so, which the program log tells with what the row is; the
// refusal of any other key, and any other error, goes on to the caller.
bool InsertUnlessMadeMeanwhile(VIBDatabase& database, VIBTransaction& transaction, const VGuardedKey& key,
                               const std::function<void()>& insert, const std::wstring& what);

// Locks the way in the transaction until it ends, before a period of the way is made in the period table: its rows
// of SRV_WAY_CHANGE, which every write of the way's rows holds anyway, or its own row while it has none there, so that
// an unsaved period holds no ride nor edit of the way.
// False when another program's transaction holds the row past the wait's bound, or committed a period of the way in
// the table that this transaction cannot see, which the program log tells with what the period is. A row that
// another program changed otherwise after this transaction began (its name, its dates, its period of another table)
// cannot be locked in it: true then, unlocked, and the table's key guards the insert. Any other error goes on to the
// caller.
bool LockWayForItsPeriods(VIBDatabase& database, VIBTransaction& transaction, const std::string& periodTable,
                          std::int64_t wayId, const std::wstring& what);
