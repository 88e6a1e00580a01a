// Point-wise, calculus, geometry and filter functions of a parameter along the ride.

#include "calclib/signal/VParameterFunctions.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <span>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/strlib/VException.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/HaarWavelet.h"
#include "calclib/signal/ParameterStore.h"
#include "calclib/signal/VFFTFilter.h"
#include "calclib/signal/VFIRFilter.h"
#include "calclib/signal/VPoint.h"

namespace
{

// Has to stay a power of two, because ThresholdBlock runs a Haar transform over blocks of this
// size; 1024 is 2^10.
constexpr std::size_t DWTF_BLOCK = 1024;

// The functions along the track also need the coordinate of every point.
void RequireInputAlong(const VParameter& p, const VParameter& result, const VAbsCoordData& coords)
{
    // The parameter and the result are checked first, then the coordinates, so the first failing
    // check decides which error is raised.
    RequireParameterInput(p, result);
    if (!coords.loaded)
        LOCATION_ERROR(PARAMETER_NOT_LOADED_TEXT);
    if (coords.GetCount() != p.GetCount())
        LOCATION_ERROR(PARAMETER_SIZE_MISMATCH_TEXT);
}

// The points a function of p runs over: [first, last] with last included, or none.
struct VNonZero
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool any = false;
};

// Finds the stretch that the functions below work on. An index that is not below the count means
// there is no non-zero value; any is then false, and the callers return without touching the
// result.
VNonZero NonZero(VParameter& p)
{
    VNonZero range;
    range.first = p.GetFirstNonZeroIndex();
    range.last = p.GetLastNonZeroIndex();
    range.any = range.first < p.GetCount() && range.last < p.GetCount();
    return range;
}

// Applies compute from the first to the last non-zero point, both included. Zeros inside the
// stretch are computed too, while points outside it keep what the result already held. Corrupt
// flags are added and not cleared.
template <typename Compute> void ForFirstToLast(VParameter& p, VParameter& result, Compute compute)
{
    const VNonZero range = NonZero(p);
    if (!range.any)
        return;
    for (std::uint64_t i = range.first; i <= range.last; ++i)
    {
        StoreParameterValue(result, i, compute(static_cast<double>(p.GetItem(i))));
        if (p.IsCorrupt(i))
            result.SetCorrupt(i, true);
    }
}

// Unlike ForFirstToLast this covers the zeros at both ends as well, so compute must give something
// sensible for 0.
template <typename Compute> void ForAll(VParameter& p, VParameter& result, Compute compute)
{
    for (std::uint64_t i = 0; i < p.GetCount(); ++i)
    {
        StoreParameterValue(result, i, compute(static_cast<double>(p.GetItem(i))));
        if (p.IsCorrupt(i))
            result.SetCorrupt(i, true);
    }
}

// Two inputs: nothing unless both are loaded; then all three counts must agree.
bool PairReady(const VParameter& p, const VParameter& q, const VParameter& result)
{
    if (!p.loaded || !q.loaded)
        return false;
    if (p.GetCount() != result.GetCount() || q.GetCount() != result.GetCount())
        LOCATION_ERROR(PARAMETER_SIZE_MISMATCH_TEXT);
    return true;
}

// Works on the overlap of the two non-zero stretches and leaves its end index out. Stretches 10 to
// 50 and 20 to 60 give the points 20 to 49; stretches that do not overlap give from > to, and
// nothing is written.
template <typename Combine> void CombineOverlap(VParameter& p, VParameter& q, VParameter& result, Combine combine)
{
    if (!PairReady(p, q, result))
        return;
    const VNonZero rp = NonZero(p);
    const VNonZero rq = NonZero(q);
    if (!rp.any || !rq.any)
        return;
    const std::uint64_t from = std::max(rp.first, rq.first);
    const std::uint64_t to = std::min(rp.last, rq.last);
    for (std::uint64_t i = from; i < to; ++i)
    {
        StoreParameterValue(result, i, combine(p.GetItem(i), q.GetItem(i)));
        if (p.IsCorrupt(i) || q.IsCorrupt(i))
            result.SetCorrupt(i, true);
    }
    result.ResetCaches();
}

