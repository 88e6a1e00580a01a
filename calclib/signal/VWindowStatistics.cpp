// Window statistics of a parameter around every point, streamed along the ride.

#include "calclib/signal/VWindowStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <vector>

#include "baselib/numeric/RunningStatistics.h"
#include "baselib/strlib/VException.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/params/VWindowIndex.h"
#include "calclib/signal/ParameterStore.h"
#include "calclib/signal/VWindowFinder.h"

namespace
{

void RequireLoaded(bool loaded)
{
    if (!loaded)
        LOCATION_ERROR(PARAMETER_NOT_LOADED_TEXT);
}

void RequireSpeed(const VParameter& p, const VParameter& speed)
{
    RequireLoaded(speed.loaded);
    if (speed.GetCount() != p.GetCount())
        LOCATION_ERROR(PARAMETER_SIZE_MISMATCH_TEXT);
}

// Window length of the TIME_ forms at point i, m.
double SpeedWindow(const VParameter& speed, std::uint64_t i, double seconds)
{
    return std::fabs(static_cast<double>(speed.GetItem(i)) * seconds * 1000 / 3600);
}

// The mean of p over [a, b] (a <= b < count) from the exact sum of its window index; NaN when a value in the window is
// not finite: no sum of finite floats leaves the doubles.
double WindowMean(VParameter& p, std::uint64_t a, std::uint64_t b)
{
    const double sum = p.GetWindowIndex().Sum(p.GetValues(), a, b);
    if (!std::isfinite(sum))
        return std::numeric_limits<double>::quiet_NaN();
    return sum / static_cast<double>(b - a + 1);
}

// The mean of a parameter over [a, b] under the rules of VParameter::GetMean (0 unless a < b < count and
// the range lies within the non-zero range).
class VWindowMean
{
public:
    explicit VWindowMean(VParameter& p) : p(p), first(p.GetFirstNonZeroIndex()), last(p.GetLastNonZeroIndex()) {}

