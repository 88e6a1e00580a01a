#pragma once

// The way of an EKASUI row: its direction code (UP_NOM) and way code turned into the ADM_WAY id, the direction and
// the way created where the database lacks them (the direction's name and kind from the package's UP.xml); the
// current period of the way in a period table; and the two coordinate operations of the station importers on a
// resolved way. Every code reaches SQL as a bound value; everything runs in the caller's transaction, which stays
// the caller's to end.

#include "baselib/types/VWayCoord.h"
#include "brenk/ekasui/VEkasuiEntityContext.h"
#include "brenk/passport/PassportPeriods.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class VEkasuiImportContext;
class VIBDatabase;
struct VIBTransaction;

// The way coordinate that the operations give when there is none.
inline constexpr VWayCoord UndefinedWayCoord{std::numeric_limits<std::int32_t>::min(),
                                             static_cast<float>(std::numeric_limits<std::int32_t>::min())};

// True with the way's ADM_WAY id: found, or created with its direction (the way entered into the context's way
// table). False, with an error line and wayId empty, for an empty code, a missing direction that the package does
// not name, or a standard error of the way lookup. Errors of the database layer go on.
bool AdmWayProcessing(VEkasuiImportContext& context, VIBTransaction& transaction, std::wstring& wayId,
                      const std::wstring& directionCode, const std::wstring& wayCode);

// The ADM_WAY id of the way that the database holds by its codes, asked as AdmWayProcessing asks it; none when it
// holds none, or a code is empty or has a character that the connection's code page lacks. Nothing is logged or
// made; errors of the database go on.
std::optional<std::int32_t> FindStoredEkasuiWay(VIBDatabase& database, VIBTransaction& transaction,
                                                const std::wstring& directionCode, const std::wstring& wayCode);

// A way that the database holds: its ADM_WAY id and, by period table asked, its current periods there as
// CurrentPeriodsOfWays reads them.
struct VStoredEkasuiWay
{
    std::int32_t id = 0;
    std::vector<std::vector<std::int64_t>> current;
};

// Those of the ways (direction and way codes) that the database holds, as FindStoredEkasuiWay finds each, with their
// current periods in each of the tables, in a few queries for them all: a few dozen ways of a direction a query, the
// tables' periods read by the same statement. Errors of the database go on.
std::map<std::pair<std::wstring, std::wstring>, VStoredEkasuiWay>
FindStoredEkasuiWays(VIBDatabase& database, VIBTransaction& transaction,
                     const std::vector<std::pair<std::wstring, std::wstring>>& ways,
                     const std::vector<const VPeriodTable*>& tables);

// The way resolution that the driver gives the entity importers: AdmWayProcessing over the context, the id it
// answers taken only when it is a whole number.
VEkasuiWayResolver CreatingWayResolver(VEkasuiImportContext& context);

// True with the id of the way's current period in the table (its start today or before, its end today or after);
// a way without one gets a new open period, the way resolved (or created) by AdmWayProcessing. False, logged, when
// the way has no period and none can be made, and when it has more than one current period (nothing is made).
bool GetCurrentPeriodId(VEkasuiImportContext& context, VIBTransaction& transaction, std::wstring& periodId,
                        const std::wstring& directionCode, const std::wstring& wayCode, const VPeriodTable& table);

// The way coordinate half the length (whole metres, halved towards zero) beyond the start. An unresolved way is a
// VSimpleException "AdmWayProcessing error"; a failing coordinate conversion throws its own error.
VWayCoord GetSectionMiddleCoord(VEkasuiImportContext& context, VIBTransaction& transaction, std::int32_t length,
                                const std::wstring& directionCode, const std::wstring& wayCode,
                                const VWayCoord& start, const VWayCoord& end);

// The point as far beyond the second point as the first lies before it; UndefinedWayCoord, logged, when the points
// are equal or a conversion fails. Only what AdmWayProcessing lets through leaves it.
VWayCoord GetMirrorCoord(VEkasuiImportContext& context, VIBTransaction& transaction,
                         const std::wstring& directionCode, const std::wstring& wayCode, const VWayCoord& first,
                         const VWayCoord& second);
