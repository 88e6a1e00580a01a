/*
 * The rail detector feeds points to an excess finder and, after each point and at Flush, drains
 * the finished excesses through one filter. What passes is emitted as an overstep built by the
 * derived class, while runs on switches go into a shared buffer that may yield control oversteps.
 * The summary detector sorts finished oversteps into four groups and emits nothing until Flush.
 * The derived classes supply only the shortest span or the accepted kinds, and the overstep types
 * to build.
 */
#include "calclib/detectors/VCantingOverstepDetector.h"

#include <algorithm>
#include <cmath>

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/p_square_quantile.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/make_shared.hpp>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/overstep/VCantingOverstep.h"
#include "calclib/overstep/VControlCantingOverstep.h"

namespace
{
// Gathered switch points beyond this count make a control overstep.
constexpr std::size_t CONTROL_POINTS = 500;
constexpr double CANTING_SHORTEST = 4; // m, exclusive
constexpr double NPK_SHORTEST = 1;     // m, exclusive
// Summary groups split at this value.
constexpr double SUMMARY_SPLIT = 5;

// The P-square method updates a few markers per point instead of sorting a copy, so the result is
// an estimate and may differ slightly from the exact median.
double Median(const VPointSequence& points)
{
    namespace acc = boost::accumulators;
    acc::accumulator_set<double, acc::stats<acc::tag::p_square_quantile>> median(acc::quantile_probability = 0.5);
    for (const VPoint& point : points)
        median(point.value);
    return acc::p_square_quantile(median);
}

// The value of a control overstep: two decimals of the median in units of 1 (the measured values are x 100).
double ControlSlopeValue(double median)
{
    // Adding 0.5 before the floor rounds to the nearest whole: a median of 5.26 becomes 5 and
    // gives 0.05.
    return std::floor(median + 0.5) / 100;
}
} // namespace

VRailSlopeOverstepDetector::VRailSlopeOverstepDetector(const wchar_t* className, std::int32_t side, double shortestSpan,
                                                       const VOverstepSituation& situation)
    : VDetectorNode(className), side(side), situation(situation), shortestSpan(shortestSpan)
{
}

void VRailSlopeOverstepDetector::Put(const VPoint& point)
{
    const double x = point.coord;
    const bool curveOnSide = situation.GetCurveSide(x) == side;
    // The condition is built anew for every point, since the zero line and the curve's side depend
    // on the coordinate.
    finder.PutChecked(point, VCantingCondition(situation.GetZeroLineB(x), curveOnSide));
    Detect();
}

void VRailSlopeOverstepDetector::Flush()
{
    // Flushing the finder can complete the run still open, so Detect has to follow to pick it up.
    // Gathered switch points stay in their buffer.
    finder.Flush();
    Detect();
}

void VRailSlopeOverstepDetector::Detect()
{
    // Pop stands in the loop header so that the continue branches also remove the excess they
    // skip. The reference to the front is used only before that Pop.
    for (; !finder.IsEmpty(); finder.Pop())
    {
        const VExcessPtr& excess = finder.Front();
        // One invalid point drops the whole excess. The span must exceed the limit, so a cant run
        // of exactly 4 m is dropped too.
        if (!PointDequeAllValid(excess->points) || !(PointDequeSpan(excess->points) > shortestSpan))
            continue;
        if (situation.HasSwitchOn(PointDequeRange(excess->points)))
        {
            // The run is added whole before the count is tested: 480 gathered points and a run of
            // 60 give one control overstep over all 540.
            switchPoints.insert(switchPoints.end(), excess->points.begin(), excess->points.end());
            if (ENABLE_CONTROL_CANTING::Instance().GetValue() && switchPoints.size() > CONTROL_POINTS)
                EmitControl();
            // A switch run ends here whether or not a control overstep was emitted, so it never
            // reaches MakeOverstep.
            continue;
        }
        Emit(MakeOverstep(excess));
    }
}

void VRailSlopeOverstepDetector::EmitControl()
{
    // The overstep is built from the buffer, so clearing comes after; the next count then starts
    // from zero.
    Emit(MakeControl(switchPoints, Median(switchPoints)));
    switchPoints.clear();
}

VCantingOverstepDetector::VCantingOverstepDetector(std::int32_t side, const VOverstepSituation& situation)
    : VRailSlopeOverstepDetector(L"VCantingOverstepDetector", side, CANTING_SHORTEST, situation)
{
}

