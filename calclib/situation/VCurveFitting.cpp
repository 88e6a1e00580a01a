// The curve operations that fit marks to the ride: level marks from the plan, normalising, fitting to the
// course, movement limits, automatic marking, zero-line fits of the marks and the plan-mark optimisation.

#include "calclib/situation/VCurve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/VZeroLineFitCost.h"
#include "calclib/profile/VZeroLineSolver.h"
#include "calclib/profile/ZeroLineFitMeasures.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurveMarkSolver.h"
#include "calclib/situation/VCurveRide.h"

namespace
{

// How far beyond the end marks the zero-line fits read the measurement, m.
constexpr double FIT_MARGIN = 50.0;
// The inset of the circular part of a curve marked from two marks, m.
constexpr double BRC_INSET = 20.0;
// The two step arguments of both Minimize calls below, so a change here affects the zero-line fits
// and the plan-mark search alike.
constexpr double INITIAL_STEP = 10.0;
constexpr double MINIMUM_STEP = 1.0;

// Zero counts as positive: 0 matches 5 but not -5. A level of 0 over a negative plan value is
// therefore a mismatch, which the callers answer by writing 0 again.
bool SameSign(double a, double b)
{
    return (a >= 0) == (b >= 0);
}

double SumOfValues(const VCurveMarks& marks)
{
    double sum = 0;
    for (const VCurveMark& mark : marks)
        sum += mark.value;
    return sum;
}

// Reads the coordinate of each mark by its frame, so callers test the marks with MarksInRide
// first.
VPointList MarksAsPoints(const VCurveMarks& marks, const VAbsCoordData& x)
{
    VPointList points;
    for (const VCurveMark& mark : marks)
        points.push_back({x.GetItem(mark.index), mark.value});
    return points;
}

// Snaps each point to the nearest frame, so a fitted coordinate can shift slightly and two close
// points can land on the same frame.
VCurveMarks PointsAsMarks(const VPointList& points, const VCurveRide& ride)
{
    VCurveMarks marks;
    for (const point_t& p : points)
        marks.push_back({ride.NearestFrame(p.x), p.y});
    return marks;
}

bool MarksInRide(const VCurveMarks& marks, std::uint64_t count)
{
    return std::all_of(marks.begin(), marks.end(), [&](const VCurveMark& m) { return m.index < count; });
}

// The series of the code at every frame of [first, last] as points over the coordinate.
VPointList SeriesBetween(const VCurveRide& ride, std::int32_t code, std::uint64_t first, std::uint64_t last)
{
    VPointList series;
    const VAbsCoordData& x = ride.GetCoordinates();
    const VParameter& values = ride.GetDataSet().GetParameter(code);
    // For an empty series count - 1 wraps to the largest unsigned value; the next test returns
    // before end is used. The range is cut to the shorter of the two series, and a first beyond it
    // yields an empty list.
    const std::uint64_t end = std::min({last, x.GetCount() - 1, values.GetCount() - 1});
    if (x.GetCount() == 0 || values.GetCount() == 0)
        return series;
    for (std::uint64_t i = first; i <= end; ++i)
        series.push_back({x.GetItem(i), values.GetItem(i)});
    return series;
}

// Needs a non-empty measurement, since its ends give the coordinate bounds; callers insist on two
// points or more. Taking min and max of the ends makes the bounds right for falling coordinates
// too, while the values stay unbounded.
VPointList FitZeroLine(const VPointList& measured, const VPointList& start, const VZeroLineFitCost& cost)
{
    const VZeroLineFitBounds bounds(
        {std::min(measured.front().x, measured.back().x), std::max(measured.front().x, measured.back().x)},
        {-DBL_MAX, DBL_MAX});
    VZeroLineSolver solver(measured, start, bounds, cost, VZeroLineFit::Free);
    solver.Minimize(INITIAL_STEP, MINIMUM_STEP);
    return solver.GetPoints();
}

// Gives no speeds when there are no points or PRM_APRINFO cannot be loaded; otherwise the range
// runs from the first point to the last.
VSpeeds LeastSpeeds(VCurveRide& ride, const VPointList& points)
{
    if (points.empty() || !ride.LoadSeries(PRM_APRINFO))
        return {};
    return ride.GetDataSet().GetAprinfo().GetMinSpeedsInRange(points.front().x, points.back().x);
}

} // namespace

