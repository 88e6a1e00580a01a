// The rules that guard the plan marking of a ride (where plan, level and line marks may go, which sideways may
// be declared), the bulk edits of the marking, and the updates of what is derived from it.

#include <algorithm>
#include <stdexcept>
#include <string>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/dataset/VPlanOffset.h"

namespace
{
// 0 for CURVE_MARKS, 1 for MODEL_CURVES.
int CurveKind(std::int32_t curveCode)
{
    if (curveCode == PRM_CURVE_MARKS)
        return 0;
    if (curveCode == PRM_MODEL_CURVES)
        return 1;
    ThrowBadListCode(curveCode);
}

std::int32_t CurveCodeOfKind(int kind)
{
    return kind == 0 ? PRM_CURVE_MARKS : PRM_MODEL_CURVES;
}

std::int32_t CheckedKind(int kind)
{
    if (kind != 0 && kind != 1)
        ThrowBadListCode(PRM_PLAN_ELEM_LIST + 4 * kind);
    return kind;
}

bool IsConflictingSideway(std::int32_t type)
{
    return type == SIDEWAY_EXIT || type == SIDEWAY_CURVE_HALF;
}

// Closed ranges that share a frame.
bool Overlap(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d)
{
    // Both ranges must run from low to high. 10..20 and 20..30 overlap, since 10 <= 30 and 20 <=
    // 20; 10..19 and 20..30 do not.
    return a <= d && c <= b;
}

bool StrictlyInside(std::uint64_t frame, std::uint64_t start, std::uint64_t end)
{
    // The ends do not count as inside, so a mark may stand on the very frame where a range begins
    // or ends: for 100..200, frame 100 is outside and 101 inside.
    return start < frame && frame < end;
}
} // namespace

// Answers true when the closed frame range may be declared as the given type. Only one curve list
// is tested per call, so a caller that must respect both asks once for each.
bool VDataSet::CheckSidewayConflicts(std::uint64_t start, std::uint64_t end, std::int32_t curveCode, std::int32_t type)
{
    CurveKind(curveCode);
    if (!IsConflictingSideway(type))
        return true;
    for (const VCurve& curve : GetCurveList(curveCode).GetRecords())
    {
        const VCurveMarks& plan = curve.GetPlanMarks();
        const VCurveMarks& level = curve.GetLevelMarks();
        // Plan and level marks are tested as separate spans, because either may reach further than
        // the other; an empty one has no front or back to read.
        if (!plan.empty() && Overlap(start, end, plan.front().index, plan.back().index))
            return false;
        if (!level.empty() && Overlap(start, end, level.front().index, level.back().index))
            return false;
    }
    for (const VLineMark& mark : lists->lineMarks.GetRecords())
        if (start <= mark.index && mark.index <= end)
            return false;
    for (const VSideway& sideway : lists->sideways.GetEntries())
        if (IsConflictingSideway(sideway.kind) && Overlap(start, end, sideway.start, sideway.end))
            return false;
    return true;
}

// Turns the two coordinates into frames, tests them against both curve lists and throws before
// anything is added, so a refused entry leaves the marking as it was.
void VDataSet::AddSideway(double start, double end, std::int32_t type)
{
    // Every list the test reads holds what the file has, so that the new entry is checked against all of it
    // and a later save keeps the stored sideways.
    RequireInputs({PRM_ABS_COORD, PRM_CURVE_MARKS, PRM_MODEL_CURVES, PRM_LINE_MARKS, PRM_SIDEWAYS});
    const std::uint64_t a = absCoord.FindIndex(start, VClamp::On);
    const std::uint64_t b = absCoord.FindIndex(end, VClamp::On);
    if (!CheckSidewayConflicts(a, b, PRM_CURVE_MARKS, type) || !CheckSidewayConflicts(a, b, PRM_MODEL_CURVES, type))
        throw std::runtime_error(WStringToUtf8(
            L"Невозможно объявить участок съездом на боковой путь или неполной кривой. Пересечение с кривой, "
            L"меткой на прямой, съездом на боковой путь или неполной кривой."));
    lists->sideways.Add(VSideway{a, b, type});
    lists->sideways.loaded = true;
    MarkChanged(PRM_SIDEWAYS);
}

