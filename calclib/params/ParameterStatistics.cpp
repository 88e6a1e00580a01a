// Statistics of a float parameter over index ranges.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/VException.h"
#include "calclib/params/VParameter.h"
#include "calclib/params/VWindowWork.h"
#include "calclib/params/ValueAccumulator.h"

namespace
{
// x is the running extreme and y the new value. std::max keeps x when y is NaN, because the
// comparison is false; swapping the arguments would let the NaN in. Smaller relies on the same
// order.
double Larger(double x, double y)
{
    return std::max(x, y);
}

double Smaller(double x, double y)
{
    return std::min(x, y);
}

// Mean of the values of [a, b] that keep accepts, summed in T; 0 when none is. These point-by-point forms count
// their points in the window work as the window index does.
template <typename T, typename Keep>
T MeanWhere(const VParameter& parameter, std::uint64_t a, std::uint64_t b, Keep keep)
{
    VWindowWork::Add(b - a + 1);
    T sum = 0;
    std::uint64_t count = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        if (keep(k))
        {
            sum += parameter.GetItem(k);
            ++count;
        }
    }
    return count == 0 ? T{0} : sum / static_cast<T>(count);
}

// The extreme by pick of the values of [a, b] that keep accepts, starting from seed; 0 when none is.
template <typename T, typename Keep, typename Pick>
T ExtremeWhere(const VParameter& parameter, std::uint64_t a, std::uint64_t b, Keep keep, T seed, Pick pick)
{
    VWindowWork::Add(b - a + 1);
    bool any = false;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        if (keep(k))
        {
            seed = pick(seed, static_cast<T>(parameter.GetItem(k)));
            any = true;
        }
    }
    // The flag, not the seed, tells whether a value was accepted, so an empty choice gives 0 and
    // not the numeric limit used as seed.
    return any ? seed : T{0};
}

template <typename Keep> std::uint64_t CountWhere(std::uint64_t a, std::uint64_t b, Keep keep)
{
    VWindowWork::Add(b - a + 1);
    std::uint64_t count = 0;
    for (std::uint64_t k = a; k <= b; ++k)
        count += keep(k) ? 1 : 0;
    return count;
}

// The extreme of the non-zero range by get; 0 when every value is 0.
double OfNonZeroRange(VParameter& parameter, double (VParameter::*get)(std::uint64_t, std::uint64_t) const)
{
    const std::uint64_t first = parameter.GetFirstNonZeroIndex();
    const std::uint64_t last = parameter.GetLastNonZeroIndex();
    if (first >= parameter.GetCount() || last >= parameter.GetCount())
        return 0;
    return (parameter.*get)(first, last);
}
} // namespace

// end is exclusive, so the count itself is accepted; a caller with an inclusive last index passes
// b + 1.
void VParameter::RequireInside(std::uint64_t end) const
{
    if (end > GetCount())
        throw std::out_of_range("range past the values");
}

// The search runs once and its answer is kept, so the method cannot be const. An all-zero
// parameter stores BAD_INDEX, which has to differ from NOT_SEARCHED or it would be scanned again
// on every call. Once the values change, the kept answer holds only if it is reset to
// NOT_SEARCHED.
std::uint64_t VParameter::GetFirstNonZeroIndex()
{
    if (firstNonZero != NOT_SEARCHED)
        return firstNonZero;
    const auto found = std::find_if(values.begin(), values.end(), [](float v) { return v != 0.0f; });
    firstNonZero = found == values.end() ? BAD_INDEX : static_cast<std::uint64_t>(found - values.begin());
    return firstNonZero;
}

std::uint64_t VParameter::GetLastNonZeroIndex()
{
    if (lastNonZero != NOT_SEARCHED)
        return lastNonZero;
    // NaN counts as non-zero.
    const auto found = std::find_if(values.rbegin(), values.rend(), [](float v) { return v != 0.0f; });
    // For {0, 5, 0} the reverse search stops at the 5, rend - found is 2, and less 1 gives index
    // 1.
    lastNonZero = found == values.rend() ? BAD_INDEX : static_cast<std::uint64_t>(values.rend() - found) - 1;
    return lastNonZero;
}

// Zeros between the first and the last non-zero value are inside: in {0, 4, 0, 8, 0} the range is
// 1 to 3, index 2 included.
bool VParameter::IsInNonZeroRange(std::uint64_t i)
{
    return i < GetCount() && GetFirstNonZeroIndex() <= i && i <= GetLastNonZeroIndex();
}

// The range is inclusive. The result is 0 as soon as one end leaves the non-zero range; the part
// inside is not averaged. In {0, 4, 0, 8, 0} the mean of 1 to 3 is 12 / 3 = 4, the inner zero
// counted, while 0 to 3 gives 0. The corrupt mask plays no part.
double VParameter::GetMean(std::uint64_t a, std::uint64_t b)
{
    if (!ValidRange(a, b) || a < GetFirstNonZeroIndex() || b > GetLastNonZeroIndex())
        return 0;
    return windowIndex.Sum(values, a, b) / static_cast<double>(b - a + 1);
}

