/*
 * Turns coordinates into point indices and corrects the coordinates in place. The lookups by
 * coordinate all end in one search, FindIndexIn, which relies on ascending values; FindStepBack
 * finds where that order breaks. A correction changes what later lookups return, so indices found
 * earlier should not be matched to the new coordinates.
 */
#include "calclib/params/VAbsCoordData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <sstream>

#include "calclib/params/ValueAccumulator.h"

std::uint64_t VAbsCoordData::FindIndex(double x, VClamp clamp) const
{
    // Tested first, as size() - 1 would wrap around on an empty array.
    if (values.empty())
        return BAD_INDEX;
    return FindIndexIn(x, clamp, 0, values.size() - 1);
}

std::uint64_t VAbsCoordData::FindIndexIn(double x, VClamp clamp, std::uint64_t first, std::uint64_t last) const
{
    const std::span<const double> c = values;
    // A NaN x passes both tests and then fails the loop's condition, so it gives BAD_INDEX even
    // with clamp.
    if (clamp == VClamp::On)
    {
        if (c[first] >= x)
            return first;
        if (x >= c[last])
            return last;
    }
    std::uint64_t lo = first;
    std::uint64_t hi = last;
    std::uint64_t result = BAD_INDEX;
    bool bisect = false;
    // The bracket c[lo] <= x <= c[hi] keeps the probe inside [lo, hi], so neither bound crosses the other. An
    // interpolation probe that leaves more than half of the bracket (uneven coordinates) is followed by a
    // bisection, so that the search stays logarithmic whatever the coordinates.
    while (c[lo] <= x && c[hi] >= x)
    {
        if (c[lo] == x)
            return lo;
        if (c[hi] == x)
            return hi;
        const std::uint64_t span = hi - lo;
        std::uint64_t probe = lo + span / 2;
        if (!bisect)
        {
            // The equality tests above leave c[lo] < x < c[hi], so the divisor is not zero. For 0,
            // 10, 20, 30 and x = 12 the position is 3 * 12 / 30 = 1.2 and the probe 1; lo becomes
            // 2, c[2] > x ends the loop, and 1 is returned.
            const double position = static_cast<double>(lo) + static_cast<double>(span) * (x - c[lo]) / (c[hi] - c[lo]);
            // Not a number only for infinite coordinates.
            if (position >= static_cast<double>(lo) && position <= static_cast<double>(hi))
                probe = static_cast<std::uint64_t>(position);
        }
        result = probe;
        if (x > c[probe])
            lo = probe + 1;
        else if (x < c[probe])
            hi = probe - 1;
        else
            return probe;
        // After a bisection the next probe interpolates again. From a span of 100, an
        // interpolation that leaves 80 makes the next probe a bisection.
        bisect = !bisect && hi - lo > span / 2;
    }
    return result;
}

std::uint64_t VAbsCoordData::FindStepBack(double tolerance) const
{
    double highest = -std::numeric_limits<double>::infinity();
    for (std::uint64_t i = 0; i < values.size(); ++i)
    {
        // Compared with the highest point so far, not the previous one, so small steps back add
        // up: 10, 9.6, 9.2 with tolerance 0.5 gives index 2.
        if (values[i] < highest - tolerance)
            return i;
        highest = std::max(highest, std::isnan(values[i]) ? highest : values[i]);
    }
    return BAD_INDEX;
}

std::uint64_t VAbsCoordData::FindIndexBefore(double x, VClamp clamp) const
{
    const std::uint64_t i = FindIndex(x, clamp);
    if (i >= GetCount())
        return BAD_INDEX;
    // The search may stop on either side of x or on x itself, so a point not below x is followed
    // by one step back. This needs distinct neighbouring coordinates.
    if (x > values[i])
        return i;
    if (i > 0)
        return i - 1;
    // No point lies below x here; with clamp the first point stands in for it.
    return clamp == VClamp::On ? 0 : BAD_INDEX;
}

