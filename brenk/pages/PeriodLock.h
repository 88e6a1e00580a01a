#pragma once

// The pages write a way's rows as the passport imports do, so that the window never waits for an import that holds
// the way (RowMadeMeanwhile.h). Before every insert, change or delete of a row of the chosen main way (its periods,
// its objects, the rows of the way itself) the pages look a moment whether another program holds the way; a period
// grid then locks the way in the pages' own transaction before it writes a period, so that a period saved from the
// editor while an import makes one of the way meets the import's lock, and an import meets the editor's unsaved
// period. A way that another program holds refuses the write at once, with the reason for the user, and what the
// user did before stays unsaved, neither committed nor undone.

#include <cstdint>
#include <optional>
#include <string>

struct VIBTransaction;
class VIBDatabase;

// Looks whether another program holds the way of the codes (its direction's and its own) before a row of it in the
// grid (named so for the user) is written or deleted; a way that the codes do not name is left to the statement.
// Throws a VException with the reason for the user when another program holds the way.
void LookAtWayForPage(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& grid,
                      const std::wstring& directionCode, const std::wstring& wayCode);
// The same look at the way of the id, a row of the grid that lists the main ways themselves, named by its codes.
void LookAtWayRowForPage(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& grid,
                         std::int64_t wayId, const std::wstring& directionCode, const std::wstring& wayCode);
// The same look at every main way of the direction of the id, which a delete of the direction takes along, for a row
// of the grid of directions named by its code.
void LookAtDirectionRowForPage(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& grid,
                               std::int64_t directionId, const std::wstring& directionCode);

// Looks so, then locks the way of the codes for a period of the table, of the train type named (in
// APR_SPEED_TR_PERIOD); a way that the codes do not name is left to the statement to refuse. Throws a VException with
// the reason for the user when the way cannot be locked.
void LockWayForPeriodPage(VIBDatabase& database, VIBTransaction& transaction, const std::string& periodTable,
                          const std::wstring& directionCode, const std::wstring& wayCode,
                          const std::optional<std::wstring>& trainType);