// Copies the marks but records only the lengths of the undo lists, which is enough as long as the
// work in between does nothing to those lists but append.
VCurve::VMarksState VCurve::SaveMarksState() const
{
    return {planMarks, levelMarks, planUndo.size(), levelUndo.size()};
}

void VCurve::RestoreMarksState(const VMarksState& state)
{
    planMarks = state.plan;
    levelMarks = state.level;
    // The min keeps resize from growing a list that has become shorter than it was at the time of
    // saving.
    planUndo.resize(std::min(planUndo.size(), state.planUndo));
    levelUndo.resize(std::min(levelUndo.size(), state.levelUndo));
    MarksChanged();
}

// Clears each level value whose sign disagrees with the plan mark of the same position. If nothing
// but zeros is left, the level carries no shape of its own and its marks are moved onto the plan
// frames. Unequal counts leave everything as it is, because the marks pair up by position.
void VCurve::MatchLevelSigns(VCurveRide& ride)
{
    if (levelMarks.size() != planMarks.size())
        return;
    for (std::size_t i = 0; i < levelMarks.size(); ++i)
        if (!SameSign(levelMarks[i].value, planMarks[i].value))
            levelMarks[i].value = 0;
    MarksChanged();
    if (std::all_of(levelMarks.begin(), levelMarks.end(), [](const VCurveMark& m) { return m.value == 0; }))
        AlignLevelMarks(ride, true);
}

// With five or more level marks the two at each end are kept and only the middle is rebuilt; with
// fewer, all of them are derived from the plan.
void VCurve::RebuildLevelMarks(VCurveRide& ride)
{
    if (levelMarks.size() < 5)
        LevelMarksFromPlan(ride);
    else
        LevelMarksFromLevel(ride);
}

void VCurve::LevelMarksFromPlan(VCurveRide& ride)
{
    if (planMarks.empty())
    {
        levelMarks.clear();
        MarksChanged();
        return;
    }
    const bool hasLevel = ride.LoadSeries(PRM_WEIGHTED_LEVEL);
    const VParameter& level = ride.GetDataSet().GetParameter(PRM_WEIGHTED_LEVEL);
    // Halving before adding avoids overflow, and the last term restores the unit lost when both
    // frames are odd: 7 and 9 give 3 + 4 + 1 = 8, while 7 and 10 give 3 + 5 + 0 = 8.
    const std::uint64_t middle = planMarks.front().index / 2 + planMarks.back().index / 2 +
                                 (planMarks.front().index % 2 + planMarks.back().index % 2) / 2;
    VCurveMarks marks;
    for (const VCurveMark& mark : planMarks)
    {
        std::uint64_t frame = mark.index;
        // A mark on a frame not allowed for level moves toward the middle of the curve until an
        // allowed one is found. The middle ends the walk even if it is not allowed itself, so the
        // loop terminates.
        while (frame != middle && !ride.IsLevelPointAllowed(frame))
        {
            if (frame < middle)
                ++frame;
            else
                --frame;
        }
        const double measured = hasLevel && frame < level.GetCount() ? level.GetItem(frame) : 0.0;
        // A measured level on the other side from the plan value is stored as 0, as is one that
        // could not be read.
        marks.push_back({frame, SameSign(measured, mark.value) ? measured : 0.0});
    }
    levelMarks = std::move(marks);
    MarksChanged();
}

