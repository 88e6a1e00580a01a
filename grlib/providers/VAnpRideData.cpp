/*
 * Supplies the ride-wide x range and the shared category change for providers whose data set
 * pointer is already checked.
 */
#include "grlib/providers/VAnpRideData.h"

#include "calclib/dataset/VDataSet.h"
#include "grlib/providers/RideFrameAxis.h"

VAnpRideData::VAnpRideData(std::shared_ptr<VDataSet> dataSet, std::int32_t category)
    : VAnpSpeedType(std::move(dataSet), category)
{
}

double VAnpRideData::GetMinX() const
{
    return FirstRideCoord(dataSet->GetAbsCoord());
}

double VAnpRideData::GetMaxX() const
{
    return LastRideCoord(dataSet->GetAbsCoord());
}

void VAnpRideData::TakeSpeed(std::int32_t value)
{
    // The category is stored first because the name is built from the member.
    category = value;
    SetName(AnpCategoryText(category));
}
