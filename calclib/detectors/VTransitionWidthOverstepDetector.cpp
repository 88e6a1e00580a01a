/*
 * Finds stretches of a curve where the gauge slope or the gauge difference stays beyond its limit,
 * and makes an overstep of each stretch that is long enough. Points go through a finder that
 * gathers them into runs, and Detect empties the finder after each point and again after Flush.
 * The slope detector first puts the gauge through a least-squares stage, so its finder sees
 * slopes, not gauges.
 */
#include "calclib/detectors/VTransitionWidthOverstepDetector.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "calclib/overstep/VOtvodWidthOverstep.h"

namespace
{
constexpr double SLOPE_BASE = 25;            // m
constexpr int TRANSITION_BETWEEN_CURVES = 4; // plan element kind
constexpr double SHORTEST_SPAN = 5;          // m, exclusive
constexpr double SHARP_CURVE_RADIUS = 650;   // m, exclusive

double Span(const VExcess& excess)
{
    // Coordinates may fall along the ride, hence the absolute value: a run from 1210 to 1204 m
    // spans 6 m. The run must hold at least one point.
    return std::fabs(excess.points.back().coord - excess.points.front().coord);
}
} // namespace

VTransitionWidthOverstepDetector::VTransitionWidthOverstepDetector(const VOverstepSituation& situation,
                                                                   const VGaugeSituation& gauge)
    : VDetectorNode(L"VTransitionWidthOverstepDetector"), situation(situation), gauge(gauge), slope(SLOPE_BASE)
{
}

void VTransitionWidthOverstepDetector::Put(const VPoint& point)
{
    slope.Put(point);
    for (; slope.HasData(); slope.Pop())
    {
        finder.PutChecked(slope.Front(), VTransitionWidthCondition());
        Detect();
    }
}

void VTransitionWidthOverstepDetector::Flush()
{
    finder.Flush();
    Detect();
}

void VTransitionWidthOverstepDetector::Detect()
{
    for (; !finder.IsEmpty(); finder.Pop())
    {
        const VExcessPtr& excess = finder.Front();
        // The middle alone decides which plan element the run belongs to: a run from 1200 to 1210
        // m is judged by the element at 1205 m, even if its ends lie on others.
        const double middle = (excess->points.front().coord + excess->points.back().coord) / 2;
        if (gauge.GetPlanElementKindA(middle) == TRANSITION_BETWEEN_CURVES && PointDequeAllValid(excess->points) &&
            Span(*excess) > SHORTEST_SPAN)
            Emit(boost::make_shared<VTransitionWidthOverstep>(excess, situation));
    }
}

VDiffWidthOverstepDetector::VDiffWidthOverstepDetector(const VOverstepSituation& situation) : situation(situation) {}

void VDiffWidthOverstepDetector::Put(const VPoint& point)
{
    // A radius of exactly 650 m is already left out, and the finder is not given such points.
    if (situation.GetPlanZeroLineRadius(point.coord) < SHARP_CURVE_RADIUS)
        finder.PutChecked(point, VDiffWidthCondition(true));
    Detect();
}

void VDiffWidthOverstepDetector::Flush()
{
    // Flushing the finder comes first, so that Detect can collect the run this closes.
    finder.Flush();
    Detect();
}

void VDiffWidthOverstepDetector::Detect()
{
    for (; !finder.IsEmpty(); finder.Pop())
        if (Span(*finder.Front()) > SHORTEST_SPAN)
            output.push_back(boost::make_shared<VDiffWidthOverstep>(finder.Front(), situation));
}

VBasicOverstepPtr& VDiffWidthOverstepDetector::Front()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    return output.front();
}

void VDiffWidthOverstepDetector::Pop()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    output.pop_front();
}
