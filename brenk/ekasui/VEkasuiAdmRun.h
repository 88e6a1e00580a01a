#pragma once

// What the parts of one import of a road's administrative structure from an EKASUI package share: the rows of
// PODR.xml and PODRGR.xml as the import keeps them, the counts by unit kind, and the run itself (its context,
// transaction, audit writer, road and the row counter of the stepwise commit).

#include "brenk/passport/AdmLevels.h"
#include "brenk/passport/VSrvReporter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class VEkasuiImportContext;
class VEkasuiXmlReader;
struct VIBTransaction;

// One row of PODR.xml.
struct VAdmUnit
{
    // Distances: enu_dist_name_id (2 "ИЧ", 1 "ПЧ"); the others: the ID of the parent unit.
    std::int32_t kind = 0;
    std::wstring code;
    std::int8_t climate = 0;
    std::optional<std::wstring> chief;
    std::optional<std::int64_t> rowstamp;
    std::int32_t sourceId = 0;
};

// One border of PODRGR.xml.
struct VAdmBorder
{
    std::int32_t startKm = 0;
    std::int32_t startM = 0;
    std::int32_t endKm = 0;
    std::int32_t endM = 0;
    std::wstring direction;
    std::wstring way;
    std::optional<std::int64_t> rowstamp;
    std::int32_t sourceId = 0;
    // The row's TYPE.
    VAdmKind kind = AdmIch;
};

struct VAdmCounters
{
    std::int32_t units = 0;
    std::int32_t unitsInserted = 0;
    std::int32_t borders = 0;
    std::int32_t bordersInserted = 0;
};

struct VEkasuiAdmRun
{
    // The audit writer of the entity "adm" in the transaction.
    VEkasuiAdmRun(VEkasuiImportContext& context, VIBTransaction& transaction);

    // An audit row of a border at its own start kilometre and metre.
    void AuditBorder(const VAdmBorder& border, VSrvKind kind, int code, const std::wstring& message,
                     const std::string& sql = {});

    VEkasuiImportContext& context;
    VIBTransaction& transaction;
    VSrvReporter reporter;
    // The road of the package's first file (SITEID: PODR.xml of a full import, PODRGR.xml of an update; the
    // package's road where that row names none) and its ADM_ROAD id.
    std::wstring road;
    std::int64_t roadId = 0;
    std::array<VAdmCounters, AdmKindCount> counters{};
};

// The ids of one road's units of the level, as a subquery of one parameter, the road's ADM_ROAD id: units of two
// roads may carry the same EKASUI id and their borders the same source id.
std::string AdmRoadUnits(int level);

// The text of an attribute that the row lacks.
inline constexpr wchar_t AdmMissing[] = L"NULL";

// The attribute of the reader's row; AdmMissing when the row lacks it.
std::wstring AdmAttribute(const VEkasuiXmlReader& reader, const std::wstring& name);
// The tail of a program-log line that names the row: " (ROWSTAMP: 12)".
std::wstring AdmStamped(const std::wstring& rowstamp);
// The rowstamp for an audit row: empty when it is no whole number, which the audit writer would log again.
std::wstring AdmStoredRowstamp(const std::wstring& rowstamp);
