#pragma once

// The four levels of a road's administrative structure, top down: distances (ИЧ and ПЧ) under the road, ПЧУ under a
// distance, ПД under a ПЧУ, ПДБ under a ПД; each with its unit table, its border table and the texts of its
// messages.

#include <array>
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

// The line of a border whose unit (its package id) has no database id: "ПЧУ отсутствует в базе (id = 7). Границы
// этого ПЧУ не загружены."
std::wstring AdmUnitMissingText(const VAdmLevel& level, long long unitId);
