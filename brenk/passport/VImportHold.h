#pragma once

// The ways that an import began, kept from their first take until the import ends, across the commits of its steps:
// the way's row of SRV_WAY_HOLD inserted in a transaction of the import's own beside its steps' (the hold), which
// lives as long as the import and never commits, so that another import that meets the way waits a moment for it and
// is then refused it whole, instead of taking it between two steps and writing its rows among the first one's. No row
// refers to the hold's, and no trigger writes it, so that the import's own steps never wait for their hold; the way's
// rows of SRV_WAY_CHANGE, which every write of the way's rows updates, stay the steps' to lock. The look of a moment
// of another program (an editor's save, an import that keeps no ways) inserts the way's hold row for its moment
// (KeepsForTheLook) and so meets an import's hold as it meets an import's step. The hold ends with the import (its
// rollback), with its connection (the server's), or with the process. A database without the table keeps no ways
// (ImportHoldTable.h brings it up). The hold's transaction begins at the first way kept; while it lives, the server's
// oldest active and oldest snapshot transactions stay at it (Firebird 3 keeps them so for a read-committed transaction
// that writes), as they do for the import's own transaction of its step.

#include "dblib/dblib/VIBTransaction.h"

#include <cstdint>
#include <set>
#include <vector>

class VIBDatabase;

class VImportHold
{
public:
    // The hold of the import over the connection: every take of a way for an import over it (TakeWayForImport,
    // LookAtWays) keeps the way first (KeepForTheImport) while the hold lives.
    explicit VImportHold(VIBDatabase& database);
    VImportHold(const VImportHold&) = delete;
    VImportHold& operator=(const VImportHold&) = delete;
    ~VImportHold();

    // True where the way is kept: before, or now, its hold row made within a moment. False where another import keeps
    // it past the moment, and at once ever after: the import's rows of the way that came before were refused, and the
    // rest of them must not follow without them. The moment is waited once a hold: after its first way refused, a way
    // held is refused at once, so that an import that meets many held ways is told within about a moment.
    bool Keep(std::int64_t wayId);
    // The same of many ways, a request a group of way_change::WaysAtOnce of those not kept yet: those not kept.
    std::set<std::int64_t> Keep(const std::vector<std::int64_t>& wayIds);
    // Whether the way is kept, asking nothing of the server.
    bool Kept(std::int64_t wayId) const { return kept.contains(wayId); }

    // The statements that the hold sent: one a way or group of ways kept, whatever the number of the import's steps.
    std::uint64_t Requests() const { return requests; }

private:
    // The way's hold row made by its own insert, or the way refused (noted in notKept).
    void KeepOne(std::int64_t wayId, std::set<std::int64_t>& notKept);
    // The hold rows of a group of ways in one request, those refused noted in notKept: the number of the group's ways
    // tried, from its first (all of them, or up to its first refusal while the hold still waits a moment).
    std::size_t KeepGroup(const std::vector<std::int64_t>& group, std::set<std::int64_t>& notKept);
    // The transaction of the hold's next rows, begun at its first: the one that waits a moment, or once a way was
    // refused after its moment the one that waits for nothing.
    VIBTransaction& Rows();
    void Refuse(std::int64_t wayId, std::set<std::int64_t>& notKept);

    VIBDatabase& database;
    VIBTransaction hold;
    VIBTransaction quick;
    bool waited = false;
    bool stored = false;
    std::set<std::int64_t> kept;
    std::set<std::int64_t> refused;
    std::uint64_t requests = 0;
};

// Whether the way is kept for the import whose hold is over the connection (VImportHold::Keep); true where no hold
// is over it (an editor, an import that keeps no ways).
bool KeepForTheImport(VIBDatabase& database, std::int64_t wayId);
// The same of many ways at once (VImportHold::Keep of them): those not kept.
std::set<std::int64_t> KeepForTheImport(VIBDatabase& database, const std::vector<std::int64_t>& wayIds);

// Whether a look of a moment over the connection inserts the way's hold row (the statement of HoldRowOfTheLook): not
// where the connection's own import keeps the way, whose look would wait for its own hold, nor where the database
// lacks the table. Asks the server once a connection.
bool KeepsForTheLook(VIBDatabase& database, std::int64_t wayId);
// Whether a look over many ways at once inserts their hold rows: not where an import's hold is over the connection
// (each of its ways is kept before its look), nor where the database lacks the table.
bool KeepsForTheLooks(VIBDatabase& database);

// The insert of a way's hold row, its one parameter the way's id, for a look that ends without a commit.
inline constexpr const char* HoldRowOfTheLook = "insert into srv_way_hold (adm_way_id) values (?)";
