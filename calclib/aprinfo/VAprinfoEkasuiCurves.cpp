// Passport curves from the curve points of ЕКАСУИ: the points give the passport lines directly, the lines are
// cut into elements of four kinds, and the curves are assembled from the kinds.

#include "baselib/geometry/RailwayFormulas.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoCurveLoader.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/aprinfo/VAprinfoPredicates.h"

#include <cmath>

namespace
{
// BuildPlanCurves and BuildLevelCurves are driven by these kinds, compared with the zlType that
// SetTypeFromValues leaves in a record.
constexpr std::int32_t KIND_STRAIGHT = 1;
constexpr std::int32_t KIND_TRANSITION = 2;
constexpr std::int32_t KIND_CIRCULAR = 3;
constexpr std::int32_t KIND_COMPOUND = 4;
constexpr double NOMINAL_GAUGE = 1520; // mm
// A curve that ends more than this after its begin without a circular part gets one of its exit curvature.
constexpr double SHORT_CURVE = 10; // metres

using Kind = VAprinfoZLRecord::VZeroLineKind;

// Turns the riht of a point into the curvature drawn in the plan line, sign kept: 500 gives 100
// and -1000 gives -50. Values below 5 in size pass through unchanged, which also keeps a riht of 0
// away from the division.
double Curvature(double riht)
{
    return std::fabs(riht) < 5 ? riht : static_cast<float>(50000 / riht);
}

// Both comparisons are strict, so a curve that merely touches an end of the range does not count.
bool MeetsRange(const VAprinfoBasicRecord& curve, const VAprinfo& aprinfo)
{
    return curve.base < aprinfo.absCoordEnd && curve.end > aprinfo.absCoordBase;
}

// A point is passed over when it does not lie beyond the working element's begin, when that begin has reached
// the range's end, or when the point does not lie beyond the range's begin.
bool PassedOver(double workingBegin, double x, const VAprinfo& aprinfo)
{
    // The last point taken may lie beyond the range's end. With a range of 0 to 1000 and points at
    // 990, 1020 and 1050, the point at 1020 is taken because the working element begins at 990;
    // the one at 1050 is passed over because the working element now begins at 1020.
    return !(workingBegin < x) || !(workingBegin < aprinfo.absCoordEnd) || !(x > aprinfo.absCoordBase);
}

// Fills the plan, rich, width and thread lists in one pass. Each accepted point ends the working
// record of all four and begins the next, so the lists have equal bounds and the same index means
// the same stretch of track. The later steps rely on this when they pair elements with widths.
void BuildPlanLines(const VAprinfo& aprinfo, VAprinfoCurveSet& curves, const std::vector<VCrvPoint>& points)
{
    const double from = aprinfo.absCoordBase;
    const double to = aprinfo.absCoordEnd;
    VAprinfoZLRecord plan;
    plan.base = from;
    VAprinfoZLRecord rich;
    rich.base = from;
    VAprinfoWidthRecord width;
    width.base = from;
    width.width_begin = NOMINAL_GAUGE;
    VAprinfoIndexRecord thread;
    thread.base = from;
    thread.value = 1;
    double lastAccepted = from;

    for (const VCrvPoint& point : points)
    {
        const double x = aprinfo.GetAbsCoord(point.coord, VAprinfoKmRecord::VClamp::Unclamped);
        const double c = Curvature(point.riht);
        // The end is written before the point is tested. That does no harm for a point that is
        // passed over: base and value_base stay as they are, and the next point or the closing
        // step after the loop overwrites the end and the type.
        plan.end = x;
        plan.value_end = c;
        plan.SetTypeFromValues(Kind::Plan);
        if (PassedOver(plan.base, x, aprinfo))
            continue;
        const std::int32_t kind = plan.zlType;
        curves.zlPlanList.Add(plan);
        plan.base = x;
        plan.value_base = c;

        rich.end = x;
        // The rich line is the plan curvature put through ApplyScale07134. Its kind is copied from
        // the plan element and not worked out from the scaled values, so both lines agree on what
        // an element is.
        rich.value_end = ApplyScale07134(c);
        rich.zlType = kind;
        curves.zlRichList.Add(rich);
        rich.base = x;
        rich.value_base = ApplyScale07134(c);

        width.end = x;
        width.width_end = static_cast<float>(point.shab);
        width.wear_end = static_cast<float>(point.izn);
        width.zlType = kind;
        curves.widthList.Add(width);
        width.base = x;
        // Set after the record was added, so it belongs to the next one: a width record carries
        // the riht of the point at which it begins, as it came and not as curvature.
        width.Radius = static_cast<float>(point.riht);
        width.width_begin = static_cast<float>(point.shab);
        width.wear_begin = static_cast<float>(point.izn);

        thread.end = x;
        curves.threadList.Add(thread);
        thread.base = x;
        // This value holds for the track after the point, while kind describes the element that
        // ends there. A riht of 500 at the end of a transition gives -1 for the next record; a
        // riht of -500, or a point that ends a straight, gives 1.
        thread.value = point.riht > 0 && kind != KIND_STRAIGHT ? -1 : 1;

        // The curvature changes side without straight track between: the element is cut at its middle into
        // an exit and an entry that meet at 0.
        VAprinfoZLRecord& added = curves.zlPlanList.GetLast();
        // An element from -10 at 100 to 10 at 140 becomes -10 to 0 over 100 to 120 and 0 to 10
        // over 120 to 140. BuildPlanCurves needs the two transitions: the first closes the curve
        // that is open, the second opens the next one.
        if (added.value_base * added.value_end < 0)
        {
            const double middle = (added.base + added.end) / 2;
            for (VAprinfoParameter<VAprinfoZLRecord>* list : {&curves.zlPlanList, &curves.zlRichList})
            {
                // The copy is taken before the first half is changed, so it keeps the old end and
                // end value. The reference to the first half is not used after Add, and neither is
                // added, from which middle was computed beforehand.
                VAprinfoZLRecord second = list->GetLast();
                VAprinfoZLRecord& first = list->GetLast();
                first.end = middle;
                first.value_end = 0;
                first.zlType = KIND_TRANSITION;
                second.base = middle;
                second.value_base = 0;
                second.zlType = KIND_TRANSITION;
                list->Add(second);
            }
            VAprinfoWidthRecord secondWidth = curves.widthList.GetLast();
            VAprinfoWidthRecord& firstWidth = curves.widthList.GetLast();
            firstWidth.end = middle;
            firstWidth.width_end = NOMINAL_GAUGE;
            firstWidth.wear_end = 0;
            firstWidth.zlType = KIND_TRANSITION;
            secondWidth.base = middle;
            secondWidth.width_begin = NOMINAL_GAUGE;
            secondWidth.wear_begin = 0;
            secondWidth.Radius = static_cast<float>(point.riht);
            secondWidth.zlType = KIND_TRANSITION;
            curves.widthList.Add(secondWidth);
            VAprinfoIndexRecord secondThread = curves.threadList.GetLast();
            curves.threadList.GetLast().end = middle;
            secondThread.base = middle;
            // The first half keeps the thread that was in force up to the point; the second
            // already takes the one chosen for the track after it.
            secondThread.value = thread.value;
            curves.threadList.Add(secondThread);
        }
        lastAccepted = x;
    }

    // The rest of the range is closed with a line down to 0. The type is needed even outside the
    // branch's own Add, since the rich and width records below copy it. Without any accepted point
    // this gives one element over the whole range.
    plan.end = to;
    plan.value_end = 0;
    plan.SetTypeFromValues(Kind::Plan);
    if (to > plan.base)
        curves.zlPlanList.Add(plan);
    // lastAccepted moves together with plan.base, so this test agrees with the one above and the
    // four lists get their closing record together or not at all.
    if (lastAccepted < to)
    {
        rich.end = to;
        rich.value_end = 0;
        rich.zlType = plan.zlType;
        curves.zlRichList.Add(rich);
        width.end = to;
        width.width_end = NOMINAL_GAUGE;
        width.wear_end = 0;
        width.zlType = plan.zlType;
        curves.widthList.Add(width);
        thread.end = to;
        curves.threadList.Add(thread);
    }

    // A compound transition beside a plain one is the circular part between them.
    auto& elements = curves.zlPlanList.GetRecords();
    auto& widths = curves.widthList.GetRecords();
    for (std::size_t i = 1; i + 1 < elements.size(); ++i)
    {
        // Changes are seen by the following steps of the loop. Kinds 2, 4, 4, 2 become 2, 3, 3, 2,
        // while in 2, 4, 4, 4, 2 the middle element has no transition beside it and stays 4, which
        // splits the circular part in two. The first and last elements are never changed.
        if (elements[i].zlType == KIND_COMPOUND &&
            (elements[i - 1].zlType == KIND_TRANSITION || elements[i + 1].zlType == KIND_TRANSITION))
        {
            elements[i].zlType = KIND_CIRCULAR;
            if (i < widths.size())
                widths[i].zlType = KIND_CIRCULAR;
        }
    }
}

// The sums of the values of the circular part being walked; n is 0 outside one.
struct VCircularSums
{
    int n = 0;
    double value = 0;
    double width = 0;
    double wear = 0;
};

// The radius is stored without a sign: curvature 100 and curvature -100 both give 500. The side of
// the curve is kept in its orientation instead.
VAprinfoPlanRadius PlanRadius(double curvature, double width, double wear)
{
    VAprinfoPlanRadius radius;
    radius.radius = std::fabs(50000 / curvature);
    radius.width = width;
    radius.wear = wear;
    return radius;
}

// Walks the elements with at most one curve open. A transition opens a curve when none is open and
// otherwise ends it; circular elements are summed until a transition or a compound element closes
// them, so a curve can collect several radii. Straight elements change nothing.
void BuildPlanCurves(const VAprinfo& aprinfo, VAprinfoCurveSet& curves)
{
    const auto& elements = curves.zlPlanList.GetRecords();
    const auto& widths = curves.widthList.GetRecords();
    VAprinfoPlanCurve curve;
    bool open = false;
    VCircularSums sums;
    auto openCurve = [&](const VAprinfoZLRecord& element)
    {
        curve = VAprinfoPlanCurve();
        curve.isThere = 1;
        curve.base = element.base;
        // The end value decides the side, because a transition that leaves straight track begins
        // at 0 and has no sign there.
        curve.orientation = Sign(element.value_end);
        AddCurveLabel(curve, element.base, element.value_base);
        open = true;
    };
    // Averages the collected values into one radius. Resetting n alone is enough: the next
    // circular element finds n at 0 and sets all the sums anew.
    auto closeCircular = [&](double coord, double labelValue)
    {
        const double n = sums.n;
        curve.radius.push_back(PlanRadius(sums.value / n, sums.width / n, sums.wear / n));
        AddCurveLabel(curve, coord, labelValue);
        sums.n = 0;
    };
    auto finish = [&](double end, double endValue)
    {
        curve.end = end;
        AddCurveLabel(curve, end, endValue);
        // The angle is taken after the end and the last label have been set, so that GetAngle
        // works on the finished curve.
        curve.angle = curve.GetAngle();
        if (MeetsRange(curve, aprinfo))
            curves.curvePlanList.Add(curve);
        open = false;
    };
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const VAprinfoZLRecord& element = elements[i];
        const VAprinfoWidthRecord width = i < widths.size() ? widths[i] : VAprinfoWidthRecord();
        const double vb = element.value_base;
        const double ve = element.value_end;
        if (element.zlType == KIND_TRANSITION && open)
        {
            if (sums.n > 0)
                closeCircular(element.base, vb);
            // Entry and exit meet directly, as with an entry over 100 to 130 and an exit over 130
            // to 160. The radius is taken from the curvature at 130, and labels at 129 and 131
            // form a circular part of 2 m. A curve of 10 m or less stays without a radius.
            if (element.end - curve.base > SHORT_CURVE && curve.radius.empty())
            {
                curve.radius.push_back(PlanRadius(vb, width.width_begin, width.wear_begin));
                AddCurveLabel(curve, element.base - 1, vb);
                AddCurveLabel(curve, element.base + 1, vb);
            }
            finish(element.end, ve);
        }
        else if (element.zlType == KIND_TRANSITION)
            openCurve(element);
        else if (element.zlType == KIND_CIRCULAR)
        {
            // A circular element without an entry before it, for example at the range's begin,
            // opens the curve itself.
            if (!open)
                openCurve(element);
            if (sums.n == 0)
            {
                // The first element gives both its ends, each later one just its end, as its begin
                // is the end before it. Elements 10 to 10 and 10 to 13 give n = 3, a sum of 33 and
                // a mean of 11.
                sums = {2, vb + ve, width.width_begin + width.width_end, width.wear_begin + width.wear_end};
                AddCurveLabel(curve, element.base, vb);
            }
            else
            {
                ++sums.n;
                sums.value += ve;
                sums.width += width.width_end;
                sums.wear += width.wear_end;
            }
        }
        else if (element.zlType == KIND_COMPOUND && sums.n > 0)
            closeCircular(element.base, vb);
    }
    // A curve that has not ended when the elements run out is closed at the range's end. The
    // circular part goes first, labelled with its mean, and then the curve itself ends at 0.
    if (open)
    {
        if (sums.n > 0)
            closeCircular(aprinfo.absCoordEnd, sums.value / sums.n);
        finish(aprinfo.absCoordEnd, 0);
    }
}