std::uint64_t VAbsCoordData::FindIndexAfter(double x, VClamp clamp) const
{
    const std::uint64_t n = GetCount();
    const std::uint64_t i = FindIndex(x, clamp);
    if (i >= n)
        return BAD_INDEX;
    // Mirrors FindIndexBefore: a point at or below x is followed by one step forward, and past the
    // end the clamp gives the last point.
    if (values[i] > x)
        return i;
    if (i + 1 < n)
        return i + 1;
    return clamp == VClamp::On ? n - 1 : BAD_INDEX;
}

zel::interval<std::uint64_t> VAbsCoordData::GetIndexRange(double centre, double length, VClamp clamp) const
{
    // Each end is looked up on its own, so without clamp one may be BAD_INDEX alone. An end may
    // also lie just outside the window: for 0, 10, 20, 30, centre 15 and length 6, both ends are
    // index 1.
    return zel::interval<std::uint64_t>(FindIndex(centre - length / 2, clamp), FindIndex(centre + length / 2, clamp),
                                        true, true);
}

bool VAbsCoordData::MapIndex(std::uint64_t& index, const VAbsCoordData& other) const
{
    if (index >= other.GetCount())
        return false;
    const double x = other.values[index];
    // Coordinates outside this ride are refused here, so the clamp below never cuts one to an end.
    if (x < GetItem(0) || x > GetLast())
        return false;
    index = FindIndex(x, VClamp::On);
    return true;
}

double VAbsCoordData::GetMeanStep() const
{
    const std::uint64_t n = GetCount();
    return (GetLast() - GetItem(0)) / static_cast<double>(n - 1);
}

double VAbsCoordData::GetMeanStepOfDifferences() const
{
    const std::uint64_t n = GetCount();
    double sum = 0;
    for (std::uint64_t i = 1; i < n; ++i)
        sum += values[i] - values[i - 1];
    // The count is unsigned, so n - 1 would wrap for no points; 0 / 0 gives NaN instead, as for
    // one point.
    return sum / static_cast<double>(n == 0 ? 0 : n - 1);
}

double VAbsCoordData::GetMeanStepBetween(std::uint64_t a, std::uint64_t b) const
{
    if (!(a < b && b < GetCount()))
        return 0;
    double sum = 0;
    for (std::uint64_t k = a; k < b; ++k)
        sum += values[k + 1] - values[k];
    return sum / static_cast<double>(b - a);
}

void VAbsCoordData::CorrectLinear(double shift, double stretchPerMille)
{
    const std::uint64_t n = GetCount();
    if (n < 2)
        return;
    // Computed before the loop, which moves both end points. A mean step of 0.5 m and 2 per mille
    // give 0.001 m per point, so point 1000 moves 1 m besides the shift.
    const double k = (values[n - 1] - values[0]) / static_cast<double>(n - 1) * stretchPerMille / 1000;
    for (std::uint64_t i = 0; i < n; ++i)
        values[i] += static_cast<double>(i) * k + shift;
}

void VAbsCoordData::SubtractLine(const VLineEquation& line)
{
    if (GetCount() < 2)
        return;
    for (double& c : values)
        c -= LineYAtX(line, c);
}

void VAbsCoordData::SubtractPiecewise(VPiecewise function)
{
    if (GetCount() < 2)
        return;
    for (double& c : values)
        c -= function.ValueAt(c);
}

void VAbsCoordData::Stretch(double millimetresPerPoint)
{
    // Grows with the index, not the coordinate: the first point stays, and 2 mm per point moves
    // point 500 by 1 m.
    for (std::uint64_t i = 0; i < values.size(); ++i)
        values[i] += static_cast<double>(i) * millimetresPerPoint / 1000;
}

std::uint64_t VAbsCoordData::Offset(double d)
{
    for (double& c : values)
        c += d;
    return GetCount();
}

std::wstring VAbsCoordData::GetStepStatisticsText() const
{
    VValueAccumulator steps;
    for (std::uint64_t i = 1; i < values.size(); ++i)
        steps.Add((values[i] - values[i - 1]) * 100);
    std::wostringstream text;
    text << L"мин.: " << steps.Min() << L" макс.: " << steps.Max() << L"  ср.: "
         << steps.Sum() / static_cast<double>(steps.Count()) << L" мед.: " << steps.Median() << L" дисп.: "
         << steps.Variance();
    return text.str();
}
