#include "calclib/signal/VAbsMinCalculator.h"

#include <cmath>

#include "baselib/strlib/VException.h"

VArmIndices NearestHalfBase(double base, const VPointSequence& ahead, const VPointSequence& behind)
{
    if (ahead.empty() || behind.empty())
        OUT_OF_BOUNDS_ERROR;
    const double half = base / 2;
    VArmIndices found;
    auto miss = [half](const VPoint& point, const VPoint& centre)
    { return std::fabs(std::fabs(point.coord - centre.coord) - half); };
    for (std::size_t i = 1; i < ahead.size(); ++i)
    {
        if (miss(ahead[i], ahead.front()) < miss(ahead[found.ahead], ahead.front()))
            found.ahead = i;
    }
    found.behind = behind.size() - 1;
    for (std::size_t i = behind.size() - 1; i > 0; --i)
    {
        if (miss(behind[i - 1], behind.back()) < miss(behind[found.behind], behind.back()))
            found.behind = i - 1;
    }
    return found;
}

void VAbsMinCalculator::operator()(double base, const VPointSequence& ahead, const VPointSequence& behind,
                                   VPointSequence& output) const
{
    const VArmIndices arms = NearestHalfBase(base, ahead, behind);
    VPoint out = ahead.front();
    out.corrupt = 0;
    out.sideway = 0;
    auto mark = [&out](const VPoint& point)
    {
        out.corrupt |= point.corrupt != 0 ? 1 : 0;
        out.sideway |= point.sideway != 0 ? 1 : 0;
    };
    std::size_t a = 0;
    for (std::size_t i = 0; i <= arms.ahead; ++i)
    {
        mark(ahead[i]);
        if (std::fabs(ahead[i].value) < std::fabs(ahead[a].value))
            a = i;
    }
    // From the back: the later point wins a tie.
    std::size_t b = behind.size() - 1;
    for (std::size_t i = behind.size(); i > arms.behind; --i)
    {
        mark(behind[i - 1]);
        if (std::fabs(behind[i - 1].value) < std::fabs(behind[b].value))
            b = i - 1;
    }
    out.value = std::fabs(behind[b].value) < std::fabs(ahead[a].value) ? behind[b].value : ahead[a].value;
    output.push_back(out);
}
