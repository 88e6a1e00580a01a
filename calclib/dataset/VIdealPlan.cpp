/*
 * Computes plan points element by element: a first shape comes from a straight line, from
 * integrated curvature or from the measured plan, then straights and curves are fitted to the
 * measured plan at both ends, and finally the junctions are blended. The blending has to come
 * last, since it reads the finished points on both sides of a junction and overwrites them. Build
 * works once and then returns at the loaded flag until Clear resets it, while UpdateRange ignores
 * that flag and recomputes some elements in place.
 */
#include "calclib/dataset/VIdealPlan.h"

#include <algorithm>
#include <cmath>

#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPlan.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VPlanElemList.h"

namespace
{
// Course increment per metre of a curvature sum: curvature is 50000 / R, the course in radians.
constexpr double COURSE_DIVISOR = 100000.0;

VPlanePoint Minus(const VPlanePoint& a, const VPlanePoint& b)
{
    return VPlanePoint{a.x - b.x, a.y - b.y};
}
} // namespace

bool VIdealPlan::Load(VDataSet& dataSet)
{
    const std::int32_t curveCode = model ? PRM_MODEL_CURVES : PRM_CURVE_MARKS;
    const std::int32_t elementCode = model ? PRM_MODEL_PLAN_ELEM_LIST : PRM_PLAN_ELEM_LIST;
    return Build(dataSet.GetParameter(PRM_COURSE), dataSet.GetPlan(), dataSet.GetAbsCoord(),
                 dataSet.GetPlanElemList(elementCode), dataSet.GetCurveList(curveCode));
}

bool VIdealPlan::LoadRebuilt(VDataSet& dataSet)
{
    const std::int32_t curveCode = model ? PRM_MODEL_CURVES : PRM_CURVE_MARKS;
    const std::int32_t elementCode = model ? PRM_MODEL_PLAN_ELEM_LIST : PRM_PLAN_ELEM_LIST;
    return Build(dataSet.GetParameter(PRM_COURSE), dataSet.GetPlan(), dataSet.GetAbsCoord(),
                 dataSet.GetListForCode(elementCode), dataSet.GetCurveList(curveCode));
}

// Returns without a change when the plan or course does not match the frames, or when the range is
// reversed or ends past the last element. An empty element list is caught by the same test, as no
// index is below a count of 0.
void VIdealPlan::UpdateRange(VDataSet& dataSet, std::uint64_t first, std::uint64_t last)
{
    const std::int32_t curveCode = model ? PRM_MODEL_CURVES : PRM_CURVE_MARKS;
    const VPlanElemList& elements = dataSet.GetPlanElemList(model ? PRM_MODEL_PLAN_ELEM_LIST : PRM_PLAN_ELEM_LIST);
    const VPlan& plan = dataSet.GetPlan();
    const std::uint64_t n = dataSet.GetAbsCoord().GetCount();
    // The plan is sized to the frames: without it there is nothing to fit the elements to.
    if (plan.GetCount() != n || dataSet.GetParameter(PRM_COURSE).GetCount() != n || last < first ||
        last >= elements.GetCount())
        return;
    // Resizing keeps points that already exist, so elements outside first..last hold their earlier
    // values.
    if (points.size() != n)
        points.resize(n);
    BuildElements(dataSet.GetParameter(PRM_COURSE), plan, dataSet.GetAbsCoord(), elements,
                  dataSet.GetCurveList(curveCode), first, last);
    // Blends the junctions between elements of the range; one with a neighbour outside it is left
    // alone, so a caller that needs it must include that neighbour.
    SmoothJunctions(elements, first, last);
    loaded = true;
}

void VIdealPlan::Clear()
{
    points.clear();
    loaded = false;
}

