#pragma once

// The base of the unbalanced-acceleration providers over a whole ride for one train category: the x range is the
// ride's, and the category names the provider.

#include <cstdint>
#include <memory>

#include "grlib/providers/VAnpSpeedType.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VAnpRideData : public VXOrderedDataProvider, public VAnpSpeedType
{
public:
    // The first and the last coordinate of the ride.
    double GetMinX() const override;
    double GetMaxX() const override;

protected:
    // Takes the data set as it is: the subclass checks it is there before it loads anything.
    VAnpRideData(std::shared_ptr<VDataSet> dataSet, std::int32_t category);

    // Stores the category and takes its text as the name: the first step of every SetSpeed.
    void TakeSpeed(std::int32_t value);
};
