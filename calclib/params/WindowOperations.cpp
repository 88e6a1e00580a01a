// Operations of a float parameter over windows of metres around a point.

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/numeric/VPiecewise.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VFindExtremum.h"
#include "calclib/signal/VFindWave.h"

namespace
{

// Used when the window table does not cover the amplitude of the values, m.
constexpr double DEFAULT_ADAPTIVE_WINDOW = 20.0;

} // namespace

// The factor 1000 / 3600 turns km/h into m/s, so the result is the metres covered in that time: 72
// km/h for 3 s gives 60. The absolute value keeps the length from going negative with the speed.
double VParameter::SpeedWindow(std::uint64_t i, double seconds, const VParameter& speed) const
{
    return std::fabs(static_cast<double>(speed.GetItem(i)) * seconds * 1000 / 3600);
}

// The length is the full width of the window, half on each side: 10 m around 100 m looks up 95 and
// 105. Neither index is checked here before GetMean receives it.
double VParameter::GetMeanAround(std::uint64_t i, double length, const VAbsCoordData& coords)
{
    const double x = coords.GetItem(i);
    return GetMean(coords.FindIndex(x - length / 2, VClamp::Off), coords.FindIndex(x + length / 2, VClamp::Off));
}

// The width follows the speed at point i alone; speeds elsewhere in the window play no part. At
// zero speed both ends look up the point's own coordinate.
double VParameter::GetMeanAroundBySpeed(std::uint64_t i, double seconds, const VAbsCoordData& coords,
                                        const VParameter& speed)
{
    return GetMeanAround(i, SpeedWindow(i, seconds, speed), coords);
}

double VParameter::GetDeviationFromMeanAround(std::uint64_t i, double length, const VAbsCoordData& coords)
{
    const double mean = GetMeanAround(i, length, coords);
    // A mean of exactly 0 gives 0 whatever the value at i, so 0 does not always say that the value
    // equals its mean.
    return mean == 0 ? 0 : GetItem(i) - mean;
}

double VParameter::GetMaxAround(std::uint64_t i, double length, const VAbsCoordData& coords) const
{
    // The ends are looked up with clamping on, unlike those of the mean and the range.
    const double x = coords.GetItem(i);
    return GetMax(coords.FindIndex(x - length / 2, VClamp::On), coords.FindIndex(x + length / 2, VClamp::On));
}

double VParameter::GetRangeAround(std::uint64_t i, double length, const VAbsCoordData& coords) const
{
    const double x = coords.GetItem(i);
    return GetRange(coords.FindIndex(x - length / 2, VClamp::Off), coords.FindIndex(x + length / 2, VClamp::Off));
}

double VParameter::GetRangeAroundBySpeed(std::uint64_t i, double seconds, const VAbsCoordData& coords,
                                         const VParameter& speed) const
{
    return GetRangeAround(i, SpeedWindow(i, seconds, speed), coords);
}

std::uint64_t VParameter::GetCorruptCountAround(std::uint64_t i, double length, const VAbsCoordData& coords) const
{
    const double x = coords.GetItem(i);
    return GetCorruptCount(coords.FindIndex(x - length / 2, VClamp::On), coords.FindIndex(x + length / 2, VClamp::On));
}

// The slope of the straight line between the two end points; values between them have no
// influence. Ends holding 2 at 100 m and 5 at 110 m give 0.3.
double VParameter::GetSlopeAround(std::uint64_t i, double length, const VAbsCoordData& coords) const
{
    const double x = coords.GetItem(i);
    const std::uint64_t s = coords.FindIndex(x - length / 2, VClamp::Off);
    const std::uint64_t e = coords.FindIndex(x + length / 2, VClamp::Off);
    // With s below e, checking e against the count bounds both indices. An empty window, as a
    // length of 0 makes, also ends here, before the division.
    if (!(s < e && e < GetCount()))
        return 0;
    return (static_cast<double>(GetItem(e)) - GetItem(s)) / (coords.GetItem(e) - coords.GetItem(s));
}

// Unlike GetSlopeAround, this takes the slope from the line equation over s to e, and both ends
// must pass IsInNonZeroRange.
double VParameter::GetSlopeAroundBySpeed(std::uint64_t i, double seconds, const VAbsCoordData& coords,
                                         const VParameter& speed)
{
    const double x = coords.GetItem(i);
    const double length = SpeedWindow(i, seconds, speed);
    const std::uint64_t s = coords.FindIndex(x - length / 2, VClamp::Off);
    const std::uint64_t e = coords.FindIndex(x + length / 2, VClamp::Off);
    if (!(s < e && IsInNonZeroRange(s) && IsInNonZeroRange(e)))
        return 0;
    return LineSlope(GetLineEquation(s, e, coords));
}

