// Curve checks and the passport lines of a curve set: the zero lines of level, plan and alignment, the
// gauge and wear norms and the alignment reference thread that follow the curves.

#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/geometry/RailwayFormulas.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{

// Element kinds of the passport lines.
constexpr std::int32_t KIND_NO_CURVES = 0;
// Used for the stretches between and beside curve elements. A range without a single curve element
// gets KIND_NO_CURVES over its whole length instead.
constexpr std::int32_t KIND_STRAIGHT = 1;
constexpr std::int32_t KIND_TRANSITION = 2;
constexpr std::int32_t KIND_CIRCULAR = 3;
constexpr std::int32_t KIND_INNER_TRANSITION = 4;

constexpr double STRAIGHT_GAUGE = 1520.0;   // mm, where no gauge norm is given
constexpr std::int32_t STRAIGHT_THREAD = 1; // where no reference thread is given
// The ramp is laid on each side of the joint between two norms: a step from 1520 to 1530 mm takes
// 50 m before the joint and 50 m after it.
constexpr double NORM_RAMP_PER_MM = 5.0;    // metres of ramp per mm of gauge norm difference

// Filter for the GetRecords calls that want the records of a stretch whatever they contain.
const auto ACCEPT_ALL = [](const auto&) { return true; };

// Orders the records by their own comparison. The builders sort after adding, because the overlap,
// gap and bridge passes look at direct neighbours only.
template <class R> void SortList(VAprinfoParameter<R>& list)
{
    std::sort(list.GetRecords().begin(), list.GetRecords().end());
}

// Metres of ramp between two gauge norms. The norms come from files and the database as any 32-bit numbers, so
// their difference is taken in double.
double RampLength(const VAprinfoIndexRecord& a, const VAprinfoIndexRecord& b)
{
    return NORM_RAMP_PER_MM * std::fabs(static_cast<double>(b.value) - static_cast<double>(a.value));
}

std::wstring Number(double value)
{
    // The stream's default format drops trailing zeros: 250.0 becomes 250, where std::to_wstring
    // would write 250.000000.
    std::wostringstream text;
    text << value;
    return text.str();
}

std::wstring WayText(const VAprinfo& aprinfo, double absCoord)
{
    const VWayCoord coord = aprinfo.GetWayCoord(absCoord);
    return std::to_wstring(coord.km) + L" км " + std::to_wstring(std::lround(coord.m)) + L" м";
}

// The value of the straight-track record that holds x, or the fallback.
double StraightValue(const VAprinfoParameter<VAprinfoIndexRecord>& list, double x, double fallback)
{
    // A negative index means that no record holds x, so a hole in the straight-track norms ends in
    // the caller's fallback.
    const std::int64_t index = list.FindIndex(x);
    return index < 0 ? fallback : list.GetRecords()[static_cast<std::size_t>(index)].value;
}

std::int32_t ElementKind(std::size_t k, std::size_t labels)
{
    // k runs from 1 to labels - 1. Six labels give transition, circular, inner transition,
    // circular, transition. The outer elements must be tested first: with an odd number of labels
    // the last k is even and would otherwise count as circular.
    if (k == 1 || k == labels - 1)
        return KIND_TRANSITION;
    return k % 2 != 0 ? KIND_INNER_TRANSITION : KIND_CIRCULAR;
}

// The element between labels k-1 and k, cut to [from, to] on the same straight line.
void ClipElement(VAprinfoZLRecord& element, double from, double to)
{
    // Callers pass only elements that overlap or touch the range, with from <= to. A cut then
    // implies end > base, so neither division is by zero.
    if (from > element.base)
    {
        element.value_base +=
            (element.value_end - element.value_base) * (from - element.base) / (element.end - element.base);
        element.base = from;
    }
    if (element.end > to)
    {
        // This uses the base and value_base already cut above, which lie on the same line. For
        // 100-200 rising from 0 to 50, cut to 120-180: value_base becomes 10, then value_end = 50
        // - 40 * 20 / 80 = 40.
        element.value_end -=
            (element.value_end - element.value_base) * (element.end - to) / (element.end - element.base);
        element.end = to;
    }
}

