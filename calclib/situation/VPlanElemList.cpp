/*
 * Cuts a ride's points into an ordered list of plan elements and tells which element holds a
 * coordinate or a point. Build collects the marked elements from curves and sideways, sorts them
 * and checks neighbours for overlap, then lets AddStraights fill the stretches between them and
 * sorts again. All of this happens in local vectors, and the records are replaced only at the end.
 * The lookups scan the records in order, so their answer at a shared boundary rests on that sort.
 */
#include "calclib/situation/VPlanElemList.h"

#include <algorithm>
#include <cmath>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VSidewayList.h"
#include "calclib/situation/VSwitchTable.h"

namespace
{

// Derives the coordinates and the section from the two point indexes, so the three forms of an
// element's ends agree. It checks nothing itself: a and b must already be points of the ride,
// which Build ensures by testing marked ends against the last point.
VPlanElement MakeElement(std::int32_t kind, std::uint64_t a, std::uint64_t b, std::int64_t curveIndex,
                         const VAprinfo& aprinfo, const VAbsCoordData& coordinates)
{
    VPlanElement element;
    element.kind = kind;
    element.startIndex = static_cast<std::uint32_t>(a);
    element.endIndex = static_cast<std::uint32_t>(b);
    element.absStart = coordinates.GetItem(a);
    element.absEnd = coordinates.GetItem(b);
    element.section = VWaySection(aprinfo.GetWayCoord(element.absStart), aprinfo.GetWayCoord(element.absEnd));
    element.curveIndex = curveIndex;
    return element;
}

// Orders by first point, then by last point, so a one-point straight at 50 comes before a curve
// 50-90 that begins there.
void SortElements(std::vector<VPlanElement>& elements)
{
    std::stable_sort(elements.begin(), elements.end(), [](const VPlanElement& a, const VPlanElement& b)
                     { return a.startIndex < b.startIndex || (a.startIndex == b.startIndex && a.endIndex < b.endIndex); });
}

// Rounds the metre half up for the message: 12.4 gives 12 and 12.5 gives 13.
std::wstring WayCoordText(const VWayCoord& coord)
{
    return std::to_wstring(coord.km) + L" км " + std::to_wstring(static_cast<long long>(std::floor(coord.m + 0.5))) +
           L" м";
}

template <class Predicate> bool AnyElement(const std::vector<VPlanElement>& elements, Predicate predicate)
{
    return std::any_of(elements.begin(), elements.end(), predicate);
}

} // namespace

std::wstring PlanElemKindText(std::int32_t kind)
{
    switch (kind)
    {
    case PLAN_ELEM_STRAIGHT:
        return L"прямая";
    case PLAN_ELEM_INCOMPLETE_STRAIGHT:
        return L"неполная прямая";
    case PLAN_ELEM_COMPOUND_STRAIGHT:
        return L"сложная прямая";
    case PLAN_ELEM_CURVE:
        return L"кривая";
    case PLAN_ELEM_INCOMPLETE_CURVE:
        return L"неполная кривая";
    case PLAN_ELEM_SIDEWAY:
        return L"боковой путь";
    case PLAN_ELEM_CIRCULAR:
        return L"круговая кривая";
    case PLAN_ELEM_TRANSITION:
        return L"переходная кривая";
    default:
        return L"неизвестный тип";
    }
}

// Half curves are left out: they come from the sideway list and belong to IsSideKind, so no kind
// answers true to both.
bool IsCurveKind(std::int32_t kind)
{
    return kind == PLAN_ELEM_CURVE || kind == PLAN_ELEM_CIRCULAR || kind == PLAN_ELEM_TRANSITION;
}

bool IsSideKind(std::int32_t kind)
{
    return kind == PLAN_ELEM_INCOMPLETE_CURVE || kind == PLAN_ELEM_SIDEWAY;
}

// Returns false so that Build can record the reason and leave in one statement; the records are
// not touched.
bool VPlanElemList::Fail(const std::wstring& text)
{
    message = text;
    loaded = false;
    return false;
}