bool VIdealPlan::Build(const VParameter& course, const VPlan& plan, const VAbsCoordData& coords,
                       const VPlanElemList& elements, const VCurveList& curves)
{
    if (loaded)
        return true;
    const std::uint64_t n = coords.GetCount();
    if (!course.loaded || !plan.loaded || !coords.loaded || !elements.loaded || plan.GetCount() != n ||
        course.GetCount() != n)
    {
        message = L"Необходимый параметр не загружен";
        return false;
    }
    // Frames that no element covers stay at the zero point, apart from frame 0, which takes the
    // measured plan.
    points.assign(n, VPlanePoint{});
    if (n != 0)
        points[0] = plan.GetItem(0);
    if (elements.GetCount() != 0)
    {
        BuildElements(course, plan, coords, elements, curves, 0, elements.GetCount() - 1);
        SmoothJunctions(elements, 0, elements.GetCount() - 1);
    }
    loaded = true;
    message.clear();
    return true;
}

void VIdealPlan::BuildElements(const VParameter& course, const VPlan& plan, const VAbsCoordData& coords,
                               const VPlanElemList& elements, const VCurveList& curves, std::uint64_t first,
                               std::uint64_t last)
{
    for (std::uint64_t k = first; k <= last; ++k)
    {
        const VPlanElement& element = elements.GetItem(k);
        const std::uint64_t s = element.startIndex;
        const std::uint64_t e = element.endIndex;
        switch (element.kind)
        {
        case PLAN_ELEM_STRAIGHT:
        case PLAN_ELEM_INCOMPLETE_STRAIGHT:
        case PLAN_ELEM_COMPOUND_STRAIGHT:
            InterpolateStraight(plan, s, e);
            FitEnds(plan, s, e);
            break;
        case PLAN_ELEM_CURVE:
            // The index is tested as signed first: a negative one cast to unsigned would become
            // huge. A curve element without a usable curve skips the integration but is still
            // fitted at its ends.
            if (element.curveIndex >= 0 && static_cast<std::uint64_t>(element.curveIndex) < curves.GetCount())
                IntegrateCurve(curves.GetItem(static_cast<std::uint64_t>(element.curveIndex)), course, coords);
            FitEnds(plan, s, e);
            break;
        default:
            CopyPlan(plan, s, e);
            break;
        }
    }
}

void VIdealPlan::InterpolateStraight(const VPlan& plan, std::uint64_t s, std::uint64_t e)
{
    // A one-frame element has equal x at both ends and returns here too, which keeps span from
    // being zero below.
    if (e < s || e >= points.size() || plan.GetItem(e).x == plan.GetItem(s).x)
        return;
    const VPlanePoint a = plan.GetItem(s);
    const VPlanePoint delta = Minus(plan.GetItem(e), a);
    const double span = static_cast<double>(e - s);
    for (std::uint64_t i = s; i <= e; ++i)
    {
        // The share goes by frame number, not by coordinate: with s = 10 and e = 20, frame 15 lies
        // halfway between the end points.
        const double t = static_cast<double>(i - s) / span;
        points[i] = VPlanePoint{a.x + delta.x * t, a.y + delta.y * t};
    }
}

// Integrates twice: curvature gives the course, the course gives the position. Points are chained
// from points[a], so the shape is relative to whatever stands there, and FitEnds brings it onto
// the measured plan afterwards.
void VIdealPlan::IntegrateCurve(const VCurve& curve, const VParameter& course, const VAbsCoordData& coords)
{
    if (!curve.CheckPlanMarks(false))
        return;
    const std::uint64_t a = curve.GetPlanMarks().front().index;
    const std::uint64_t b = std::min<std::uint64_t>(curve.GetPlanMarks().back().index, points.size() - 1);
    if (a >= points.size())
        return;
    // The measured course is read at the first mark alone; from there on it follows from the
    // curvature.
    double theta = course.GetItem(a);
    double previous = curve.GetCurvatureAt(a, coords);
    for (std::uint64_t i = a + 1; i <= b; ++i)
    {
        const double c = curve.GetCurvatureAt(i, coords);
        const double d = coords.GetItem(i) - coords.GetItem(i - 1);
        // Trapezoid rule: the divisor holds both the 50000 of the curvature and the 2 of the mean.
        // For R = 500 the curvature is 100, so a step of 0.5 m adds (100 + 100) * 0.5 / 100000 =
        // 0.001 rad, which is 0.5 / 500.
        const double next = theta + (previous + c) * d / COURSE_DIVISOR;
        const double phi = (theta + next) / 2;
        // The step uses the mean course of its two ends. The course is counted from the y axis,
        // hence sine for x and cosine for y.
        points[i] = VPlanePoint{points[i - 1].x + d * std::sin(phi), points[i - 1].y + d * std::cos(phi)};
        theta = next;
        previous = c;
    }
}

