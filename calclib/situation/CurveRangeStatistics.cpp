/*
 * Reduces a range of frames, or of series offsets, to one figure such as a mean, an extreme, a
 * spread or a share of corrupt frames. IsValid decides which frames count, and End cuts the range
 * to the values present. Ranges that run past the data are treated in three ways: the value
 * functions shorten them, the percentage functions count the absent frames as corrupt, and the
 * series functions return 0.
 */
#include "calclib/situation/CurveRangeStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/VParameter.h"

namespace
{

// Without a mask, or past the end of a shorter one, a frame counts as valid. The null test must
// come first, since the size is read through the same pointer.
bool IsValid(const VParameter& p, std::uint64_t i)
{
    return p.GetMask() == nullptr || i >= p.GetMask()->size() || !p.IsCorrupt(i);
}

// Keeps the loops from reading past the last value. If from lies beyond the result, the loop does
// not run and the caller's empty result applies.
std::uint64_t End(const VParameter& p, std::uint64_t to)
{
    return std::min(to, p.GetCount());
}

} // namespace

bool EnsureParameterLoaded(VDataSet& dataSet, std::int32_t code)
{
    return dataSet.IsLoaded(code) || dataSet.Load(code);
}

// The load check stands first so that GetParameter is not called for a code that failed to load.
bool HasParameterData(VDataSet& dataSet, std::int32_t code)
{
    return EnsureParameterLoaded(dataSet, code) && dataSet.GetParameter(code).GetCount() > 0;
}

double RangeMean(const VParameter& p, std::uint64_t from, std::uint64_t to, double fallback)
{
    double sum = 0;
    std::uint64_t count = 0;
    // With values 2, corrupt, 4 the sum 6 is divided by 2, giving 3.
    for (std::uint64_t i = from; i < End(p, to); ++i)
        if (IsValid(p, i))
        {
            sum += p.GetItem(i);
            ++count;
        }
    return count == 0 ? fallback : sum / static_cast<double>(count);
}

double RangeMin(const VParameter& p, std::uint64_t from, std::uint64_t to, double fallback)
{
    bool found = false;
    double result = 0;
    // The found flag lets the first valid value in whatever its size, so no starting limit is
    // needed.
    for (std::uint64_t i = from; i < End(p, to); ++i)
        if (IsValid(p, i) && (!found || p.GetItem(i) < result))
        {
            result = p.GetItem(i);
            found = true;
        }
    return found ? result : fallback;
}

// Values are rounded before they are compared, and a tie keeps the earlier frame: with one digit,
// 2.31 at frame 5 and 2.34 at frame 8 both become 2.3, and position stays 5. When no frame is
// valid, position is not written, so a caller that reads it must set it first.
double RangeMax(const VParameter& p, std::uint64_t from, std::uint64_t to, double fallback, int digits,
                std::uint64_t* position)
{
    bool found = false;
    double result = -static_cast<double>(std::numeric_limits<float>::max());
    for (std::uint64_t i = from; i < End(p, to); ++i)
    {
        if (!IsValid(p, i))
            continue;
        const double v = digits >= 0 ? RoundToDigits(p.GetItem(i), digits) : p.GetItem(i);
        if (v > result)
        {
            result = v;
            if (position != nullptr)
                *position = i;
        }
        found = true;
    }
    return found ? result : fallback;
}

// The mean comes from the caller and should cover the same frames. Values 1 and 3 about 2 give
// sqrt(2 / 1), about 1.41.
double RangeSampleSD(const VParameter& p, double mean, std::uint64_t from, std::uint64_t to)
{
    double sum = 0;
    std::uint64_t count = 0;
    for (std::uint64_t i = from; i < End(p, to); ++i)
        if (IsValid(p, i))
        {
            const double d = p.GetItem(i) - mean;
            sum += d * d;
            ++count;
        }
    return count <= 1 ? 0.0 : std::sqrt(sum / static_cast<double>(count - 1));
}

double RangeMeanAbsDiff(const VParameter& p, const VParameter& q, std::uint64_t from, std::uint64_t to)
{
    double sum = 0;
    std::uint64_t count = 0;
    // Stops at the shorter of the two parameters. The mask of q is not consulted.
    for (std::uint64_t i = from; i < std::min(End(p, to), q.GetCount()); ++i)
        if (IsValid(p, i))
        {
            sum += std::fabs(p.GetItem(i) - q.GetItem(i));
            ++count;
        }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

double RangeMaxAbsDiff(const VParameter& p, const VParameter& q, std::uint64_t from, std::uint64_t to)
{
    double result = 0;
    for (std::uint64_t i = from; i < std::min(End(p, to), q.GetCount()); ++i)
        if (IsValid(p, i))
            result = std::max(result, static_cast<double>(std::fabs(p.GetItem(i) - q.GetItem(i))));
    return result;
}

double RangeCorruptPercent(const VParameter& p, std::uint64_t from, std::uint64_t to)
{
    // Besides giving the empty result, this guard keeps the unsigned to - from in the divisor from
    // being zero or wrapping round.
    if (from >= to)
        return 100;
    std::uint64_t corrupt = 0;
    // The range is not shortened here: for [8, 12) over 10 clean values, frames 10 and 11 are
    // absent and the result is 50.
    for (std::uint64_t i = from; i < to; ++i)
        if (i >= p.GetCount() || !IsValid(p, i))
            ++corrupt;
    return 100.0 * static_cast<double>(corrupt) / static_cast<double>(to - from);
}

double RangeCorruptPercentOfPair(const VParameter& p, const VParameter& q, std::uint64_t from, std::uint64_t to)
{
    if (from >= to)
        return 100;
    std::uint64_t corrupt = 0;
    // The length tests are needed because IsValid accepts frames past the mask. A frame corrupt in
    // both parameters is counted once.
    for (std::uint64_t i = from; i < to; ++i)
        if (i >= p.GetCount() || i >= q.GetCount() || !IsValid(p, i) || !IsValid(q, i))
            ++corrupt;
    return 100.0 * static_cast<double>(corrupt) / static_cast<double>(to - from);
}

double SeriesMean(const std::vector<double>& series, std::uint64_t from, std::uint64_t to)
{
    // A range that leaves the series is refused as a whole: [8, 12) of 10 values gives 0, not the
    // mean of the last two.
    if (from >= to || to > series.size())
        return 0;
    double sum = 0;
    for (std::uint64_t i = from; i < to; ++i)
        sum += series[i];
    return sum / static_cast<double>(to - from);
}

double SeriesSD(const std::vector<double>& series, double mean, std::uint64_t from, std::uint64_t to)
{
    if (from >= to || to > series.size())
        return 0;
    double sum = 0;
    for (std::uint64_t i = from; i < to; ++i)
        sum += (series[i] - mean) * (series[i] - mean);
    // Values 1 and 3 about 2 give sqrt(2 / 3), about 0.82.
    return std::sqrt(sum / static_cast<double>(to - from + 1));
}