void VCurve::LevelMarksFromLevel(VCurveRide& ride)
{
    // Two marks are kept at each end, so with fewer than four the kept pairs would overlap and be
    // stored twice.
    if (levelMarks.size() < 4)
        return;
    const bool hasLevel = ride.LoadSeries(PRM_LEVEL);
    const VParameter& level = ride.GetDataSet().GetParameter(PRM_LEVEL);
    VCurveMarks marks{levelMarks[0], levelMarks[1]};
    // Written as i + 2 < size because size - 2 would wrap for fewer than two plan marks. Plan
    // marks on frames not allowed for level are skipped, so the result can have fewer marks than
    // the plan.
    for (std::size_t i = 2; i + 2 < planMarks.size(); ++i)
    {
        const std::uint64_t frame = planMarks[i].index;
        if (!ride.IsLevelPointAllowed(frame))
            continue;
        const double measured = hasLevel && frame < level.GetCount() ? level.GetItem(frame) : 0.0;
        marks.push_back({frame, SameSign(measured, planMarks[i].value) ? measured : 0.0});
    }
    marks.push_back(levelMarks[levelMarks.size() - 2]);
    marks.push_back(levelMarks.back());
    // The middle marks come from plan frames and can fall outside the kept level marks, so frame
    // order has to be restored.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const VCurveMark& a, const VCurveMark& b) { return a.index < b.index; });
    levelMarks = std::move(marks);
    MarksChanged();
}

void VCurve::NormalizePlan(VCurveRide& ride)
{
    if (planMarks.empty() || !CheckPlanMarks(false))
        return;
    NormalizePlanMarks();
    FitPlanMarksToCourse(ride);
}

// The order matters: the plan is settled first because the level marks are rebuilt to match its
// count and the level fit takes the plan marks into its cost. A rebuild happens only when the
// counts differ, so existing level marks are otherwise the start of the fit.
void VCurve::Normalize(VCurveRide& ride)
{
    NormalizePlan(ride);
    FitPlanMarks(ride, false);
    if (levelMarks.size() != planMarks.size())
        RebuildLevelMarks(ride);
    NormalizeLevel();
    FitLevelMarks(ride);
}

// Turns a curve of exactly two marks into one of four: the ends get curvature 0 and two inner
// marks, 20 m inside them, get the mean measured curvature. Ends at 100 and 200 give inner marks
// at 120 and 180. The early returns after the ends are zeroed leave a two-mark curve.
void VCurve::MarkAsBRC(VCurveRide& ride)
{
    if (planMarks.size() != 2)
        return;
    planMarks[0].value = 0;
    planMarks[1].value = 0;
    MarksChanged();
    const VAbsCoordData& x = ride.GetCoordinates();
    const std::uint64_t count = x.GetCount();
    if (!MarksInRide(planMarks, count))
        return;
    const std::uint64_t c = x.FindIndex(x.GetItem(planMarks[0].index) + BRC_INSET, VClamp::Off);
    const std::uint64_t d = x.FindIndex(x.GetItem(planMarks[1].index) - BRC_INSET, VClamp::Off);
    if (c >= count || d >= count || !ride.LoadSeries(PRM_CURV_FROM_KURS))
        return;
    const VParameter& curvature = ride.GetDataSet().GetParameter(PRM_CURV_FROM_KURS);
    // For ends less than 40 m apart the insets cross and c lies after d; ordering them keeps the
    // averaging range valid and the count to - from + 1 positive.
    const std::uint64_t from = std::min(c, d);
    const std::uint64_t to = std::max(c, d);
    if (to >= curvature.GetCount())
        return;
    double sum = 0;
    for (std::uint64_t i = from; i <= to; ++i)
        sum += curvature.GetItem(i);
    const double mean = sum / static_cast<double>(to - from + 1);
    AddPlanMark(c, mean);
    AddPlanMark(d, mean);
    FitPlanMarksToCourse(ride);
    RebuildLevelMarks(ride);
    // The level marks take over the plan frames one for one, so both lists have the same count,
    // and only the values are cleared.
    levelMarks = planMarks;
    for (VCurveMark& mark : levelMarks)
        mark.value = 0;
    MarksChanged();
}

