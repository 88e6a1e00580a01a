#pragma once

// Filling the channel slots of a frame record from a stored ride (VDataSet::GetFrameRecord). Each fill runs
// the slot's check with the series value at the frame when the data set has the code loaded, and then, when
// bit is not 0 and the slot reports corrupt, ORs bit into the corrupt word. A bit is never cleared here.

#include <cstdint>

#include "calclib/params/VConstValueChecker.h"

class VDataSet;

// A float series; its fault-mask bit at the frame is the corrupt flag. Range errors of the series pass on.
void FillFrameSlot(VConstValueChecker& slot, std::uint32_t& corruptWord, VDataSet& dataSet, std::uint64_t index,
                   std::int32_t code, std::uint32_t bit);
// A GPS double series; a non-empty fault mask is read at the frame (std::out_of_range past its end).
void FillFrameSlotDouble(VConstDoubleChecker& slot, std::uint32_t& corruptWord, VDataSet& dataSet, std::uint64_t index,
                         std::int32_t code, std::uint32_t bit);
// A gap list: -1, valid, unless the list holds a record at exactly this frame, whose value and flag it takes.
void FillFrameGapSlot(VConstValueChecker& slot, std::uint32_t& corruptWord, VDataSet& dataSet, std::uint64_t index,
                      std::int32_t code, std::uint32_t bit);
