/*
 * Presents each overstep as a box computed from the shared overstep object at every call, so later
 * changes to that object show without adding it again.
 */
#include "grlib/providers/VKESPOverstepData.h"

#include <algorithm>
#include <cmath>

double VKESPOverstepData::GetX(std::uint64_t index) const
{
    const VBasicOverstep& overstep = Overstep(index);
    // Start and end may come in either order: start 500 and end 480 give x 480 and length 20.
    return std::min(overstep.GetStart(), overstep.GetEnd());
}

double VKESPOverstepData::GetY(std::uint64_t index) const
{
    // Called only for its range check, so that a bad index raises here too.
    Overstep(index);
    return 0;
}

double VKESPOverstepData::GetSizeX(std::uint64_t index) const
{
    const VBasicOverstep& overstep = Overstep(index);
    return std::fabs(overstep.GetEnd() - overstep.GetStart());
}

double VKESPOverstepData::GetSizeY(std::uint64_t index) const
{
    const VBasicOverstep& overstep = Overstep(index);
    if (overstep.GetDegree() == 0 && overstep.HasRestriction())
        return 4;
    return static_cast<double>(overstep.GetDegree());
}

std::uint64_t VKESPOverstepData::GetFlags(std::uint64_t index) const
{
    return Overstep(index).IsExcluded() ? 1 : 0;
}

std::wstring VKESPOverstepData::GetLabel(std::uint64_t index) const
{
    return Overstep(index).GetDescription();
}

double VKESPOverstepData::GetMinX() const
{
    return oversteps.empty() ? 0 : GetX(0);
}

double VKESPOverstepData::GetMaxX() const
{
    // The x where the last added overstep begins, not where its box ends.
    return oversteps.empty() ? 0 : GetX(oversteps.size() - 1);
}