// Scales the inner plan values so that the curvature summed along the curve gives the measured
// change of course between the end marks. The end values are not scaled, so the match is exact
// when they are 0. Throws on an empty plan, which is why callers test for that first.
void VCurve::FitPlanMarksToCourse(VCurveRide& ride)
{
    const std::size_t n = planMarks.size();
    const VCurveMark& first = planMarks.at(0);
    const VCurveMark& last = planMarks.at(n - 1);
    const VAbsCoordData& x = ride.GetCoordinates();
    if (!ride.LoadSeries(PRM_COURSE) || !MarksInRide(planMarks, x.GetCount()))
        return;
    const VParameter& course = ride.GetDataSet().GetParameter(PRM_COURSE);
    if (last.index >= course.GetCount())
        return;
    const float turn = course.GetItem(last.index) - course.GetItem(first.index);
    if (turn == 0)
        return;
    double area = 0;
    // Trapezoids between neighbouring marks: values 0, 2, 2, 0 at 0, 50, 150 and 200 m give 50 +
    // 200 + 50 = 300 before the division by STRAIGHT_RADIUS. If the result were 0.5 and the turn
    // 0.6, the inner values would grow by 1.2 to 2.4.
    for (std::size_t i = 1; i < n; ++i)
        area += (planMarks[i].value + planMarks[i - 1].value) * 0.5 *
                (x.GetItem(planMarks[i].index) - x.GetItem(planMarks[i - 1].index));
    area /= STRAIGHT_RADIUS;
    if (area == 0 || n <= 2)
        return;
    const auto factor = static_cast<float>(turn / area);
    for (std::size_t i = 1; i + 1 < n; ++i)
        planMarks[i].value *= factor;
    MarksChanged();
}

// Moves level marks onto the frames of their plan marks where level is allowed, either all of them
// or all but two at each end. If the marking is then inconsistent, everything is put back and
// false is returned. With unequal counts nothing moves and the result only tells whether there are
// level marks.
bool VCurve::AlignLevelMarks(VCurveRide& ride, bool all)
{
    if (planMarks.size() != levelMarks.size())
        return !levelMarks.empty();
    // Saved before RememberMarks so that a rollback also removes the undo step added by this call.
    const VMarksState before = SaveMarksState();
    RememberMarks();
    const std::size_t n = planMarks.size();
    if (all)
    {
        for (std::size_t i = 0; i < n; ++i)
            if (ride.IsLevelPointAllowed(planMarks[i].index))
                levelMarks[i].index = planMarks[i].index;
    }
    else if (n > 4)
    {
        for (std::size_t i = 2; i + 2 < n; ++i)
            if (ride.IsLevelPointAllowed(planMarks[i].index))
                levelMarks[i].index = planMarks[i].index;
    }
    MarksChanged();
    if (CheckMarksConsistent(true))
        return true;
    RestoreMarksState(before);
    return false;
}

std::uint64_t VCurve::StepLeftWhileFree(VCurveRide& ride, std::uint64_t frame, std::uint64_t floor, bool plan) const
{
    if (plan)
        return ride.StepPlanLeft(frame, floor);
    // The floor test comes first, so frame - 1 cannot wrap at frame 0. Each frame is tested before
    // it is entered, but the starting frame is not, so a mark already on a forbidden frame may
    // stay there.
    while (frame > floor && ride.IsLevelPointAllowed(frame - 1))
        --frame;
    return frame;
}

std::uint64_t VCurve::StepRightWhileFree(VCurveRide& ride, std::uint64_t frame, std::uint64_t ceiling, bool plan) const
{
    if (plan)
        return ride.StepPlanRight(frame, ceiling);
    while (frame < ceiling && ride.IsLevelPointAllowed(frame + 1))
        ++frame;
    return frame;
}

namespace
{

enum class VMarkSide
{
    Left,
    Right,
};

// The limit of mark i at a neighbour: the minimum length of the element between them.
std::uint64_t NeighbourLimit(const VCurveMarks& marks, std::size_t i, VMarkSide side, VCurveRide& ride)
{
    // Elements alternate from the first mark: 0 to 1 is a transition, 1 to 2 circular, 2 to 3 a
    // transition again. An odd mark therefore has a transition on its left and a circular part on
    // its right, and an even one the reverse. The caller makes sure the neighbour exists.
    const double circular = MIN_LENGTH_CIRC::Instance().GetValue();
    const double transition = MIN_LENGTH_TRANS::Instance().GetValue();
    const VAbsCoordData& x = ride.GetCoordinates();
    if (side == VMarkSide::Left)
        return ride.NearestFrame(x.GetItem(marks.at(i - 1).index) + (i % 2 == 1 ? transition : circular));
    return ride.NearestFrame(x.GetItem(marks.at(i + 1).index) - (i % 2 == 1 ? circular : transition));
}

} // namespace

