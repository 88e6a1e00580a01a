#pragma once

// What the overstep editor reads of the ride besides the overstep: the passport data and the measured series
// that place an overstep typed by hand. A series that the ride did not load is null.

#include <cstdint>

#include "calclib/dataset/VDataSet.h"

struct VOverstepRideContext
{
    const VAprinfo& aprinfo;
    const VAbsCoordData* absCoord = nullptr;
    const VUlongParameter* dpp = nullptr;
    const VDoubleParameter* latitude = nullptr;
    const VDoubleParameter* longitude = nullptr;
    const VDoubleParameter* altitude = nullptr;

    // The series of the data set that are loaded.
    static VOverstepRideContext Of(VDataSet& ride);
    // The point of ABS_COORD nearest the coordinate, clamped to the ride; none without ABS_COORD.
    bool NearestIndex(double coordinate, std::uint64_t& index) const;
    // The odometer count, latitude, longitude and altitude at the point; 0 for a series not loaded.
    std::uint32_t DppAt(std::uint64_t index) const;
    double LatitudeAt(std::uint64_t index) const;
    double LongitudeAt(std::uint64_t index) const;
    double AltitudeAt(std::uint64_t index) const;
};