    double operator()(std::uint64_t a, std::uint64_t b)
    {
        if (!(a < b && b < p.GetCount()) || a < first || b > last)
            return 0;
        return WindowMean(p, a, b);
    }

private:
    VParameter& p;
    std::uint64_t first;
    std::uint64_t last;
};

// The smallest key of p's values over [a, b) from its window index: the value, its negation (the largest value) or
// its magnitude. Keys that are not numbers take no part; empty when [a, b) holds no number.
struct ValueKey
{
    static std::optional<double> Smallest(VWindowIndex& index, std::span<const float> values, std::uint64_t a,
                                          std::uint64_t b)
    {
        return index.Smallest(values, a, b);
    }
};

struct NegatedKey
{
    static std::optional<double> Smallest(VWindowIndex& index, std::span<const float> values, std::uint64_t a,
                                          std::uint64_t b)
    {
        const std::optional<float> largest = index.Largest(values, a, b);
        return largest ? std::optional<double>(-static_cast<double>(*largest)) : std::nullopt;
    }
};

struct AbsKey
{
    static std::optional<double> Smallest(VWindowIndex& index, std::span<const float> values, std::uint64_t a,
                                          std::uint64_t b)
    {
        return index.SmallestMagnitude(values, a, b);
    }
};

template <typename KeyOf> std::optional<double> SmallestKey(VParameter& p, std::uint64_t a, std::uint64_t b)
{
    if (a >= b)
        return std::nullopt;
    return KeyOf::Smallest(p.GetWindowIndex(), p.GetValues(), a, b - 1);
}

// Largest minus smallest of p's values over [a, b); empty when [a, b) holds no number.
std::optional<double> RangeOf(VParameter& p, std::uint64_t a, std::uint64_t b)
{
    const std::optional<double> smallest = SmallestKey<ValueKey>(p, a, b);
    const std::optional<double> negatedLargest = SmallestKey<NegatedKey>(p, a, b);
    if (!smallest || !negatedLargest)
        return std::nullopt;
    return -*negatedLargest - *smallest;
}

// The window ends of point i: the indexes of c_i - w/2 and c_i + w/2 found without clamping (by position
// around the point where the coordinate goes back). Valid when both are points of the ride and of the
// parameter.
struct VWindowEnds
{
    std::uint64_t b = BAD_INDEX;
    std::uint64_t e = BAD_INDEX;
    bool valid = false;
};

VWindowEnds WindowAround(const VWindowFinder& finder, const VAbsCoordData& coords, std::uint64_t count, std::uint64_t i,
                         double w)
{
    const double x = coords.GetItem(i);
    VWindowEnds ends;
    ends.b = finder.Start(i, x - w / 2, x + w / 2, VClamp::Off);
    ends.e = finder.End(i, x - w / 2, x + w / 2, VClamp::Off);
    ends.valid = ends.b < count && ends.e < count && ends.b < coords.GetCount() && ends.e < coords.GetCount();
    return ends;
}

// The points of [head, tail) that the parameter has.
VWindowSpan CutTo(VWindowSpan span, std::uint64_t count)
{
    return {std::min(span.head, count), std::min(span.tail, count)};
}

// The points over which the functions of [first, last) run: none for a parameter without a non-zero value.
struct VNonZeroRange
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

VNonZeroRange NonZeroRange(VParameter& p, const VAbsCoordData& coords)
{
    const std::uint64_t first = p.GetFirstNonZeroIndex();
    const std::uint64_t last = p.GetLastNonZeroIndex();
    if (first >= p.GetCount() || last >= p.GetCount())
        return {};
    // Points without a coordinate have no window.
    return {first, std::min(last, coords.GetCount())};
}

void SetFromWindow(VParameter& result, std::uint64_t i, const VParameter& p, const VWindowEnds& ends)
{
    result.SetCorrupt(i, p.GetCorruptCount(ends.b, ends.e) > 0);
}

// The smallest key over [b, e) for the MIN forms, each point's flag from its window.
template <typename KeyOf>
void CalcSmallest(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords, double emptyValue)
{
    RequireParameterInput(p, result);
    const VNonZeroRange range = NonZeroRange(p, coords);
    const VWindowFinder finder(coords);
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const VWindowEnds ends = WindowAround(finder, coords, p.GetCount(), i, w);
        if (!ends.valid)
            continue;
        SetFromWindow(result, i, p, ends);
        if (ends.b >= ends.e)
        {
            StoreParameterValue(result, i, emptyValue);
            continue;
        }
        const std::optional<double> smallest = SmallestKey<KeyOf>(p, ends.b, ends.e);
        StoreParameterValue(result, i, smallest ? *smallest : emptyValue);
    }
    result.ResetCaches();
}

// The points of [b, e] with |c_j - centre| <= half, on ascending coordinates. The test holds on one run of
// them; both searches use that very test, so the run is the one a point-by-point pass would take.
VWindowSpan CloseToCentre(std::span<const double> c, std::uint64_t b, std::uint64_t e, double centre, double half)
{
    const auto from = c.begin() + static_cast<std::ptrdiff_t>(b);
    const auto to = c.begin() + static_cast<std::ptrdiff_t>(e) + 1;
    const auto lo =
        std::partition_point(from, to, [&](double cj) { return cj - centre < 0 && std::fabs(cj - centre) > half; });
    const auto hi =
        std::partition_point(lo, to, [&](double cj) { return !(cj - centre > 0 && std::fabs(cj - centre) > half); });
    return {static_cast<std::uint64_t>(lo - c.begin()), static_cast<std::uint64_t>(hi - c.begin())};
}

