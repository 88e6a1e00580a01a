#pragma once

// The unbalanced acceleration of one train category computed on the spot from the measured curvature and level
// and the passport speed of the category: point i is frame i, x its coordinate, y the mean acceleration over the
// 10 m around it, m/s².

#include <cstdint>
#include <memory>

#include "calclib/params/VParameter.h"
#include "grlib/providers/VAnpRideData.h"

// Computed at construction and at SetSpeed: later changes of the ride do not reach it.
class VAnpExperimentData : public VAnpRideData
{
public:
    // Loads ABS_COORD, CURV and LEVEL and computes the series; the passport is the data set's a-priori data as
    // loaded. "Null pointer" for an empty data set.
    VAnpExperimentData(std::shared_ptr<VDataSet> dataSet, std::int32_t category);

    std::uint64_t GetCount() const override;
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    // The graph's fixed range: -1 to 1 m/s² whatever the values.
    double GetMinY() const override { return -1; }
    double GetMaxY() const override { return 1; }

    // Recomputes every frame with the speeds of the category.
    void SetSpeed(std::int32_t value) override;

private:
    void Compute();

    // One value per frame, before the smoothing; mutable for the window index of the parameter.
    mutable VParameter series;
};