// With b before a nothing is appended, while equal ends still give a one-point straight. Build
// calls this for every gap without testing it first, also where two marked elements touch.
void VPlanElemList::AddStraights(std::vector<VPlanElement>& elements, std::uint64_t a, std::uint64_t b,
                                 bool splitStraights, const VLineMarkList& lineMarks, const VAprinfo& aprinfo,
                                 const VAbsCoordData& coordinates)
{
    if (b < a)
        return;
    const std::vector<std::uint64_t> inside = lineMarks.GetMarksBetween(a, b);
    if (splitStraights && lineMarks.loaded && lineMarks.GetCount() != 0)
    {
        // Each piece starts where the one before it ended: for a = 0, b = 100 and marks at 40 and
        // 70 the pieces are 0-40, 40-70 and 70-100. With no mark inside, the loop does nothing and
        // the last push gives the whole stretch.
        std::uint64_t from = a;
        for (std::uint64_t mark : inside)
        {
            elements.push_back(MakeElement(PLAN_ELEM_STRAIGHT, from, mark, -1, aprinfo, coordinates));
            from = mark;
        }
        elements.push_back(MakeElement(PLAN_ELEM_STRAIGHT, from, b, -1, aprinfo, coordinates));
        return;
    }
    // Unsplit, the same stretch with marks at 40 and 70 becomes one compound straight 0-100.
    elements.push_back(MakeElement(inside.empty() ? PLAN_ELEM_STRAIGHT : PLAN_ELEM_COMPOUND_STRAIGHT, a, b, -1,
                                   aprinfo, coordinates));
}

bool VPlanElemList::Build(const VCurveList& curves, const VLineMarkList& lineMarks, const VSidewayList& sideways,
                          const VAprinfo& aprinfo, const VAbsCoordData& coordinates, bool splitCurves,
                          bool splitStraights)
{
    // A loaded list is kept whatever the arguments, so other split flags take effect only once
    // loaded has been cleared.
    if (loaded)
        return true;
    // An empty coordinate list must be caught here, as the unsigned count minus one below would
    // wrap to a huge last index.
    if (!coordinates.loaded || !aprinfo.isLoaded || coordinates.GetCount() == 0)
        return Fail(GetBlockStatusText(VBlockStatus::ParameterNotLoaded));
    const std::uint64_t last = coordinates.GetCount() - 1;
    const std::wstring pastEnd = L"Элемент плана пересекается с концом пути";

    std::vector<VPlanElement> marked;
    if (curves.loaded)
    {
        for (std::uint64_t n = 0; n < curves.GetCount(); ++n)
        {
            const VCurveMarks& marks = curves.GetItem(n).GetPlanMarks();
            // A curve without plan marks has no place in the plan.
            if (marks.empty())
                continue;
            // Only the last mark is compared, which relies on the marks ascending by index.
            if (marks.back().index > last)
                return Fail(pastEnd);
            const auto position = static_cast<std::int64_t>(n);
            if (splitCurves)
            {
                // Marks at 10, 30, 70 and 90 give a transition 10-30, a circular part 30-70 and a
                // transition 70-90, all with the same curve position.
                for (std::size_t i = 1; i < marks.size(); ++i)
                    marked.push_back(MakeElement(i % 2 != 0 ? PLAN_ELEM_TRANSITION : PLAN_ELEM_CIRCULAR,
                                                 marks[i - 1].index, marks[i].index, position, aprinfo, coordinates));
            }
            else
                marked.push_back(MakeElement(PLAN_ELEM_CURVE, marks.front().index, marks.back().index, position,
                                             aprinfo, coordinates));
        }
    }
    if (sideways.loaded)
    {
        for (const VSideway& entry : sideways.GetEntries())
        {
            // Unmarked and way entries make no element of their own; their points fall to whatever
            // else covers them, straights included.
            if (entry.kind != SIDEWAY_EXIT && entry.kind != SIDEWAY_CURVE_HALF)
                continue;
            if (entry.start > last || entry.end > last)
                return Fail(pastEnd);
            marked.push_back(MakeElement(entry.kind == SIDEWAY_EXIT ? PLAN_ELEM_SIDEWAY : PLAN_ELEM_INCOMPLETE_CURVE,
                                         entry.start, entry.end, -1, aprinfo, coordinates));
        }
    }
    // The overlap test and the gap filling below look only at neighbours, so the marked elements
    // must be in order first.
    SortElements(marked);

    std::vector<VPlanElement> elements;
    if (marked.empty())
        AddStraights(elements, 0, last, splitStraights, lineMarks, aprinfo, coordinates);
    else
    {
        // A copy, because the loop holds references into marked while elements grows and may
        // reallocate.
        elements = marked;
        AddStraights(elements, 0, marked.front().startIndex, splitStraights, lineMarks, aprinfo, coordinates);
        for (std::size_t i = 1; i < marked.size(); ++i)
        {
            const VPlanElement& previous = marked[i - 1];
            const VPlanElement& next = marked[i];
            const VWayCoord end = aprinfo.GetWayCoord(previous.absEnd);
            const VWayCoord start = aprinfo.GetWayCoord(next.absStart);
            // Overlap is judged by way coordinates, not by point indexes, and a single one fails
            // the whole build.
            if (VWayCoord::IsAfter(end, start))
                return Fail(L"Элементы плана пересекаются: " + PlanElemKindText(previous.kind) + L" (конец " +
                            WayCoordText(end) + L") и " + PlanElemKindText(next.kind) + L" (начало " +
                            WayCoordText(start) + L")");
            AddStraights(elements, previous.endIndex, next.startIndex, splitStraights, lineMarks, aprinfo,
                         coordinates);
        }
        AddStraights(elements, marked.back().endIndex, last, splitStraights, lineMarks, aprinfo, coordinates);
        // The straights were appended behind the marked elements, so a second sort puts them in
        // place. Curves 10-50 and 50-90 end up as 0-10, 10-50, 50-50, 50-90 and 90 to the last
        // point.
        SortElements(elements);
    }
    records = std::move(elements);
    message.clear();
    loaded = true;
    return true;
}