// Works like the plan line but with the urov values as they come, and without a cut where the sign
// changes.
void BuildLevelLine(const VAprinfo& aprinfo, VAprinfoCurveSet& curves, const std::vector<VCrvPoint>& points)
{
    VAprinfoZLRecord line;
    line.base = aprinfo.absCoordBase;
    for (const VCrvPoint& point : points)
    {
        const double x = aprinfo.GetAbsCoord(point.coord);
        line.end = x;
        line.value_end = point.urov;
        line.SetTypeFromValues(Kind::Level);
        if (PassedOver(line.base, x, aprinfo))
            continue;
        curves.zlLevelList.Add(line);
        line.base = x;
        line.value_base = point.urov;
    }
    line.end = aprinfo.absCoordEnd;
    line.value_end = 0;
    line.SetTypeFromValues(Kind::Level);
    if (aprinfo.absCoordEnd > line.base)
        curves.zlLevelList.Add(line);

    // A circular part of at most 5 m between compound transitions is part of them.
    auto& elements = curves.zlLevelList.GetRecords();
    for (std::size_t i = 1; i + 1 < elements.size(); ++i)
    {
        const std::int32_t before = elements[i - 1].zlType;
        const std::int32_t after = elements[i + 1].zlType;
        // A 4 m circular element with kinds 4, 3, 4 around it becomes 4 and yields no radius of
        // its own. Between two plain transitions it is kept, since there it is the curve's whole
        // circular part.
        if (elements[i].zlType == KIND_CIRCULAR && elements[i].end - elements[i].base <= 5 &&
            ((before == KIND_COMPOUND && (after == KIND_COMPOUND || after == KIND_TRANSITION)) ||
             (before == KIND_TRANSITION && after == KIND_COMPOUND)))
            elements[i].zlType = KIND_COMPOUND;
    }
}

