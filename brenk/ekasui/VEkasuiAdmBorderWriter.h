#pragma once

// The borders of an administrative-structure package written into the section tables of their levels: each under
// its unit's row in the current period of its way (looked up, and made, once per way and level). A full import
// writes them all after the units, in place of the units' old borders of that period in a narrowed import; an
// update package deletes and inserts single borders by their source id under the stored unit of their EKASUI id,
// each under a savepoint: a border that the database refuses keeps the stored ones.

#include "brenk/ekasui/VEkasuiAdmRun.h"
#include "brenk/ekasui/VEkasuiRowSavepoint.h"
#include "dblib/dblib/VIBNotedBatch.h"

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>

class VEkasuiAdmPackage;
class VEkasuiAdmUnitWriter;
class VIBStatement;

class VEkasuiAdmBorderWriter
{
public:
    explicit VEkasuiAdmBorderWriter(VEkasuiAdmRun& run);

    // The insert of the level's section table.
    std::unique_ptr<VIBStatement> BorderInsert(int level);
    // The borders of a full import, under the units' rows that the unit writer settled.
    void WriteBorders(const VEkasuiAdmPackage& package, const VEkasuiAdmUnitWriter& units);
    // Deletes the borders of the source id under the road's units of the level, whatever their way and period;
    // false when the database refused it (reported).
    bool DeleteBorders(int level, std::int32_t source, const std::wstring& rowstamp);
    // An inserted border of an update package: under the road's stored unit of its EKASUI id, in place of the
    // road's stored borders of its source id, so that the same package again adds nothing.
    void UpdateBorder(VIBStatement& insert, int level, std::int32_t unitId, const VAdmBorder& border);

private:
    // The current period of the border's way in the level's period table, looked up (and made) once per way:
    // none drops the border (the first one of the way reported).
    std::optional<std::int64_t> Period(int level, std::int32_t unitId, const VAdmBorder& border);
    // Sends the border of the unit's row with the next ones; Inserted counts it or reports its refusal.
    void InsertBorder(VIBStatement& insert, int level, std::int64_t unitRow, std::int64_t period,
                      std::optional<std::int32_t> distanceKind, const VAdmBorder& border);
    // A border sent and not yet answered: what its refusal reports.
    struct VPendingBorder : VIBRefusalText
    {
        VAdmBorder border;
    };

    // The outcome of a border sent.
    void Inserted(const VPendingBorder& sent, const std::exception_ptr& refusal);
    // An error line and row of a border, after the outcomes of the borders sent before it.
    void Audit(const VAdmBorder& border, int code, const std::wstring& message);

    VEkasuiAdmRun& run;
    VEkasuiImportContext& context;
    VIBTransaction& transaction;
    VIBNotedBatch<VPendingBorder> batch;
    // The savepoint of an update border, which takes the place of the stored borders of its source id.
    VEkasuiRowSavepoint rowSavepoint;
    // By level: the way key to its current period (none: the way has none).
    std::array<std::map<std::wstring, std::optional<std::int64_t>>, AdmLevelCount> periods;
};
