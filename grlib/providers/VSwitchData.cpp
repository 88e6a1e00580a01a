/*
 * Keeps pointers to switches sorted by their corrected switch point and derives coordinates,
 * extents and flags from them on request. AddSwitch fixes the order at insertion, and the getters
 * reach a switch through the bounds-checked Switch.
 */
#include "grlib/providers/VSwitchData.h"

#include <algorithm>

namespace
{

// Orientation code of a switch by its corrected side (-1 left, 1 right) and direction (-1, 1).
std::uint64_t OrientationCode(std::int32_t side, std::int32_t direction)
{
    if (side == -1 && direction == -1)
        return 1;
    if (side == -1 && direction == 1)
        return 2;
    if (side == 1 && direction == -1)
        return 3;
    if (side == 1 && direction == 1)
        return 4;
    return 0;
}

} // namespace

double VSwitchData::GetX(std::uint64_t index) const
{
    return Switch(index).GetCorrectedPoint(SWITCH_FROG_KIND);
}

double VSwitchData::GetY(std::uint64_t index) const
{
    // The result is unused: the call is there to throw for an index past the end, as the other
    // getters do.
    Switch(index);
    return 0;
}

std::uint64_t VSwitchData::GetFlags(std::uint64_t index) const
{
    const SwitchCardRecord& point = Switch(index);
    const std::uint64_t frogMark = IsListedFrogMark(point) ? 1 : 0;
    // A listed frog mark with side 1 and direction -1 gives 1 << 32 | 3, which is 4294967299.
    return frogMark << 32 | OrientationCode(point.GetSide(), point.GetDirection());
}

void VSwitchData::AddSwitch(const SwitchCardRecord& point)
{
    const double coord = point.GetCorrectedPoint(SWITCH_POINT_KIND);
    if (switches.empty() || coord > switches.back()->GetCorrectedPoint(SWITCH_POINT_KIND))
    {
        switches.push_back(&point);
        return;
    }
    // An equal coordinate goes after those already held: 20 added to 10, 20, 30 lands just before
    // 30.
    const auto place = std::upper_bound(switches.begin(), switches.end(), coord,
                                        [](double value, const SwitchCardRecord* held)
                                        { return value < held->GetCorrectedPoint(SWITCH_POINT_KIND); });
    switches.insert(place, &point);
}

double VSwitchSectionsData::GetX(std::uint64_t index) const
{
    return Switch(index).GetWorkingRange().left;
}

double VSwitchSectionsData::GetSizeX(std::uint64_t index) const
{
    const zel::interval<double> extent = Switch(index).GetWorkingRange();
    return extent.right - extent.left;
}
