#pragma once

// The period pages write a way's periods as the passport imports do: with the way locked first (RowMadeMeanwhile.h),
// in the pages' own transaction, so that a period saved from the editor while an import makes one of the way meets
// the import's lock, and an import meets the editor's unsaved period. The window waits a moment at most: a way that
// another program holds refuses the period at once, with the reason for the user, and what the user did before stays
// unsaved, neither committed nor undone.

#include <optional>
#include <string>

struct VIBTransaction;
class VIBDatabase;

// Locks the way of the codes (its direction's and its own) for a period of the table, of the train type named (in
// APR_SPEED_TR_PERIOD); a way that the codes do not name is left to the statement to refuse. Throws a VException with
// the reason for the user when the way cannot be locked.
void LockWayForPeriodPage(VIBDatabase& database, VIBTransaction& transaction, const std::string& periodTable,
                          const std::wstring& directionCode, const std::wstring& wayCode,
                          const std::optional<std::wstring>& trainType);