// Expects the curves in order along the way. Open stretches of the range are filled with curves of
// id -1, and overlaps are reported but left as they are: 100-300 followed by 250-400 gives the
// text "250 - 300" and no filler.
template <class C>
std::vector<std::wstring> CheckCurves(VAprinfoParameter<C>& list, double from, double to, const wchar_t* overlapText)
{
    std::vector<std::wstring> warnings;
    const auto filler = [](double base, double end)
    {
        C curve;
        curve.base = base;
        curve.end = end;
        curve.id = -1;
        return curve;
    };
    // The count and the outer ends are taken before any filler is added, so the loop pairs the
    // original curves only. The sort at the end puts the fillers in their places.
    const std::size_t count = list.GetCount();
    if (count == 0)
    {
        // An empty list becomes one filler over the whole range, without a warning.
        list.Add(filler(from, to));
        return warnings;
    }
    const double firstBase = list.GetItem(0).base;
    const double lastEnd = list.GetItem(count - 1).end;
    if (from < firstBase)
        list.Add(filler(from, firstBase));
    for (std::size_t i = 1; i < count; ++i)
    {
        const double end = list.GetItem(i - 1).end;
        const double base = list.GetItem(i).base;
        if (end > base)
            warnings.push_back(overlapText + Number(base) + L" - " + Number(end));
        else if (end < base || (list.GetItem(i - 1).IsThere() && list.GetItem(i).IsThere()))
            list.Add(filler(end, base));
        // Touching curves get a zero-length filler between them once: a check of a list already checked
        // finds the filler as a neighbour and adds no second one.
    }
    if (to > lastEnd)
        list.Add(filler(lastEnd, to));
    SortList(list);
    return warnings;
}

// Neighbouring line elements that overlap meet at their midpoint.
void ResolveOverlaps(VAprinfoParameter<VAprinfoZLRecord>& line, const VAprinfo& aprinfo, const wchar_t* overlapText,
                     std::vector<std::wstring>& warnings)
{
    // The elements must already be sorted, since each one is compared with its predecessor only.
    std::vector<VAprinfoZLRecord>& elements = line.GetRecords();
    for (std::size_t i = 1; i < elements.size(); ++i)
    {
        if (elements[i - 1].end > elements[i].base)
        {
            // The warning is put together first, because the next statement overwrites both of the
            // ends it reports.
            warnings.push_back(overlapText + WayText(aprinfo, elements[i].base) + L" - " +
                               WayText(aprinfo, elements[i - 1].end) + L"\n");
            // 100-210 and 200-300 meet at 205. Only the coordinates move; the values at the two
            // ends stay as they were.
            elements[i].base = elements[i - 1].end = (elements[i - 1].end + elements[i].base) * 0.5;
        }
    }
}

// The stretches of [from, to] between curves that straight-track elements fill: before the first
// element, between the last element of a curve and the first of the next, and after the last.
std::vector<std::pair<double, double>> StraightGaps(const std::vector<VAprinfoZLRecord>& elements, double from,
                                                    double to)
{
    // The elements must be sorted and not empty, as front and back are read unchecked. Both
    // builders treat the empty list separately before they call this.
    std::vector<std::pair<double, double>> gaps;
    if (from < elements.front().base)
        gaps.emplace_back(from, elements.front().base);
    for (std::size_t i = 1; i < elements.size(); ++i)
    {
        // In a curve of four or more labels other elements keep the two outer transitions apart,
        // so two in a row mark the passage from one curve to the next. Where the two touch, the
        // gap has zero length.
        if (elements[i].zlType == KIND_TRANSITION && elements[i - 1].zlType == KIND_TRANSITION)
            gaps.emplace_back(elements[i - 1].end, elements[i].base);
    }
    if (to > elements.back().end)
        gaps.emplace_back(elements.back().end, to);
    return gaps;
}

// Leaves value_base and value_end as the record's construction sets them; callers that need other
// values assign them afterwards.
VAprinfoZLRecord FlatElement(double base, double end, std::int32_t kind)
{
    VAprinfoZLRecord element;
    element.base = base;
    element.end = end;
    element.zlType = kind;
    return element;
}

VAprinfoWidthRecord StraightWidth(double base, double end, std::int32_t kind)
{
    VAprinfoWidthRecord width;
    width.base = base;
    width.end = end;
    width.zlType = kind;
    width.width_begin = width.width_end = static_cast<float>(STRAIGHT_GAUGE);
    return width;
}

