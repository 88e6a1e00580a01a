#pragma once

// The control areas of a ride: records of a fixed layout, read, stored and copied whole.
//
// File form: block type 157, element type 10 (user-defined), version 1, one packed little-endian record
// of 128 bytes per area: u32 first number, f64 first coordinate, u32 second number, f64 second coordinate,
// u32 third number, i16 start km, f32 start m, i16 end km, f32 end m, and 88 bytes of zeros.

#include <cstdint>
#include <optional>

#include "baselib/types/VWayCoord.h"
#include "calclib/params/VIndexList.h"

class VBaseDataFile;

struct VControlArea
{
    std::uint32_t firstNumber = 0;
    double firstCoord = 0;
    std::uint32_t secondNumber = 0;
    double secondCoord = 0;
    std::uint32_t thirdNumber = 0;
    // 20 for every record read from a file; not stored in the file.
    std::uint32_t fourthNumber = 0;
    VWayCoord start;
    VWayCoord end;
};

class VControlAreaList : public VIndexList<VControlArea>
{
public:
    static constexpr std::uint64_t RECORD_SIZE = 128;
    static constexpr std::int32_t ELEMENT_TYPE = 10;
    static constexpr std::uint32_t RECORD_VERSION = 1;

    // The areas of the block; the block's record size and record count must match its payload. A loaded
    // list succeeds at once.
    bool Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames);
    // One block of the areas; an empty list removes the block of the type.
    bool Save(VBaseDataFile& file, std::int32_t blockType);
    // Every area of the source, or those that overlap the way range.
    bool CopyFrom(const VControlAreaList& source, const std::optional<VWaySection>& range);

private:
    void Reset();
};
