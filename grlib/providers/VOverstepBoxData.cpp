/*
 * Presents the oversteps of one code as boxes, fetching the overstep from the ride again for each
 * value asked. Two places hold the lists: two codes have profile lists, and the other codes go
 * through the general collection. The derived classes add no behaviour; each one only fixes the
 * code and the way the height is formed. Since nothing is copied, the count and the boxes follow
 * the ride's lists, and an index is good only while the list stays as it was.
 */
#include "grlib/providers/VOverstepBoxData.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/profile/VJaggyProfile.h"

VOverstepBoxData::VOverstepBoxData(std::shared_ptr<VDataSet> dataSet, std::int32_t code, VBoxHeight height)
    : dataSet(std::move(dataSet)), code(code), height(height)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    // Loading here is what fills the lists; the accessors read them without loading again.
    this->dataSet->Load(code);
}

std::uint64_t VOverstepBoxData::GetCount() const
{
    // This choice of list must stay the same as the one in Overstep. If they differed, the count
    // would belong to one list and the items to another.
    if (code == PRM_JAGGY_PROFILE_OVERSTEP || code == PRM_ACCELERATION_VERTICAL_OVERSTEP)
        return dataSet->GetProfileOverstepList(code).oversteps.size();
    return dataSet->GetOversteps().Get(code).GetCount();
}

// The reference points into the ride's own list, so callers here use it at once and do not keep
// it.
const VBasicOverstep& VOverstepBoxData::Overstep(std::uint64_t index) const
{
    // The profile families keep their oversteps in lists of their own.
    if (code == PRM_JAGGY_PROFILE_OVERSTEP || code == PRM_ACCELERATION_VERTICAL_OVERSTEP)
        return *dataSet->GetProfileOverstepList(code).oversteps.at(index);
    return *dataSet->GetOversteps().Get(code).GetItem(index);
}

double VOverstepBoxData::GetX(std::uint64_t index) const
{
    return Overstep(index).GetStart();
}

double VOverstepBoxData::GetY(std::uint64_t index) const
{
    // The lower edge must match the height from GetSizeY. With values from 3 to 8 the range form
    // gives y 3 and height 5, so the box ends at 8; the value form starts at 0.
    return height == VBoxHeight::Value ? 0 : Overstep(index).GetMinValue();
}

double VOverstepBoxData::GetSizeX(std::uint64_t index) const
{
    return Overstep(index).GetLength();
}

double VOverstepBoxData::GetSizeY(std::uint64_t index) const
{
    const VBasicOverstep& overstep = Overstep(index);
    // In the value form the height carries the sign of the value, so a negative value gives a box
    // reaching down from 0.
    return height == VBoxHeight::Value ? overstep.GetValue() : overstep.GetMaxValue() - overstep.GetMinValue();
}

std::wstring VOverstepBoxData::GetLabel(std::uint64_t index) const
{
    return Overstep(index).GetDescription();
}

// This code is one of the two read from the profile lists.
VJaggyProfileOverstepData::VJaggyProfileOverstepData(std::shared_ptr<VDataSet> dataSet)
    : VOverstepBoxData(std::move(dataSet), PRM_JAGGY_PROFILE_OVERSTEP, VBoxHeight::Value)
{
}

// Unlike the jaggy profile, this code is read from the general collection.
VJaggyPlanOverstepData::VJaggyPlanOverstepData(std::shared_ptr<VDataSet> dataSet)
    : VOverstepBoxData(std::move(dataSet), PRM_JAGGY_PLAN_OVERSTEP, VBoxHeight::Value)
{
}

VAccelerationHorizontalOverstepData::VAccelerationHorizontalOverstepData(std::shared_ptr<VDataSet> dataSet)
    : VOverstepBoxData(std::move(dataSet), PRM_ACCELERATION_HORIZONTAL_OVERSTEP, VBoxHeight::ValueRange)
{
}

// This code comes from a profile list, while its horizontal counterpart comes from the general
// collection; both show the range of values.
VAccelerationVerticalOverstepData::VAccelerationVerticalOverstepData(std::shared_ptr<VDataSet> dataSet)
    : VOverstepBoxData(std::move(dataSet), PRM_ACCELERATION_VERTICAL_OVERSTEP, VBoxHeight::ValueRange)
{
}

VDiffWidthOverstepData::VDiffWidthOverstepData(std::shared_ptr<VDataSet> dataSet)
    : VOverstepBoxData(std::move(dataSet), PRM_DIFF_WIDTH_OVERSTEP, VBoxHeight::ValueRange)
{
}

VEquivalentConicityOverstepData::VEquivalentConicityOverstepData(std::shared_ptr<VDataSet> dataSet)
    : VOverstepBoxData(std::move(dataSet), PRM_EQUIVALENT_CONICITY_OVERSTEP, VBoxHeight::ValueRange)
{
}

VSummaryAccelerationOverstepData::VSummaryAccelerationOverstepData(std::shared_ptr<VDataSet> dataSet)
    : VOverstepBoxData(std::move(dataSet), PRM_SUMMARY_ACCELERATION_OVERSTEPS, VBoxHeight::ValueRange)
{
}

VComfortIndicatorDiscreteOverstepData::VComfortIndicatorDiscreteOverstepData(std::shared_ptr<VDataSet> dataSet)
    : VOverstepBoxData(std::move(dataSet), PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS, VBoxHeight::ValueRange)
{
}

// The side only selects the code during construction and is not stored; afterwards GetCode is what
// tells the two rails apart.
VCantingOverstepData::VCantingOverstepData(std::shared_ptr<VDataSet> dataSet, std::int32_t side)
    : VOverstepBoxData(std::move(dataSet), side == -1 ? PRM_CANTING_LEFT_OVERSTEPS : PRM_CANTING_RIGHT_OVERSTEPS,
                       VBoxHeight::ValueRange)
{
}

// The side is turned into a code in the same way as for canting, so 0 and 1 both select the right
// rail.
VExtWearOverstepData::VExtWearOverstepData(std::shared_ptr<VDataSet> dataSet, std::int32_t side)
    : VOverstepBoxData(std::move(dataSet), side == -1 ? PRM_EXT_WEAR_LEFT_OVERSTEPS : PRM_EXT_WEAR_RIGHT_OVERSTEPS,
                       VBoxHeight::ValueRange)
{
}