VAprinfoLevelRadius LevelRadius(double level)
{
    VAprinfoLevelRadius radius;
    radius.level = level;
    return radius;
}

// The same walk as in BuildPlanCurves, reduced to one averaged value: level curves get no
// orientation, angle, width or wear. n is 0 outside a circular part here too.
void BuildLevelCurves(const VAprinfo& aprinfo, VAprinfoCurveSet& curves)
{
    VAprinfoLevelCurve curve;
    bool open = false;
    int n = 0;
    double sum = 0;
    auto openCurve = [&](const VAprinfoZLRecord& element)
    {
        curve = VAprinfoLevelCurve();
        curve.isThere = 1;
        curve.base = element.base;
        AddCurveLabel(curve, element.base, element.value_base);
        open = true;
    };
    auto closeCircular = [&](double coord, double labelValue)
    {
        curve.radius.push_back(LevelRadius(sum / n));
        AddCurveLabel(curve, coord, labelValue);
        n = 0;
    };
    auto finish = [&](double end, double endValue)
    {
        curve.end = end;
        AddCurveLabel(curve, end, endValue);
        if (MeetsRange(curve, aprinfo))
            curves.curveLevelList.Add(curve);
        open = false;
    };
    for (const VAprinfoZLRecord& element : curves.zlLevelList.GetRecords())
    {
        const double vb = element.value_base;
        const double ve = element.value_end;
        if (element.zlType == KIND_TRANSITION && open)
        {
            if (n > 0)
                closeCircular(element.base, vb);
            // As in the plan, a curve longer than SHORT_CURVE with no circular part gets one from
            // the value at which its exit begins, with labels 1 m to either side.
            if (element.end - curve.base > SHORT_CURVE && curve.radius.empty())
            {
                curve.radius.push_back(LevelRadius(vb));
                AddCurveLabel(curve, element.base - 1, vb);
                AddCurveLabel(curve, element.base + 1, vb);
            }
            finish(element.end, ve);
        }
        else if (element.zlType == KIND_TRANSITION)
            openCurve(element);
        else if (element.zlType == KIND_CIRCULAR)
        {
            if (!open)
                openCurve(element);
            if (n == 0)
            {
                n = 2;
                sum = vb + ve;
                AddCurveLabel(curve, element.base, vb);
            }
            else
            {
                ++n;
                sum += ve;
            }
        }
        else if (element.zlType == KIND_COMPOUND && n > 0)
            closeCircular(element.base, vb);
    }
    if (open)
    {
        // The mean is computed as an argument, before closeCircular sets n back to 0.
        if (n > 0)
            closeCircular(aprinfo.absCoordEnd, sum / n);
        finish(aprinfo.absCoordEnd, 0);
    }
}

