/*
 * Supplies the conversions between a label and the index and 32-bit word of the record form;
 * LoadRecordForm and SaveRecordForm do the rest.
 */
#include "calclib/dataset/VSpalaMarkerList.h"

bool VSpalaMarkerList::Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames)
{
    return LoadRecordForm(file, blockType, frames,
                          [](std::uint32_t index, std::uint32_t word) {
                              // 0xFFFFFFFF becomes -1 here, and the cast in Save restores it.
                              return VSpalaMarker{index, static_cast<std::int32_t>(word)};
                          });
}

bool VSpalaMarkerList::Save(VBaseDataFile& file, std::int32_t blockType)
{
    return SaveRecordForm(file, blockType,
                          [](const VSpalaMarker& label) { return static_cast<std::uint32_t>(label.value); });
}
