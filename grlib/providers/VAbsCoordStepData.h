#pragma once

// The length of the coordinate step from each frame of a ride to the next: point i lies at the coordinate of
// frame i, its y is ABS_COORD(i + 1) - ABS_COORD(i), metres. Every point is visible whatever the window, and
// there is no value between the points.

#include <cstdint>
#include <memory>

#include "grlib/providers/VDataProvider.h"

class VDataSet;

class VAbsCoordStepData : public VDataProvider
{
public:
    // Loads ABS_COORD; "Null pointer" for an empty data set.
    explicit VAbsCoordStepData(std::shared_ptr<VDataSet> dataSet);

    // One point fewer than the frames; none for a ride without frames.
    std::uint64_t GetCount() const override;
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    // The coordinates of the first and of the last point; 0 without points.
    double GetMinX() const override;
    double GetMaxX() const override;

private:
    std::shared_ptr<VDataSet> dataSet;
};
