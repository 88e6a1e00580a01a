#include "calclib/dataset/VUklonList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VPoint.h"
#include "calclib/signal/VPointWindows.h"
#include "calclib/signal/VRangeCondition.h"

namespace
{

constexpr double SHORT_WINDOW = 10; // m
constexpr double LONG_WINDOW = 25;  // m
constexpr std::int32_t SHORT_THRESHOLD = 5;
// The long window's threshold: the lower one where the a-priori data allow more than FAST_LINE km/h.
constexpr std::int32_t LONG_THRESHOLD_FAST = 8;
constexpr std::int32_t LONG_THRESHOLD = 10;
constexpr std::int32_t FAST_LINE = 120; // km/h

std::int32_t LongThresholdAt(const VAprinfo& aprinfo, double coord)
{
    return IsSpeedAbove(aprinfo.GetSpeeds(coord).GetMaxSpeed(), FAST_LINE) ? LONG_THRESHOLD_FAST : LONG_THRESHOLD;
}

VRangeCondition SpreadAtLeast(double threshold)
{
    constexpr double top = std::numeric_limits<double>::max();
    return VRangeCondition(zel::interval<double>(threshold, top, true, true),
                           zel::interval<double>(0, top, true, true));
}

// Feeds the spread of the window around i to the finder; a window with a corrupt point feeds nothing and
// leaves the run open.
void PutSpread(VFindExcess& finder, const VRangeCondition& condition, const VParameter& gradient,
               const VAbsCoordData& coords, VPointWindows& windows, std::uint64_t i, double window)
{
    if (windows.HasCorrupt(gradient, i, window))
        return;
    VPoint point;
    point.Init(coords.GetItem(i), std::fabs(gradient.GetRangeAround(i, window, coords)));
    finder.PutChecked(point, condition);
}

VUklon MakeRecord(const VExcess& excess, std::int32_t window, std::int32_t threshold)
{
    VUklon record;
    record.len = PointDequeSpan(excess.points);
    record.val = PointDequeMaxValue(excess.points);
    record.name_len = window;
    record.abscoord = PointDequeMidCoord(excess.points);
    record.porog = threshold;
    return record;
}

} // namespace

bool VUklonList::Load(VDataSet& data)
{
    if (loaded)
        return true;
    if (!data.Load(PRM_ABS_COORD) || !data.Load(PRM_GRADIENT))
    {
        message = L"Необходимый параметр не загружен";
        return false;
    }
    return Calculate(data.GetAbsCoord(), data.GetParameter(PRM_GRADIENT), data.GetFileAprinfo());
}

bool VUklonList::Calculate(const VAbsCoordData& coords, const VParameter& gradient, const VAprinfo& aprinfo)
{
    if (loaded)
        return true;
    VFindExcess shortFinder;
    VFindExcess longFinder;
    const VRangeCondition shortCondition = SpreadAtLeast(SHORT_THRESHOLD);
    const std::uint64_t n = std::min(coords.GetCount(), gradient.GetCount());
    // A window of each length moves along the ride.
    VPointWindows shortWindows(coords);
    VPointWindows longWindows(coords);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        PutSpread(shortFinder, shortCondition, gradient, coords, shortWindows, i, SHORT_WINDOW);
        const VRangeCondition longCondition = SpreadAtLeast(LongThresholdAt(aprinfo, coords.GetItem(i)));
        PutSpread(longFinder, longCondition, gradient, coords, longWindows, i, LONG_WINDOW);
    }
    // The finders are not flushed: a run still open at the last point has no known end and is not reported.
    for (; shortFinder.HasData(); shortFinder.Pop())
        records.push_back(MakeRecord(*shortFinder.Front(), static_cast<std::int32_t>(SHORT_WINDOW), SHORT_THRESHOLD));
    for (; longFinder.HasData(); longFinder.Pop())
    {
        VUklon record = MakeRecord(*longFinder.Front(), static_cast<std::int32_t>(LONG_WINDOW), 0);
        record.porog = LongThresholdAt(aprinfo, record.abscoord);
        records.push_back(record);
    }
    loaded = true;
    message.clear();
    return true;
}