// An inner mark is limited by its left neighbour alone; the first mark may travel over the free
// frames down to frame 0.
std::uint64_t VCurve::GetPlanMarkLeftLimit(VCurveRide& ride, std::size_t i) const
{
    const VCurveMark& mark = planMarks.at(i);
    if (i > 0)
        return NeighbourLimit(planMarks, i, VMarkSide::Left, ride);
    return StepLeftWhileFree(ride, mark.index, 0, true);
}

std::uint64_t VCurve::GetPlanMarkRightLimit(VCurveRide& ride, std::size_t i) const
{
    const VCurveMark& mark = planMarks.at(i);
    if (i + 1 < planMarks.size())
        return NeighbourLimit(planMarks, i, VMarkSide::Right, ride);
    const std::uint64_t count = ride.GetFrameCount();
    // The test for zero frames comes before count - 1, which would wrap, and a mark at or past the
    // last frame has nowhere to go.
    if (count == 0 || mark.index >= count - 1)
        return mark.index;
    return StepRightWhileFree(ride, mark.index, count - 1, true);
}

// Follows the same rule as the plan limit, but measures from the level marks and, for the first
// mark, walks over frames where level points are allowed.
std::uint64_t VCurve::GetLevelMarkLeftLimit(VCurveRide& ride, std::size_t i) const
{
    const VCurveMark& mark = levelMarks.at(i);
    if (i > 0)
        return NeighbourLimit(levelMarks, i, VMarkSide::Left, ride);
    return StepLeftWhileFree(ride, mark.index, 0, false);
}

std::uint64_t VCurve::GetLevelMarkRightLimit(VCurveRide& ride, std::size_t i) const
{
    const VCurveMark& mark = levelMarks.at(i);
    if (i + 1 < levelMarks.size())
        return NeighbourLimit(levelMarks, i, VMarkSide::Right, ride);
    const std::uint64_t count = ride.GetFrameCount();
    if (count == 0 || mark.index >= count - 1)
        return mark.index;
    return StepRightWhileFree(ride, mark.index, count - 1, false);
}

namespace
{

// The free range begins at the last mark of the curve before the active one, or at 0 if there is
// no such curve or it has no marks. The neighbour is taken by list position, so the curves must be
// in order along the ride. The member pointer selects plan or level marks.
std::uint64_t RangeStart(const VCurveRide& ride, const VCurveMarks& (VCurve::*marksOf)() const)
{
    const VCurveList& curves = ride.GetCurves();
    const std::uint64_t active = curves.GetActiveIndex();
    if (active == 0 || active >= curves.GetCount())
        return 0;
    const VCurveMarks& marks = (curves.GetItem(active - 1).*marksOf)();
    return marks.empty() ? 0 : marks.back().index;
}

std::uint64_t RangeEnd(const VCurveRide& ride, const VCurveMarks& (VCurve::*marksOf)() const)
{
    const VCurveList& curves = ride.GetCurves();
    const std::uint64_t active = curves.GetActiveIndex();
    const std::uint64_t count = ride.GetFrameCount();
    const std::uint64_t lastFrame = count == 0 ? 0 : count - 1;
    // Without an active curve, or with the last one active, the range runs to the end of the ride.
    // Testing active >= count first also keeps active + 1 from mattering when the index is the
    // largest value.
    if (active >= curves.GetCount() || active + 1 == curves.GetCount())
        return lastFrame;
    const VCurveMarks& marks = (curves.GetItem(active + 1).*marksOf)();
    return marks.empty() ? lastFrame : marks.front().index;
}

} // namespace

// The range depends on the active curve of the ride, not on the marks of the object it is called
// on; the same holds for the three methods below.
std::uint64_t VCurve::GetFreePlanRangeStart(const VCurveRide& ride) const
{
    return RangeStart(ride, &VCurve::GetPlanMarks);
}

