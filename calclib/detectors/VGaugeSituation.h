#pragma once

// What the gauge, level and rail detectors ask of the track situation beyond the lookups an overstep makes when it
// is placed (VOverstepSituation). The track situation of a ride answers them; tests answer them with fixed
// values. Coordinates are absolute, in metres; ranges are closed.

#include <cstdint>

#include "baselib/types/VRange.h"

class VGaugeSituation
{
public:
    virtual ~VGaugeSituation() = default;

    // The passport gauge of the curve, rounded to the millimetre.
    virtual double GetWidthNormRounded(double coord) const = 0;
    // False inside a switch zone: the whole of a double crossover, else 7.5 m (2.5 m for the crossing marks
    // "1/18п", "1/11п" and "1/22п") on either side of the switch's reference coordinate.
    virtual bool IsOffSwitchZone(double coord) const = 0;
    // False when the range touches a switch zone.
    virtual bool IsRangeOffSwitchZone(const zel::interval<double>& range) const = 0;
    // The kind of the element of the plan zero line A at the coordinate: 4 for a transition between two curves.
    virtual int GetPlanElementKindA(double coord) const = 0;
    // The kind of the plan element at the coordinate: 1 for a straight.
    virtual int GetPlanElementKind(double coord) const = 0;
    // The value of the level zero line A, mm.
    virtual double GetZeroLineA(double coord) const = 0;
    // A switch covers the coordinate with its extent and that switch carries no coordinate corrections.
    virtual bool IsOnUncorrectedSwitch(double coord) const = 0;
    // A switch covers the coordinate with its extent.
    virtual bool IsOnSwitch(double coord) const = 0;
    // The side of the plan zero line at the coordinate: 1, -1 or 0.
    virtual int GetPlanSide(double coord) const = 0;
    // The wear class of the rails in the a-priori data.
    virtual std::int32_t GetAprinfoWearClass(double coord) const = 0;
};
