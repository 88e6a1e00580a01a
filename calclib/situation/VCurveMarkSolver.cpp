/*
 * Scores candidate positions and curvatures of a curve's plan marks for a pattern search, working
 * directly on the curve's own marks. The constructor fixes the allowed index range and passes the
 * current marks through SetParameters, the same route that search candidates take. A vector that
 * passes the checks is written to the marks, normalised and costed by PlanFitCost, which asks
 * MaxPlanOffset how far the measured plan strays from the plan the marks describe. Costs are
 * cached by vector, and EnsurePlan extends the measured plan as candidates reach further, so both
 * carry over between candidates.
 */
#include "calclib/situation/VCurveMarkSolver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveRide.h"

namespace
{

// Neighbouring marks closer than this (m) are penalised.
constexpr double MIN_MARK_DISTANCE = 5.0;
// Admissible transition slopes, curvature units per metre.
constexpr double MAX_TRANSITION_SLOPE = 50.0;
constexpr double MIN_TRANSITION_SLOPE = 0.005;
// A target radius is met within this many metres per cost unit.
constexpr double TARGET_RADIUS_SCALE = 10.0;

// The number of circular parts whose curvature is a variable: none for a curve of one part.
std::size_t ValueCount(std::size_t n)
{
    if (n <= 4)
        return 0;
    std::size_t count = 0;
    // The pair k, k + 1 has to end before the last mark: 6 marks give k = 1 and 3, so 2 values,
    // and 8 marks give 3.
    for (std::size_t k = 1; k + 2 < n; k += 2)
        ++count;
    return count;
}

// Signed distance of p from the line through a and b, in hundredths of the plan unit.
double OffsetFromChord(const VPlanePoint& a, const VPlanePoint& b, const VPlanePoint& p)
{
    double A = a.y - b.y;
    double B = b.x - a.x;
    double C = a.x * b.y - a.y * b.x;
    // Points of equal y, even coincident ones, get a fixed horizontal line, which keeps the norm
    // at 1. The result is then 100 * (a.y - p.y); MaxPlanOffset uses only its magnitude.
    if (a.y == b.y)
    {
        A = 0;
        B = -1;
        C = a.y;
    }
    const double norm = std::sqrt(A * A + B * B);
    return norm == 0 ? 0.0 : 100 * (A * p.x + B * p.y + C) / norm;
}

} // namespace

VCurveMarkSolver::VCurveMarkSolver(VCurve& curve, VCurveRide& ride, std::vector<double> targets)
    : curve(curve), ride(ride), targets(std::move(targets)), cost(DBL_MAX)
{
    const VCurveMarks& marks = curve.GetPlanMarks();
    if (marks.size() < 4)
        LOCATION_ERROR(L"Оптимизация невозможна. Меток на кривой меньше 4-х");
    // One range serves the index of every mark. The two limits are ordered by min and max, so the
    // test in SetParameters does not depend on which is smaller.
    const double a = static_cast<double>(ride.GetFreeRunStart(marks.front().index));
    const double b = static_cast<double>(curve.GetPlanMarkRightLimit(ride, marks.size() - 1));
    lower = std::min(a, b);
    upper = std::max(a, b);

    const double option = VCalcOptions::Instance().GetVar(L"MAX_PLAN_OFFSET").GetValue<double>();
    if (option > 0)
        maxPlanOffset = option;

    // If the current marks fail the checks, cost stays at DBL_MAX, so a later candidate with a
    // finite cost still counts as better.
    SetParameters(GetParameters());
}

std::size_t VCurveMarkSolver::ParameterCount() const
{
    const std::size_t n = curve.GetPlanMarks().size();
    return n + ValueCount(n);
}

std::vector<double> VCurveMarkSolver::GetParameters() const
{
    const VCurveMarks& marks = curve.GetPlanMarks();
    std::vector<double> v;
    v.reserve(ParameterCount());
    for (const VCurveMark& mark : marks)
        v.push_back(static_cast<double>(mark.index));
    // One value stands for both marks of a circular part, because SetParameters writes it back to
    // both. The order here must match the reading order there.
    if (ValueCount(marks.size()) > 0)
        for (std::size_t k = 1; k + 2 < marks.size(); k += 2)
            v.push_back(marks[k].value);
    return v;
}

