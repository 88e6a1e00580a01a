/*
 * Counts a rail's joint signs on a record, then adjusts its optical gap.
 */
#include "kesp/chain/VZazorValidator.h"

#include <algorithm>

#include "kesp/chain/ChainOptions.h"
#include "kesp/chain/FrameJointFields.h"

void VZazorValidator::Put(const VKespParameterPtr& record)
{
    Emit(record);
    if (side != -1 && side != 1)
        return;
    VKespParameter& frame = *record;
    VConstValueChecker& gap = frame.Slot(ZazorCode(side));
    // Counted before the gap changes: a gap of -1 with only a magnetic reading gives one sign,
    // becomes 0 and can still be marked corrupt.
    const int signs = (gap.value >= 0 ? 1 : 0) + (frame.Slot(MagZazorCode(side)).value > 0 ? 1 : 0) +
                      (ButtstrapFlag(frame, side) ? 1 : 0);
    if (signs > 0)
        gap.value = std::max(gap.value, 0.0f);
    if (signs < 2 && DetectOptions().GetVar(L"ZAZOR_CORRUPT_DETECTION").IsYes())
        gap.corrupt = true;
}
