#pragma once

// A way's period of given dates in a period table (ID, ADM_WAY_ID, START_DATE, END_DATE): the temporary speed
// restrictions keep one period per way and pair of dates. The period is found, or made when the way has none of
// these dates, in the caller's transaction; the way must be in the way table (an unknown one is told, so that the
// caller can resolve it first). Every value is bound to the statements.

#include "brenk/passport/PassportPeriods.h"

#include <ibase.h>

#include <string>

// The way is taken for the rows (TakeWayForImport), whether its period of the dates is stored or made now, as looked
// (LookAtWays, when given) found it, unless the transaction took it already (taken). A caller that begins its
// transaction again (beginsAgain) gets a take refused as changed meanwhile untold (VPeriodLookup::changedMeanwhile).
VPeriodLookup FindDatedPeriod(VIBDatabase& database, VIBTransaction& transaction, const VWayTable& ways,
                              const std::string& periodTable, const std::wstring& directionCode,
                              const std::wstring& wayCode, ISC_DATE start, ISC_DATE end,
                              const VWaysLooked* looked = nullptr, bool taken = false, bool beginsAgain = false);
