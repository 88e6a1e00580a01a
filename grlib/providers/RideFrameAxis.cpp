#include "grlib/providers/RideFrameAxis.h"

#include "calclib/profile/NearestPoint.h"
#include "grlib/providers/VDataProvider.h"

double FirstRideCoord(const VAbsCoordData& coords)
{
    return coords.GetCount() == 0 ? 0 : coords.GetItem(0);
}

double LastRideCoord(const VAbsCoordData& coords)
{
    return coords.GetCount() == 0 ? 0 : coords.GetLast();
}

double YAtNearestFrame(const VDataProvider& provider, const VAbsCoordData& coords, double x)
{
    const std::uint64_t frame = NearestPoint(coords, x, VClamp::On);
    // A parameter that did not load has no points while the ride has frames.
    if (frame >= provider.GetCount())
        return 0;
    return provider.GetY(frame);
}
