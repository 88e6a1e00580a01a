/*
 * Derives two series from the plan offset and searches them for oversteps. The jaggy plan is the
 * deviation of the offset from its mean in a window whose length depends on speed, and the
 * horizontal acceleration is the second difference of that series times the speed squared, so the
 * jaggy plan must be loaded first. Frames whose window touches excluded plan elements are marked
 * corrupt in the first series, and the mark spreads to the windows of the second. The search
 * functions then turn half-waves of the one and runs of the other into overstep objects added to
 * the caller's list.
 */
#include "calclib/dataset/VJaggyPlan.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "baselib/geometry/Geodesy.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/signal/SpeedDependedBase.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VPointWindows.h"
#include "calclib/situation/VPlanElemList.h"

namespace
{
// The averaging window is the mean of the bases at 21 points a metre apart around the frame.
constexpr int BASE_SAMPLE_REACH = 10;

// The closed coordinate ranges of the plan elements of some kinds, merged where they meet, so that a window
// is tested against them by one binary search.
class VPlanElemRanges
{
public:
    // The kind test picks the elements. Their ends are put in ascending order first, as an element
    // may carry its greater coordinate at the start.
    template <class KindTest> VPlanElemRanges(const VPlanElemList& elements, KindTest test)
    {
        std::vector<std::pair<double, double>> all;
        for (const VPlanElement& e : elements.GetRecords())
            if (test(e.kind))
                all.emplace_back(std::min(e.absStart, e.absEnd), std::max(e.absStart, e.absEnd));
        // Merging looks at the last merged range alone, which is enough only when ranges come
        // sorted by start. For example [0, 100], [100, 250] and [400, 500] become [0, 250] and
        // [400, 500].
        std::sort(all.begin(), all.end());
        for (const auto& range : all)
        {
            if (!ranges.empty() && range.first <= ranges.back().second)
                ranges.back().second = std::max(ranges.back().second, range.second);
            else
                ranges.push_back(range);
        }
    }

    // Some range meets the closed interval [from, to].
    bool Meets(double from, double to) const
    {
        // The last range that starts at or before the end of the interval is the only one that can reach it.
        auto after = std::upper_bound(ranges.begin(), ranges.end(), to,
                                      [](double x, const std::pair<double, double>& r) { return x < r.first; });
        // With ranges [0, 250] and [400, 500], the interval 260..390 finds [0, 250] as the last
        // candidate, and 250 < 260 means no contact. Touching at a single coordinate counts as
        // meeting.
        return after != ranges.begin() && std::prev(after)->second >= from;
    }

private:
    // Sorted and disjoint, so starts and ends both ascend; the binary search in Meets depends on
    // it.
    std::vector<std::pair<double, double>> ranges;
};

// The greatest passport speed at x as a number, -1 when unset.
std::int32_t SpeedValueAt(const VAprinfo& aprinfo, double x)
{
    return GreatestSpeedAt(aprinfo, x).GetValue();
}

// The greatest passport speed at a coordinate, as GreatestSpeedAt gives it, from the speeds of each record
// taken once: the per-frame windows ask for it many times a frame.
class VGreatestSpeeds
{
public:
    // Keeps a reference to the speed list and a parallel array with the same indices. The aprinfo
    // must therefore outlive this object, and its speed list must not change meanwhile.
    explicit VGreatestSpeeds(const VAprinfo& aprinfo) : list(aprinfo.speedList)
    {
        for (const VAprinfoSpeedRecord& record : list.GetRecords())
            greatest.push_back(record.spd.GetMainSpeed(VMainSpeedKind::AllCategories));
    }

    VSpeed operator()(double x) const
    {
        const std::int64_t i = list.FindIndex(x);
        // A negative index means that no record was found for the coordinate.
        return i < 0 ? UnsetSpeed : greatest[static_cast<std::size_t>(i)];
    }

private:
    const VAprinfoParameter<VAprinfoSpeedRecord>& list;
    std::vector<VSpeed> greatest;
};
} // namespace

