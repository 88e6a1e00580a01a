#pragma once

// A delete of a row that other tables refer to (a road, a station, a distance and its units): its cascade changes
// the rows that refer to it, which an import holds while it writes them, so that the delete would wait for the
// import's commit as long as the transaction's bound. The pages look first, as they look at a way before they write
// its rows (PeriodLock.h).

#include "dblib/dblib/VIBField.h"

#include <optional>
#include <string>
#include <vector>

struct VIBTransaction;
class VIBDatabase;

// Runs the delete for a moment (a second) in a transaction of its own and undoes it: when it meets a row that
// another program holds (the wait past the moment refused, or a key of a row that refers to the deleted one, written
// and not committed, refusing it after a wait), throws a VException with the reason for the user, naming the grid,
// and nothing is changed.
// A look that the transaction's own unsaved changes may have held (it had written rows before the write began)
// leaves the delete to run as it would, as does a look that met a row the transaction itself holds (one that the
// cascade of an earlier row of the same write changed, which the engine names as the holder); any other refusal of the
// look is left for the delete itself to tell. Whether the transaction had written rows is read once a write
// (writtenBefore, none at a write's first row), so that the rows that a delete of many deletes before a row do not
// count as the transaction's own unsaved changes for it.
void LookBeforeDeleteForPage(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& grid,
                             const std::string& sql, const std::vector<VIBField>& params,
                             std::optional<bool>& writtenBefore);