double VParameter::GetMeanAbs(std::uint64_t a, std::uint64_t b)
{
    if (!ValidRange(a, b) || a < GetFirstNonZeroIndex() || b > GetLastNonZeroIndex())
        return 0;
    return windowIndex.SumOfMagnitudes(values, a, b) / static_cast<double>(b - a + 1);
}

double VParameter::GetMeanOfNonZeroRange()
{
    if (GetCount() == 0)
        return 0;
    return GetMean(GetFirstNonZeroIndex(), GetLastNonZeroIndex());
}

// The divisor counts only the points that are not corrupt: four points, one of them corrupt, with
// a valid sum of 9 give 3. A wholly corrupt range gives 0.
double VParameter::GetMeanOfValid(std::uint64_t a, std::uint64_t b) const
{
    if (!ValidRange(a, b))
        return 0;
    const VCorruptMask* bits = mask.get();
    const std::uint64_t count = b - a + 1 - validWindows.CorruptCount(values, bits, a, b);
    return count == 0 ? 0 : validWindows.ValidSum(values, bits, a, b) / static_cast<double>(count);
}

// Differs from GetMeanOfValid in two ways: a range past the values throws, and the sum is narrowed
// to float before the division, so the last digits can differ from the double form.
float VParameter::GetMeanOfValidFloat(std::uint64_t a, std::uint64_t b) const
{
    if (b < a)
        return 0;
    RequireInside(b + 1);
    const VCorruptMask* bits = mask.get();
    const std::uint64_t count = b - a + 1 - validWindows.CorruptCount(values, bits, a, b);
    return count == 0 ? 0.0f
                      : static_cast<float>(validWindows.ValidSum(values, bits, a, b)) / static_cast<float>(count);
}

// b is exclusive here, unlike in the mean and valid-point methods, and becomes the inclusive b - 1
// for the window index. An empty or reversed range gives 0; one past the values throws.
double VParameter::GetMax(std::uint64_t a, std::uint64_t b) const
{
    if (GetCount() == 0 || a >= b)
        return 0;
    RequireInside(b);
    // A NaN at a seeds the maximum and stays; one after it takes no part.
    if (std::isnan(values[a]))
        return values[a];
    // The optional is read without a test because values[a] is known to be a number at this point.
    return *windowIndex.Largest(values, a, b - 1);
}

double VParameter::GetMin(std::uint64_t a, std::uint64_t b) const
{
    if (GetCount() == 0 || a >= b)
        return 0;
    RequireInside(b);
    if (std::isnan(values[a]))
        return values[a];
    return *windowIndex.Smallest(values, a, b - 1);
}

// Covers [a, b). The seed is the smallest positive normal float, so a range of zeros gives that
// number and not 0; only a parameter without values gives 0.
double VParameter::GetMaxAbs(std::uint64_t a, std::uint64_t b) const
{
    const double seed = std::numeric_limits<float>::min();
    if (GetCount() == 0)
        return 0;
    if (a >= b)
        return seed;
    RequireInside(b);
    const std::optional<float> smallest = windowIndex.Smallest(values, a, b - 1);
    if (!smallest)
        return seed;
    const float largest = *windowIndex.Largest(values, a, b - 1);
    // The largest magnitude sits at one of the two extremes: for {-7, 3} the candidates are 7 and
    // 3.
    return std::max({seed, std::fabs(static_cast<double>(*smallest)), std::fabs(static_cast<double>(largest))});
}

// Covers [a, b) as well; the largest float is the answer for an empty range.
double VParameter::GetMinAbs(std::uint64_t a, std::uint64_t b) const
{
    const double seed = std::numeric_limits<float>::max();
    if (GetCount() == 0)
        return 0;
    if (a >= b)
        return seed;
    RequireInside(b);
    return std::min<double>(seed, windowIndex.SmallestMagnitude(values, a, b - 1).value_or(seed));
}

// The strict comparison keeps the first of equal magnitudes, so {3, -5, 5} searched from index 0
// gives 1. Starting from -1 lets a zero be taken; an empty range, or one of NaN alone, gives a.
std::uint64_t VParameter::GetMaxAbsIndex(std::uint64_t a, std::uint64_t b) const
{
    std::uint64_t index = a;
    double best = -1;
    for (std::uint64_t k = a; k < b; ++k)
    {
        const double v = std::fabs(static_cast<double>(GetItem(k)));
        if (v > best)
        {
            best = v;
            index = k;
        }
    }
    return index;
}

double VParameter::GetMaxOfNonZeroRange()
{
    return OfNonZeroRange(*this, &VParameter::GetMax);
}