// Radius element f of a plan curve; an inconsistent curve raises the list's range error.
const VAprinfoPlanRadius& RadiusAt(const VAprinfoPlanCurve& curve, std::size_t f)
{
    // Radii are found by label position, so a curve with more labels than its radii account for
    // ends here. An index formed as size() - 1 on an empty list wraps round to a huge number and
    // is caught as well.
    if (f >= curve.radius.size())
        throw VSIMPLE_EXCEPTION(L"Выход за пределы массива", L"");
    return curve.radius[f];
}

// The element's place in the curve decides the norms at its ends. Outer transitions run between
// the straight-track norm and the first or last radius, circular elements keep one norm, and inner
// transitions run from one radius to the next. Radius is assigned for circular elements only.
VAprinfoWidthRecord CurveWidth(const VAprinfoPlanCurve& curve, const VAprinfoZLRecord& element, std::size_t k,
                               std::size_t labels, const VAprinfo& aprinfo)
{
    VAprinfoWidthRecord width;
    width.base = element.base;
    width.end = element.end;
    width.zlType = element.zlType;
    const VAprinfoPlanRadius* wearFrom = nullptr;
    if (k == 1)
    {
        width.width_begin = static_cast<float>(StraightValue(aprinfo.nwidthStraightList, element.base, STRAIGHT_GAUGE));
        width.width_end = static_cast<float>(RadiusAt(curve, 0).width);
        wearFrom = &RadiusAt(curve, 0);
    }
    else if (k == labels - 1)
    {
        const VAprinfoPlanRadius& last = RadiusAt(curve, curve.radius.size() - 1);
        width.width_begin = static_cast<float>(last.width);
        width.width_end = static_cast<float>(StraightValue(aprinfo.nwidthStraightList, element.end, STRAIGHT_GAUGE));
        wearFrom = &last;
    }
    else if (k % 2 == 0)
    {
        // Even k maps to radius k / 2 - 1, so elements 2 and 4 use radii 0 and 1. The stored
        // radius also carries the sign of the curve's side.
        const VAprinfoPlanRadius& circle = RadiusAt(curve, k / 2 - 1);
        width.Radius = static_cast<float>(curve.GetSide() * circle.radius);
        width.width_begin = width.width_end = static_cast<float>(circle.width);
        wearFrom = &circle;
    }
    else
    {
        // Element 3 gives f = 1 and joins radii 0 and 1.
        const std::size_t f = (k - 1) / 2;
        const VAprinfoPlanRadius& before = RadiusAt(curve, f - 1);
        const VAprinfoPlanRadius& after = RadiusAt(curve, f);
        width.width_begin = static_cast<float>(before.width);
        width.width_end = static_cast<float>(after.width);
        // The wear norm is that of the smaller radius, and of the earlier one when both are equal.
        // Going from 600 to 400 therefore takes the wear of the second.
        wearFrom = after.radius >= before.radius ? &before : &after;
    }
    width.wear_begin = width.wear_end = static_cast<float>(wearFrom->wear);
    return width;
}

} // namespace

// Expects the records in order along the way. Only the end is moved, so a gap between equal
// neighbours is absorbed: 0-100 and 150-300 with the same value become 0-300.
std::vector<VAprinfoIndexRecord> MergeEqualNeighbours(const std::vector<VAprinfoIndexRecord>& records)
{
    std::vector<VAprinfoIndexRecord> merged;
    for (const VAprinfoIndexRecord& record : records)
    {
        if (!merged.empty() && merged.back().value == record.value)
            merged.back().end = record.end;
        else
            merged.push_back(record);
    }
    return merged;
}

// Gives each record one element with the same value at both ends. A change of value between
// records stays a step here, unlike in MakeWidthNormSteps, which lays ramps.
std::vector<VAprinfoZLRecord> MakeLineElements(const std::vector<VAprinfoIndexRecord>& records, std::int32_t kind)
{
    std::vector<VAprinfoZLRecord> elements;
    for (const VAprinfoIndexRecord& record : records)
    {
        VAprinfoZLRecord element = FlatElement(record.base, record.end, kind);
        element.value_base = element.value_end = record.value;
        elements.push_back(element);
    }
    return elements;
}

