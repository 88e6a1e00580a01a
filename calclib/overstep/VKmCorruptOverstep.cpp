/*
 * Builds zero-valued, degree 0 markers for a stretch of a kilometre. The two concrete constructors
 * differ in the type number and the coordinate they pass to the shared base constructor, which
 * fills the fields and attaches the situation. The three text getters return empty strings.
 */
#include "calclib/overstep/VKmCorruptOverstep.h"

#include <algorithm>
#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
// m: a shorter stretch without speeds is marked at its middle.
constexpr double NO_SPEEDS_SHORT = 10;
} // namespace

VKmMarkerOverstep::VKmMarkerOverstep(double from, double to, double at, std::uint32_t markerKind,
                                     const VOverstepSituation& situation)
{
    start = from;
    end = to;
    coord = at;
    // The coordinate has to be set before this lookup, which uses it rounded to a whole metre.
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    value = maxValue = minValue = 0;
    length = std::fabs(end - start);
    kind = markerKind;
    degree = 0;
    AttachSituation(situation);
}

int VKmMarkerOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_SERVICE;
}

std::wstring VKmMarkerOverstep::GetPositionText() const
{
    return std::wstring();
}

std::wstring VKmMarkerOverstep::GetValueText() const
{
    return std::wstring();
}

std::wstring VKmMarkerOverstep::GetLengthText() const
{
    return std::wstring();
}

VKmCorruptOverstep::VKmCorruptOverstep(double from, double to, const VOverstepSituation& situation)
    : VKmMarkerOverstep(from, to, std::max(from, to) - 1, KM_CORRUPT_TYPE, situation)
{
}

// The ends may come in either order: 2000 to 1989 is 11 m and is marked at 1999, while 2000 to
// 1990 is exactly 10 m and is marked at 1995.
VKmNoSpeedsOverstep::VKmNoSpeedsOverstep(double from, double to, const VOverstepSituation& situation)
    : VKmMarkerOverstep(from, to, std::fabs(to - from) > NO_SPEEDS_SHORT ? std::max(from, to) - 1 : (from + to) / 2,
                        KM_NO_SPEEDS_TYPE, situation)
{
}