double VParameter::GetMinOfNonZeroRange()
{
    return OfNonZeroRange(*this, &VParameter::GetMin);
}

double VParameter::GetRange(std::uint64_t a, std::uint64_t b) const
{
    if (a >= GetCount() || b >= GetCount())
        return 0;
    return GetMax(a, b) - GetMin(a, b);
}

// The index is written only when a value is taken, so the caller has to give it a starting value.
// If a is corrupt and no other valid value is positive, the result is 0 and the index stays as it
// was.
double VParameter::GetMaxOfValid(std::uint64_t a, std::uint64_t b, std::uint64_t* index) const
{
    if (!ValidRange(a, b))
        return 0;
    // A valid point a seeds the maximum; otherwise it starts from 0 and only a positive value is taken.
    VWindowWork::Add(b - a + 1);
    double result = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        if (IsCorrupt(k))
            continue;
        const double v = GetItem(k);
        if (k == a || v > result)
        {
            result = v;
            if (index != nullptr)
                *index = k;
        }
    }
    return result;
}

// Starts from the lowest float, so negative values give their true maximum even when a is corrupt.
float VParameter::GetMaxOfValidFloat(std::uint64_t a, std::uint64_t b) const
{
    if (b < a)
        return 0;
    return ExtremeWhere(
        *this, a, b, [this](std::uint64_t k) { return !IsCorrupt(k); }, std::numeric_limits<float>::lowest(),
        [](float x, float y) { return std::max(x, y); });
}

// Mean square distance from the mean that the caller passes, divided by the number of points and
// not by one less.
double VParameter::GetVariance(std::uint64_t a, std::uint64_t b, double mean) const
{
    if (!ValidRange(a, b))
        return 0;
    return windowIndex.SumOfSquares(values, a, b, mean) / static_cast<double>(b - a + 1);
}

double VParameter::GetStdDev(std::uint64_t a, std::uint64_t b, double mean) const
{
    return std::sqrt(GetVariance(a, b, mean));
}

double VParameter::GetStdDev(double mean) const
{
    if (GetCount() == 0)
        return 0;
    return GetStdDev(0, GetCount() - 1, mean);
}

double VParameter::GetStdDevOfValid(std::uint64_t a, std::uint64_t b, double mean) const
{
    if (!ValidRange(a, b))
        return 0;
    const VCorruptMask* bits = mask.get();
    const std::uint64_t count = b - a + 1 - validWindows.CorruptCount(values, bits, a, b);
    if (count == 0)
        return 0;
    return std::sqrt(validWindows.ValidSquares(values, bits, a, b, mean) / static_cast<double>(count));
}

// A bad range throws here instead of giving 0. An even count takes one value, not the average of
// the middle two: four points ask for rank 2, a single point for rank 0.
double VParameter::GetMedian(std::uint64_t a, std::uint64_t b) const
{
    if (b < a || b >= GetCount())
        throw std::out_of_range("median range out of range");
    return windowIndex.ValueAtRank(values, a, b, (b - a + 1) / 2);
}

double VParameter::GetDifference(std::uint64_t a, std::uint64_t b) const
{
    if (a >= GetCount() || b >= GetCount())
        return 0;
    return static_cast<double>(GetItem(b)) - static_cast<double>(GetItem(a));
}

std::uint64_t VParameter::GetCorruptCount(std::uint64_t a, std::uint64_t b) const
{
    if (a >= GetCount() || b >= GetCount() || b < a)
        return 0;
    return validWindows.CorruptCount(values, mask.get(), a, b);
}

double VParameter::GetCorruptPercent(std::uint64_t a, std::uint64_t b) const
{
    if (!LoadedRange(a, b))
        return 0;
    return static_cast<double>(GetCorruptCount(a, b)) * 100 / static_cast<double>(b - a + 1);
}

int VParameter::GetSign() const
{
    const std::uint64_t n = GetCount();
    if (!loaded || n == 0)
        return 0;
    // Gives ten or more evenly spaced samples once there are ten values: 25 values give step 2 and
    // 13 samples. The lower bound of 1 serves shorter parameters, where a step of 0 would never
    // end the loop.
    const std::uint64_t step = std::max<std::uint64_t>(1, n / 10);
    double sum = 0;
    for (std::uint64_t k = 0; k < n; k += step)
        sum += values[k];
    return sum > 0 ? 1 : (sum < 0 ? -1 : 0);
}

double VParameter::GetCountIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const
{
    if (!LoadedRange(a, b))
        return 0;
    return static_cast<double>(CountWhere(a, b, predicate));
}

// Corrupt points take part unless the predicate turns them away. A result of 0 can also mean that
// no point passed.
double VParameter::GetMaxIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const
{
    if (!LoadedRange(a, b))
        return 0;
    return ExtremeWhere(*this, a, b, predicate, std::numeric_limits<double>::lowest(), Larger);
}

