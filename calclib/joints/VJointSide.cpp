/*
 * Builds the description of one rail side at a joint by looking up several ride series at the
 * gap's frame. The coordinate series decides whether the frame exists at all; the odometer and
 * temperature series may be shorter and are checked separately. CopyPositionFrom lets a side take
 * over the place of another one while keeping its own gap value.
 */
#include "calclib/joints/VJointSide.h"

#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

VJointSide::VJointSide() = default;

VJointSide::VJointSide(const VZazor& gap, bool faulty, const VTemplateParameter<std::uint32_t>& dppCounts,
                       const VAbsCoordData& coords, const VAprinfo& aprinfo, const VParameter& temperatures,
                       std::int32_t jointKind, std::int32_t jointBarKind, std::int32_t fasteningKind)
    : gap(gap), faulty(faulty), jointKind(jointKind), jointBarKind(jointBarKind), fasteningKind(fasteningKind)
{
    // An absent gap has index -1 and leaves here with the member defaults, keeping the kinds that
    // were passed in.
    if (gap.index < 0 || static_cast<std::uint64_t>(gap.index) >= coords.GetCount())
        return;
    const auto i = static_cast<std::uint64_t>(gap.index);
    if (i < dppCounts.GetCount())
        dpp = dppCounts.GetItem(i);
    coord = coords.GetItem(i);
    // Tells that the parameter is loaded, even if it ends before this frame and the temperature
    // stays 0.
    hasTemperature = temperatures.loaded;
    if (temperatures.loaded && i < temperatures.GetCount())
        temperature = temperatures.GetItem(i);
    wayCoord = aprinfo.GetWayCoord(coord);
    // The passport overrides the kind given by the caller. "this->" is needed because the argument
    // hides the member.
    if (aprinfo.HasInsulatedJointNear(coord, JOINT_DETECTION_RANGE::Instance().GetValue()))
        this->jointKind = 1;
}

void VJointSide::CopyPositionFrom(const VJointSide& other, const VParameter& temperatures)
{
    dpp = other.dpp;
    coord = other.coord;
    wayCoord = other.wayCoord;
    gap.index = other.gap.index;
    // Reads this rail's own series at the new frame, so the index must have been copied first.
    // Outside the series the old temperature stays.
    if (gap.index >= 0 && static_cast<std::uint64_t>(gap.index) < temperatures.GetCount())
        temperature = temperatures.GetItem(static_cast<std::uint64_t>(gap.index));
}

double VJointSide::GetRoundedGap() const
{
    return RoundToDigits(gap.GetValue(), 0);
}

double GetMarkTemperature(const VJointSide& side)
{
    // Halves go up for negative values too: 20.5 gives 21 and -2.5 gives -2.
    return std::floor(side.temperature + 0.5);
}

bool HasMarkTemperature(const VJointSide& side)
{
    return side.hasTemperature;
}