// Running sums of (c, v) over a window, each with Neumaier compensation.
class VCompensatedSum
{
public:
    void Add(double x)
    {
        const double t = sum + x;
        // The rounding error is recovered by starting from the larger of the two terms, as it is
        // the smaller one that loses digits. Adding 1 to 1e16 leaves t at 1e16, and (sum - t) + x
        // puts the lost 1 into compensation. Compiler options that reorder floating-point
        // arithmetic would reduce this to 0.
        compensation += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
    double Value() const { return sum + compensation; }

private:
    double sum = 0;
    double compensation = 0;
};

// The mean of an inclusive index range under the rules of VParameter::GetMean (0 unless b < e < count and
// [b, e] lies within [first, last]), with a sum that slides along as the ranges move forward. A value that is
// not finite in the range makes the mean NaN.
class VForwardMean
{
public:
    // Keeps a view of the values and no copy, so the parameter must outlive this object and its
    // storage must not be reallocated meanwhile.
    VForwardMean(const VParameter& p, const VNonZero& range) : values(p.GetValues()), range(range) {}

    double operator()(std::uint64_t b, std::uint64_t e)
    {
        if (!(b < e && e < values.size()) || !range.any || b < range.first || e > range.last)
            return 0;
        // A bound that moves back cannot be followed by sliding, so the sum starts afresh from the
        // single value at b. As long as both bounds only move forward, each value is added once
        // and removed at most once, whatever the window length.
        if (!built || b < start || e < end)
        {
            sum = VCompensatedSum();
            nonFinite = 0;
            start = end = b;
            Add(b, 1);
            built = true;
        }
        // The end has to move before the start. Going from [3, 5] to [8, 10] adds 6 to 10 and then
        // removes 3 to 7; in the other order the start would pass the end and remove values that
        // were never added.
        while (end < e)
            Add(++end, 1);
        while (start < b)
            Add(start++, -1);
        if (nonFinite > 0)
            return std::numeric_limits<double>::quiet_NaN();
        return sum.Value() / static_cast<double>(end - start + 1);
    }

private:
    void Add(std::uint64_t k, int sign)
    {
        // Infinities and NaNs are counted instead of summed, because subtracting one later would
        // not restore the sum. Once the last of them has left the range, the mean is usable again.
        const float v = values[k];
        if (!std::isfinite(v))
            nonFinite += sign;
        else
            sum.Add(sign * static_cast<double>(v));
    }

    std::span<const float> values;
    VNonZero range;
    VCompensatedSum sum;
    std::int64_t nonFinite = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool built = false;
};

struct VEnds
{
    std::uint64_t b = BAD_INDEX;
    std::uint64_t e = BAD_INDEX;
};

// For a point at 100 and w = 10 the ends are sought at 95 and 105. Clamping is off, so an end past
// the ride yields an index that callers have to check against the count before using it.
VEnds WindowEnds(const VAbsCoordData& coords, std::uint64_t i, double w)
{
    const double x = coords.GetItem(i);
    return {coords.FindIndex(x - w / 2, VClamp::Off), coords.FindIndex(x + w / 2, VClamp::Off)};
}

// A windowed value of every point from the first to the last non-zero one (the last left out), corrupt where the
// window holds a corrupt point.
template <typename Method>
void ForAlongWithWindow(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords, Method method)
{
    RequireInputAlong(p, result, coords);
    const VNonZero range = NonZero(p);
    if (!range.any)
        return;
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        // The value is stored even when the window holds a corrupt point; the flag set next is
        // what tells readers so.
        StoreParameterValue(result, i, (p.*method)(i, w, coords));
        if (p.GetCorruptCountAround(i, w, coords) > 0)
            result.SetCorrupt(i, true);
    }
    result.ResetCaches();
}

// Haar threshold filter of one block of 2^k values.
void ThresholdBlock(std::deque<double>& block, double threshold)
{
    // The block is moved out here and holds values again only after the inverse transform.
    std::deque<double> coefficients = HaarForward(std::move(block));
    // Each coefficient returned is tested, with no exception. A threshold of 0.5 clears 0.4 and
    // -0.3 but keeps 0.5 and -0.6.
    for (double& c : coefficients)
    {
        if (std::fabs(c) < threshold)
            c = 0;
    }
    block = HaarInverse(std::move(coefficients));
}

} // namespace

void VParameterFunctions::CalcAbs(VParameter& p, VParameter& result)
{
    RequireParameterInput(p, result);
    ForFirstToLast(p, result, [](double v) { return std::fabs(v); });
    result.ResetCaches();
}

void VParameterFunctions::Scale(VParameter& p, VParameter& result, double k)
{
    RequireParameterInput(p, result);
    ForAll(p, result, [k](double v) { return v * k; });
    result.ResetCaches();
}

void VParameterFunctions::Pow(VParameter& p, VParameter& result, double k)
{
    RequireParameterInput(p, result);
    ForAll(p, result, [k](double v) { return std::pow(v, k); });
    result.ResetCaches();
}