// The column numbers follow the two select lists in LoadCurvesFromCrvPoints: km and m first, then
// riht, shab, izn for the plan or urov for the level. A change there must be made here as well. No
// rows give no points.
std::vector<VCrvPoint> ReadPoints(const VIBDataHandlerParameter& rows, bool plan)
{
    std::vector<VCrvPoint> points(rows.GetRowCount());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        points[i].coord = ReadWayCoord(rows, i, 0, 1);
        if (plan)
        {
            points[i].riht = rows.GetField(i, 2).GetDouble();
            points[i].shab = rows.GetField(i, 3).GetDouble();
            points[i].izn = rows.GetField(i, 4).GetDouble();
        }
        else
            points[i].urov = rows.GetField(i, 2).GetDouble();
    }
    return points;
}
} // namespace

void BuildCurvesFromCrvPoints(const VAprinfo& aprinfo, VAprinfoCurveSet& curves, const std::vector<VCrvPoint>& plan,
                              const std::vector<VCrvPoint>& level)
{
    // The lines must be complete before the curves are assembled from them, separately for plan
    // and level.
    BuildPlanLines(aprinfo, curves, plan);
    BuildPlanCurves(aprinfo, curves);
    curves.CheckPlanCurves(aprinfo.absCoordBase, aprinfo.absCoordEnd);
    BuildLevelLine(aprinfo, curves, level);
    BuildLevelCurves(aprinfo, curves);
    curves.CheckLevelCurves(aprinfo.absCoordBase, aprinfo.absCoordEnd);
    // Done after CheckLevelCurves, so the outer labels end up at 0 whatever level the first and
    // last elements had, for instance when a curve opened on a circular element.
    for (VAprinfoLevelCurve& curve : curves.curveLevelList.GetRecords())
    {
        if (curve.IsThere() && !curve.label.empty())
        {
            curve.label.front().value = 0;
            curve.label.back().value = 0;
        }
    }
}

