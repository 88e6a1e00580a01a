#pragma once

// Deleting the stored evaluation of a repair: its repair_estim row and, with it, every result row under it.

#include <cstdint>
#include <string>

class VIBDatabase;

// Deletes the estimate of the repair in a transaction of its own and commits it. The empty text on success (also
// when the repair had no estimate); otherwise the error (the failed statement, two line feeds and the database's
// text), the transaction rolled back and nothing deleted.
std::wstring DeleteRepairEstimate(VIBDatabase& database, std::int32_t repairId);
