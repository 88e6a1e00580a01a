/*
 * Reads and writes operator marks through the base class's record form; the flag layout belongs to
 * VOpMark, whose UnpackFlags must undo what PackFlags does.
 */
#include "calclib/dataset/VOpMarkList.h"

bool VOpMarkList::Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames)
{
    return LoadRecordForm(file, blockType, frames,
                          [](std::uint32_t index, std::uint32_t word)
                          {
                              VOpMark mark;
                              mark.index = index;
                              VOpMark::UnpackFlags(mark.flags, word);
                              return mark;
                          });
}

bool VOpMarkList::Save(VBaseDataFile& file, std::int32_t blockType)
{
    // The cast widens the packed flags to the record's 32-bit word.
    return SaveRecordForm(file, blockType,
                          [](const VOpMark& mark)
                          { return static_cast<std::uint32_t>(VOpMark::PackFlags(mark.flags)); });
}
