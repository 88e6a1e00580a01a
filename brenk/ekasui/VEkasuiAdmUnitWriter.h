#pragma once

// The units of an administrative-structure package matched to the database and written: the road's old structure
// removed (a full import of all directions), each unit hung under its parent's row found by the codes of its chain,
// inserted, or in a narrowed import the stored row of its code brought up to the file. What each unit's ID became
// is kept for the borders.

#include "brenk/ekasui/VEkasuiAdmPackage.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VIBStatement;

class VEkasuiAdmUnitWriter
{
public:
    VEkasuiAdmUnitWriter(VEkasuiAdmRun& run, const VEkasuiAdmPackage& package);

    // The units of the road with their borders: the borders first, which the units' removal would leave without
    // their unit. The units below the distances go with them; the periods stay, they belong to the ways.
    void RemoveOldStructure();
    // The distances, under the road and its default НОД.
    void WriteDistances(std::int64_t nod);
    // The units of a level 1..3, under their parents written before.
    void WriteUnits(int level);

    // By level: the ID of a unit of the package to its row's id.
    std::array<std::map<std::int32_t, std::int64_t>, AdmLevelCount> unitIds;

private:
    // The unit's stored row under the parent with its code, in a narrowed import; none when there is none.
    std::optional<std::int64_t> StoredUnit(int level, std::int64_t parent, const std::wstring& code);
    // Brings a stored unit's row up to the file, leaving it and what hangs under it in place.
    void UpdateUnit(int level, std::int64_t row, std::int32_t id, const VAdmUnit& unit);
    std::unique_ptr<VIBStatement> UnitInsert(int level);
    // Writes the unit under its parent's row (the road's for a distance) and settles its row id: inserted, or in
    // a narrowed import the stored row of its code updated. False when it has no row (a refusal reported).
    bool WriteUnit(VIBStatement& insert, int level, std::int64_t parent, std::int32_t id, const VAdmUnit& unit);
    bool StoreUnit(VIBStatement& insert, int level, std::int64_t parent, std::int32_t id, const VAdmUnit& unit);
    // The codes of a unit's chain of parents within the file, nearest first (an empty code for a parent that the
    // file lacks).
    std::vector<std::wstring> ParentCodes(int level, const VAdmUnit& unit, std::vector<std::int32_t>& ids) const;
    // The parent's row of a unit of level 1..3, found by the codes of its chain within the road; none when it is
    // not there or the lookup failed (reported).
    std::optional<std::int64_t> ParentRow(int level, std::int32_t id, const VAdmUnit& unit);

    VEkasuiAdmRun& run;
    const VEkasuiAdmPackage& package;
    VEkasuiImportContext& context;
    VIBTransaction& transaction;
    VSrvReporter& reporter;
};
