#pragma once

// Per-frame values kept as a list: rail creep (UGON_LEFT, UGON_RIGHT) and the beacon and sleeper channels
// stored like it (BEACONS_LEFT, BEACONS_RIGHT, SLEEPERS). Written in the tag form: "recCount" and, for record
// i, the keys i.index (integer), i.value (double) and i.corrupt (integer 1 or 0). Older files hold the record
// form, the value as the raw bits of a 32-bit float; both forms are read.

#include <cstdint>
#include <string>

#include "calclib/params/VIndexList.h"

class VTagTree;

struct VUgon
{
    std::uint64_t index = 0;
    float value = 0;
    bool corrupt = false;

    // The record under the keys MakeIndexedKey(prefix, record number, field).
    void WriteTags(VTagTree& tree, std::uint64_t recordNumber, const std::wstring& prefix) const;
    // Missing keys give frame index 0, value 0 and not corrupt.
    void ReadTags(const VTagTree& tree, std::uint64_t recordNumber, const std::wstring& prefix);
};

class VUgonList : public VIndexList<VUgon>
{
public:
    // True at once when loaded. In the record form, records at or beyond the frame count are dropped; the tag
    // form keeps every record. The records stay in file order.
    bool Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames);
    // Load, then the records in frame order, as the searches need them.
    bool LoadSorted(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames);
    // Always the tag form. False with "Загрузка не производилась" for a list never loaded; an empty list
    // removes the block.
    bool Save(VBaseDataFile& file, std::int32_t blockType);
};