// Scans the points a to b, both included, for the steepest slope of either sign. The result is 0
// when each of them is skipped or a is above b.
double VParameter::GetMaxSlopeAround(std::uint64_t a, std::uint64_t b, double length, const VAbsCoordData& coords) const
{
    double largest = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        const double x = coords.GetItem(k);
        const std::uint64_t s1 = coords.FindIndex(x - length / 2, VClamp::On);
        const std::uint64_t e1 = coords.FindIndex(x + length / 2, VClamp::On);
        // One corrupt point anywhere in the window excludes the whole position, not just that
        // point.
        if (GetCorruptCount(s1, e1) > 0)
            continue;
        // A NaN slope leaves the maximum as it was, because std::max keeps its first argument when
        // the comparison fails.
        largest = std::max(largest, std::fabs(GetSlopeAround(k, length, coords)));
    }
    return largest;
}

// Here w is the reach to each side, not the full width that the other methods take as length.
double VParameter::GetSecondDifference(std::uint64_t i, double w, const VAbsCoordData& coords)
{
    const double x = coords.GetItem(i);
    const std::uint64_t s = coords.FindIndex(x - w, VClamp::Off);
    const std::uint64_t e = coords.FindIndex(x + w, VClamp::Off);
    if (!(s < e && IsInNonZeroRange(s) && IsInNonZeroRange(e)))
        return 0;
    // The divisor uses the nominal w, not the distances to the points found. Values 1, 2 and 5
    // with w = 2 give (1 - 4 + 5) / 4 = 0.5.
    return (static_cast<double>(GetItem(s)) - 2.0 * GetItem(i) + GetItem(e)) / (w * w);
}

// Fits a line to each half of the window, joins both at the centre point and returns the inverse
// radius of the circle through the centre and the outer ends of the lines.
double VParameter::GetCurvature(std::uint64_t i, double length, const VAbsCoordData& coords)
{
    const double x = coords.GetItem(i);
    const std::uint64_t s = coords.FindIndex(x - length / 2, VClamp::Off);
    const std::uint64_t e = coords.FindIndex(x + length / 2, VClamp::Off);
    if (!(s < e && IsInNonZeroRange(s) && IsInNonZeroRange(e)))
        return 0;
    const VPlanePoint centre{x, GetItem(i)};
    // Each half fit is moved parallel so that it passes through the centre point.
    auto throughCentre = [&centre](VLineEquation line)
    {
        // Only c changes, so the slope stays. With a = 1, b = -2 and centre (4, 3), c becomes 2,
        // and 4 - 6 + 2 = 0 puts the centre on the line.
        line.c = -line.a * centre.x - line.b * centre.y;
        return line;
    };
    const VLineEquation left = throughCentre(GetLineEquation(s, i, coords));
    const VLineEquation right = throughCentre(GetLineEquation(i, e, coords));
    // The outer points are taken from the moved lines, not from the values at s and e, so a single
    // outlying end value does not set the circle directly.
    const VPlanePoint p1{coords.GetItem(s), LineYAtX(left, coords.GetItem(s))};
    const VPlanePoint p3{coords.GetItem(e), LineYAtX(right, coords.GetItem(e))};
    // Straight track: the three points lie on one line, a circle of infinite radius. The test is the circle
    // routine's own (twice this cross product is its divisor), so whatever passes it has a finite radius.
    const double cross = (p3.y - centre.y) * (centre.x - p1.x) - (p3.x - centre.x) * (centre.y - p1.y);
    if (cross == 0.0)
        return 0;
    return 1.0 / CircleByThreePoints(p1, centre, p3).radius;
}

double VParameter::GetDeflection(std::uint64_t i, double length, const VAbsCoordData& coords) const
{
    const double x = coords.GetItem(i);
    const std::uint64_t s = coords.FindIndex(x - length / 2, VClamp::Off);
    const std::uint64_t e = coords.FindIndex(x + length / 2, VClamp::Off);
    // The chord needs both ends within the coordinates, so each index is checked on its own; no
    // order between them is required here.
    if (s >= coords.GetCount() || e >= coords.GetCount())
        return 0;
    const VLineEquation chord = GetChord(s, e, coords);
    // Positive above the chord: the line of a level chord comes with the other orientation.
    const double side = chord.b < 0 ? -1.0 : 1.0;
    // Dividing by the norm of (a, b) gives the perpendicular distance, not the vertical gap. For a
    // level chord at 1 and a value of 3, both (0, 1, -1) and (0, -1, 1) give 2.
    return side * (chord.a * x + chord.b * GetItem(i) + chord.c) / std::sqrt(chord.a * chord.a + chord.b * chord.b);
}

// The spread is measured about the mean the caller passes, which this method does not compute or
// check.
double VParameter::GetStdDevAround(std::uint64_t i, double length, const VAbsCoordData& coords, double mean) const
{
    const std::uint64_t n = coords.GetCount();
    // An index found in the coordinates is used on the values, so both series must have the same
    // count.
    if (!coords.loaded || n != GetCount() || n == 0)
        return 0;
    const double x = coords.GetItem(i);
    const double half = length / 2;
    // The whole window must lie inside the ride.
    if (half > x - coords.GetItem(0) || half > coords.GetLast() - x)
        return 0;
    return std::sqrt(GetVariance(coords.FindIndex(x - half, VClamp::On), coords.FindIndex(x + half, VClamp::On), mean));
}