VBasicOverstepPtr VCantingOverstepDetector::MakeOverstep(const VExcessPtr& excess) const
{
    return boost::make_shared<VCantingOverstep>(excess, side, situation);
}

VBasicOverstepPtr VCantingOverstepDetector::MakeControl(const VPointSequence& points, double median) const
{
    // The ends are those of the first and last gathered points, so the overstep also spans the
    // track between separate switch runs. The points must not be empty.
    return boost::make_shared<VControlCantingOverstep>(points.front().coord, points.back().coord, side,
                                                       ControlSlopeValue(median), situation);
}

VNPKOverstepDetector::VNPKOverstepDetector(std::int32_t side, const VOverstepSituation& situation)
    : VRailSlopeOverstepDetector(L"VNPKOverstepDetector", side, NPK_SHORTEST, situation)
{
}

VBasicOverstepPtr VNPKOverstepDetector::MakeOverstep(const VExcessPtr& excess) const
{
    return boost::make_shared<VNPKOverstep>(excess, side, situation);
}

VBasicOverstepPtr VNPKOverstepDetector::MakeControl(const VPointSequence& points, double median) const
{
    return boost::make_shared<VControlNPKOverstep>(points.front().coord, points.back().coord, side,
                                                   ControlSlopeValue(median), situation);
}

VSummarySlopeOverstepDetector::VSummarySlopeOverstepDetector(const wchar_t* className,
                                                             const std::uint32_t (&summaryKinds)[4],
                                                             const VOverstepSituation& situation)
    : VDetectorNode(className), situation(situation)
{
    std::copy(std::begin(summaryKinds), std::end(summaryKinds), kinds);
}

void VSummarySlopeOverstepDetector::Put(const VBasicOverstepPtr& overstep)
{
    const auto code = static_cast<std::uint32_t>(overstep->GetTypeCode());
    // Oversteps of other kinds are ignored, so a mixed stream may be fed in.
    if (std::find(std::begin(kinds), std::end(kinds), code) == std::end(kinds))
        return;
    const std::size_t rail = overstep->GetSide() == -1 ? 0 : 2;
    // The rail gives the base index and the value the offset: 5.3 on side -1 goes to group 0,
    // exactly 5 there to group 1, and 5.3 on the other rail to group 2.
    groups[rail + (overstep->GetValue() > SUMMARY_SPLIT ? 0 : 1)].push_back(overstep);
}

void VSummarySlopeOverstepDetector::Flush()
{
    // Groups are emitted in index order and keep their members afterwards, so one instance serves
    // a single kilometre.
    for (const auto& group : groups)
        if (!group.empty())
            Emit(MakeSummary(group));
}

namespace
{
// The base constructor takes a reference to an array of exactly four codes, so the length is part
// of the type.
constexpr std::uint32_t CANTING_KINDS[4] = {CANTING_LEFT_TYPE, CANTING_RIGHT_TYPE, CANTING_LEFT_RAISED_TYPE,
                                            CANTING_RIGHT_RAISED_TYPE};
constexpr std::uint32_t NPK_KINDS[4] = {NPK_LEFT_TYPE, NPK_RIGHT_TYPE, NPK_LEFT_RAISED_TYPE, NPK_RIGHT_RAISED_TYPE};
} // namespace

VSummaryCantingOverstepDetector::VSummaryCantingOverstepDetector(const VOverstepSituation& situation)
    : VSummarySlopeOverstepDetector(L"VSummaryCantingOverstepDetector", CANTING_KINDS, situation)
{
}

VBasicOverstepPtr VSummaryCantingOverstepDetector::MakeSummary(const std::deque<VBasicOverstepPtr>& members) const
{
    return boost::make_shared<VSummaryCantingOverstep>(members, situation);
}

VSummaryNPKOverstepDetector::VSummaryNPKOverstepDetector(const VOverstepSituation& situation)
    : VSummarySlopeOverstepDetector(L"VSummaryNPKOverstepDetector", NPK_KINDS, situation)
{
}

VBasicOverstepPtr VSummaryNPKOverstepDetector::MakeSummary(const std::deque<VBasicOverstepPtr>& members) const
{
    return boost::make_shared<VSummaryNPKOverstep>(members, situation);
}