std::uint64_t VCurve::GetFreePlanRangeEnd(const VCurveRide& ride) const
{
    return RangeEnd(ride, &VCurve::GetPlanMarks);
}

std::uint64_t VCurve::GetFreeLevelRangeStart(const VCurveRide& ride) const
{
    return RangeStart(ride, &VCurve::GetLevelMarks);
}

std::uint64_t VCurve::GetFreeLevelRangeEnd(const VCurveRide& ride) const
{
    return RangeEnd(ride, &VCurve::GetLevelMarks);
}

// Builds one starting line through the curvature and one through the weighted level over [first,
// last], and turns their points into marks. The plan takes frames free of curves and the level
// takes frames where level is allowed, so the two series can differ in length.
void VCurve::MarkFromSeries(VCurveRide& ride, std::uint64_t first, std::uint64_t last, bool model)
{
    planMarks.clear();
    isModel = model;
    MarksChanged();
    if (!ride.LoadSeries(PRM_CURV_FROM_KURS))
        return;
    const bool hasLevel = ride.LoadSeries(PRM_WEIGHTED_LEVEL);
    const VAbsCoordData& x = ride.GetCoordinates();
    const VParameter& curvature = ride.GetDataSet().GetParameter(PRM_CURV_FROM_KURS);
    const VParameter& level = ride.GetDataSet().GetParameter(PRM_WEIGHTED_LEVEL);
    const std::uint64_t end = std::min(last, std::min(x.GetCount(), curvature.GetCount()) - 1);
    if (x.GetCount() == 0 || curvature.GetCount() == 0)
        return;
    VPointList planSeries;
    VPointList levelSeries;
    for (std::uint64_t i = first; i <= end; ++i)
    {
        const double c = curvature.GetItem(i);
        if (ride.IsFreeOfCurves(i))
            planSeries.push_back({x.GetItem(i), c});
        if (ride.IsLevelPointAllowed(i))
        {
            const double h = hasLevel && i < level.GetCount() ? level.GetItem(i) : 0.0;
            levelSeries.push_back({x.GetItem(i), SameSign(h, c) ? h : 0.0});
        }
    }
    const VPointList planLine = BuildInitialZeroLine(planSeries);
    const VPointList levelLine = BuildInitialZeroLine(levelSeries);
    for (const point_t& p : planLine)
        AddPlanMark(ride.NearestFrame(p.x), p.y);
    // Plan and level marks are paired by position elsewhere, so lines with different numbers of
    // points cannot be used together and the level marks are rebuilt instead.
    if (planLine.size() != levelLine.size())
    {
        RebuildLevelMarks(ride);
        return;
    }
    for (const point_t& p : levelLine)
        AddLevelMark(ride.NearestFrame(p.x), p.y);
}

