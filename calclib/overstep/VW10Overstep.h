#pragma once

// Ш10: a stretch whose gauge widenings and narrowings of degree 3 and 4 add up to more than 10 amounts. The
// restriction is lowered step by step while their amounts at the lowered speeds still exceed 10.

#include <cstdint>
#include <deque>

#include "calclib/overstep/VGroupRestrictionOverstep.h"

inline constexpr std::uint32_t W10_TYPE = 53;

class VW10Overstep : public VGroupRestrictionOverstep
{
public:
    // members: widenings and narrowings, at least one, in the detector's order.
    VW10Overstep(const std::deque<VBasicOverstepPtr>& members, const VOverstepSituation& situation);

    // The amounts at the speeds of the members that are of degree 3 or 4 there, judged by the norms of the
    // situation at each member's coordinate.
    int GetGaugeSum(const VSpeeds& speeds, const VOverstepSituation& situation) const;
};