void VCurveMarkSolver::SetParameters(const std::vector<double>& v)
{
    if (v.size() != ParameterCount())
        OUT_OF_BOUNDS_ERROR;
    VCurveMarks& marks = curve.planMarks;
    const std::size_t n = marks.size();
    // Only the indices are tested, not the curvatures. Leaving here keeps both the marks and the
    // cost of the last accepted vector.
    for (std::size_t i = 0; i < n; ++i)
        if (v[i] < lower || v[i] > upper)
            return;
    const VCurveMarks previous = marks;
    // The cast drops the fraction: 120.9 becomes frame 120.
    for (std::size_t i = 0; i < n; ++i)
        marks[i].index = static_cast<std::uint64_t>(v[i]);
    if (n > 4)
        for (std::size_t k = 2; k + 1 < n; k += 2)
        {
            // With 6 marks, v[6] goes to marks 1 and 2 (k = 2) and v[7] to marks 3 and 4 (k = 4).
            const double value = v[n + (k - 2) / 2];
            marks[k - 1].value = value;
            marks[k].value = value;
        }
    curve.MarksChanged();
    if (!curve.CheckPlanMarks(true))
    {
        marks = previous;
        return;
    }
    // The key is the vector before truncation, so 120.2 and 120.7 are separate entries although
    // both give frame 120.
    if (const auto found = cache.find(v); found != cache.end())
    {
        // The marks as the evaluation of this vector left them.
        curve.NormalizePlan(ride);
        cost = found->second;
        return;
    }
    cost = PlanFitCost();
    ++evaluations;
    cache.emplace(v, cost);
}

void VCurveMarkSolver::Minimize(double initialStep, double minimumStep)
{
    const std::size_t count = ParameterCount();
    // Each variable gets the same step, which therefore means frames for the indices and curvature
    // units for the circular parts.
    MinimizeByPatternSearch(*this, std::deque<double>(count, initialStep), std::deque<double>(count, minimumStep));
}

bool VCurveMarkSolver::EnsurePlan(std::uint64_t a, std::uint64_t b)
{
    const VAbsCoordData& x = ride.GetCoordinates();
    if (!ride.LoadSeries(PRM_COURSE))
        return false;
    const VParameter& course = ride.GetDataSet().GetParameter(PRM_COURSE);
    if (a > b || b >= x.GetCount() || b >= course.GetCount())
        return false;
    // Displacement from frame j - 1 to j along the mean course of the two, with the course
    // measured from the y axis. It needs j >= 1, which both loops below ensure.
    const auto step = [&](std::uint64_t j)
    {
        const double theta = (course.GetItem(j) + course.GetItem(j - 1)) / 2.0;
        const double d = x.GetItem(j) - x.GetItem(j - 1);
        return VPlanePoint{d * std::sin(theta), d * std::cos(theta)};
    };
    if (plan.empty())
    {
        plan.push_back({});
        planFirst = a;
    }
    // Existing points stay as they are and the plan remains contiguous: with frames 100 to 200
    // held, a request for 90 to 210 adds ten points at each end.
    while (planFirst > a)
    {
        const VPlanePoint d = step(planFirst);
        plan.push_front({plan.front().x - d.x, plan.front().y - d.y});
        --planFirst;
    }
    while (planFirst + plan.size() <= b)
    {
        const VPlanePoint d = step(planFirst + plan.size());
        plan.push_back({plan.back().x + d.x, plan.back().y + d.y});
    }
    return true;
}