VAprinfoCurveSet& LoadCurvesFromCrvPoints(VAprinfo& aprinfo, VAprinfoCurveSet& curves, VIBDatabase& database,
                                          VIBTransaction& transaction, std::int64_t wayId)
{
    // Whatever the set held before is dropped, so a repeated load does not append to old lines.
    curves = VAprinfoCurveSet();
    const std::wstring way = std::to_wstring(wayId);
    // The order by is essential: a point that does not lie beyond the one before it is passed
    // over. Of rows with the same coordinate but different values, the first one read counts. A
    // failed query gives no rows, and the line then becomes a single element over the range.
    const auto planRows = RunAprinfoQuery(aprinfo, database, transaction,
                                          L"select distinct km, m, riht, shab, izn from apr_crv_points "
                                          L"where ptype = 0 and adm_way_id = " +
                                              way + L" order by km, m;");
    const auto levelRows = RunAprinfoQuery(aprinfo, database, transaction,
                                           L"select distinct km, m, urov from apr_crv_points "
                                           L"where ptype = 1 and adm_way_id = " +
                                               way + L" order by km, m;");
    BuildCurvesFromCrvPoints(aprinfo, curves, ReadPoints(planRows, true), ReadPoints(levelRows, false));
    curves.dataSource = CURVE_SOURCE_EKASUI;
    return curves;
}