// Widens the span of the plan marks to take in the new frame and looks for a line mark in it, ends
// included. With plan marks from 100 to 200 and frame 250, a line mark at 230 refuses the place.
bool VDataSet::IsSpanFreeOfLineMarks(std::uint64_t frame, const VCurve& curve, std::int32_t curveCode)
{
    CurveKind(curveCode);
    const VCurveMarks& plan = curve.GetPlanMarks();
    // Without plan marks there is no span to widen, and front and back could not be read.
    if (plan.empty() || lists->lineMarks.GetCount() == 0)
        return true;
    const std::uint64_t low = std::min(frame, plan.front().index);
    const std::uint64_t high = std::max(plan.back().index, frame);
    for (const VLineMark& mark : lists->lineMarks.GetRecords())
        if (low <= mark.index && mark.index <= high)
            return false;
    return true;
}

bool VDataSet::CanPlacePlanMark(std::uint64_t frame, std::int32_t curveCode)
{
    CurveKind(curveCode);
    const VCurveList& curves = GetCurveList(curveCode);
    if (curves.IsInOtherCurve(frame))
        return false;
    for (const VSideway& sideway : lists->sideways.GetEntries())
        if (IsConflictingSideway(sideway.kind) && StrictlyInside(frame, sideway.start, sideway.end))
            return false;
    const std::uint64_t active = curves.GetActiveIndex();
    // An active index at or past the count means that no curve is active, so there are no
    // neighbours to respect.
    if (active >= curves.GetCount())
        return true;
    // Between the last plan mark of the curve before and the first of the curve after, both included.
    std::uint64_t low = 0;
    // The limit is unsigned, so an empty ride must be caught before one is taken from its count.
    std::uint64_t high = absCoord.GetCount() > 0 ? absCoord.GetCount() - 1 : 0;
    // A neighbour that has no plan marks yet sets no limit, and the search does not go on to the
    // curve beyond it.
    if (active > 0 && !curves.GetItem(active - 1).GetPlanMarks().empty())
        low = curves.GetItem(active - 1).GetPlanMarks().back().index;
    if (active + 1 < curves.GetCount() && !curves.GetItem(active + 1).GetPlanMarks().empty())
        high = curves.GetItem(active + 1).GetPlanMarks().front().index;
    if (frame < low || frame > high)
        return false;
    // The frame may stretch the curve, so the whole widened span is tested and not the frame
    // alone.
    return IsSpanFreeOfLineMarks(frame, curves.GetItem(active), curveCode);
}

bool VDataSet::CanPlaceLevelMark(std::uint64_t frame, std::int32_t curveCode)
{
    CurveKind(curveCode);
    const VCurveList& curves = GetCurveList(curveCode);
    const std::uint64_t active = curves.GetActiveIndex();
    const std::uint64_t holder = curves.FindByLevelMarks(frame);
    if (holder != VCurveList::NO_CURVE && holder != active)
        return false;
    // Unlike for a plan mark, every type of sideway refuses here, and line marks are not
    // consulted.
    for (const VSideway& sideway : lists->sideways.GetEntries())
        if (StrictlyInside(frame, sideway.start, sideway.end))
            return false;
    if (active >= curves.GetCount())
        return true;
    std::uint64_t low = 0;
    std::uint64_t high = absCoord.GetCount() > 0 ? absCoord.GetCount() - 1 : 0;
    if (active > 0 && !curves.GetItem(active - 1).GetLevelMarks().empty())
        low = curves.GetItem(active - 1).GetLevelMarks().back().index;
    if (active + 1 < curves.GetCount() && !curves.GetItem(active + 1).GetLevelMarks().empty())
        high = curves.GetItem(active + 1).GetLevelMarks().front().index;
    // With the level marks of the neighbours ending at 400 and starting at 900, frames 400 to 900
    // are allowed.
    return low <= frame && frame <= high;
}

bool VDataSet::CanPlaceLineMark(std::uint64_t frame)
{
    // Both curve lists must agree, since the line marks are shared by the two kinds; an active
    // curve in either refuses at once.
    for (std::int32_t code : {PRM_CURVE_MARKS, PRM_MODEL_CURVES})
    {
        const VCurveList& curves = GetCurveList(code);
        if (curves.GetActiveIndex() < curves.GetCount())
            return false;
        // A curve without plan marks has no inside to refuse.
        for (const VCurve& curve : curves.GetRecords())
        {
            const VCurveMarks& plan = curve.GetPlanMarks();
            // The first and last plan marks are outside the test, so a line mark may share their
            // frame.
            if (!plan.empty() && StrictlyInside(frame, plan.front().index, plan.back().index))
                return false;
        }
    }
    for (const VSideway& sideway : lists->sideways.GetEntries())
        if (StrictlyInside(frame, sideway.start, sideway.end))
            return false;
    return true;
}

