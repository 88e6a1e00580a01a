#pragma once

// What the wave checks ask of the track situation beyond the lookups an overstep makes when it is placed
// (VOverstepSituation). The track situation of a ride answers both; tests answer them with fixed values. Ranges
// are closed, in metres.

#include <cstddef>
#include <cstdint>

#include "baselib/types/VRange.h"

class VDetectorSituation
{
public:
    virtual ~VDetectorSituation() = default;

    // The vertices of the plan or the level zero line inside the range.
    virtual std::size_t CountPlanZeroLinePoints(const zel::interval<double>& range) const = 0;
    virtual std::size_t CountLevelZeroLinePoints(const zel::interval<double>& range) const = 0;
    // A switch whose zone, its far end moved 10 m out, overlaps the range and which has no side or whose
    // corrected side is -side.
    virtual bool FindSwitchZoneA(const zel::interval<double>& range, std::int32_t side) const = 0;
    // A switch whose zone overlaps the range and which has a side whose corrected value is not -side.
    virtual bool FindSwitchZoneB(const zel::interval<double>& range, std::int32_t side) const = 0;
    // A crossing mark "1/22" or "1/22п" lies in the range.
    virtual bool IsSwitchMark(const zel::interval<double>& range) const = 0;
    // A switch of the rail (-1 left, 1 right) whose reference coordinate lies in the range.
    virtual bool HasSwitchNear(const zel::interval<double>& range, std::int32_t side) const = 0;
    // The index of the passport kilometre that holds the coordinate, whether or not a division holds it too.
    virtual std::uint64_t GetKmIndex(double coord) const = 0;
};
