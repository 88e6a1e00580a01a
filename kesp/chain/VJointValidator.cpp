/*
 * Passes every record on and marks its four gap readings corrupt when both rails together show
 * fewer than two joint signs.
 */
#include "kesp/chain/VJointValidator.h"

#include "c4flib/paramdesc/parameters.h"
#include "kesp/chain/FrameJointFields.h"

namespace
{
constexpr std::int32_t MARKED_GAPS[] = {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_PPR_ZAZOR_LEFT, PRM_PPR_ZAZOR_RIGHT};

// Gives 0 to 4. A gap of 0 counts as a sign for the optical and PPR channels but not for the
// magnetic one.
int RailSigns(const VKespParameter& frame, std::int32_t side)
{
    return (frame.Slot(ZazorCode(side)).value >= 0 ? 1 : 0) + (frame.Slot(MagZazorCode(side)).value > 0 ? 1 : 0) +
           (ButtstrapFlag(frame, side) ? 1 : 0) +
           (frame.Slot(side < 0 ? PRM_PPR_ZAZOR_LEFT : PRM_PPR_ZAZOR_RIGHT).value >= 0 ? 1 : 0);
}
} // namespace

void VJointValidator::Put(const VKespParameterPtr& record)
{
    Emit(record);
    VKespParameter& frame = *record;
    if (RailSigns(frame, -1) + RailSigns(frame, 1) >= 2)
        return;
    for (std::int32_t code : MARKED_GAPS)
        frame.Slot(code).corrupt = true;
}
