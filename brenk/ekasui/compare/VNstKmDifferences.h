#pragma once

// The non-standard kilometres of the two sides of a comparison (the track database and an EKASUI KM.xml), each
// side by direction code and way code, and the differences between them: per direction and way the pairs (database
// kilometre, EKASUI kilometre), at most one side absent. Codes are compared as texts by character code, so "01" and
// "1" are different codes, on both sides and in the merge.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct VNstKmRecord
{
    // Set only in the record that stands for a missing side.
    bool absent = false;
    std::int32_t km = 0;
    std::int16_t startM = 0;
    std::int16_t endM = 0;
    std::int16_t length = 0;
    bool lengthIsNull = false;

    static VNstKmRecord Absent()
    {
        VNstKmRecord absent;
        absent.absent = true;
        return absent;
    }
};

// Whether two kilometres of the same number disagree in their metres or length (two null lengths agree).
bool KilometresDiffer(const VNstKmRecord& database, const VNstKmRecord& ekasui);

// One side: direction code, way code, the kilometres of the way.
using VNstKmSide = std::map<std::wstring, std::map<std::wstring, std::vector<VNstKmRecord>>>;

// The differences: direction code, way code, the pairs (database, EKASUI) in ascending kilometre order.
using VNstKmPairs = std::vector<std::pair<VNstKmRecord, VNstKmRecord>>;
using VNstKmDifferences = std::map<std::wstring, std::map<std::wstring, VNstKmPairs>>;

// Appends one pair; a missing side is given as null. Both missing is the VSimpleException "Ошибка" with the detail
// "Сравнение БПД: оба километра не могут быть пустыми!".
void AddKmDifference(VNstKmDifferences& differences, const std::wstring& direction, const std::wstring& way,
                     const VNstKmRecord* database, const VNstKmRecord* ekasui);

// Sorts every way's kilometres of a side by number, keeping the order of equal numbers.
void SortByKilometre(VNstKmSide& side);

// Adds the differences of the two sides, both sorted by kilometre: kilometres found on one side only, and
// kilometres of the same number (paired one to one in list order) that differ.
void MergeNstKmSides(const VNstKmSide& database, const VNstKmSide& ekasui, VNstKmDifferences& differences);
