#pragma once

// The sleeper labels of a ride (RFID): the frame at which a label was read and its value. In the record form
// the second 32 bits hold the value.

#include <cstdint>

#include "calclib/params/VIndexList.h"

struct VSpalaMarker
{
    std::uint64_t index = 0;
    std::int32_t value = 0;
};

class VSpalaMarkerList : public VIndexList<VSpalaMarker>
{
public:
    // True at once when loaded. Labels at or beyond the frame count are dropped.
    bool Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames);
    // False with "Загрузка не производилась" for a list never loaded; an empty list removes the block.
    bool Save(VBaseDataFile& file, std::int32_t blockType);
};
