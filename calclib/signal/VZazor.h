#pragma once

// Rail gaps (the opening of a rail joint, mm) and rail lengths: one value per joint, kept as sparse lists
// keyed by the frame index at which the joint was measured, one list per rail and per source.
//
// File forms: a tag tree ("kadrCount", "recCount", and per record "N.index", "N.value", "N.corrupt"), or
// the older array form of one single-precision value per frame, where a run of equal values stands for one
// joint at its first frame and a negative value for no joint.

#include <array>
#include <cstdint>
#include <string>

#include "c4flib/VCorruptMask.h"
#include "calclib/params/VIndexList.h"

class VAbsCoordData;
class VBaseDataFile;
class VParameter;
class VTagTree;

class VZazor
{
public:
    VZazor() = default;
    // std::runtime_error "Некорректная величина зазора." with the source place for a value below -1.
    VZazor(std::int64_t index, float value, std::uint8_t corrupt);

    // The same check as the constructor.
    float GetValue() const;

    // The record at a list position under the indexed keys ("prefix.N.field", no prefix: "N.field");
    // missing keys read as index 0, value 0, valid. Throws as the constructor.
    void ReadTags(const VTagTree& tree, std::uint64_t position, const std::wstring& prefix);
    void WriteTags(VTagTree& tree, std::uint64_t position, const std::wstring& prefix) const;

    // Frame index in the ride.
    std::int64_t index = 0;
    // 1 when the measurement is not valid.
    std::uint8_t corrupt = 0;

private:
    // Gap in mm (rail length for the rail-length lists); -1 is the lowest valid value.
    float value = 0;
};

class VZazorList : public VIndexList<VZazor>
{
public:
    // The list from the block of the type; the array form takes its corrupt bits from the mask of the gap's
    // parameter (no mask: every record valid). A loaded list succeeds at once.
    bool Load(VBaseDataFile& file, std::int32_t blockType, VCorruptMaskPtr mask);
    // As Load, the array form taking the block's own parameter mask.
    bool LoadOwnMask(VBaseDataFile& file, std::int32_t blockType);
    // One uncompressed tag-tree block of the type; false for a list never loaded.
    bool Save(VBaseDataFile& file, std::int32_t blockType) const;
    // Moves every record by delta frames; a record that lands before frame 0 or at limit or beyond is dropped.
    void Shift(std::int64_t delta, std::int64_t limit);
    // The records of another ride moved by coordinate onto this ride's frames; records outside either
    // ride are left out. Always true.
    bool CopyFrom(const VZazorList& source, const VAbsCoordData& sourceCoords, const VAbsCoordData& coords);
    // Removes every record; the loaded flag and the status text stay, so that the list can be filled again.
    void ClearRecords() { records.clear(); }

    // Replaces the records by those of the tree; a record with a bad value is logged and skipped. false,
    // with the list unchanged, when "recCount" is negative or counts more records than the tree could hold.
    bool ReadTags(const VTagTree& tree);
    void WriteTags(VTagTree& tree) const;
    // Sorts the records by frame index, then fills the temperature (one value per frame) linearly between the
    // frames of consecutive records, from the first of each pair up to the frame before the second, clearing their
    // corrupt marks; a pair whose first frame is marked corrupt keeps its frames. Frames before the first record
    // and after the last keep their values; nothing with fewer than two records.
    void InterpolateTemperature(VParameter& temperature);

private:
    bool LoadBlock(VBaseDataFile& file, std::int32_t blockType, const VCorruptMaskPtr* mask);
};

// Where the array form of a gap list takes its corrupt bits from.
enum class VZazorMask
{
    Caller, // the mask of the gap's parameter, passed to VZazorList::Load
    Own,    // the block's own parameter mask (VZazorList::LoadOwnMask)
};

// The gap lists of a ride: parameter code, key, file block type and the source of the corrupt bits.
struct VZazorListKind
{
    std::int32_t code;
    const wchar_t* key;
    std::int32_t blockType;
    VZazorMask mask;
};

inline constexpr std::array<VZazorListKind, 10> ZAZOR_LISTS{{
    {42, L"ZAZOR_LEFT", 113, VZazorMask::Caller},
    {43, L"ZAZOR_RIGHT", 117, VZazorMask::Caller},
    {44, L"MAG_ZAZOR_LEFT", 205, VZazorMask::Caller},
    {45, L"MAG_ZAZOR_RIGHT", 206, VZazorMask::Caller},
    {171, L"RAIL_LEN_LEFT", 233, VZazorMask::Caller},
    {172, L"RAIL_LEN_RIGHT", 234, VZazorMask::Caller},
    {241, L"PPR_ZAZOR_LEFT", 279, VZazorMask::Caller},
    {242, L"PPR_ZAZOR_RIGHT", 280, VZazorMask::Caller},
    {256, L"RA_ZAZOR_LEFT", 295, VZazorMask::Own},
    {257, L"RA_ZAZOR_RIGHT", 296, VZazorMask::Own},
}};
