/*
 * Builds curve sections, level weight and weighted level as a chain: each Load first asks the data
 * set for its inputs, so a request for the last series draws in the ones before it. The curvature
 * goes frame by frame through a curve finder, and the curves that turn far enough and are long
 * enough become marks of +1 or -1. A sliding window then turns the share of marked frames into a
 * weight, and the weight multiplies the level. The series are joined by frame index, so inputs are
 * used together only when their counts agree.
 */
#include "calclib/dataset/VLevelWeight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/VFindCurve.h"

namespace
{
// One angular minute in radians: a limit of 30 minutes becomes about 0.00873, the unit in which
// the course difference is compared.
constexpr double MinutesToRadians = std::numbers::pi / (180.0 * 60.0);
} // namespace

// The smoothed series must not be empty, as its last index is the count minus one. Example with a
// range of 1 and smoothed values 0 0 3 3 0.5 0 0, so frames 2 and 4 are the outer non-zero ones: a
// mean of 0.2 at frame 0 gives the span 0 to 4 and keeps the curve at frames 2 and 3, while a mean
// of 3 there walks the start to frame 4 and drops that cut-off curve.
std::pair<std::uint64_t, std::uint64_t> CurveSearchSpan(const VParameter& smoothed, const VParameter& mean,
                                                        const VParameter& measured, std::uint64_t firstNonZero,
                                                        std::uint64_t lastNonZero, double range)
{
    // The zeros before the first non-zero frame are either the smoothing's unfilled half window, the ride
    // starting inside a curve, or a straight measured exactly 0; only the mean curvature tells them apart.
    const double limit = std::abs(range);
    // A corrupt frame's curvature (a sensor not yet settled may read 0 in a curve) says nothing of the track.
    const auto onStraight = [&](std::uint64_t frame)
    {
        return mean.loaded && frame < mean.GetCount() && std::abs(mean.GetItem(frame)) <= limit &&
               !(frame < measured.GetCount() && measured.IsCorrupt(frame));
    };
    const auto beyond = [&](std::uint64_t frame) { return std::abs(smoothed.GetItem(frame)) > limit; };
    const std::uint64_t end = smoothed.GetCount() - 1;
    std::uint64_t first = firstNonZero;
    std::uint64_t last = lastNonZero;
    if (onStraight(0) && beyond(first))
        first = 0;
    else
        while (first < lastNonZero && beyond(first))
            ++first;
    // Mirrors the start, but the walk back is bounded by the original first non-zero frame. If
    // every frame between is above the range, the two walks pass each other and first comes out
    // greater than last; the caller must take that as nothing to search.
    if (onStraight(end) && beyond(last))
        last = end;
    else
        while (firstNonZero < last && beyond(last))
            --last;
    return {first, last};
}

bool VCurveSections::Load(VDataSet& dataSet)
{
    if (loaded)
        return true;
    // The results are not looked at here because only some inputs are required. Without the
    // passport the upper angle bound applies, and the two plain curvatures only help to place the
    // ends of the search.
    for (std::int32_t input : {PRM_APRINFO, PRM_COURSE, PRM_AWMA_CURV, PRM_ABS_COORD, PRM_MID_CURV, PRM_CURV})
        dataSet.Load(input);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VParameter& awma = dataSet.GetParameter(PRM_AWMA_CURV);
    const VParameter& course = dataSet.GetParameter(PRM_COURSE);
    if (!coords.loaded || !awma.loaded || !course.loaded || awma.GetCount() != coords.GetCount() ||
        course.GetCount() != coords.GetCount())
    {
        Unload();
        message = L"Необходимый параметр не загружен";
        return false;
    }
    if (!VCalcOptions::IsInitialized())
    {
        Unload();
        message = L"Не загружены настройки расчета";
        return false;
    }
    const std::uint64_t n = coords.GetCount();
    // From here on the series holds a valid answer of "no curves", so the early return below
    // leaves zeros and not a failure.
    Create(n, 0, 0.0f);
    const double range = CURVE_DETECTION_RANGE::Instance().GetValue();

    // The stretch fed to the finder starts and ends outside curves.
    std::uint64_t first = 0;
    while (first < n && awma.GetItem(first) == 0)
        ++first;
    // Also taken for a ride of no frames, which keeps the count minus one below from wrapping
    // round.
    if (first == n)
        return true;
    std::uint64_t lastNonZero = n - 1;
    while (lastNonZero > first && awma.GetItem(lastNonZero) == 0)
        --lastNonZero;
    const auto [a, b] = CurveSearchSpan(awma, dataSet.GetParameter(PRM_MID_CURV), dataSet.GetParameter(PRM_CURV), first,
                                        lastNonZero, range);

    VFindCurve finder(range);
    std::vector<VProtoCurve> curves;
    const auto take = [&finder, &curves]
    {
        // Emptied after every point, so finished curves are collected in ride order. They are
        // rated only after the whole span has been fed.
        while (finder.HasData())
        {
            curves.push_back(finder.Front());
            finder.Pop();
        }
    };
    for (std::uint64_t i = a; i < b; ++i)
    {
        VPoint point;
        point.coord = coords.GetItem(i);
        point.value = awma.GetItem(i);
        point.corrupt = awma.IsCorrupt(i) ? 1 : 0;
        finder.Put(point);
        take();
    }
    // A curve that runs up to the last frame fed ends at the next one, which lies outside every curve.
    if (a < b)
    {
        // Frame b lends only its coordinate; its own curvature is not passed on, since the loop
        // above stops before it.
        VPoint closing;
        closing.coord = coords.GetItem(b);
        finder.Put(closing);
        take();
    }

    const VCalcOptions& options = VCalcOptions::Instance();
    const double minLength = options.GetVar(L"MIN_CURVE_LENGTH").GetValue<double>();
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    for (const VProtoCurve& curve : curves)
    {
        if (curve.points.empty())
            continue;
        const double start = curve.GetStart();
        const double end = curve.GetEnd();
        const std::uint64_t s = coords.FindIndex(start, VClamp::On);
        const std::uint64_t e = coords.FindIndex(end, VClamp::On);
        // A curve whose end has no coordinate (a damaged frame) has no place on the ride to mark.
        if (s >= n || e >= n)
            continue;
        const double length = std::abs(end - start);
        const bool special = aprinfo.isLoaded && aprinfo.HasSpecialSpeedSection(start, end);
        // A stretch with a special speed section is held to the lower bound of the angle, any
        // other to the upper one.
        const double limit =
            options.GetCurveAngleLimit(special ? VCurveAngleBound::Lower : VCurveAngleBound::Upper) * MinutesToRadians;
        // Both tests are strict: with a limit of 0.00873 a course change of 0.01 passes, but a
        // curve exactly as long as the minimum is left out.
        if (std::abs(course.GetItem(e) - course.GetItem(s)) > limit && length > minLength)
        {
            const float side = curve.GetMean() > 0 ? 1.0f : -1.0f;
            // Both end frames are marked. The smaller index is taken first because the curve's
            // ends may come in either order, and where two curves share a frame the later one
            // decides its side.
            for (std::uint64_t i = std::min(s, e); i <= std::max(s, e); ++i)
                GetItem(i) = side;
        }
    }
    ResetCaches();
    return true;
}

