/*
 * Turns points into widening and narrowing oversteps with two detectors of the same shape. Take
 * puts each point into one run finder per degree, and Detect drains the finished runs, degree 4
 * first, dropping those that are too short or hold an invalid point. Runs of degree 3 and 2 go
 * through Place, which may merge them into the newest overstep still held instead of emitting
 * another. After each point Put settles that held overstep once nothing later can join it, a test
 * that relies on points arriving in order of travel.
 */
#include "calclib/detectors/VWidenOverstepDetector.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "calclib/detectors/OverstepMerge.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VNarrowOverstep.h"
#include "calclib/overstep/VWidenOverstep.h"

namespace
{
// The largest plan radius, itself included, at which the widening conditions get the rounded width
// norm of the gauge situation; above it they get 0.
constexpr double PASSPORT_GAUGE_RADIUS = 1200;
// A narrowing of degree 4 spans more than this, m.
constexpr double NARROW_DEGREE4_SPAN = 0.25;

// Serves both as the least span of a run of degree 3 or lower and as the gap below which two runs
// are joined.
double ShortestKept()
{
    return IsInstruction436() ? 2 : 1;
}

// Needs at least one point, since front and back of an empty deque are undefined; a single point
// gives 0. The absolute value covers falling coordinates.
double Span(const VExcess& excess)
{
    return std::fabs(excess.points.back().coord - excess.points.front().coord);
}

// Joins the excess to the newest overstep when that one has the degree and ends less than the shortest kept
// length before the excess, under ЦДИ-436/р only; true when it did.
template <class Overstep>
bool JoinNewest(VBasicOverstepPtr& newest, const VExcessPtr& excess, std::size_t degree, double shortest,
                const VOverstepSituation& situation)
{
    // With shortest 2, an overstep ending at 100 joins an excess starting at 101.5 (gap 1.5), but
    // not one starting at 102, as the gap must be strictly smaller.
    if (newest->GetDegree() != degree || std::fabs(newest->GetEnd() - excess->points.front().coord) >= shortest ||
        !IsInstruction436())
        return false;
    // The cast is unchecked: it holds because each detector emits oversteps of one type only and
    // passes that type here.
    const auto& own = static_cast<const Overstep&>(*newest);
    newest = boost::make_shared<Overstep>(JoinExcesses(*own.GetExcess(), *excess), degree, situation);
    return true;
}

// The distance (m) from the coordinate to the span; 0 inside it.
double DistanceTo(const zel::interval<double>& span, double coord)
{
    if (coord < span.left)
        return span.left - coord;
    return coord > span.right ? coord - span.right : 0.0;
}

// Whether a later excess can still begin less than the shortest kept length from the end of the newest overstep,
// and so join it: the newest point lies that near, or a run still open in a finder does. Every later point lies
// further on in the order of travel.
template <std::size_t N>
bool MayStillJoin(const VBasicOverstep& newest, double coord, const std::array<VFindExcess, N>& finders,
                  double shortest)
{
    const double end = newest.GetEnd();
    if (std::fabs(coord - end) < shortest)
        return true;
    for (const VFindExcess& finder : finders)
    {
        // With shortest 2 and an overstep ending at 100, a point at 103 is too far away, but a run
        // open over 101 to 103 is 1 m off and keeps the overstep held. Runs of any degree count
        // here, although joining needs equal degrees.
        const zel::interval<double> run = finder.GetRunSpan();
        if (!run.empty() && DistanceTo(run, end) < shortest)
            return true;
    }
    return false;
}
} // namespace

VWidenOverstepDetector::VWidenOverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& gauge)
    : VHoldBackNode(L"VWidenOverstepDetector"), situation(situation), gauge(gauge)
{
}

void VWidenOverstepDetector::Put(const VPoint& point)
{
    // Take goes first because this very point may finish a run that joins the held overstep, or
    // extend one that still could.
    Take(point);
    if (HoldsNewest() && !MayStillJoin(*Newest(), point.coord, finders, ShortestKept()))
        SettleNewest();
}

void VWidenOverstepDetector::Take(const VPoint& point)
{
    const double x = point.coord;
    const VSpeeds speeds = situation.GetSpeeds(x);
    const double norm = situation.GetWidenNorm(x);
    const double radius = situation.GetPlanRadius(x);
    const double passport = radius <= PASSPORT_GAUGE_RADIUS ? gauge.GetWidthNormRounded(x) : 0;
    if (!point.IsValid())
        return Flush();
    // Degrees 2 to 4 sit at indexes 0 to 2. One point may feed several degrees at once.
    for (VDegree degree = 4; degree >= 2; --degree)
        finders[degree - 2].PutChecked(point, VWidenCondition(degree, speeds, norm, norm, radius, passport));
    // Collects points that meet the degree 3 condition with a passport value of 0 but not with the
    // actual one. Where passport is already 0 both conditions are the same, so no point qualifies.
    if (IsInstructionCP617())
        excludedFinder.PutChecked(point, VAllOfCondition(VNotCondition<VWidenCondition>(
                                                             VWidenCondition(3, speeds, norm, norm, radius, passport)),
                                                         VWidenCondition(3, speeds, norm, norm, radius, 0)));
    Detect();
}

