/*
 * Reduces two arms of points around a shared point to one output point holding the value of least
 * magnitude. NearestHalfBase first finds where each arm reaches half the base. The calculator then
 * scans both arms outward from the shared point to those indices, gathering flags and the smallest
 * magnitude.
 */
#include "calclib/signal/VAbsMinCalculator.h"

#include <cmath>
#include <cstdint>

#include "baselib/strlib/VException.h"

VArmIndices NearestHalfBase(double base, const VPointSequence& ahead, const VPointSequence& behind)
{
    if (ahead.empty() || behind.empty())
        OUT_OF_BOUNDS_ERROR;
    const double half = base / 2;
    // With base 40 and centre 100, a point at 119 misses by 1 and one at 122 by 2; the inner fabs
    // lets coordinates run either way.
    auto miss = [half](const VPoint& point, double centre) { return std::fabs(std::fabs(point.coord - centre) - half); };
    VArmIndices found;
    const double aheadCentre = ahead.front().coord;
    double least = miss(ahead.front(), aheadCentre);
    std::size_t i = 1;
    for (auto point = ahead.begin() + 1; point != ahead.end(); ++point, ++i)
    {
        if (const double m = miss(*point, aheadCentre); m < least)
        {
            least = m;
            found.ahead = i;
        }
    }
    // From the back: the later point wins a tie.
    const double behindCentre = behind.back().coord;
    found.behind = behind.size() - 1;
    least = miss(behind.back(), behindCentre);
    i = behind.size() - 1;
    for (auto point = behind.rbegin() + 1; point != behind.rend(); ++point)
    {
        --i;
        if (const double m = miss(*point, behindCentre); m < least)
        {
            least = m;
            found.behind = i;
        }
    }
    return found;
}

void VAbsMinCalculator::operator()(double base, const VPointSequence& ahead, const VPointSequence& behind,
                                   VPointSequence& output) const
{
    // Called first because its check for empty arms guards the dereferences below.
    const VArmIndices arms = NearestHalfBase(base, ahead, behind);
    std::uint8_t corrupt = 0;
    std::uint8_t sideway = 0;
    auto mark = [&corrupt, &sideway](const VPoint& point)
    {
        corrupt |= point.corrupt;
        sideway |= point.sideway;
    };
    auto a = ahead.begin();
    double leastAhead = std::fabs(a->value);
    // One past the found index, so the point nearest half the base is included.
    const auto aheadEnd = ahead.begin() + static_cast<std::ptrdiff_t>(arms.ahead) + 1;
    for (auto point = ahead.begin(); point != aheadEnd; ++point)
    {
        mark(*point);
        if (const double m = std::fabs(point->value); m < leastAhead)
        {
            leastAhead = m;
            a = point;
        }
    }
    // From the back: the later point wins a tie.
    auto b = behind.rbegin();
    double leastBehind = std::fabs(b->value);
    // With 5 points and found index 2, three are scanned from the back: 4, 3 and 2.
    const auto behindEnd = behind.rbegin() + static_cast<std::ptrdiff_t>(behind.size() - arms.behind);
    for (auto point = behind.rbegin(); point != behindEnd; ++point)
    {
        mark(*point);
        if (const double m = std::fabs(point->value); m < leastBehind)
        {
            leastBehind = m;
            b = point;
        }
    }
    VPoint& out = output.emplace_back(ahead.front());
    out.corrupt = corrupt != 0 ? 1 : 0;
    out.sideway = sideway != 0 ? 1 : 0;
    // The signed value is stored, not its magnitude; on a tie the arm ahead wins.
    out.value = leastBehind < leastAhead ? b->value : a->value;
}