bool VLevelWeight::Load(VDataSet& dataSet)
{
    if (loaded)
        return true;
    for (std::int32_t input : {PRM_CURVE_SECTIONS, PRM_ABS_COORD, PRM_MID_CURV, PRM_MID_LEVEL})
        dataSet.Load(input);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VParameter& midCurv = dataSet.GetParameter(PRM_MID_CURV);
    const VParameter& midLevel = dataSet.GetParameter(PRM_MID_LEVEL);
    const VParameter& sections = dataSet.GetParameter(PRM_CURVE_SECTIONS);
    const std::uint64_t n = coords.GetCount();
    if (!coords.loaded || !midCurv.loaded || midCurv.GetCount() != n)
    {
        Unload();
        message = L"Необходимый параметр не загружен";
        return false;
    }
    Create(n, 0, 0.0f);
    const double base = LEVEL_WEIGHT_BASE::Instance().GetValue();
    const double scale = LEVEL_WEIGHT_SCALE::Instance().GetValue();
    const double threshold = WRONG_LEVEL_SIDE_CURVE_THRESHOLD::Instance().GetValue();
    // The magnitude is taken so that left and right curves add up in the window and do not cancel
    // out.
    const bool zeroOnWrongSide = ZERO_LEVEL_WEIGHT_ON_WRONG_SIDE::Instance().GetValue();
    // Frames without curve sections (they did not load) count as straight track.
    const auto sectionAt = [&sections, n](std::uint64_t i)
    { return sections.loaded && sections.GetCount() == n ? std::abs(static_cast<double>(sections.GetItem(i))) : 0.0; };
    const bool hasLevel = midLevel.loaded && midLevel.GetCount() == n;

    double sum = 0;
    std::uint64_t p = 0;
    std::uint64_t q = 0;
    for (std::uint64_t j = 0; j < n; ++j)
    {
        const double x = coords.GetItem(j);
        // The window holds the frames from x - base up to, but not including, x + base. Both
        // indexes only move forward, so the running sum costs one pass over the ride; this relies
        // on coordinates that rise from frame to frame. The lower index stops at j at the latest.
        while (q < n && coords.GetItem(q) < x + base)
            sum += sectionAt(q++);
        while (p < j && coords.GetItem(p) < x - base)
            sum -= sectionAt(p++);
        const double size = static_cast<double>(q - p);
        // With a scale of 2, 10 section frames in a window of 40 give 0.5, and 30 would give 1.5
        // and are capped at 1. An empty window gives 0 and avoids the division.
        double weight = size > 0 ? std::min(1.0, std::abs(sum * scale / size)) : 0.0;
        if (zeroOnWrongSide && hasLevel)
        {
            const double sign = midLevel.GetItem(j) >= 0 ? 1.0 : -1.0;
            const double curv = midCurv.GetItem(j);
            if (sign * curv < -threshold)
                weight /= std::abs(curv);
        }
        GetItem(j) = static_cast<float>(weight);
    }
    ResetCaches();
    return true;
}

bool VWeightedLevel::Load(VDataSet& dataSet)
{
    if (loaded)
        return true;
    dataSet.Load(PRM_LEVEL);
    dataSet.Load(PRM_LEVEL_WEIGHT);
    const VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    const VParameter& weight = dataSet.GetParameter(PRM_LEVEL_WEIGHT);
    if (!level.loaded || !weight.loaded || level.GetCount() != weight.GetCount())
    {
        Unload();
        message = L"Необходимый параметр не загружен";
        return false;
    }
    const std::uint64_t n = level.GetCount();
    Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        GetItem(i) = weight.GetItem(i) * level.GetItem(i);
        // Only the level's own flag is carried over; a corrupt frame still gets its product.
        SetCorrupt(i, level.IsCorrupt(i));
    }
    ResetCaches();
    return true;
}