void VWidenOverstepDetector::Flush()
{
    excludedFinder.Flush();
    for (VFindExcess& finder : finders)
        finder.Flush();
    Detect();
}

void VWidenOverstepDetector::Place(const VExcessPtr& excess, std::size_t degree, double shortest)
{
    if (HoldsNewest() && JoinNewest<VWidenOverstep>(Newest(), excess, degree, shortest, situation))
        return;
    Emit(boost::make_shared<VWidenOverstep>(excess, degree, situation));
}

void VWidenOverstepDetector::Detect()
{
    const double shortest = ShortestKept();
    // Degree 4 needs only a span above 0, so a single point is not enough. It bypasses Place, so
    // neighbouring degree 4 runs stay separate.
    for (VFindExcess& finder = finders[2]; !finder.IsEmpty(); finder.Pop())
        if (Span(*finder.Front()) > 0 && PointDequeAllValid(finder.Front()->points))
            Emit(boost::make_shared<VWidenOverstep>(finder.Front(), 4, situation));
    for (VDegree degree = 3; degree >= 2; --degree)
        for (VFindExcess& finder = finders[degree - 2]; !finder.IsEmpty(); finder.Pop())
            if (Span(*finder.Front()) >= shortest && PointDequeAllValid(finder.Front()->points))
                Place(finder.Front(), degree, shortest);
    // Excluded runs are emitted with degree 0 and are never joined.
    for (; !excludedFinder.IsEmpty(); excludedFinder.Pop())
        if (Span(*excludedFinder.Front()) >= shortest && PointDequeAllValid(excludedFinder.Front()->points))
            Emit(boost::make_shared<VWidenOverstep>(excludedFinder.Front(), 0, situation));
}

VNarrowOverstepDetector::VNarrowOverstepDetector(const VOverstepSituation& situation)
    : VHoldBackNode(L"VNarrowOverstepDetector"), situation(situation)
{
}

void VNarrowOverstepDetector::Put(const VPoint& point)
{
    Take(point);
    if (HoldsNewest() && !MayStillJoin(*Newest(), point.coord, finders, ShortestKept()))
        SettleNewest();
}

void VNarrowOverstepDetector::Take(const VPoint& point)
{
    const double x = point.coord;
    const double norm = situation.GetNarrowNorm(x);
    // A NaN value compares false here and goes on to the validity check below.
    if (point.value > norm)
        return Flush();
    const VSpeeds speeds = situation.GetSpeeds(x);
    const double radius = situation.GetPlanRadius(x);
    const bool sleepers = situation.HasConcreteSleeperGauge(x);
    if (!point.IsValid())
        return Flush();
    // Degree 1 is looked for under ЦДИ-436/р only. Unlike in the widening detector, degrees 1 to 4
    // sit at indexes 0 to 3.
    const VDegree lowest = IsInstruction436() ? 1 : 2;
    for (VDegree degree = 4; degree >= lowest; --degree)
        finders[degree - 1].PutChecked(point, VNarrowCondition(degree, speeds, norm, norm, radius, sleepers));
    Detect();
}

void VNarrowOverstepDetector::Flush()
{
    for (VDegree degree = 4; degree >= 1; --degree)
        finders[degree - 1].Flush();
    Detect();
}

void VNarrowOverstepDetector::Place(const VExcessPtr& excess, std::size_t degree, double shortest)
{
    if (HoldsNewest() && JoinNewest<VNarrowOverstep>(Newest(), excess, degree, shortest, situation))
        return;
    Emit(boost::make_shared<VNarrowOverstep>(excess, degree, situation));
}

void VNarrowOverstepDetector::Detect()
{
    const double shortest = ShortestKept();
    for (VFindExcess& finder = finders[3]; !finder.IsEmpty(); finder.Pop())
        if (Span(*finder.Front()) > NARROW_DEGREE4_SPAN && PointDequeAllValid(finder.Front()->points))
            Emit(boost::make_shared<VNarrowOverstep>(finder.Front(), 4, situation));
    for (VDegree degree = 3; degree >= 2; --degree)
        for (VFindExcess& finder = finders[degree - 1]; !finder.IsEmpty(); finder.Pop())
            if (Span(*finder.Front()) >= shortest && PointDequeAllValid(finder.Front()->points))
                Place(finder.Front(), degree, shortest);
    // Degree 1 runs are emitted as they are, without trying to join the held overstep.
    for (VFindExcess& finder = finders[0]; !finder.IsEmpty(); finder.Pop())
        if (Span(*finder.Front()) >= shortest && PointDequeAllValid(finder.Front()->points))
            Emit(boost::make_shared<VNarrowOverstep>(finder.Front(), 1, situation));
}