// A window [b, e] across a step back of the coordinate: its points around i within half of the centre.
VWindowSpan AroundInWindow(const VWindowFinder& finder, std::uint64_t i, std::uint64_t b, std::uint64_t e,
                           double centre, double half)
{
    const VWindowSpan around = finder.Within(i, centre - half, centre + half);
    return {std::max(around.head, b), std::min(around.tail, e + 1)};
}

// The deviation of [b, e] from its mean, streamed by the parameter's own sliding windows.
double DeviationOf(VParameter& p, VWindowMean& mean, std::uint64_t b, std::uint64_t e, double* windowMean = nullptr)
{
    const double m = mean(b, e);
    if (windowMean != nullptr)
        *windowMean = m;
    if (std::isnan(m))
        return m;
    return std::sqrt(p.GetVariance(b, e, m));
}

} // namespace

double AwmaLengthTable(double range)
{
    static constexpr std::array<std::array<double, 2>, 4> points{{{0, 50}, {30, 40}, {60, 20}, {500, 10}}};
    if (!(range >= points.front()[0] && range <= points.back()[0]))
        return 20;
    for (std::size_t k = 1; k < points.size(); ++k)
    {
        if (range <= points[k][0])
        {
            const auto& [x0, y0] = points[k - 1];
            const auto& [x1, y1] = points[k];
            return y0 + (y1 - y0) * (range - x0) / (x1 - x0);
        }
    }
    return points.back()[1];
}

