#pragma once

// The four levels of a road's administrative structure, top down: distances (ИЧ and ПЧ) under the road, ПЧУ under a
// distance, ПД under a ПЧУ, ПДБ under a ПД; each with its unit table, its border table and the texts of its
// messages.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct VAdmLevel
{
    std::string unitTable;
    // The column of the parent's id (the road's for the distances).
    std::string parentColumn;
    std::string borderTable;
    // The column of the unit's id in the border table.
    std::string unitColumn;
    // "Дистанция отсутствует ...", "... границ дистанции ...", "Границы этой дистанции ...".
    std::wstring subject;
    std::wstring genitive;
    std::wstring tail;
    // "dist", "PChU" ... of the debug lines.
    std::wstring debugName;
};

inline constexpr int AdmLevelCount = 4;

const std::array<VAdmLevel, AdmLevelCount>& AdmLevels();

// The kinds of the units, by their TYPE text of the packages, in the order of the import's count lines; the
// tables of counts by kind are indexed by them.
enum VAdmKind : int
{
    AdmIch,
    AdmPch,
    AdmPchu,
    AdmPd,
    AdmPdb,
};

inline constexpr int AdmKindCount = 5;

// "ИЧ", "ПЧ", "ПЧУ", "ПД", "ПДБ", by kind.
const std::array<std::wstring, AdmKindCount>& AdmKindNames();

// The kind of a TYPE text (compared exactly, letter case included); none for any other text.
std::optional<VAdmKind> AdmKindOf(const std::wstring& type);

// The level of a kind's units: 0 for both kinds of distances, 1 ПЧУ, 2 ПД, 3 ПДБ.
int AdmLevelOf(VAdmKind kind);

// enu_dist_name_id of a distance: 2 for ИЧ, 1 for ПЧ.
std::int32_t AdmDistanceName(VAdmKind kind);

// The kind of a unit of a level: a distance's by its enu_dist_name_id (2 ИЧ, else ПЧ), the one kind of any other
// level.
VAdmKind AdmUnitKind(int level, std::int32_t distanceName = 0);

// The line of a border whose unit (its package id) has no database id: "ПЧУ отсутствует в базе (id = 7). Границы
// этого ПЧУ не загружены."
std::wstring AdmUnitMissingText(const VAdmLevel& level, long long unitId);