// Limited to the non-zero stretch so that the empty ends of the ride are not lifted to k. A zero
// inside the stretch does become k.
void VParameterFunctions::Shift(VParameter& p, VParameter& result, double k)
{
    RequireParameterInput(p, result);
    ForFirstToLast(p, result, [k](double v) { return v + k; });
    result.ResetCaches();
}

void VParameterFunctions::CalcSum(VParameter& p, VParameter& q, VParameter& result)
{
    CombineOverlap(p, q, result, [](float a, float b) { return a + b; });
}

void VParameterFunctions::CalcDiff(VParameter& p, VParameter& q, VParameter& result)
{
    CombineOverlap(p, q, result, [](float a, float b) { return a - b; });
}

void VParameterFunctions::CalcMult(VParameter& p, VParameter& q, VParameter& result)
{
    CombineOverlap(p, q, result, [](float a, float b) { return a * b; });
}

// Runs over the whole ride and not just the overlap, since one input alone still gives a
// meaningful length: 3 and 4 give 5, while 0 and 4 give 4.
void VParameterFunctions::CalcGeoSum(VParameter& p, VParameter& q, VParameter& result)
{
    if (!PairReady(p, q, result))
        return;
    for (std::uint64_t i = 0; i < result.GetCount(); ++i)
    {
        const float a = p.GetItem(i);
        const float b = q.GetItem(i);
        StoreParameterValue(result, i, std::sqrt(a * a + b * b));
        if (p.IsCorrupt(i) || q.IsCorrupt(i))
            result.SetCorrupt(i, true);
    }
    result.ResetCaches();
}

void VParameterFunctions::CalcGeoSum3(VParameter& p, VParameter& q, VParameter& r, VParameter& result)
{
    // The count of r can be compared only after r is known to be loaded; PairReady has dealt with
    // the other two by then.
    if (!PairReady(p, q, result) || !r.loaded)
        return;
    if (r.GetCount() != result.GetCount())
        LOCATION_ERROR(PARAMETER_SIZE_MISMATCH_TEXT);
    for (std::uint64_t i = 0; i < result.GetCount(); ++i)
    {
        const float a = p.GetItem(i);
        const float b = q.GetItem(i);
        const float c = r.GetItem(i);
        // The root is built in two steps: for 2, 3 and 6, g is the root of 45, and the root of 4 +
        // 45 is 7.
        const float g = std::sqrt(b * b + c * c);
        StoreParameterValue(result, i, std::sqrt(a * a + g * g));
        if (p.IsCorrupt(i) || q.IsCorrupt(i) || r.IsCorrupt(i))
            result.SetCorrupt(i, true);
    }
    result.ResetCaches();
}

// The choice is made once for the whole ride and not point by point: a loaded p is used even where
// its values are zero, and q serves only when p is not loaded.
void VParameterFunctions::Coalesce(VParameter& p, VParameter& q, VParameter& result)
{
    VParameter* source = p.loaded ? &p : (q.loaded ? &q : nullptr);
    if (source == nullptr)
        return;
    if (source->GetCount() != result.GetCount())
        LOCATION_ERROR(PARAMETER_SIZE_MISMATCH_TEXT);
    for (std::uint64_t i = 0; i < result.GetCount(); ++i)
        result.GetItem(i) = source->GetItem(i);
    result.ResetCaches();
}

void VParameterFunctions::RichToRadiusSdmi(VParameter& p, VParameter& result)
{
    RequireParameterInput(p, result);
    ForFirstToLast(p, result, [](double v) { return RadiusFromRichSdmi(v); });
    result.ResetCaches();
}

void VParameterFunctions::RichToCurvSdmi(VParameter& p, VParameter& result)
{
    RequireParameterInput(p, result);
    ForFirstToLast(p, result, [](double v) { return 1.0 / RadiusFromRichSdmi(v); });
    result.ResetCaches();
}