// Turns stepwise norms into the corner points of a broken line. 1520 on 0-100 followed by 1530 on
// 100-300 gives (0, 1520), (50, 1520), (150, 1530), (300, 1530). No records give no points;
// otherwise there are at least two, the start and the end.
std::vector<VWidthNormPoint> MakeWidthNormSteps(const std::vector<VAprinfoIndexRecord>& records)
{
    const std::vector<VAprinfoIndexRecord> merged = MergeEqualNeighbours(records);
    std::vector<VAprinfoIndexRecord> kept;
    for (std::size_t i = 0; i < merged.size(); ++i)
    {
        const VAprinfoIndexRecord& r = merged[i];
        // The first and last sections have a neighbour on one side only and are kept whatever
        // their length.
        const bool inner = i > 0 && i + 1 < merged.size();
        if (inner)
        {
            // A norm section too short for its ramps on both sides is left out.
            const double ramps = RampLength(merged[i - 1], r) + RampLength(r, merged[i + 1]);
            // A 1524 section between two of 1520 needs 20 m of ramp on each side, so it is kept
            // only when longer than 40 m.
            if (!(r.end - r.base > ramps))
                continue;
        }
        kept.push_back(r);
    }
    for (std::size_t i = 1; i < kept.size(); ++i)
    {
        // Leaving a section out opens a gap, and its neighbours are stretched to meet in the
        // middle: 0-100 and 130-300 join at 115.
        if (kept[i].base > kept[i - 1].end)
            kept[i].base = kept[i - 1].end = (kept[i - 1].end + kept[i].base) * 0.5;
    }
    // Dropping a section can bring two equal norms together. Merging again makes them one section,
    // so every remaining joint is a real change of norm.
    const std::vector<VAprinfoIndexRecord> steps = MergeEqualNeighbours(kept);
    std::vector<VWidthNormPoint> points;
    if (steps.empty())
        return points;
    points.push_back({steps.front().base, static_cast<double>(steps.front().value)});
    for (std::size_t i = 1; i < steps.size(); ++i)
    {
        const VAprinfoIndexRecord& a = steps[i - 1];
        const VAprinfoIndexRecord& b = steps[i];
        const double ramp = RampLength(a, b);
        // A section no longer than the ramp gets no corner point on this side. The slope then runs
        // on to the next point, and no point is placed at or before the section's own start.
        if (a.end - a.base > ramp)
            points.push_back({a.end - ramp, static_cast<double>(a.value)});
        if (b.end - b.base > ramp)
            points.push_back({b.base + ramp, static_cast<double>(b.value)});
    }
    points.push_back({steps.back().end, static_cast<double>(steps.back().value)});
    return points;
}

std::vector<VAprinfoWidthRecord> MakeWidthRecords(const std::vector<VAprinfoIndexRecord>& records, std::int32_t kind)
{
    const std::vector<VWidthNormPoint> points = MakeWidthNormSteps(records);
    std::vector<VAprinfoWidthRecord> widths;
    // Each pair of consecutive points becomes one record, so the records join without gaps. The
    // wear fields are not assigned here.
    for (std::size_t i = 1; i < points.size(); ++i)
    {
        VAprinfoWidthRecord width;
        width.base = points[i - 1].coord;
        width.end = points[i].coord;
        width.zlType = kind;
        width.width_begin = static_cast<float>(points[i - 1].norm);
        width.width_end = static_cast<float>(points[i].norm);
        widths.push_back(width);
    }
    return widths;
}

// Besides reporting overlaps this adds fillers to curveLevelList, so the call changes the set.
std::vector<std::wstring> VAprinfoCurveSet::CheckLevelCurves(double from, double to)
{
    return CheckCurves(curveLevelList, from, to, L"Перекрывающиеся кривые на уровне на участке ");
}

std::vector<std::wstring> VAprinfoCurveSet::CheckPlanCurves(double from, double to)
{
    return CheckCurves(curvePlanList, from, to, L"Перекрывающиеся кривые на плане на участке ");
}

