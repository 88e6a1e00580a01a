/*
 * Computes a ramp value at the first point of the ahead arm from two points picked by
 * NearestHalfBase, one in each arm.
 */
#include "calclib/signal/VOtvodCalculator.h"

#include <algorithm>
#include <cstdint>

void VOtvodCalculator::operator()(double base, const VPointSequence& ahead, const VPointSequence& behind,
                                  VPointSequence& output) const
{
    const VArmIndices arms = NearestHalfBase(base, ahead, behind);
    const VPoint& front = ahead[arms.ahead];
    const VPoint& back = behind[arms.behind];
    // The points strictly between the two chosen ones; the chosen points are not looked at.
    std::uint8_t corrupt = 0;
    std::uint8_t sideway = 0;
    auto mark = [&corrupt, &sideway](const VPoint& point)
    {
        corrupt |= point.corrupt;
        sideway |= point.sideway;
    };
    // The arms meet at the centre, so the inner points are the start of ahead and the end of
    // behind.
    std::for_each(ahead.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(arms.ahead), mark);
    std::for_each(behind.begin() + static_cast<std::ptrdiff_t>(arms.behind) + 1, behind.end(), mark);
    VPoint& out = output.emplace_back(ahead.front());
    out.corrupt = corrupt != 0 ? 1 : 0;
    out.sideway = sideway != 0 ? 1 : 0;
    // Values 7 and 3 at coordinates 20 and 10 give 0.4.
    out.value = (front.value - back.value) / (front.coord - back.coord);
}