// Answers true on each path that returns; a missing input shows in the message of the difference,
// and a bad kind ends in CheckedKind.
bool VDataSet::UpdateDiffLevel(int kind)
{
    CheckedKind(kind);
    const std::int32_t code = kind == 0 ? PRM_DIFF_LEVEL : PRM_DIFF_LEVEL_MODEL;
    VParameter& difference = GetParameter(code);
    const VCurveList& curves = GetCurveList(CurveCodeOfKind(kind));
    const VParameter& level = GetParameter(PRM_LEVEL);
    if (!difference.loaded && !(curves.loaded && absCoord.loaded && level.loaded))
    {
        difference.message = L"Необходимый параметр не загружен";
        return true;
    }
    const std::uint64_t active = curves.GetActiveIndex();
    // An active curve that has no level marks gives no range of frames to recompute. A difference
    // not yet held goes on, to be created.
    if (difference.loaded && active < curves.GetCount() && curves.GetItem(active).GetLevelMarks().empty())
        return true;
    // The frames of the active curve alone, or every frame.
    ::UpdateDiffLevel(difference, curves, level, absCoord, active < curves.GetCount() ? active : curves.GetCount());
    if (difference.loaded)
        RecordLoaded(code);
    return true;
}

namespace
{
bool ResetAndLoad(VDataSet& dataSet, std::int32_t code)
{
    dataSet.UnloadParameter(code);
    return dataSet.Load(code);
}
} // namespace

VPlanElemList& VDataSet::GetListForCode(std::int32_t code)
{
    if (code == PRM_PLAN_ELEM_LIST)
        return lists->companionPlanElems;
    if (code == PRM_MODEL_PLAN_ELEM_LIST)
        return lists->companionModelPlanElems;
    ThrowBadListCode(code);
}

VIdealPlan& VDataSet::GetCompanionIdealPlan(std::int32_t code)
{
    if (code == PRM_IDEAL_PLAN)
        return lists->companionIdealPlan;
    if (code == PRM_MODEL_IDEAL_PLAN)
        return lists->companionModelIdealPlan;
    ThrowBadListCode(code);
}

void VDataSet::RebuildCompanionPlanElems(int kind)
{
    const std::int32_t curveCode = CurveCodeOfKind(kind);
    VPlanElemList& elements = GetListForCode(PRM_PLAN_ELEM_LIST + 4 * kind);
    // Emptied before the inputs are tried, so a failed load leaves no elements of the earlier
    // marks behind.
    elements = VPlanElemList();
    // Marks that were lost give no elements rather than a plan without them.
    if (!LoadUnlessLost({PRM_ABS_COORD, PRM_SIDEWAYS, curveCode, PRM_LINE_MARKS}))
        return;
    // Curves and straights are not split: the elements are those the marks give.
    elements.Build(GetCurveList(curveCode), lists->lineMarks, lists->sideways, aprinfo.isLoaded ? aprinfo : fileAprinfo,
                   absCoord, false, false);
}

bool VDataSet::RebuildCompanionIdealPlan(int kind)
{
    VIdealPlan& ideal = GetCompanionIdealPlan(kind == 0 ? PRM_IDEAL_PLAN : PRM_MODEL_IDEAL_PLAN);
    ideal.Clear();
    return ideal.LoadRebuilt(*this);
}

// Follows a change of marks near one frame: the element list, its companion and the lines are made
// anew, while the ideal plan and the offset are corrected over a few elements.
void VDataSet::UpdatePlanElemList(std::uint64_t frame, int kind)
{
    CheckedKind(kind);
    const std::int32_t code = PRM_PLAN_ELEM_LIST + 4 * kind;
    // Only the list itself and the lines: the ideal plan and the offset are brought up to date over the
    // elements around the frame below.
    GetPlanElemList(code) = VPlanElemList();
    // Without dropping the code from the loaded set, Load could take the emptied list as already
    // held.
    loadedCodes.erase(code);
    Load(code);
    RebuildCompanionPlanElems(kind);
    lists->lines = VLineList();
    loadedCodes.erase(PRM_LINES);
    Load(PRM_LINES);

    const VPlanElemList& elements = GetPlanElemList(code);
    const std::vector<std::uint64_t> found = elements.FindByDataIndex(frame);
    if (found.empty())
        return;
    // Two elements on either side are included, cut at the ends of the list: element 5 gives 3 to
    // 7, element 1 gives 0 to 3. Since something was found, the count is at least one.
    const std::uint64_t first = found.front() >= 2 ? found.front() - 2 : 0;
    const std::uint64_t last = std::min<std::uint64_t>(found.back() + 2, elements.GetCount() - 1);
    const std::int32_t idealCode = kind == 0 ? PRM_IDEAL_PLAN : PRM_MODEL_IDEAL_PLAN;
    const std::int32_t offsetCode = kind == 0 ? PRM_PLAN_OFFSET : PRM_MODEL_PLAN_OFFSET;
    // A plan or an offset that is not loaded has nothing to correct and is left for its own load.
    if (GetIdealPlan(idealCode).loaded)
        GetIdealPlan(idealCode).UpdateRange(*this, first, last);
    auto& offset = static_cast<VPlanOffset&>(GetParameter(offsetCode));
    if (offset.loaded)
        offset.UpdateRange(*this, elements.GetItem(first).startIndex, elements.GetItem(last).endIndex);
}

