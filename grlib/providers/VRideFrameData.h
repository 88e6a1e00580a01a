#pragma once

// The base of the providers whose point i is frame i of a ride: x the frame's absolute coordinate (ABS_COORD),
// the x range from the first to the last coordinate of the ride, y at x the y of the frame nearest x.

#include <cstdint>
#include <memory>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VRideFrameData : public VXOrderedDataProvider
{
public:
    double GetX(std::uint64_t index) const override;
    // The coordinate of the first and of the last frame; 0 for a ride without frames.
    double GetMinX() const override;
    double GetMaxX() const override;
    // The y of the point at the frame nearest x (clamped to the ends of the ride); 0 for a ride without frames
    // and where the provider has no point at that frame.
    double GetYAt(double x) const override;

protected:
    // Takes the data set as it is: the subclass checks it is there before it loads anything.
    explicit VRideFrameData(std::shared_ptr<VDataSet> dataSet);

    std::shared_ptr<VDataSet> dataSet;
};