// Least-squares slope over a window that slides with the point. The sums are updated as points
// enter at tail and leave at head, so the cost does not grow with the window length; compensated
// sums keep the many additions and removals from piling up rounding errors.
void VParameterFunctions::CalcDerivative(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    RequireInputAlong(p, result, coords);
    const VNonZero range = NonZero(p);
    if (!range.any)
        return;
    const std::span<const double> c = coords.GetValues();
    const std::span<const float> v = p.GetValues();
    VCompensatedSum sc;
    VCompensatedSum sv;
    VCompensatedSum scc;
    VCompensatedSum scv;
    std::int64_t count = 0;
    std::int64_t corrupt = 0;
    std::int64_t nonFinite = 0;
    // The window is [head, tail).
    std::uint64_t head = range.first;
    std::uint64_t tail = range.first;
    // Adds point j with sign 1 and takes it out with sign -1. Both calls must produce the same
    // terms, so anything added here has to be reversible in the same way.
    auto update = [&](std::uint64_t j, int sign)
    {
        const double x = c[j];
        const double y = v[j];
        count += sign;
        corrupt += p.IsCorrupt(j) ? sign : 0;
        // A value that is not finite stays out of the value sums and is only counted, so it can
        // leave the window without a trace. Until then the slope is NaN.
        if (!std::isfinite(y))
            nonFinite += sign;
        else
        {
            sv.Add(sign * y);
            scv.Add(sign * x * y);
        }
        sc.Add(sign * x);
        scc.Add(sign * x * x);
    };
    for (std::uint64_t i = range.first; i <= range.last; ++i)
    {
        const double x = c[i];
        // The far edge is exclusive and the near edge inclusive: at 50 with w = 10 and a point
        // each metre, the window holds 45 to 54. The tests tail <= i and head < i keep the point
        // itself inside even when w is 0. The coordinates are expected to rise with the index.
        while (tail <= range.last && (tail <= i || c[tail] - x < w / 2))
            update(tail++, 1);
        while (head < i && x - c[head] > w / 2)
            update(head++, -1);
        const double n = static_cast<double>(count);
        double d = n * scc.Value() - sc.Value() * sc.Value();
        // The determinant is zero for a window of one point, or when the points share one
        // coordinate; epsilon avoids dividing by zero.
        if (d == 0)
            d = std::numeric_limits<double>::epsilon();
        const double slope = nonFinite > 0 ? std::numeric_limits<double>::quiet_NaN()
                                           : (n * scv.Value() - sc.Value() * sv.Value()) / d;
        StoreParameterValue(result, i, slope);
        if (corrupt > 0)
            result.SetCorrupt(i, true);
    }
    result.ResetCaches();
}

void VParameterFunctions::CalcSecondDerivative(VParameter& p, double w, VParameter& result,
                                               const VAbsCoordData& coords)
{
    ForAlongWithWindow(p, w, result, coords, &VParameter::GetSecondDifference);
}

// Adds up the window mean times the step from the previous point: means of 2 and 3 over steps of
// 0.5 m give 1 and then 2.5. Where the window reaches outside the non-zero stretch the mean is 0,
// so the integral stays level there.
void VParameterFunctions::CalcIntegral(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    RequireInputAlong(p, result, coords);
    const VNonZero range = NonZero(p);
    if (!range.any)
        return;
    VForwardMean mean(p, range);
    double integral = 0;
    // Starts one past the first point because each step needs the coordinate of the point before
    // it.
    for (std::uint64_t i = range.first + 1; i < range.last; ++i)
    {
        const VEnds ends = WindowEnds(coords, i, w);
        const double m = mean(ends.b, ends.e);
        // A window mean without a value adds nothing; the point is marked instead.
        if (std::isfinite(m))
            integral += m * std::fabs(coords.GetItem(i) - coords.GetItem(i - 1));
        else
            result.SetCorrupt(i, true);
        StoreParameterValue(result, i, integral);
        if (p.GetCorruptCountAround(i, w, coords) > 0)
            result.SetCorrupt(i, true);
    }
    result.ResetCaches();
}

void VParameterFunctions::CalcOtvod(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    ForAlongWithWindow(p, w, result, coords, &VParameter::GetSlopeAround);
}

void VParameterFunctions::CalcDeflection(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    RequireInputAlong(p, result, coords);
    const VNonZero range = NonZero(p);
    if (!range.any)
        return;
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const VEnds ends = WindowEnds(coords, i, w);
        // A chord needs two distinct ends.
        if (!(ends.b < ends.e && ends.e < coords.GetCount()))
            continue;
        StoreParameterValue(result, i, p.GetDeflection(i, w, coords));
    }
    result.ResetCaches();
}

void VParameterFunctions::CalcCurvature(VParameter& p, double w, VParameter& result, const VAbsCoordData& coords)
{
    ForAlongWithWindow(p, w, result, coords, &VParameter::GetCurvature);
}

