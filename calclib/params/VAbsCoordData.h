#pragma once

// The absolute coordinate of every point of a ride, in metres, ascending along the ride (ABS_COORD).
// Windows of metres around a point, ranges between track positions and the matching of two rides all
// start by turning a coordinate into a point index here.

#include <cstdint>
#include <string>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/VPiecewise.h"
#include "baselib/types/VRange.h"
#include "calclib/params/VTemplateParameter.h"

// Whether a coordinate lookup cuts a position past an end of the ride at that end, or finds no point.
enum class VClamp
{
    Off,
    On,
};

class VAbsCoordData : public VTemplateParameter<double>
{
public:
    // Interpolation search; with clamp, a position before the first or after the last point gives that
    // point. Otherwise the last probe (a neighbour of x, not necessarily the nearer one), or BAD_INDEX when
    // x lies outside the ride or the array is empty.
    std::uint64_t FindIndex(double x, VClamp clamp) const;
    // The same search over the points first..last alone (first <= last < count), which must ascend: one
    // ascending stretch of a coordinate that goes back elsewhere.
    std::uint64_t FindIndexIn(double x, VClamp clamp, std::uint64_t first, std::uint64_t last) const;
    // The last point strictly below x, and the first point strictly above x.
    std::uint64_t FindIndexBefore(double x, VClamp clamp) const;
    std::uint64_t FindIndexAfter(double x, VClamp clamp) const;
    // Closed interval of the indices of centre - length / 2 and centre + length / 2.
    zel::interval<std::uint64_t> GetIndexRange(double centre, double length, VClamp clamp) const;
    // Rewrites a point index of another ride into this one by its coordinate; false (index unchanged) when
    // the index or its coordinate lies outside. This array must not be empty.
    bool MapIndex(std::uint64_t& index, const VAbsCoordData& other) const;

    // The first point that lies more than tolerance (m) below a point before it: where the coordinate goes back
    // (a recorder that counts metres within the kilometre, a car that backs up, a damaged file); BAD_INDEX when
    // it never does. Points that are not a number are passed over.
    std::uint64_t FindStepBack(double tolerance) const;

    // (last - first) / (count - 1), m; NaN for one point, std::out_of_range for none.
    double GetMeanStep() const;
    double GetMeanStepOfDifferences() const;
    // Mean step between points a and b; 0 unless a < b < count.
    double GetMeanStepBetween(std::uint64_t a, std::uint64_t b) const;

    // shift in metres, stretch in per mille of the mean step per point; only with two points or more.
    void CorrectLinear(double shift, double stretchPerMille);
    // Subtracts the line's value at every coordinate; only with two points or more.
    void SubtractLine(const VLineEquation& line);
    // Subtracts the function's value at every coordinate; only with two points or more.
    void SubtractPiecewise(VPiecewise function);
    // mm per point.
    void Stretch(double millimetresPerPoint);
    // Adds d metres to every point; returns the point count.
    std::uint64_t Offset(double d);

    // Point steps in cm: "мин.: … макс.: …  ср.: … мед.: … дисп.: …".
    std::wstring GetStepStatisticsText() const;
};