// The elements come first, since the lines, the ideal plan and the offsets are reloaded after
// them. The answer is that of the companion ideal plan alone, so a failed load of another part
// does not show in it.
bool VDataSet::RebuildPlanElemList(int kind)
{
    CheckedKind(kind);
    const std::int32_t code = PRM_PLAN_ELEM_LIST + 4 * kind;
    GetPlanElemList(code) = VPlanElemList();
    loadedCodes.erase(code);
    Load(code);
    RebuildCompanionPlanElems(kind);
    lists->lines = VLineList();
    loadedCodes.erase(PRM_LINES);
    Load(PRM_LINES);
    // The ideal plan and the offsets over the whole ride, then the companion ideal plan.
    const std::int32_t idealCode = kind == 0 ? PRM_IDEAL_PLAN : PRM_MODEL_IDEAL_PLAN;
    const std::int32_t offsetCode = kind == 0 ? PRM_PLAN_OFFSET : PRM_MODEL_PLAN_OFFSET;
    ResetAndLoad(*this, idealCode);
    ResetAndLoad(*this, offsetCode);
    return RebuildCompanionIdealPlan(kind);
}

bool VDataSet::DeleteAllCurves(std::int32_t curveCode)
{
    const int kind = CurveKind(curveCode);
    VCurveList& curves = GetCurveList(curveCode);
    curves.Clear();
    // An empty list marked as loaded says that there are no curves; without the flag it could be
    // loaded again.
    curves.loaded = true;
    MarkChanged(curveCode);
    RebuildPlanElemList(kind);
    if (curveCode == PRM_MODEL_CURVES)
        ResetAnpModels();
    return UpdateDiffLevel(kind);
}

bool VDataSet::DeleteAllLines(std::int32_t curveCode)
{
    // A bad code throws here, before the line marks are given up. The code chooses only which kind
    // of elements is rebuilt; the marks themselves serve both.
    const int kind = CurveKind(curveCode);
    lists->lineMarks = VLineMarkList();
    lists->lineMarks.loaded = true;
    lists->lineMarks.message.clear();
    MarkChanged(PRM_LINE_MARKS);
    return RebuildPlanElemList(kind);
}

// Replaces the curves of one list with those of the other and rebuilds what hangs on them; the
// lists and, for model curves, the passport are asked for before anything is overwritten.
bool VDataSet::CopyCurves(std::int32_t destinationCode)
{
    const int kind = CurveKind(destinationCode);
    const std::int32_t sourceCode = destinationCode == PRM_CURVE_MARKS ? PRM_MODEL_CURVES : PRM_CURVE_MARKS;
    // Lost marks are neither copied as none nor written over; model curves take their speeds from the passport.
    RequireInputs({sourceCode, destinationCode});
    if (destinationCode == PRM_MODEL_CURVES)
        RequireInputs({PRM_APRINFO});
    const VCurveList& source = GetCurveList(sourceCode);
    // An empty source is only logged: the copy goes on and leaves the destination without curves.
    if (source.GetCount() == 0)
        VProgramLog::Instance().Write(VLogRecord(L"Исходная разметка отсутствует", LogLevelWarn));
    VCurveList& destination = GetCurveList(destinationCode);
    // The active curve belongs to the old content, so it is released before the copy replaces it.
    destination.ReleaseActiveCurve();
    destination.CopyFrom(source, absCoord, absCoord);
    destination.loaded = true;
    for (std::uint64_t i = 0; i < destination.GetCount(); ++i)
    {
        VCurve& curve = destination.GetItem(i);
        curve.SetModel(destinationCode == PRM_MODEL_CURVES);
        // A model curve starts from its passport speeds; a curve without a span of plan marks has none.
        if (destinationCode == PRM_MODEL_CURVES && curve.GetPlanMarks().size() >= 2)
            curve.InitModelCurve(*this);
    }
    MarkChanged(destinationCode);
    RebuildPlanElemList(kind);
    if (destinationCode == PRM_MODEL_CURVES)
        ResetAnpModels();
    return UpdateDiffLevel(kind);
}
