/*
 * Serves the loaded speed series of a ride as graph points. The constructor loads the coordinate
 * and the speed, then keeps a pointer to the speed parameter, and the getters read straight
 * through it.
 */
#include "grlib/providers/VCurrentSpeedData.h"

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

VCurrentSpeedData::VCurrentSpeedData(std::shared_ptr<VDataSet> dataSet) : VRideFrameData(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    // The x of every point; the series alone does not bring it.
    for (std::int32_t code : std::initializer_list<std::int32_t>{PRM_ABS_COORD, PRM_SPEED})
        this->dataSet->Load(code);
    // Taken after the loading loop; it points into the data set and is not owned here.
    speed = &this->dataSet->GetParameter(PRM_SPEED);
}

std::uint64_t VCurrentSpeedData::GetCount() const
{
    return speed->GetCount();
}

double VCurrentSpeedData::GetY(std::uint64_t index) const
{
    return speed->GetItem(index);
}

double VCurrentSpeedData::GetMinY() const
{
    return speed->GetMinOfNonZeroRange();
}

double VCurrentSpeedData::GetMaxY() const
{
    return speed->GetMaxOfNonZeroRange();
}