// Refits the plan marks to the measured curvature, starting from their present places. It does not
// load the curvature itself and does nothing unless that is loaded and there are at least four
// marks. With reduce set, points may also be removed.
void VCurve::FitPlanMarks(VCurveRide& ride, bool reduce)
{
    VDataSet& dataSet = ride.GetDataSet();
    if (!dataSet.IsLoaded(PRM_CURV_FROM_KURS) || planMarks.size() <= 3)
        return;
    const VAbsCoordData& x = ride.GetCoordinates();
    if (!MarksInRide(planMarks, x.GetCount()))
        return;
    VPointList points = MarksAsPoints(planMarks, x);
    const std::uint64_t near = ride.NearestFrame(points.front().x - FIT_MARGIN);
    const std::uint64_t far = ride.NearestFrame(points.back().x + FIT_MARGIN);
    // The free stretches beyond the end marks, looked for no farther than the fit reads.
    const std::uint64_t first = std::max(StepLeftWhileFree(ride, planMarks.front().index, near, true), near);
    const std::uint64_t last = std::min(far, StepRightWhileFree(ride, planMarks.back().index, far, true));
    const VPointList measured = SeriesBetween(ride, PRM_CURV_FROM_KURS, first, last);
    if (measured.size() < 2)
        return;
    VPointList directions;
    // The sign of the summed values tells which way the curve bends; Clean receives it as the
    // direction at each measured point.
    const double side = SumOfValues(planMarks) > 0 ? 1.0 : (SumOfValues(planMarks) < 0 ? -1.0 : 0.0);
    for (const point_t& p : measured)
        directions.push_back({p.x, side});

    const VZeroLineFitCost cost(planTraits.GetMinRampLength(), planTraits.GetMinFlatLength(),
                                planTraits.GetMinRampSlope(), planTraits.GetMaxRampSlope(),
                                planTraits.GetTransitionWeight());
    points = FitZeroLine(measured, points, cost);
    if (reduce)
    {
        // Each successful Reduce changes the points, so the line is fitted again and the speeds
        // are read anew for its present ends before the next attempt.
        while (planTraits.Reduce(points, measured, LeastSpeeds(ride, points), {}, false))
            points = FitZeroLine(measured, points, cost);
        if (planTraits.Clean(points, directions, LeastSpeeds(ride, points), false))
        {
            TrimZeroEnds(points);
            points = FitZeroLine(measured, points, cost);
        }
    }
    planMarks = PointsAsMarks(points, ride);
    MarksChanged();
    // The fit follows the curvature and snapping moves the marks, so the turn is matched to the
    // course afterwards.
    if (!planMarks.empty())
        FitPlanMarksToCourse(ride);
}

// Refits level marks when there are at least four and not all are 0; otherwise only the table
// rounding and the sign check run. If the weighted level cannot be loaded for a fit, those two
// steps are skipped as well.
void VCurve::FitLevelMarks(VCurveRide& ride)
{
    const VAbsCoordData& x = ride.GetCoordinates();
    const bool allZero =
        std::all_of(levelMarks.begin(), levelMarks.end(), [](const VCurveMark& m) { return m.value == 0; });
    if (levelMarks.size() > 3 && !allZero && MarksInRide(levelMarks, x.GetCount()) &&
        MarksInRide(planMarks, x.GetCount()))
    {
        if (!ride.LoadSeries(PRM_WEIGHTED_LEVEL))
            return;
        const VPointList points = MarksAsPoints(levelMarks, x);
        const std::uint64_t near = ride.NearestFrame(points.front().x - FIT_MARGIN);
        const std::uint64_t far = ride.NearestFrame(points.back().x + FIT_MARGIN);
        const std::uint64_t first = std::max(near, StepLeftWhileFree(ride, levelMarks.front().index, near, false));
        const std::uint64_t last = std::min(far, StepRightWhileFree(ride, levelMarks.back().index, far, false));
        const VPointList measured = SeriesBetween(ride, PRM_WEIGHTED_LEVEL, first, last);
        if (measured.size() >= 2)
        {
            // The cost is built on the plan marks, so these must already be in their final place.
            const VZeroLineFitCost cost(MarksAsPoints(planMarks, x), levelTraits.GetTransitionWeight());
            levelMarks = PointsAsMarks(FitZeroLine(measured, points, cost), ride);
            MarksChanged();
        }
    }
    // Rounding comes first so that the sign check judges the values that will be kept.
    RoundLevelToTable(ride.GetDataSet());
    MatchLevelSigns(ride);
}

void VCurve::OptimizeTowards(VCurveRide& ride, const std::vector<double>& radii)
{
    // One undo step for the whole search: the marks as the user left them.
    if (planMarks.size() >= 4)
        RememberMarks();
    // The course fit throws on an empty plan, hence the test. It gives the search a start whose
    // turn already agrees with the ride.
    if (!planMarks.empty())
        FitPlanMarksToCourse(ride);
    VCurveMarkSolver solver(*this, ride, radii);
    solver.Minimize(INITIAL_STEP, MINIMUM_STEP);
    MarksChanged();
}

void VCurve::Optimize(VCurveRide& ride)
{
    OptimizeTowards(ride, {});
}

void VCurve::OptimizeForRadii(VCurveRide& ride, const std::vector<double>& radii)
{
    OptimizeTowards(ride, radii);
}