bool VJaggyPlan::Load(VDataSet& dataSet)
{
    if (loaded)
        return true;
    VParameter& offset = dataSet.GetParameter(PRM_PLAN_OFFSET);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    if (!offset.loaded || !coords.loaded)
    {
        // A missing input gives false with an empty message, so the caller cannot expect a text to
        // show.
        message.clear();
        return false;
    }
    dataSet.Load(PRM_PLAN_ELEM_LIST);
    const VPlanElemList& elements = dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();

    const std::uint64_t n = coords.GetCount();
    const std::uint64_t first = offset.GetFirstNonZeroIndex();
    // The loop bound is cut to both counts, as the offset and the coordinates are read with the
    // same index and may differ in length.
    const std::uint64_t last = std::min(offset.GetLastNonZeroIndex(), std::min(n, offset.GetCount()));
    const bool anyValue = first != BAD_INDEX && first < last;
    // The option is read before anything is filled: an option set that was never initialised leaves the
    // series unloaded.
    const bool onCurves =
        anyValue &&
        VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"JAGGY_PLAN_ON_CURVES").IsYes();
    Create(n, 0, 0.0f);
    if (anyValue)
    {
        const VPlanElemRanges curves(elements, [](std::int32_t kind) { return IsCurveKind(kind); });
        const VPlanElemRanges sides(elements, [](std::int32_t kind) { return IsSideKind(kind); });
        const JAGGY_BASE norm;
        const VGreatestSpeeds speedAt(aprinfo);
        const VPointWindows windows(coords);
        for (std::uint64_t i = first; i < last; ++i)
        {
            const double x = coords.GetItem(i);
            double length = 0;
            // Averaging lets the window length change gradually where the speed changes. If the
            // norm were 40 at 11 of the points and 80 at the other 10, the length would be (440 +
            // 800) / 21, about 59.
            for (int k = -BASE_SAMPLE_REACH; k <= BASE_SAMPLE_REACH; ++k)
                length += norm.GetNorm(speedAt(x + k));
            length /= 2 * BASE_SAMPLE_REACH + 1;
            const double from = x - length / 2;
            const double to = x + length / 2;
            // The whole window is tested, not just the frame, since an element at its edge would
            // already distort the mean. Curves are let through when the option says so; side
            // elements are not.
            if ((!onCurves && curves.Meets(from, to)) || sides.Meets(from, to))
            {
                SetCorrupt(i, true);
                continue;
            }
            GetItem(i) = static_cast<float>(10 * windows.DeviationFromMean(offset, i, length));
        }
    }
    // Values were written directly through GetItem, so whatever is cached about the series has to
    // be dropped before it is offered as loaded.
    ResetCaches();
    message.clear();
    loaded = true;
    return true;
}

bool VAccelerationHorizontal::Load(VDataSet& dataSet)
{
    if (loaded)
        return true;
    VParameter& jaggy = dataSet.GetParameter(PRM_JAGGY_PLAN);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    if (!jaggy.loaded || !coords.loaded)
    {
        message.clear();
        return false;
    }
    dataSet.Load(PRM_PLAN_ELEM_LIST);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const std::uint64_t n = coords.GetCount();
    Create(n, 0, 0.0f);
    const double w = ACCELERATION_DERIVATE_BASE::Instance().GetValue();
    const std::uint64_t first = jaggy.GetFirstNonZeroIndex();
    const std::uint64_t last = std::min(jaggy.GetLastNonZeroIndex(), std::min(n, jaggy.GetCount()));
    const VGreatestSpeeds speedAt(aprinfo);
    VPointWindows windows(coords);
    // Without a nonzero jaggy value there is nothing to differentiate; the series is still marked
    // loaded, as Create left it.
    if (first != BAD_INDEX)
        for (std::uint64_t i = first; i < last; ++i)
        {
            // One corrupt frame in the window would spoil the second difference, so the result is
            // marked corrupt instead of being computed.
            if (windows.HasCorrupt(jaggy, i, w))
            {
                SetCorrupt(i, true);
                continue;
            }
            // From km/h to m/s: 90 km/h is 25 m/s, and a second difference of 1.6 then gives 1.6 *
            // 625 / 1000 = 1.0.
            const double v = speedAt(coords.GetItem(i)).GetValue() * 1000.0 / 3600.0;
            GetItem(i) = static_cast<float>(windows.SecondDifference(jaggy, i, w) * v * v / 1000);
        }
    ResetCaches();
    message.clear();
    loaded = true;
    return true;
}

VJaggyPlanOverstep::VJaggyPlanOverstep(double start, double end, double coordinate, double amplitude, double ramp,
                                       std::int32_t degree, const VAprinfo& aprinfo)
    : jaggyDegree(degree), ramp(ramp)
{
    this->start = start;
    this->end = end;
    coord = coordinate;
    wayCoord = aprinfo.GetWayCoord(coordinate);
    // The amplitude keeps its sign here, and value, maximum and minimum are all the same number;
    // the degree was judged on its absolute value.
    value = amplitude;
    maxValue = amplitude;
    minValue = amplitude;
    length = std::fabs(end - start);
    kind = JAGGY_PLAN_OVERSTEP_TYPE;
    // A bridge, switch or station counts when it is found at the start, the coordinate or the end
    // of the overstep; one hit of the three is enough.
    for (const double x : {GetStart(), GetCoord(), GetEnd()})
    {
        onBridge = onBridge || aprinfo.GetBridgeAt(x) != 0;
        onSwitch = onSwitch || aprinfo.IsSwitchAt(x);
        atStation = atStation || aprinfo.GetPntCode(x) != 0;
    }
    // Needs the three flags complete, so it follows the loop.
    AddJaggyPlaceComments(*this, onBridge, onSwitch, atStation);
}

std::wstring VJaggyPlanOverstep::GetDegreeText() const
{
    return JaggyDegreeLetter(jaggyDegree);
}

std::wstring VJaggyPlanOverstep::GetDescription() const
{
    return GetDegreeText() + L" " + JoinComments(L" ");
}

