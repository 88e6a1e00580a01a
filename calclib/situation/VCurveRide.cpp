/*
 * Decides where a mark of the active curve may lie on the ride and walks along frames under that
 * rule. The point checks combine three borrowed lists: the curves, the side tracks and the marks
 * on straights. The stepping methods first collect the frames at which the plan rule can change,
 * then jump from one to the next instead of testing every frame. No answer is kept between calls,
 * so a change in a list or of the active curve counts from the next call on.
 */
#include "calclib/situation/VCurveRide.h"

#include <algorithm>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/NearestPoint.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VSidewayList.h"

VCurveRide::VCurveRide(VDataSet& dataSet, const VCurveList& curves, const VSidewayList& sideways,
                       const VLineMarkList& lineMarks)
    : dataSet(dataSet), curves(curves), sideways(sideways), lineMarks(lineMarks)
{
}

VAbsCoordData& VCurveRide::GetCoordinates() const
{
    LoadSeries(PRM_ABS_COORD);
    return dataSet.GetAbsCoord();
}

std::uint64_t VCurveRide::GetFrameCount() const
{
    return GetCoordinates().GetCount();
}

std::uint64_t VCurveRide::NearestFrame(double x) const
{
    return NearestPoint(GetCoordinates(), x, VClamp::On);
}

bool VCurveRide::LoadSeries(std::int32_t code) const
{
    return dataSet.IsLoaded(code) || dataSet.Load(code);
}

bool VCurveRide::HasActiveCurve() const
{
    // An active index at or past the count means that no curve is active.
    return curves.GetActiveIndex() < curves.GetCount();
}

bool VCurveRide::IsFreeOfCurves(std::uint64_t frame) const
{
    for (const VCurve& curve : curves.GetRecords())
    {
        const VCurveMarks& marks = curve.GetPlanMarks();
        if (!marks.empty() && marks.front().index <= frame && frame <= marks.back().index)
            return false;
    }
    return true;
}

std::uint64_t VCurveRide::GetFreeRunStart(std::uint64_t frame) const
{
    // Frame 0 has no frame before it, and frame - 1 below would wrap round in unsigned arithmetic.
    if (frame == 0)
        return 0;
    // Each curve reaching below the frame blocks the frames up to its last mark (or to the frame before).
    std::uint64_t start = 0;
    for (const VCurve& curve : curves.GetRecords())
    {
        const VCurveMarks& marks = curve.GetPlanMarks();
        // For frame 100, a curve over 40 to 60 gives 61, while one over 80 to 120 is cut to 99 and
        // gives 100, the frame itself.
        if (!marks.empty() && marks.front().index <= frame - 1)
            start = std::max(start, std::min(marks.back().index, frame - 1) + 1);
    }
    return start;
}

bool VCurveRide::IsLevelPointAllowed(std::uint64_t frame) const
{
    const std::uint64_t holder = curves.FindByLevelMarks(frame);
    // The active curve may hold the frame by its own level marks; only another curve forbids it.
    if (holder != VCurveList::NO_CURVE && holder != curves.GetActiveIndex())
        return false;
    if (sideways.FindEntry(frame) != std::numeric_limits<std::uint64_t>::max())
        return false;
    if (!HasActiveCurve())
        return true;
    const VCurve& active = curves.GetItem(curves.GetActiveIndex());
    return active.GetFreeLevelRangeStart(*this) <= frame && frame <= active.GetFreeLevelRangeEnd(*this);
}

bool VCurveRide::IsPlanPointAllowed(std::uint64_t frame) const
{
    if (curves.IsInOtherCurve(frame))
        return false;
    for (const VSideway& entry : sideways.GetEntries())
        if ((entry.kind == SIDEWAY_EXIT || entry.kind == SIDEWAY_CURVE_HALF) && entry.start < frame &&
            frame < entry.end)
            return false;
    if (!HasActiveCurve())
        return true;
    const VCurve& active = curves.GetItem(curves.GetActiveIndex());
    if (frame < active.GetFreePlanRangeStart(*this) || active.GetFreePlanRangeEnd(*this) < frame)
        return false;
    const VCurveMarks& marks = active.GetPlanMarks();
    if (marks.empty())
        return true;
    // The stretched curve would cover low to high, ends included. With marks over 100 to 200 and
    // frame 250, a line mark at 220 forbids the frame.
    const std::uint64_t low = std::min(frame, marks.front().index);
    const std::uint64_t high = std::max(frame, marks.back().index);
    return std::none_of(lineMarks.GetRecords().begin(), lineMarks.GetRecords().end(),
                        [&](const VLineMark& mark) { return low <= mark.index && mark.index <= high; });
}

std::vector<std::uint64_t> VCurveRide::PlanRuleBreaks() const
{
    std::vector<std::uint64_t> breaks;
    for (const VCurve& curve : curves.GetRecords())
    {
        const VCurveMarks& marks = curve.GetPlanMarks();
        if (marks.empty())
            continue;
        breaks.push_back(marks.front().index);
        breaks.push_back(marks.back().index + 1);
    }
    for (const VSideway& entry : sideways.GetEntries())
    {
        // The ends of a side track stay allowed, so 50 to 60 blocks 51 to 59 and the breaks are 51
        // and 60. Kinds that block nothing add breaks too, which costs an extra step but changes
        // no answer.
        breaks.push_back(entry.start + 1);
        breaks.push_back(entry.end);
    }
    if (HasActiveCurve())
    {
        const VCurve& active = curves.GetItem(curves.GetActiveIndex());
        breaks.push_back(active.GetFreePlanRangeStart(*this));
        breaks.push_back(active.GetFreePlanRangeEnd(*this) + 1);
        // A mark on a straight blocks the frames from which the curve would reach over it.
        for (const VLineMark& mark : lineMarks.GetRecords())
        {
            // A mark right of the curve blocks from its own frame on, one to the left up to its
            // own frame; the two breaks serve both cases.
            breaks.push_back(mark.index);
            breaks.push_back(mark.index + 1);
        }
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    return breaks;
}

std::uint64_t VCurveRide::StepPlanRight(std::uint64_t frame, std::uint64_t ceiling) const
{
    const std::vector<std::uint64_t> breaks = PlanRuleBreaks();
    while (frame < ceiling && IsPlanPointAllowed(frame + 1))
    {
        // The rule answers alike up to the next break.
        const auto next = std::upper_bound(breaks.begin(), breaks.end(), frame + 1);
        // With breaks 51 and 60, frame 10 moves to 50 and stops there if 51 is refused.
        frame = next == breaks.end() ? ceiling : std::min(*next - 1, ceiling);
    }
    return frame;
}

std::uint64_t VCurveRide::StepPlanLeft(std::uint64_t frame, std::uint64_t floor) const
{
    const std::vector<std::uint64_t> breaks = PlanRuleBreaks();
    while (frame > floor && IsPlanPointAllowed(frame - 1))
    {
        // The rule answers alike back to the break at or before the frame stepped on.
        const auto after = std::upper_bound(breaks.begin(), breaks.end(), frame - 1);
        // With the same breaks, frame 80 moves back to 60, the first frame of its run.
        frame = after == breaks.begin() ? floor : std::max(*std::prev(after), floor);
    }
    return frame;
}