void VIdealPlan::CopyPlan(const VPlan& plan, std::uint64_t s, std::uint64_t e)
{
    for (std::uint64_t i = s; i <= e && i < points.size(); ++i)
        points[i] = plan.GetItem(i);
}

// Ties a computed element to the measured plan at frames s and e. Both must be below the point
// count, otherwise at() raises std::out_of_range.
void VIdealPlan::FitEnds(const VPlan& plan, std::uint64_t s, std::uint64_t e)
{
    const VPlanePoint start = Minus(points.at(s), plan.GetItem(s));
    const VPlanePoint end = Minus(points.at(e), plan.GetItem(e));
    for (std::uint64_t i = s; i < e; ++i)
        points[i] = Minus(points[i], start);
    if (e > s + 2)
    {
        const double span = static_cast<double>(e - s);
        for (std::uint64_t j = s; j < e; ++j)
        {
            // The correction grows linearly with the frame number: for s = 100 and e = 110, frame
            // 105 takes half of the end offset.
            const double t = static_cast<double>(j - s) / span;
            points[j] = VPlanePoint{points[j].x - end.x * t, points[j].y - end.y * t};
        }
    }
    // Both ends are set outright, so they equal the measured plan whatever the corrections above
    // left there.
    points[s] = plan.GetItem(s);
    points[e] = plan.GetItem(e);
}

void VIdealPlan::SmoothJunctions(const VPlanElemList& elements, std::uint64_t first, std::uint64_t last)
{
    if (last < first + 1)
        return;
    // Signed arithmetic lets e1 - n go below zero near the start of the ride: e1 = 5 and n = 10
    // give -5, and the middle of the element wins.
    const auto n = static_cast<std::int64_t>(BEZIER_POINTS_DISTANCE::Instance().GetValue());
    for (std::uint64_t k = first; k < last; ++k)
    {
        const auto s1 = static_cast<std::int64_t>(elements.GetItem(k).startIndex);
        const auto e1 = static_cast<std::int64_t>(elements.GetItem(k).endIndex);
        const auto s2 = static_cast<std::int64_t>(elements.GetItem(k + 1).startIndex);
        const auto e2 = static_cast<std::int64_t>(elements.GetItem(k + 1).endIndex);
        // The arc reaches n frames to either side but not past the middle of an element, so the
        // arcs at both ends of a short element do not overlap. With n = 10, elements 100..200 and
        // 200..300 are blended over 190..210; if the second were 200..210, its first arc would
        // stop at 205 and the next would start there.
        const std::int64_t d = std::max(e1 - n, (s1 + e1) / 2);
        const std::int64_t u = std::min((s2 + e2) / 2, s2 + n);
        if (u < d || d < 0 || static_cast<std::uint64_t>(u) >= points.size())
            continue;
        // The three control points are copied before the loop, which overwrites the same range.
        // The arc starts at p0 and ends at p2 but is merely drawn towards p1: halfway it is 0.25
        // p0 + 0.5 p1 + 0.25 p2.
        const VPlanePoint p0 = points[static_cast<std::size_t>(d)];
        const VPlanePoint p1 = points[static_cast<std::size_t>(e1)];
        const VPlanePoint p2 = points[static_cast<std::size_t>(u)];
        // A junction of one point has nothing to blend.
        if (u == d)
            continue;
        for (std::int64_t i = d; i <= u; ++i)
        {
            const double t = static_cast<double>(i - d) / static_cast<double>(u - d);
            const double a = (1 - t) * (1 - t);
            const double b = 2 * t * (1 - t);
            const double c = t * t;
            points[static_cast<std::size_t>(i)] =
                VPlanePoint{a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y};
        }
    }
}