double VCurveMarkSolver::MaxPlanOffset()
{
    const VCurveMarks& marks = curve.GetPlanMarks();
    const VAbsCoordData& x = ride.GetCoordinates();
    if (marks.size() < 2)
        return 0;
    const std::uint64_t a = marks.front().index;
    const std::uint64_t b = marks.back().index;
    // Without an inner frame or a measured plan the offset is 0, and the cost then consists of the
    // penalties alone.
    if (b <= a + 1 || !EnsurePlan(a, b))
        return 0;
    const VParameter& course = ride.GetDataSet().GetParameter(PRM_COURSE);
    const auto measured = [&](std::uint64_t i) { return plan[i - planFirst]; };

    // The ideal plan of the curve: the model curvature integrated from the measured course at the first
    // mark, its end error spread linearly so that both ends meet the measured plan.
    std::vector<VPlanePoint> ideal(b - a + 1);
    ideal[0] = measured(a);
    double theta = course.GetItem(a);
    std::size_t segment = 1;
    // Linear interpolation between the marks around frame i. The segment only moves forward, so
    // calls must come with i not decreasing.
    const auto curvatureAt = [&](std::uint64_t i)
    {
        while (segment + 1 < marks.size() && marks[segment].index < i)
            ++segment;
        const VCurveMark& m0 = marks[segment - 1];
        const VCurveMark& m1 = marks[segment];
        const double x0 = x.GetItem(m0.index);
        const double x1 = x.GetItem(m1.index);
        if (x0 == x1)
            return (m0.value + m1.value) / 2;
        return m0.value + (x.GetItem(i) - x0) / (x1 - x0) * (m1.value - m0.value);
    };
    double previous = curvatureAt(a);
    for (std::uint64_t i = a + 1; i <= b; ++i)
    {
        const double c = curvatureAt(i);
        const double d = x.GetItem(i) - x.GetItem(i - 1);
        // The mean curvature over the step is divided by 50000: a constant 100 over 1 m turns the
        // course by 0.002 rad, a radius of 500 m.
        const double next = theta + (previous + c) * d / 100000.0;
        const double phi = (theta + next) / 2;
        const VPlanePoint& p = ideal[i - 1 - a];
        ideal[i - a] = {p.x + d * std::sin(phi), p.y + d * std::cos(phi)};
        theta = next;
        previous = c;
    }
    const VPlanePoint end = measured(b);
    const VPlanePoint error{ideal.back().x - end.x, ideal.back().y - end.y};
    // The correction grows with the frame number, not the distance: for b - a = 4 the inner frames
    // take 1/4, 1/2 and 3/4 of the error. Shorter stretches only have their ends replaced.
    if (b - a > 2)
        for (std::uint64_t j = a; j < b; ++j)
        {
            const double t = static_cast<double>(j - a) / static_cast<double>(b - a);
            ideal[j - a].x -= error.x * t;
            ideal[j - a].y -= error.y * t;
        }
    ideal.front() = measured(a);
    ideal.back() = end;

    double greatest = 0;
    // Each measured inner point is compared with the chord between the ideal points one frame
    // before and one frame after it.
    for (std::uint64_t i = a + 1; i < b; ++i)
        greatest = std::max(greatest, std::fabs(OffsetFromChord(ideal[i - 1 - a], ideal[i + 1 - a], measured(i))));
    return greatest;
}

double VCurveMarkSolver::PlanFitCost()
{
    curve.NormalizePlan(ride);
    const VCurveMarks& marks = curve.GetPlanMarks();
    const VAbsCoordData& x = ride.GetCoordinates();
    double result = MaxPlanOffset() / maxPlanOffset;
    const auto coord = [&](std::size_t i) { return x.GetItem(marks[i].index); };
    for (std::size_t i = 1; i < marks.size(); ++i)
    {
        const double length = coord(i) - coord(i - 1);
        // Rounding the length up makes the penalty go in steps: 2.3 m costs 5 / 3, and anything
        // above 4 m but below 5 m costs 1.
        if (length < MIN_MARK_DISTANCE)
            result += MIN_MARK_DISTANCE / std::ceil(length);
    }
    // Transitions are the pairs 0-1, 2-3 and so on. A slope of 100 adds 2, a slope of 0.001 adds
    // 5, and slopes within the limits add nothing.
    for (std::size_t i = 0; i + 1 < marks.size(); i += 2)
    {
        const double slope = std::fabs(marks[i + 1].value - marks[i].value) / std::fabs(coord(i + 1) - coord(i));
        if (slope > MAX_TRANSITION_SLOPE)
            result += slope / MAX_TRANSITION_SLOPE;
        if (slope < MIN_TRANSITION_SLOPE)
            result += MIN_TRANSITION_SLOPE / slope;
    }
    std::size_t target = 0;
    // Missing a target radius by 25 m adds 2.5. Circular parts beyond the last target are not
    // penalised, and surplus targets are ignored.
    for (std::size_t k = 1; k + 1 < marks.size() && target < targets.size(); k += 2, ++target)
        result += std::fabs(targets[target] - CurvatureToRadius(marks[k].value)) / TARGET_RADIUS_SCALE;
    return result;
}