double VParameter::GetStdDevAroundBySpeed(std::uint64_t i, double seconds, const VAbsCoordData& coords,
                                          const VParameter& speed)
{
    const double length = SpeedWindow(i, seconds, speed);
    // The mean is taken with the same length as the deviation, so it must be computed first and
    // from the same speed window.
    const double mean = GetMeanAround(i, length, coords);
    return GetStdDevAround(i, length, coords, mean);
}

// Works in two passes: the window of the given length yields the amplitude, which picks an
// effective width from the table, and the mean is taken over the points within that width.
VPoint VParameter::GetAdaptiveMeanPoint(std::uint64_t i, double length, const VAbsCoordData& coords,
                                        std::span<const double> table) const
{
    VPoint result;
    // The coordinate of the result is the index i, not metres.
    result.coord = static_cast<double>(i);
    const double x = coords.GetItem(i);
    const std::uint64_t s = coords.FindIndex(x - length / 2, VClamp::Off);
    const std::uint64_t e = coords.FindIndex(x + length / 2, VClamp::Off);
    if (!(s < e && e < GetCount()))
    {
        result.corrupt = 1;
        return result;
    }
    // Corruption is counted over the whole of s to e, even where the effective window is narrower.
    // It only marks the result; corrupt points still enter the mean.
    const bool corrupt = GetCorruptCount(s, e) > 0;
    // A NaN at s makes the amplitude NaN; one after it takes no part.
    const double smallest = GetMin(s, e + 1);
    const double largest = GetMax(s, e + 1);
    // The effective window is centred midway between the end points found, which need not be x:
    // ends at 90 and 112 give 101.
    const double centre = (coords.GetItem(s) + coords.GetItem(e)) / 2;
    // The table's (amplitude, length) points, the function not extended past the first and the last.
    std::vector<VPlanePoint> points;
    // Entries are read in pairs, so an odd last one is ignored: five entries make two points.
    for (std::size_t k = 0; k + 1 < table.size(); k += 2)
        points.push_back(VPlanePoint{table[k], table[k + 1]});
    VPiecewise windowByAmplitude;
    windowByAmplitude.FitSamples(points, VPiecewiseBounds::Bounded);
    const double amplitude = largest - smallest;
    const double half =
        (windowByAmplitude.Covers(amplitude) ? windowByAmplitude.ValueAt(amplitude) : DEFAULT_ADAPTIVE_WINDOW) / 2;
    double weighted = 0;
    double weights = 0;
    // The sum runs only from s to e, so an effective width larger than that window cannot widen
    // it.
    for (std::uint64_t k = s; k <= e; ++k)
    {
        if (std::fabs(coords.GetItem(k) - centre) <= half)
        {
            weighted += GetItem(k);
            weights += 1;
        }
    }
    // NaN when no point lies within the effective window.
    result.value = weighted / weights;
    result.corrupt = corrupt ? 1 : 0;
    return result;
}

// Passes the window's points through the extremum search, its extremums through the wave search,
// and keeps the wave with the greatest height. The result is null when no wave comes out.
VWavePtr VParameter::GetLargestWaveAround(std::uint64_t i, double length, const VAbsCoordData& coords,
                                          double extremumWindow, double waveLength) const
{
    const double x = coords.GetItem(i);
    const std::uint64_t s = coords.FindIndex(x - length / 2, VClamp::On);
    const std::uint64_t e = coords.FindIndex(x + length / 2, VClamp::On);
    VFindExtremum extremums(extremumWindow, length / 2);
    VFindWave waves(waveLength, 0, VFindWave::CHECK_INTERMEDIATE);
    // The indices come from the coordinates, so the second test stops the loop where the values
    // end.
    for (std::uint64_t k = s; k <= e && k < GetCount(); ++k)
    {
        VPoint point;
        point.coord = coords.GetItem(k);
        point.value = GetItem(k);
        point.corrupt = IsCorrupt(k) ? 1 : 0;
        extremums.Put(point);
    }
    // Extremums are read only after the last point is in and both calls are made; the wave search
    // below follows the same order.
    extremums.Clear();
    extremums.Flush();
    for (; !extremums.IsEmpty(); extremums.Pop())
        waves.Put(extremums.Front());
    waves.Clear();
    waves.Flush();
    VWavePtr largest;
    for (; !waves.IsEmpty(); waves.Pop())
    {
        const VWavePtr& wave = waves.Front();
        // Height is the absolute difference, so a fall from 3 to -4 (7) beats a rise from 1 to 6
        // (5). The strict comparison keeps the earlier of two equal waves.
        if (!largest ||
            std::fabs(wave->second.value - wave->first.value) > std::fabs(largest->second.value - largest->first.value))
            largest = wave;
    }
    return largest;
}