std::int64_t VPlanElemList::FindIndex(double x) const
{
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (records[i].absStart <= x && x <= records[i].absEnd)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

// A point where two curves touch is held by three elements, since the one-point straight between
// them counts too.
std::vector<std::uint64_t> VPlanElemList::FindByDataIndex(std::uint64_t i) const
{
    std::vector<std::uint64_t> found;
    for (std::size_t n = 0; n < records.size(); ++n)
    {
        if (records[n].startIndex <= i && i <= records[n].endIndex)
            found.push_back(n);
    }
    return found;
}

// FindIndex gives a shared boundary to the earlier element: with a straight 0-100 m before a curve
// 100-300 m the answer is false at 100 and true at 300. The test for -1 comes first, so it never
// serves as an index.
bool VPlanElemList::IsCurveAt(double x) const
{
    const std::int64_t i = FindIndex(x);
    return i >= 0 && IsCurveKind(records[static_cast<std::size_t>(i)].kind);
}

bool VPlanElemList::IsSidewayAt(double x) const
{
    const std::int64_t i = FindIndex(x);
    return i >= 0 && IsSideKind(records[static_cast<std::size_t>(i)].kind);
}

// Tests the elements themselves instead of looking up the ends of the range, so a short curve
// lying wholly inside the range is found as well.
bool VPlanElemList::HasCurveIn(const zel::interval<double>& range) const
{
    return AnyElement(records, [&](const VPlanElement& e)
                      { return IsCurveKind(e.kind) && IntervalsOverlap(zel::interval<double>(e.absStart, e.absEnd), range); });
}

bool VPlanElemList::HasSidewayIn(const zel::interval<double>& range) const
{
    return AnyElement(records, [&](const VPlanElement& e)
                      { return IsSideKind(e.kind) && IntervalsOverlap(zel::interval<double>(e.absStart, e.absEnd), range); });
}
