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

#include "brenk/passport/WaysLook.h"

#include <cstdint>
#include <functional>
#include <optional>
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

// The periods that a writer makes: a period table, and in APR_SPEED_TR_PERIOD the train type of its periods. No table:
// the writer of rows that go with the way itself (APR_CRV_POINTS, APR_LINECLASS), whose take looks for no period.
struct VPeriodKind
{
    std::string table;
    std::optional<std::int32_t> trainType;
};

// Locks the way in the transaction until it ends, before a period of the kind is made for it: the way's rows of
// SRV_WAY_CHANGE that the transaction sees, which every write of the way's rows holds anyway, and the way's own row
// there, which the first writer of a period makes (of the id minus the way's), so that an unsaved period holds no other
// table's row, neither a ride nor an edit of the way, and two writers of periods meet on it whatever each sees. False
// when another program's transaction holds the way past a few seconds' wait (the take's, not the transaction's bound),
// committed a period of the kind that this transaction cannot see, wrote the way's rows after this transaction began
// (which this transaction can then neither lock nor write), or deleted the way and committed (before this transaction
// began or since): the program log tells which with what the period is, and refusal, when given, gets the same in words
// for the user. A take that its moment cancelled while nothing holds the way (its own work took the moment) is made
// again, waiting as the transaction waits. The way's own row that another program made after this transaction began,
// when nothing of the kind was made meanwhile, cannot be locked in it: true then, unlocked, and the table's key guards
// the insert. Any other error goes on to the caller. The transaction's own work stays as it was.
bool LockWayForItsPeriods(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                          std::int64_t wayId, const std::wstring& what, std::wstring* refusal = nullptr);

// Whether LockWayForItsPeriods would wait now for another program's transaction that holds the way: a look of a
// moment (a second) from a transaction of its own, which undoes what it made and leaves alone the way's rows that the
// transaction holds itself (its unsaved edit of the way), unless the transaction holds the way already; held, the
// program log and refusal (when given) tell it as LockWayForItsPeriods does. A way that no other program sees yet
// (the transaction's new way) is held by none. For a window that must not wait as long as its transaction's bound.
bool WayHeldByAnother(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId, const std::wstring& what,
                      std::wstring* refusal = nullptr);

// Whether the transaction noted the way held by another program (TakeWayForImport): a row that the transaction writes
// with the way's key would wait for that program (an editor's unsaved delete of the way holds the key's row) as the
// transaction waits, and then be refused by the key.
bool WayNotedHeld(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId);
// Notes in the transaction the way held by another program, as TakeWayForImport does of a way it finds so.
void NoteWayHeld(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId);
// Whether the transaction, under the number of its begin, noted any way held: where not, WayNotedHeld asks nothing of
// the server.
bool NotedAnyWayHeld(const VIBTransaction& transaction);

// The notes of ways held made by now in this process, in any transaction: a way that WayNotedHeld told not noted stays
// so in its transaction while this count stays.
std::uint64_t HeldNotesMade();

// For an import, which writes many ways and must wait for none of them long (the editor's unsaved edit of a way
// holds it until the user saves): the look of WayHeldByAnother first, then LockWayForItsPeriods. A way found held is
// refused, and noted in the transaction, so that every later call for it in the same transaction refuses it at once
// with the same words, without another wait: a way waits a moment once at most, whatever number of its periods the
// import looks up. A commit that retains the transaction after its writes ends the note: the next step looks again.
// Its rows are left to the caller to keep. A way that the transaction holds already is taken at once. A way that
// LookAtWays looked at in the same transaction is taken or refused as that look found it, without a look of its own.
// changedMeanwhile, when given, is set where the refusal is of the way's rows that another program changed and
// committed after the transaction began: a transaction that can commit what it wrote and begin again sees that commit
// and may take the way then (TakeBegunAgain, WaysLook.h); such a refusal is the caller's to tell, where it gives up.
// A way that another program deleted and committed is refused so without it: no transaction begun again brings it
// back.
bool TakeWayForImport(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                      std::int64_t wayId, const std::wstring& what, std::wstring* refusal = nullptr,
                      const VWaysLooked* looked = nullptr, bool* changedMeanwhile = nullptr);
