#pragma once

// What the curve checks ask of the track situation: the sides and element kinds of the plan and the level zero
// lines, and the speed categories that a curve is judged for. The track situation of a ride answers them; tests
// answer them with fixed values. Coordinates are absolute, in metres.

#include <cstdint>
#include <set>

#include "baselib/types/VSpeeds.h"

class VCurveSituation
{
public:
    virtual ~VCurveSituation() = default;

    // +1 when either end of the zero-line segment at the coordinate is above 0, else -1 when either is below 0,
    // else 0 (also outside the zero line).
    virtual std::int32_t GetCurvePlanSide(double coord) const = 0;
    virtual std::int32_t GetCurveLevelSide(double coord) const = 0;
    // 0 outside the zero line, 1 straight, 2 transition from or to straight, 3 circular part, 4 transition
    // between two non-zero values.
    virtual std::int32_t GetCurvePlanKind(double coord) const = 0;
    virtual std::int32_t GetCurveLevelKind(double coord) const = 0;
    // The categories of the passenger list {0, 4, 5, 6, 7, 8, 9, 10, 13} and of the freight list {1, 11, 12}
    // that have a speed set anywhere in the closed range from a to b.
    virtual std::set<VSpeedCategory> GetCurveSpeedCategories(double a, double b) const = 0;
};
