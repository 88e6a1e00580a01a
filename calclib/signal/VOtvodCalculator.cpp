#include "calclib/signal/VOtvodCalculator.h"

void VOtvodCalculator::operator()(double base, const VPointSequence& ahead, const VPointSequence& behind,
                                  VPointSequence& output) const
{
    const VArmIndices arms = NearestHalfBase(base, ahead, behind);
    const VPoint& front = ahead[arms.ahead];
    const VPoint& back = behind[arms.behind];
    VPoint out = ahead.front();
    out.corrupt = 0;
    out.sideway = 0;
    // The points strictly between the two chosen ones; the chosen points are not looked at.
    auto mark = [&out](const VPoint& point)
    {
        out.corrupt |= point.corrupt != 0 ? 1 : 0;
        out.sideway |= point.sideway != 0 ? 1 : 0;
    };
    for (std::size_t i = 0; i < arms.ahead; ++i)
        mark(ahead[i]);
    for (std::size_t i = arms.behind + 1; i < behind.size(); ++i)
        mark(behind[i]);
    out.value = (front.value - back.value) / (front.coord - back.coord);
    output.push_back(out);
}