void VWindowStatistics::CalcMean(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    RequireParameterInput(p, result);
    RequireLoaded(coords.loaded);
    const std::uint64_t n = std::min(p.GetCount(), coords.GetCount());
    const VWindowFinder finder(coords);
    // The running window is [head, tail): left bound inclusive, right bound exclusive. It runs within the
    // ascending stretch of the point: where the coordinate goes back it starts again.
    VWindowSpan stretch{0, finder.IsAscending() ? n : 0};
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        if (i >= stretch.tail)
        {
            stretch = CutTo(finder.StretchAround(i), n);
            head = tail = stretch.head;
        }
        const double x = coords.GetItem(i);
        while (tail < stretch.tail && coords.GetItem(tail) < x + w / 2)
            ++tail;
        while (head < i && head < tail && coords.GetItem(head) < x - w / 2)
            ++head;
        VWindowSpan window{head, tail};
        // A window that meets a step back of the coordinate goes on across it while the points lie within.
        if (!finder.IsAscending())
        {
            const double high = std::nextafter(x + w / 2, -std::numeric_limits<double>::infinity());
            const auto within = [&](std::uint64_t k)
            { return coords.GetItem(k) >= x - w / 2 && coords.GetItem(k) <= high; };
            if ((head == stretch.head && head > 0 && within(head - 1)) ||
                (tail == stretch.tail && tail < n && within(tail)))
                window = CutTo(finder.Within(i, x - w / 2, high), n);
        }
        if (window.head >= window.tail)
        {
            StoreParameterValue(result, i, std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        StoreParameterValue(result, i, WindowMean(p, window.head, window.tail - 1));
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcAwma(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    RequireParameterInput(p, result);
    const VNonZeroRange range = NonZeroRange(p, coords);
    const std::span<const float> values = p.GetValues();
    const std::span<const double> c = coords.GetValues();
    const VWindowFinder finder(coords);
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const double x = c[i];
        const std::uint64_t b = finder.Start(i, x - w / 2, x + w / 2, VClamp::Off);
        const std::uint64_t e = finder.End(i, x - w / 2, x + w / 2, VClamp::Off);
        if (b >= c.size() || e >= c.size())
            continue;
        if (!(b < e) || e >= values.size())
        {
            result.GetItem(i) = 0;
            result.SetCorrupt(i, true);
            continue;
        }
        result.SetCorrupt(i, p.GetCorruptCount(b, e) > 0);
        // A window of only non-numbers has no range: the table's fallback length.
        const double valueRange = RangeOf(p, b, e + 1).value_or(std::numeric_limits<double>::quiet_NaN());
        const double centre = (c[b] + c[e]) / 2;
        const double half = AwmaLengthTable(valueRange) / 2;
        const VWindowSpan averaged = finder.InStretchOf(i, b, e) ? CloseToCentre(c, b, e, centre, half)
                                                                 : AroundInWindow(finder, i, b, e, centre, half);
        if (averaged.head >= averaged.tail)
        {
            StoreParameterValue(result, i, std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        StoreParameterValue(result, i, WindowMean(p, averaged.head, averaged.tail - 1));
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcSko(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    RequireParameterInput(p, result);
    const VNonZeroRange range = NonZeroRange(p, coords);
    const VWindowFinder finder(coords);
    VWindowMean mean(p);
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const VWindowEnds ends = WindowAround(finder, coords, p.GetCount(), i, w);
        if (!ends.valid)
            continue;
        SetFromWindow(result, i, p, ends);
        StoreParameterValue(result, i, DeviationOf(p, mean, ends.b, ends.e));
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcSnr(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    RequireParameterInput(p, result);
    const VNonZeroRange range = NonZeroRange(p, coords);
    const VWindowFinder finder(coords);
    VWindowMean mean(p);
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const VWindowEnds ends = WindowAround(finder, coords, p.GetCount(), i, w);
        if (!ends.valid)
            continue;
        SetFromWindow(result, i, p, ends);
        double m = 0;
        const double s = DeviationOf(p, mean, ends.b, ends.e, &m);
        // A zero mean or a zero deviation has no ratio in decibels: Store marks the point.
        StoreParameterValue(result, i, 10 * std::log10(std::fabs(m) / s));
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcMedian(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    RequireParameterInput(p, result);
    const VNonZeroRange range = NonZeroRange(p, coords);
    const VWindowFinder finder(coords);
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const VWindowEnds ends = WindowAround(finder, coords, p.GetCount(), i, w);
        // A negative length turns the window round: no points, no median.
        if (!ends.valid || ends.e < ends.b)
            continue;
        SetFromWindow(result, i, p, ends);
        StoreParameterValue(result, i, p.GetMedian(ends.b, ends.e));
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcMin(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    CalcSmallest<ValueKey>(p, w, result, coords, 0);
}

void VWindowStatistics::CalcMinAbs(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    CalcSmallest<AbsKey>(p, w, result, coords, std::numeric_limits<float>::max());
}

void VWindowStatistics::CalcRange(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    RequireParameterInput(p, result);
    const std::uint64_t n = std::min(p.GetCount(), coords.GetCount());
    const VWindowFinder finder(coords);
    // The window is [head, tail), in order. It trails within the ascending stretch of the point: where the
    // coordinate goes back it starts again.
    VWindowSpan stretch{0, finder.IsAscending() ? n : 0};
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        if (i >= stretch.tail)
        {
            stretch = CutTo(finder.StretchAround(i), n);
            head = tail = stretch.head;
        }
        const double x = coords.GetItem(i);
        while (tail < stretch.tail && (head == tail || std::fabs(coords.GetItem(tail - 1) - x) < w / 2))
            ++tail;
        while (head < tail && coords.GetItem(tail - 1) - coords.GetItem(head) > w)
            ++head;
        StoreParameterValue(result, i, head == tail ? 0.0 : RangeOf(p, head, tail).value_or(0.0));
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcTimeMean(VParameter& p, double t, VParameter& result, const VAbsCoordData& coords,
                                     const VParameter& speed)
{
    RequireParameterInput(p, result);
    RequireSpeed(p, speed);
    const VNonZeroRange range = NonZeroRange(p, coords);
    const VWindowFinder finder(coords);
    VWindowMean mean(p);
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const double x = coords.GetItem(i);
        const double half = SpeedWindow(speed, i, t) / 2;
        StoreParameterValue(
            result, i,
            mean(finder.Start(i, x - half, x + half, VClamp::Off), finder.End(i, x - half, x + half, VClamp::Off)));
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcTimeSko(VParameter& p, double t, VParameter& result, const VAbsCoordData& coords,
                                    const VParameter& speed)
{
    RequireParameterInput(p, result);
    RequireSpeed(p, speed);
    // The deviation needs the whole ride's coordinates, one per point.
    if (!coords.loaded || coords.GetCount() != p.GetCount() || coords.GetCount() == 0)
        return;
    const VNonZeroRange range = NonZeroRange(p, coords);
    const VWindowFinder finder(coords);
    VWindowMean mean(p);
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const double x = coords.GetItem(i);
        const double half = SpeedWindow(speed, i, t) / 2;
        const std::uint64_t b = finder.Start(i, x - half, x + half, VClamp::Off);
        const std::uint64_t e = finder.End(i, x - half, x + half, VClamp::Off);
        const double m = mean(b, e);
        // The whole window must lie inside the ride: on a coordinate that goes back, both ends must be found.
        const bool whole = finder.IsAscending() ? !(half > x - coords.GetItem(0) || half > coords.GetLast() - x)
                                                : b < p.GetCount() && e < p.GetCount();
        if (!whole)
            continue;
        if (std::isnan(m))
        {
            StoreParameterValue(result, i, m);
            continue;
        }
        StoreParameterValue(result, i,
                            std::sqrt(p.GetVariance(finder.Start(i, x - half, x + half, VClamp::On),
                                                    finder.End(i, x - half, x + half, VClamp::On), m)));
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcTimeRange(VParameter& p, double t, VParameter& result, const VAbsCoordData& coords,
                                      const VParameter& speed)
{
    RequireParameterInput(p, result);
    RequireSpeed(p, speed);
    const VNonZeroRange range = NonZeroRange(p, coords);
    const VWindowFinder finder(coords);
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const VWindowEnds ends = WindowAround(finder, coords, p.GetCount(), i, SpeedWindow(speed, i, t));
        if (!ends.valid || ends.b >= ends.e)
            continue;
        StoreParameterValue(
            result, i, RangeOf(p, ends.b, ends.e).value_or(std::numeric_limits<double>::quiet_NaN()));
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcPicketSko(VParameter& p, VParameter& result, const VAbsCoordData& coords,
                                      const VPicketAtCoord& picketAt)
{
    RequireParameterInput(p, result);
    const VNonZeroRange range = NonZeroRange(p, coords);
    const VWindowFinder finder(coords);
    VWindowMean mean(p);
    // Picket start (m) → its deviation: each picket is computed once. Where the coordinate goes back a picket
    // is passed more than once, each pass with a window of its own: there the last window is kept instead.
    std::map<double, double> computed;
    VWindowEnds last;
    double lastDeviation = 0;
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const std::optional<VPicketSpan> picket = picketAt(coords.GetItem(i));
        if (!picket)
            continue;
        if (const auto known = computed.find(picket->start); known != computed.end())
        {
            StoreParameterValue(result, i, known->second);
            continue;
        }
        const std::uint64_t b = finder.Start(i, picket->start, picket->end, VClamp::Off);
        const std::uint64_t e = finder.End(i, picket->start, picket->end, VClamp::Off);
        if (b >= p.GetCount() || e >= p.GetCount() || b >= coords.GetCount() || e >= coords.GetCount())
            continue;
        if (finder.IsAscending() || !(last.valid && last.b == b && last.e == e))
        {
            last = {b, e, true};
            lastDeviation = DeviationOf(p, mean, b, e);
        }
        if (finder.IsAscending())
            computed.emplace(picket->start, lastDeviation);
        StoreParameterValue(result, i, lastDeviation);
    }
    result.ResetCaches();
}

void VWindowStatistics::CalcMeanOnAnpBase(VParameter& p, VParameter& result, const VAbsCoordData& coords,
                                          const VSpeedAtCoord& speedAt)
{
    RequireParameterInput(p, result);
    const VNonZeroRange range = NonZeroRange(p, coords);
    VWindowMean mean(p);
    const VWindowFinder finder(coords);
    const ANP_BASE base;
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const double x = coords.GetItem(i);
        const VWindowEnds ends = WindowAround(finder, coords, p.GetCount(), i, SmoothedBase(base, x, speedAt));
        if (!ends.valid)
            continue;
        SetFromWindow(result, i, p, ends);
        StoreParameterValue(result, i, mean(ends.b, ends.e));
    }
    result.ResetCaches();
}

double MeanOnStraights(const VParameter& p, const VAbsCoordData& coords, const VRadiusAtIndex& radiusAt)
{
    if (p.GetCount() != coords.GetCount())
        return 0;
    double sum = 0;
    std::uint64_t count = 0;
    for (std::uint64_t i = 0; i < p.GetCount(); ++i)
    {
        const double radius = radiusAt(i);
        if ((radius >= 1 && radius < 50000) || p.IsCorrupt(i))
            continue;
        sum += p.GetItem(i);
        ++count;
    }
    return count == 0 ? 0 : sum / static_cast<double>(count);
}

double CorrelationRange(const VParameter& p1, const VParameter& p2, std::uint64_t start, std::uint64_t shift,
                        std::uint64_t length)
{
    RequireLoaded(p1.loaded && p2.loaded);
    VCorrelationStat stat;
    for (std::uint64_t i = start; i < start + length; ++i)
    {
        const std::uint64_t j = shift + i - start;
        if (i >= p1.GetCount() || j >= p2.GetCount() || p1.IsCorrupt(i) || p2.IsCorrupt(j))
            continue;
        stat.Add(p1.GetItem(i), p2.GetItem(j));
    }
    return CorrelationCoefficient(stat);
}

double CorrelationWhole(const VParameter& p1, const VParameter& p2)
{
    if (p1.GetCount() != p2.GetCount())
        return 0;
    return CorrelationRange(p1, p2, 0, 0, p1.GetCount());
}

double CorrelationByCoordinate(VParameter& p1, const VAbsCoordData& x1, VParameter& p2, const VAbsCoordData& x2)
{
    if (!p1.loaded || !x1.loaded || !p2.loaded || !x2.loaded || x1.GetCount() == 0 || x2.GetCount() == 0)
        return 0;
    if (!(x1.GetItem(0) < x2.GetLast() && x2.GetItem(0) < x1.GetLast()))
        return 0;
    const std::uint64_t first1 = p1.GetFirstNonZeroIndex();
    const std::uint64_t last1 = p1.GetLastNonZeroIndex();
    const std::uint64_t first2 = p2.GetFirstNonZeroIndex();
    const std::uint64_t last2 = p2.GetLastNonZeroIndex();
    // A parameter of zeros, or one longer than its coordinates, has no span to match.
    if (last1 >= x1.GetCount() || last2 >= x2.GetCount() || first1 > last1 || first2 > last2)
        return 0;
    const double from = std::max(x2.GetItem(first2), x1.GetItem(first1));
    const double to = std::min(x2.GetItem(last2), x1.GetItem(last1));
    // Rides that overlap while their measured stretches do not have no pair to match.
    if (!(from < to))
        return 0;
    VCorrelationStat stat;
    const std::uint64_t end = x1.FindIndex(to, VClamp::On);
    for (std::uint64_t i = x1.FindIndex(from, VClamp::On); i <= end && i < p1.GetCount(); ++i)
    {
        const std::uint64_t d = x2.FindIndex(x1.GetItem(i), VClamp::On);
        if (d >= p2.GetCount() || p1.IsCorrupt(i) || p2.IsCorrupt(d))
            continue;
        stat.Add(p1.GetItem(i), p2.GetItem(d));
    }
    return CorrelationCoefficient(stat);
}
