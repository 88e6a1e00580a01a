// Cant runs of one rail with the check of the cant on switches, and the runs of high equivalent conicity.

#include "calclib/signal/VCantingOverstepList.h"

#include <cmath>
#include <sstream>

#include "baselib/log/VProgramLog.h"
#include "baselib/types/Directions.h"
#include "calclib/options/VCalcOptions.h"
#include <boost/make_shared.hpp>

#include "calclib/overstep/VCantingOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VRichCalculator.h"

namespace
{
// m: shorter cant runs are not oversteps.
constexpr double CANTING_MIN_SPAN = 4;
// The largest magnitude of the switch median in norm.
constexpr double SWITCH_CANT_LIMIT = 0.01;

// The pointer is copied out before Pop, so make still has the run after it has left the queue.
template <typename Make> void DrainRuns(VFindExcess& finder, Make make)
{
    while (finder.HasData())
    {
        const VExcessPtr excess = finder.Front();
        finder.Pop();
        make(excess);
    }
}

// A median of exactly ±0.01 is still in norm and goes to the debug level; -0.012 gives a warning.
void LogSwitchCheck(std::int32_t side, double median)
{
    std::wostringstream text;
    text << L"Подуклонка на стрелках [" << SideText(side) << median << L"] ";
    if (std::fabs(median) <= SWITCH_CANT_LIMIT)
        GetProgramLog().Write(VLogRecord(text.str() + L"в норме", LogLevelDebug));
    else
        GetProgramLog().Write(VLogRecord(text.str() + L"требуется проверка", LogLevelWarn));
}
} // namespace

// The points hold the slope times 100, so a median of 1 is returned as 0.01, the scale of
// SWITCH_CANT_LIMIT.
double SwitchCantMedian(const VPointSequence& points)
{
    VMedianEstimator median;
    for (const VPoint& point : points)
        median.Add(point.value);
    return median.GetEstimate() / 100;
}

bool LoadCantingOversteps(VCantingOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                          const VCantingPlace& place, const VOverstepSituation& situation)
{
    if (list.loaded)
        return true;
    list.Clear();
    list.switch_points.clear();
    auto make = [&](const VExcessPtr& excess)
    {
        const VPointSequence& points = excess->points;
        // Checked before the switch test, so short or corrupt runs do not reach the switch median
        // either. A span of exactly 4 m is too short.
        if (PointDequeHasCorrupt(points) || PointDequeSpan(points) <= CANTING_MIN_SPAN)
            return;
        // A run touching a switch never becomes an overstep; its points are pooled and judged
        // together after the loop.
        if (situation.HasSwitchOn(PointDequeRange(points)))
        {
            for (const VPoint& point : points)
                if (point.corrupt == 0)
                    list.switch_points.push_back(point);
        }
        else
            list.Add(boost::make_shared<VCantingOverstep>(excess, list.side, situation));
    };
    VFindExcess finder;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const VPoint point = pointAt(i);
        // Such points are not shown to the finder at all, not even as points that fail the
        // condition.
        if (point.corrupt != 0 || place.onSidewayAt(i))
            continue;
        const double elevation = std::fabs(place.passportLevelAt(point.coord));
        // The side code is compared with its sign turned: a code of -1 is the same side for a list
        // whose side is 1.
        const bool sameSide = -place.curveSideAt(point.coord) == list.side;
        // The condition is built anew for each point because it depends on the curve at that
        // coordinate.
        finder.PutChecked(point, VCantingCondition(elevation, sameSide));
        DrainRuns(finder, make);
    }
    finder.Flush();
    DrainRuns(finder, make);
    // Must follow the final drain, since the last run may still add switch points.
    if (!list.switch_points.empty())
        LogSwitchCheck(list.side, SwitchCantMedian(list.switch_points));
    list.loaded = true;
    return true;
}

bool LoadEquivalentConicity(VOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                            const std::function<bool(double)>& hasPchAt, const VOverstepSituation& situation)
{
    if (list.loaded)
        return true;
    list.Clear();
    // Read only after the loaded check, so a list that is already loaded does not need the
    // options.
    const double minSpan = VCalcOptions::CheckInitialized(VCalcOptions::Instance())
                               .GetVar(L"EQUIVALENT_CONICITY_LENGTH")
                               .GetValue<double>();
    const VEquivalentConicityCondition condition;
    VFindExcess finder;
    auto make = [&](const VExcessPtr& excess)
    {
        if (!PointDequeHasCorrupt(excess->points) && PointDequeSpan(excess->points) > minSpan)
            list.Add(boost::make_shared<VEquivalentConicityOverstep>(excess, situation));
    };
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const VPoint point = pointAt(i);
        // Points outside the track-distance sections are withheld from the finder.
        if (hasPchAt(point.coord))
            finder.PutChecked(point, condition);
        DrainRuns(finder, make);
    }
    // Closes a run that reaches the end of the data, so it is measured against minSpan like the
    // others.
    finder.Flush();
    DrainRuns(finder, make);
    list.loaded = true;
    return true;
}