// Gives degree 2, 1 or 0 (no overstep) from limits chosen by speed and, above 160 km/h, by length.
// At 180 km/h an amplitude of 55 is degree 2 over 90 m (limits 25 and 50) but degree 1 over 120 m
// (limits 30 and 80). Speeds outside 141..250, the unset -1 included, give 0. The amplitude is
// expected without sign.
std::int32_t GetJaggyPlanDegree(std::int32_t speed, double length, double amplitude)
{
    double first = 0;
    double second = 0;
    if (speed >= 141 && speed <= 160)
    {
        first = 35;
        second = 60;
    }
    else if (speed >= 161 && speed <= 200)
    {
        first = length < 100 ? 25 : 30;
        second = length < 100 ? 50 : 80;
    }
    else if (speed >= 201 && speed <= 250)
    {
        first = length < 150 ? 30 : 45;
        second = length < 150 ? 60 : 90;
    }
    else
        return 0;
    // The higher limit is tested first, since an amplitude that reaches it reaches the lower one
    // as well.
    if (amplitude >= second)
        return 2;
    return amplitude >= first ? 1 : 0;
}

void AddJaggyPlanOverstep(VOverstepList& list, double start, double end, double coordinate, double amplitude,
                          double ramp, const VAprinfo& aprinfo)
{
    const double length = std::fabs(end - start);
    const double a = std::fabs(amplitude);
    // NaN or infinite input is dropped here: an infinite amplitude would otherwise pass as degree
    // 2.
    if (!std::isfinite(length) || !std::isfinite(a))
        return;
    // The speed is read midway between start and end, not at the given coordinate.
    const std::int32_t degree = GetJaggyPlanDegree(SpeedValueAt(aprinfo, (start + end) / 2), length, a);
    if (degree == 0)
        return;
    list.Add(boost::make_shared<VJaggyPlanOverstep>(start, end, coordinate, amplitude, ramp, degree, aprinfo));
}

void FindJaggyPlanOversteps(VOverstepList& list, VDataSet& dataSet)
{
    const VParameter& course = dataSet.GetParameter(PRM_COURSE);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    // 20 arc minutes, about 0.0058 rad. Over a half-wave of 100 m that is the turn of a curve with
    // a radius of about 17 km.
    const double curveTurn = DegMinSecToRadians(0, 20, 0);
    ForEachJaggyHalfWave(dataSet.GetParameter(PRM_JAGGY_PLAN), coords, aprinfo,
                         [&](const VJaggyHalfWave& wave)
                         {
                             // A half-wave along which the track turns is a curve, not an irregularity.
                             const std::uint64_t a = coords.FindIndex(wave.start, VClamp::Off);
                             const std::uint64_t b = coords.FindIndex(wave.end, VClamp::Off);
                             // Compares the course at the two ends without regard to direction;
                             // the return skips this half-wave and the walk goes on with the next.
                             if (std::fabs(course.GetDifference(a, b)) >= curveTurn)
                                 return;
                             AddJaggyPlanOverstep(list, wave.start, wave.end, wave.coordinate, wave.amplitude,
                                                  wave.ramp, aprinfo);
                         });
}

// Collects runs of frames over the acceleration condition, outside curves and side elements.
// Curves are excluded here whatever the option used for the jaggy plan says.
void FindAccelerationHorizontalOversteps(VOverstepList& list, VDataSet& dataSet, const VPlanElemList& elements)
{
    const VParameter& acceleration = dataSet.GetParameter(PRM_JAGGY_ACCELERATION_HORIZONTAL);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const VPlanElemRanges excluded(elements, [](std::int32_t kind) { return IsCurveKind(kind) || IsSideKind(kind); });
    const double shortest = ACCELERATION_LENGTH::Instance().GetValue();
    VFindExcess finder;
    // Empties the finder of completed runs and keeps those longer than the shortest length; a run
    // of exactly that length is dropped. Shared by the loop and the final flush.
    const auto take = [&]()
    {
        DrainExcesses(finder,
                      [&](const VPointSequence& points)
                      {
                          if (std::fabs(points.back().coord - points.front().coord) > shortest)
                              list.Add(boost::make_shared<VAccelerationHorizontalOverstep>(points, aprinfo));
                      });
    };
    const std::uint64_t n = std::min(acceleration.GetCount(), coords.GetCount());
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double x = coords.GetItem(i);
        // An interval of zero width asks whether the frame itself lies in an excluded element.
        // Flushing there ends the open run, so that it cannot continue on the far side of a curve.
        if (excluded.Meets(x, x))
            finder.Flush();
        else
        {
            VPoint point;
            point.coord = x;
            point.value = acceleration.GetItem(i);
            // The condition is made anew for the speeds at this frame, so the limit follows speed
            // changes within a run.
            finder.PutChecked(point, VAccelerationHorizontalCondition(aprinfo.GetSpeeds(x)));
        }
        // Draining at every frame keeps finished runs from piling up in the finder.
        take();
    }
    // A run that reaches the end of the data is as real as one that ends before it.
    finder.Flush();
    take();
}