// Rebuilds zlLevelList in three passes: the curve elements, the straight stretches around them,
// then bridges over whatever is still open. Each pass works on the sorted result of the one
// before. The curves themselves are only read.
std::vector<std::wstring> VAprinfoCurveSet::BuildLevelLine(double from, double to, const VAprinfo& aprinfo)
{
    std::vector<std::wstring> warnings;
    zlLevelList.Clear();
    for (const VAprinfoLevelCurve& curve : curveLevelList.GetRecords())
    {
        const std::size_t n = curve.label.size();
        // Two labels are the least that bound an element. Fillers, which are given no labels, drop
        // out here too.
        if (curve.isThere == 0 || n < 2)
            continue;
        for (std::size_t k = 1; k < n; ++k)
        {
            VAprinfoZLRecord element = FlatElement(curve.label[k - 1].coord, curve.label[k].coord, ElementKind(k, n));
            // Elements that merely touch the range pass this test and may be cut to zero length.
            if (!(element.base <= to && element.end >= from))
                continue;
            // The outer ends of a curve meet straight track, so they take the straight-track level
            // there, or 0 without a record, instead of the label's value. The lookup comes before
            // clipping and so uses the element's uncut end.
            element.value_base =
                k == 1 ? StraightValue(aprinfo.nlevelStraightList, element.base, 0) : curve.label[k - 1].value;
            element.value_end =
                k == n - 1 ? StraightValue(aprinfo.nlevelStraightList, element.end, 0) : curve.label[k].value;
            ClipElement(element, from, to);
            zlLevelList.Add(element);
        }
    }
    SortList(zlLevelList);
    ResolveOverlaps(zlLevelList, aprinfo, L"Перекрывающиеся элементы паспортной линии на уровне в районе ", warnings);

    const auto fillStraight = [&](double x, double y, std::int32_t kind)
    {
        // The norms may cover only part of the stretch; the parts they leave open are closed by
        // the bridges further down.
        const auto norms = aprinfo.nlevelStraightList.GetRecords(x, y, ACCEPT_ALL, VSelectClip::Clip);
        if (norms.empty())
            zlLevelList.Add(FlatElement(x, y, kind));
        else
            zlLevelList.Add(MakeLineElements(norms, kind));
    };
    // StraightGaps returns a finished vector before fillStraight adds anything, so the list can
    // grow while the gaps are walked.
    if (zlLevelList.GetCount() == 0)
        fillStraight(from, to, KIND_NO_CURVES);
    else
        for (const auto& [x, y] : StraightGaps(zlLevelList.GetRecords(), from, to))
            fillStraight(x, y, KIND_STRAIGHT);
    SortList(zlLevelList);

    // What is still open is bridged by a straight line between the neighbours' values.
    std::vector<VAprinfoZLRecord> bridges;
    const std::vector<VAprinfoZLRecord>& elements = zlLevelList.GetRecords();
    for (std::size_t i = 1; i < elements.size(); ++i)
    {
        if (elements[i - 1].end < elements[i].base)
        {
            // If a norm ends at 500 with value 10 and the next element starts at 600 with 0, the
            // bridge falls from 10 to 0 over those 100 m.
            VAprinfoZLRecord bridge = FlatElement(elements[i - 1].end, elements[i].base, KIND_STRAIGHT);
            bridge.value_base = elements[i - 1].value_end;
            bridge.value_end = elements[i].value_base;
            // Bridges are collected apart because the loop reads the list's own records, which
            // must not grow under it.
            bridges.push_back(bridge);
        }
    }
    zlLevelList.Add(bridges);
    SortList(zlLevelList);
    return warnings;
}

