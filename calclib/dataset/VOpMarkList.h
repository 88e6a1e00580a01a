#pragma once

// The operator marks of a ride (OP_MARKS), stored in the record form: the frame index and the stored flag
// word of VOpMark::PackFlags, its upper 16 bits zero.

#include "calclib/params/VIndexList.h"
#include "calclib/params/VOpMark.h"

class VOpMarkList : public VIndexList<VOpMark>
{
public:
    // True at once when loaded. Marks at or beyond the frame count are dropped.
    bool Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames);
    // False with "Загрузка не производилась" for a list never loaded; an empty list removes the block.
    bool Save(VBaseDataFile& file, std::int32_t blockType);
};