// Filters the ride in separate blocks, the last one padded with zeros. With 2500 points the third
// block holds 452 values and 572 zeros, and only the 452 are written back.
void VParameterFunctions::CalcDwtf(VParameter& p, double threshold, VParameter& result)
{
    RequireParameterInput(p, result);
    const std::uint64_t n = p.GetCount();
    std::deque<double> block;
    for (std::uint64_t start = 0; start < n; start += DWTF_BLOCK)
    {
        block.clear();
        for (std::uint64_t k = 0; k < DWTF_BLOCK; ++k)
            block.push_back(start + k < n ? static_cast<double>(p.GetItem(start + k)) : 0.0);
        ThresholdBlock(block, threshold);
        for (std::uint64_t k = 0; k < DWTF_BLOCK && start + k < n; ++k)
            StoreParameterValue(result, start + k, block[k]);
    }
    result.ResetCaches();
}

void VParameterFunctions::ApplyFilter(VParameter& p, const VAbsCoordData& coords,
                                      std::shared_ptr<const VFIRFilter> kernel, VParameter& result)
{
    RequireInputAlong(p, result, coords);
    // Read here because the kernel pointer is moved into the stage on the next line.
    const std::uint64_t half = kernel->GetLength() / 2;
    VFFTFilter stage(std::move(kernel));
    // The first output is stored half a kernel into the ride, which lines the filtered values up
    // with their input points: a length of 101 starts at index 50. Points before that index are
    // not written.
    std::uint64_t index = half;
    VPoint point;
    for (std::uint64_t j = 0; j < coords.GetCount(); ++j)
    {
        point.InitFlagged(coords.GetItem(j), p.GetItem(j), p.IsCorrupt(j) ? 1 : 0);
        stage.Put(point);
        while (!stage.IsEmpty() && index < result.GetCount())
        {
            const VPoint& out = stage.Front();
            // This both sets and clears the flag, unlike the window functions above, which only
            // set it. The reference into the queue must not be used after Pop, so both reads come
            // first.
            result.SetCorrupt(index, out.corrupt != 0);
            StoreParameterValue(result, index, out.value);
            stage.Pop();
            ++index;
        }
    }
    result.ResetCaches();
}

void VParameterFunctions::FillSpeedParameter(const VAprinfo& aprinfo, VParameter& result, const VAbsCoordData& coords,
                                             int category)
{
    // Data that is not loaded ends the call quietly here, while a wrong count raises an error.
    if (!aprinfo.isLoaded || !coords.loaded)
        return;
    if (coords.GetCount() != result.GetCount())
        LOCATION_ERROR(PARAMETER_SIZE_MISMATCH_TEXT);
    // A category outside the codes has no speed anywhere.
    const bool known = category >= 0 && category <= static_cast<int>(AllSpeedCategories.back());
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
    {
        // The cast to a category is evaluated only when the code lies in the known range.
        const VSpeed speed = known ? aprinfo.GetSpeeds(coords.GetItem(i)).GetSpeed(static_cast<VSpeedCategory>(category))
                                   : UnsetSpeed;
        result.GetItem(i) = static_cast<float>(speed.GetValue());
    }
    result.ResetCaches();
}

// Like a moving mean, but the window length is worked out anew at each point by SmoothedBase from
// the speeds along the track.
void VParameterFunctions::CalcVarMean(VParameter& p, VParameter& result, const VAbsCoordData& coords,
                                      const SPEED_DEPENDED_BASE& base, const VSpeedAtCoord& speedAt)
{
    // The speed-dependent mean has its own wording of the first message.
    if (!p.loaded || !coords.loaded)
        LOCATION_ERROR(L"Не удалось выполнить расчет параметра. Исходные данные не загружены");
    if (p.GetCount() != result.GetCount() || coords.GetCount() != p.GetCount())
        LOCATION_ERROR(PARAMETER_SIZE_MISMATCH_TEXT);
    const VNonZero range = NonZero(p);
    if (!range.any)
        return;
    for (std::uint64_t i = range.first; i < range.last; ++i)
    {
        const double length = SmoothedBase(base, coords.GetItem(i), speedAt);
        const VEnds ends = WindowEnds(coords, i, length);
        // A window that runs past either end of the ride leaves the point as it was, flag
        // included.
        if (ends.b >= coords.GetCount() || ends.e >= coords.GetCount())
            continue;
        result.SetCorrupt(i, p.GetCorruptCount(ends.b, ends.e) != 0);
        // The varying length can move the window start back between neighbouring points, so the
        // mean is asked of the parameter for each window instead of sliding a sum.
        StoreParameterValue(result, i, p.GetMean(ends.b, ends.e));
    }
    result.ResetCaches();
}
