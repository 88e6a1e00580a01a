// The gauge difference runs in curves and the equipment check on straights.

#include "calclib/signal/VDiffWidthOverstepList.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "baselib/log/VProgramLog.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VOtvodWidthOverstep.h"
#include "calclib/signal/VExcess.h"

namespace
{
// Radii at or above this are straight track.
constexpr double STRAIGHT_RADIUS = 50000;
// mm: the largest mean difference on straights of sound equipment.
constexpr double STRAIGHT_MEAN_LIMIT = 2;

// A radius of 0 and one of 50000 both count as straight, 49999 as a curve. NaN fails both
// comparisons and so is straight too.
bool IsCurveRadius(double radius)
{
    return radius >= 1 && radius < STRAIGHT_RADIUS;
}

// The format takes exactly one number; with %0.1f a mean of 2.34 is shown as 2.3.
std::wstring MeanText(const wchar_t* format, double mean)
{
    return (boost::wformat(format) % mean).str();
}
} // namespace

VDiffWidthLimits DiffWidthLimits()
{
    const VOptionVar& var = VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"MAX_DIFF_WIDTH");
    if (var.ValueIs(L"-") || var.ValueIs(L"ЦДИ-436/р"))
        return VDiffWidthLimits{650, 5};
    // The limit equals the bound in IsCurveRadius, so no curve is left out for its radius, and a
    // run only has to span more than 0 m.
    return VDiffWidthLimits{STRAIGHT_RADIUS, 0};
}

bool LoadDiffWidthOversteps(VDiffWidthOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                            const VDiffWidthPlace& place, const VDiffWidthLimits& limits,
                            const VOverstepSituation& situation)
{
    if (list.loaded)
        return true;
    list.Clear();
    const VDiffWidthCondition condition(false);
    VFindExcess finder;
    // Called after each frame and after the final flush, so finished runs reach the list in ride
    // order.
    auto drain = [&]
    {
        while (finder.HasData())
        {
            // The pointer is copied because Front returns a reference into the queue and Pop
            // removes that element.
            const VExcessPtr excess = finder.Front();
            finder.Pop();
            if (PointDequeSpan(excess->points) > limits.minSpan && !PointDequeHasCorrupt(excess->points))
                list.Add(boost::make_shared<VDiffWidthOverstep>(excess, situation));
        }
    };
    double straightSum = 0;
    std::uint64_t straightCount = 0;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const VPoint point = pointAt(i);
        const double radius = place.radiusAt(point.coord);
        // The mean takes straights only, whatever the limits. With a limit of 650, a point at
        // radius 600 is searched, one at 2000 is neither searched nor averaged, and one at 50000
        // is averaged.
        if (!IsCurveRadius(radius))
        {
            straightSum += point.value;
            ++straightCount;
        }
        if (IsCurveRadius(radius) && radius < limits.radiusLimit && place.hasPchAt(point.coord))
            finder.PutChecked(point, condition);
        else
            finder.Flush();
        drain();
    }
    // A run that reaches the last frame has no later point to close it.
    finder.Flush();
    drain();

    list.message.clear();
    // Set back before the decision, so that the branch without straight points leaves the check
    // not passed.
    list.straight_check_ok = false;
    // Also keeps the mean from being divided by zero.
    if (straightCount == 0)
    {
        GetProgramLog().Write(VLogRecord(L"Средние отжатия на прямых участках: нет прямых участков", LogLevelDebug));
    }
    else
    {
        const double mean = straightSum / static_cast<double>(straightCount);
        // A mean of exactly 2 mm passes. Straight values 1, 2 and 4 give 7 / 3, about 2.3, and the
        // warning.
        if (mean > STRAIGHT_MEAN_LIMIT)
        {
            list.message = MeanText(
                L"Средние отжатия на прямых участках больше порога. Требуется проверка аппаратуры. [%0.1f мм]", mean);
            GetProgramLog().Write(VLogRecord(list.message, LogLevelWarn));
        }
        else
        {
            list.straight_check_ok = true;
            GetProgramLog().Write(
                VLogRecord(MeanText(L"Средние отжатия на прямых участках [%0.1f мм]", mean), LogLevelDebug));
        }
    }
    list.loaded = true;
    return true;
}
