#pragma once

// The way's rows of SRV_WAY_CHANGE, on which the writers of a way's periods and the looks at a way meet: shared by
// the take of one way (RowMadeMeanwhile.cpp) and the look at many (WaysLook.cpp), no one else's.

#include "dblib/dblib/VIBDataHandler.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct VIBTransaction;
class VIBDatabase;
class VIBException;

namespace way_change
{
// Whether the error is another program's hold of a row (or its key) that the statement met.
bool HeldByAnother(const VIBException& error);

// The rows of the statement of the way; its statement cached, for a transaction that makes many periods.
std::size_t Query(VIBDatabase& database, VIBTransaction& transaction, const char* sql,
                  const std::vector<VIBField>& params, bool cached, VIBDataHandlerParameter& rows);

// Locks the way so in the transaction. When the transaction made the way's own row now, which no other program sees
// yet, the ids of the way's rows that it saw: a row made meanwhile by a program that took no lock is one that this
// transaction cannot see either.
std::optional<std::vector<std::int64_t>> LockWayRows(VIBDatabase& database, VIBTransaction& transaction,
                                                     std::int64_t wayId, bool cached);

// The ids of the way's rows of SRV_WAY_CHANGE that the transaction holds itself: of its own version, which it wrote
// (its edit of the way, whose trigger writes them, or its own row made) or locked. Its statement is cached: an import
// asks it for every way it makes periods of.
std::vector<std::int64_t> RowsHeldBy(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId);

// Locks the way in the transaction of a look as LockWayRows does, all but the rows that the asking transaction holds
// itself, which no other program holds and the look would only wait for. A way that the look does not see (the asking
// transaction's new way, unsaved) is no other program's: nothing to lock then.
void LockWayRowsBut(VIBDatabase& database, VIBTransaction& look, std::int64_t wayId,
                    const std::vector<std::int64_t>& asked);
} // namespace way_change