// Renews four lists together: the plan line, the same line with scaled values, the gauge and wear
// norms, and the reference thread. Each curve element and each straight stretch is entered in the
// first three.
std::vector<std::wstring> VAprinfoCurveSet::BuildPlanLine(double from, double to, const VAprinfo& aprinfo)
{
    std::vector<std::wstring> warnings;
    zlPlanList.Clear();
    zlRichList.Clear();
    widthList.Clear();
    threadList.Clear();
    // The element is taken by value, so the plan line keeps its unscaled values.
    const auto richElement = [](VAprinfoZLRecord element)
    {
        element.value_base = ApplyScale07134(element.value_base);
        element.value_end = ApplyScale07134(element.value_end);
        return element;
    };
    for (const VAprinfoPlanCurve& curve : curvePlanList.GetRecords())
    {
        const std::size_t n = curve.label.size();
        // CurveWidth needs radii, so a curve without them is skipped altogether. A curve with a
        // single label yields no elements but still adds its thread.
        if (curve.isThere == 0 || n < 1 || curve.radius.empty())
            continue;
        for (std::size_t k = 1; k < n; ++k)
        {
            VAprinfoZLRecord element = FlatElement(curve.label[k - 1].coord, curve.label[k].coord, ElementKind(k, n));
            if (!(element.base <= to && element.end >= from))
                continue;
            element.value_base = curve.label[k - 1].value;
            element.value_end = curve.label[k].value;
            ClipElement(element, from, to);
            zlPlanList.Add(element);
            zlRichList.Add(richElement(element));
            widthList.Add(CurveWidth(curve, element, k, n, aprinfo));
        }
        VAprinfoIndexRecord thread;
        thread.base = curve.base;
        thread.end = curve.end;
        // The thread has the opposite sign to the curve's side and runs over the whole curve, not
        // over the clipped elements.
        thread.value = -curve.GetSide();
        threadList.Add(thread);
    }
    SortList(zlPlanList);
    SortList(zlRichList);
    SortList(widthList);
    SortList(threadList);
    ResolveOverlaps(zlPlanList, aprinfo, L"Перекрывающиеся элементы паспортной линии на плане в районе ", warnings);

    const auto fillStraight = [&](double x, double y, std::int32_t kind)
    {
        zlPlanList.Add(FlatElement(x, y, kind));
        zlRichList.Add(FlatElement(x, y, kind));
        // Norm changes inside the stretch become ramps through MakeWidthRecords. Without any norm
        // the whole stretch gets STRAIGHT_GAUGE.
        const auto norms = aprinfo.nwidthStraightList.GetRecords(x, y, ACCEPT_ALL, VSelectClip::Clip);
        if (norms.empty())
            widthList.Add(StraightWidth(x, y, kind));
        else
            widthList.Add(MakeWidthRecords(norms, kind));
        bool anyThread = false;
        for (const VAprinfoIndexRecord& thread :
             aprinfo.threadStraightList.GetRecords(x, y, ACCEPT_ALL, VSelectClip::Clip))
        {
            anyThread = true;
            // A zero-length thread is left out but has already set anyThread, so the fallback is
            // not added in its place.
            if (thread.base != thread.end)
                threadList.Add(thread);
        }
        if (!anyThread)
        {
            VAprinfoIndexRecord thread;
            thread.base = x;
            thread.end = y;
            thread.value = STRAIGHT_THREAD;
            threadList.Add(thread);
        }
    };
    if (zlPlanList.GetCount() == 0)
    {
        // With no plan element in the range, one stretch covers all of it, and the width and
        // thread lists are flagged as default.
        fillStraight(from, to, KIND_NO_CURVES);
        widthList.SetDefault(true);
        threadList.SetDefault(true);
    }
    else
    {
        for (const auto& [x, y] : StraightGaps(zlPlanList.GetRecords(), from, to))
            fillStraight(x, y, KIND_STRAIGHT);
    }
    SortList(zlPlanList);
    SortList(zlRichList);
    SortList(widthList);
    SortList(threadList);
    return warnings;
}

// The curve list is checked and filled up before the line is built from it. Its warnings come
// first in the result, followed by those of the line.
std::vector<std::wstring> VAprinfoCurveSet::CheckLevel(double from, double to, const VAprinfo& aprinfo)
{
    std::vector<std::wstring> warnings = CheckLevelCurves(from, to);
    const std::vector<std::wstring> lineWarnings = BuildLevelLine(from, to, aprinfo);
    warnings.insert(warnings.end(), lineWarnings.begin(), lineWarnings.end());
    return warnings;
}

// Works as CheckLevel does, but the build step also renews the scaled line, the widths and the
// threads.
std::vector<std::wstring> VAprinfoCurveSet::CheckPlan(double from, double to, const VAprinfo& aprinfo)
{
    std::vector<std::wstring> warnings = CheckPlanCurves(from, to);
    const std::vector<std::wstring> lineWarnings = BuildPlanLine(from, to, aprinfo);
    warnings.insert(warnings.end(), lineWarnings.begin(), lineWarnings.end());
    return warnings;
}