double VParameter::GetMinIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const
{
    if (!LoadedRange(a, b))
        return 0;
    return ExtremeWhere(*this, a, b, predicate, std::numeric_limits<double>::max(), Smaller);
}

double VParameter::GetMeanIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const
{
    if (!LoadedRange(a, b))
        return 0;
    return MeanWhere<double>(*this, a, b, predicate);
}

double VParameter::GetVarianceIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const
{
    if (!LoadedRange(a, b))
        return 0;
    VWindowWork::Add(b - a + 1);
    double mean = 0;
    double variance = 0;
    std::uint64_t count = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        if (!predicate(k))
            continue;
        const double x = GetItem(k);
        ++count;
        const auto n = static_cast<double>(count);
        // The mean has to be updated first, as the variance step uses the distance from the new
        // mean. For 2, 4, 6 the mean goes 2, 3, 4 and the variance 0, 1, then 4 / 2 + 2 * 1 / 3 =
        // 2.67, the same as dividing the squared distances, 8, by 3.
        mean = (mean * (n - 1) + x) / n;
        if (count >= 2)
            variance = (x - mean) * (x - mean) / (n - 1) + (n - 1) * variance / n;
    }
    return count == 0 ? 0 : variance;
}

double VParameter::GetPercentIf(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const
{
    if (!LoadedRange(a, b))
        return 0;
    return static_cast<double>(CountWhere(a, b, predicate)) * 100 / static_cast<double>(b - a + 1);
}

// The divisor is the points that are valid and pass the predicate, not the whole range as in
// GetPercentIf: of 10 points with 2 corrupt and 4 of the rest passing, 3 inside the interval give
// 75.
double VParameter::GetPercentInIntervalIf(std::uint64_t a, std::uint64_t b, const zel::interval<double>& interval,
                                          VIndexPredicate predicate) const
{
    if (!LoadedRange(a, b))
        return 0;
    VWindowWork::Add(b - a + 1);
    std::uint64_t passed = 0;
    std::uint64_t inside = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        if (IsCorrupt(k) || !predicate(k))
            continue;
        ++passed;
        inside += interval.contains(GetItem(k)) ? 1 : 0;
    }
    return passed == 0 ? 0 : static_cast<double>(inside) * 100 / static_cast<double>(passed);
}

VParameterStatistics VParameter::GetStatistics(std::uint64_t a, std::uint64_t b, VIndexPredicate predicate) const
{
    if (!LoadedRange(a, b))
        return {};
    VWindowWork::Add(b - a + 1);
    VValueAccumulator accumulator;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        if (predicate(k))
            accumulator.Add(GetItem(k));
    }
    if (accumulator.Count() == 0)
        return {};
    return VParameterStatistics{accumulator.Count(),  accumulator.Sum() / static_cast<double>(accumulator.Count()),
                                accumulator.Median(), accumulator.Max(),
                                accumulator.Min(),    accumulator.Variance()};
}

VDistribution VParameter::GetDistribution(std::uint64_t a, std::uint64_t b, double binWidth,
                                          const VAbsCoordData& coords, int digits) const
{
    if (!loaded)
        return {};
    const std::uint64_t n = coords.GetCount();
    const double defaultStep = (coords.GetLast() - coords.GetItem(0)) / static_cast<double>(n - 1);
    VStepHistogram histogram(binWidth);
    for (std::uint64_t i = a; i <= b; ++i)
    {
        // A value weighs as much as the distance from the previous point. The first and the last
        // point take the mean spacing instead; point 0 has no predecessor.
        const double step = (i > 0 && i + 1 < n) ? coords.GetItem(i) - coords.GetItem(i - 1) : defaultStep;
        if (IsCorrupt(i))
            continue;
        histogram.Add(RoundToDigits(GetItem(i), digits), step);
    }
    return histogram.Intervals();
}

// Least squares over the inclusive range with the coordinate as x; corrupt points are not skipped.
VLineEquation VParameter::GetLineEquation(std::uint64_t a, std::uint64_t b, const VAbsCoordData& coords) const
{
    if (!ValidRange(a, b))
        LOCATION_ERROR(L"Невозможно получить уравнение прямой");
    VRegressionWindow sums;
    for (std::uint64_t k = a; k <= b; ++k)
        sums.Add(VPlanePoint{coords.GetItem(k), GetItem(k)});
    return LinearRegressionLine(sums);
}

// Only the two end points shape the line. Both indices have to exist in the values and in coords.
VLineEquation VParameter::GetChord(std::uint64_t a, std::uint64_t b, const VAbsCoordData& coords) const
{
    return LineByTwoPoints(VPlanePoint{coords.GetItem(a), GetItem(a)}, VPlanePoint{coords.GetItem(b), GetItem(b)});
}
