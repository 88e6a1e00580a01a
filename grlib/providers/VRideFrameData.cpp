/*
 * Answers the x side of a frame-indexed provider from the ride's absolute coordinates and leaves
 * the point count and the y values to the subclass; a lookup by coordinate finds the nearest frame
 * and goes back through the subclass's GetY.
 */
#include "grlib/providers/VRideFrameData.h"

#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/NearestPoint.h"
#include "grlib/providers/RideFrameAxis.h"

VRideFrameData::VRideFrameData(std::shared_ptr<VDataSet> dataSet) : dataSet(std::move(dataSet)) {}

double VRideFrameData::GetX(std::uint64_t index) const
{
    return dataSet->GetAbsCoord().GetItem(index);
}

double VRideFrameData::GetMinX() const
{
    return FirstRideCoord(dataSet->GetAbsCoord());
}

double VRideFrameData::GetMaxX() const
{
    return LastRideCoord(dataSet->GetAbsCoord());
}

double VRideFrameData::GetYAt(double x) const
{
    const std::uint64_t frame = NearestPoint(dataSet->GetAbsCoord(), x, VClamp::On);
    // A parameter that did not load has no points while the ride has frames.
    if (frame >= GetCount())
        return 0;
    return GetY(frame);
}
