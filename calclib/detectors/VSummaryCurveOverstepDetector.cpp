/*
 * Gathers the frames of left and right curves in two queues and judges a curve as a whole once it
 * ends on its side. Cut splits the frames into runs by plan and level kind, and the evaluation
 * steps work on these runs or on the raw frames. They share a summary list, which later steps both
 * extend and read, so their order matters. Every overstep leaves through Give, which also
 * remembers those given while Clear runs, so that CutByEnd can tell them apart.
 */
#include "calclib/detectors/VSummaryCurveOverstepDetector.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "baselib/log/VProgramLog.h"
#include "calclib/detectors/VCurveLevelOverstepDetector.h"
#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VLevelLimitOverstepDetector.h"
#include "calclib/detectors/VTransitionWidthOverstepDetector.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VAnpOverstep.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/overstep/VPsiOverstep.h"
#include "calclib/overstep/VTapOverstep.h"
#include "calclib/situation/VFrameExtractors.h"

namespace
{
// Plan and level kinds use the same codes, which is what lets Cut compare one directly with the
// other.
constexpr std::int32_t STRAIGHT = 1;
constexpr std::int32_t TRANSITION = 2;
constexpr std::int32_t CIRCULAR = 3;
constexpr std::int32_t JOINING = 4;

bool IsYes(const wchar_t* key)
{
    return VDetectOptions::Instance().GetVar(key).ValueIs(L"Да");
}

// Every frame of the curve into a fresh node as the point the node takes, then its end of section, then all its
// output into the action.
template <typename Node, typename Extract, typename Action>
void RunOnFrames(Node& node, const std::deque<VKespParameterPtr>& frames, Extract extract, Action action)
{
    for (const VKespParameterPtr& frame : frames)
        node.Put(extract(*frame));
    // The flush must come before the output is taken, or a stretch that lasts to the curve's final
    // frame would be lost with the node.
    node.Flush();
    for (; !node.IsEmpty(); node.Pop())
        action(node.Front());
}

// Coordinates may fall along the ride, so both ranges are ordered first. Touching ends count as
// meeting: 100 to 200 meets 200 to 260.
bool RangesMeet(const VCurveFrameCalc& a, const VCurveFrameCalc& b)
{
    const double aLow = std::min(a.GetFirstCoord(), a.GetLastCoord());
    const double aHigh = std::max(a.GetFirstCoord(), a.GetLastCoord());
    const double bLow = std::min(b.GetFirstCoord(), b.GetLastCoord());
    const double bHigh = std::max(b.GetFirstCoord(), b.GetLastCoord());
    return aLow <= bHigh && bLow <= aHigh;
}
} // namespace

VSummaryCurveOverstepDetector::VSummaryCurveOverstepDetector(const VOverstepSituation& situation,
                                                             const VGaugeSituation& track,
                                                             const VDetectorSituation& lookups,
                                                             const VCurveSituation& curves)
    : situation(situation), track(track), lookups(lookups), curves(curves)
{
}

// A curve is judged at the first frame that no longer belongs to its side, so its oversteps come
// out one frame after its end. On straight track both queues are empty and nothing happens.
void VSummaryCurveOverstepDetector::Put(const VKespParameterPtr& frame)
{
    const double x = frame->absCoord;
    const std::int32_t plan = curves.GetCurvePlanSide(x);
    const std::int32_t level = curves.GetCurveLevelSide(x);
    // Either line is enough, so a level ramp that starts before the plan curve is still part of
    // it. A frame with plan side -1 and level side 1 goes into both queues.
    if (plan == -1 || level == -1)
        left.push_back(frame);
    else
        EvaluateQueue(left, -1);
    if (plan == 1 || level == 1)
        right.push_back(frame);
    else
        EvaluateQueue(right, 1);
}

void VSummaryCurveOverstepDetector::Give(const VBasicOverstepPtr& overstep)
{
    // Recorded before it is emitted, so CutByEnd already knows the overstep when a receiver gets
    // it.
    if (ending)
        cutByEnd.push_back(overstep);
    Emit(overstep);
}

void VSummaryCurveOverstepDetector::Clear()
{
    // The list is emptied here and not at the end, so CutByEnd can still be asked after Clear
    // returns, until the next Clear.
    cutByEnd.clear();
    ending = true;
    for (auto [queue, side] : {std::pair{&left, -1}, std::pair{&right, 1}})
    {
        if (queue->empty())
            continue;
        const double a = queue->front()->absCoord;
        const double b = queue->back()->absCoord;
        const zel::interval<double> range(std::min(a, b), std::max(a, b), true, true);
        // A curve cut off by the end of the data is judged only if the plan zero line has at least
        // two points over its frames. Otherwise its frames stay in the queue, and HeldSpan goes on
        // reporting them.
        if (lookups.CountPlanZeroLinePoints(range) > 1)
            EvaluateQueue(*queue, side);
    }
    ending = false;
}

zel::interval<double> VSummaryCurveOverstepDetector::HeldSpan() const
{
    // The inverted span 1 to 0 stands for no frames and is returned as it is when both queues are
    // empty, so a caller must check for it.
    zel::interval<double> span(1, 0);
    for (const std::deque<VKespParameterPtr>* queue : {&left, &right})
        if (!queue->empty())
        {
            span.Extend(queue->front()->absCoord);
            span.Extend(queue->back()->absCoord);
        }
    return span;
}

void VSummaryCurveOverstepDetector::EvaluateQueue(std::deque<VKespParameterPtr>& frames, std::int32_t side)
{
    // Put calls this for every frame off the curve, so an empty queue is the usual case.
    if (frames.empty())
        return;
    Evaluate(frames, side);
    // Cleared even when the curve was skipped as a side track, so its frames cannot leak into the
    // next curve.
    frames.clear();
}

void VSummaryCurveOverstepDetector::Evaluate(const std::deque<VKespParameterPtr>& frames, std::int32_t side)
{
    if (frames.empty())
        return;
    const double first = frames.front()->absCoord;
    const double last = frames.back()->absCoord;
    // One frame on a side track is enough to drop the whole curve: a debug record is written and
    // no overstep is given.
    if (std::any_of(frames.begin(), frames.end(), [](const VKespParameterPtr& f) { return f->sideway != 0; }))
    {
        GetProgramLog().Write(VLogRecord(L"Кривая на боковом пути. Оценка не производится. (" +
                                             KmPosText(situation.GetWayCoord(std::min(first, last))) + L" - " +
                                             KmPosText(situation.GetWayCoord(std::max(first, last))) + L")",
                                         LogLevelDebug));
        return;
    }
    // With no category set, the checks made per category give nothing, while the level, gauge,
    // wear and curve info steps still run.
    const std::set<VSpeedCategory> categories = curves.GetCurveSpeedCategories(first, last);
    const VCurveCuts cuts = Cut(frames, side);
    std::vector<VBasicOverstepPtr> summary;
    // The averages come first because EvaluateWholeCurve searches the summary for them to leave
    // out what they already cover.
    EvaluateAverageAnp(cuts, categories, summary);
    EvaluateRamps(cuts, categories, summary);
    EvaluateWholeCurve(cuts, categories, summary);
    EvaluateLevel(frames, summary);
    EvaluateGauge(frames, false);
    // Must follow the last step that adds to the summary. The gauge, wear and curve info oversteps
    // are given on their own and are not part of it.
    EmitSummaries(summary);
    EmitCurveInfo(cuts);
    for (const VBasicOverstepPtr& overstep : cuts.whole.GetWearOversteps(situation, track))
        Give(overstep);
    if (IsYes(L"APPLY_DIFF_WIDTH_OVERSTEPS"))
        EvaluateGauge(frames, true);
}

// Offers each frame to five independent runs, so one frame may lie in several of them. Plan kinds
// 2, 2, 3, 3, 2 on the curve's side give two plan transitions and one plan circle.
VSummaryCurveOverstepDetector::VCurveCuts
VSummaryCurveOverstepDetector::Cut(const std::deque<VKespParameterPtr>& frames, std::int32_t side) const
{
    VCurveCuts cuts;
    VCurveFrameCalc planCircle;
    VCurveFrameCalc levelCircle;
    VCurveFrameCalc planTransition;
    VCurveFrameCalc levelTransition;
    VCurveFrameCalc mismatch;
    // Extends a run while frames qualify and files it at the first one that does not. The run is
    // copied into the list before it is cleared, so the filed part keeps its frames.
    const auto follow =
        [](VCurveFrameCalc& run, std::vector<VCurveFrameCalc>& list, bool qualifies, const VAnpFrameRecord& record)
    {
        if (qualifies)
            run.Add(record);
        else if (!run.IsEmpty())
        {
            list.push_back(run);
            run.Clear();
        }
    };
    for (const VKespParameterPtr& frame : frames)
    {
        const double x = frame->absCoord;
        const std::int32_t p = curves.GetCurvePlanKind(x);
        const std::int32_t l = curves.GetCurveLevelKind(x);
        const std::int32_t ps = curves.GetCurvePlanSide(x);
        const std::int32_t ls = curves.GetCurveLevelSide(x);
        const VAnpFrameRecord record = VCurveFrameCalc::MakeRecord(*frame);
        follow(planCircle, cuts.planCircles, p == CIRCULAR && ps == side, record);
        // Straight level counts whatever its side, so a plan circle without cross level still
        // finds a level run to be paired with in EmitCurveInfo. Straight and circular level next
        // to each other form a single run.
        follow(levelCircle, cuts.levelCircles, (l == CIRCULAR && ls == side) || l == STRAIGHT, record);
        follow(planTransition, cuts.planTransitions, (p == TRANSITION || p == JOINING) && ps == side, record);
        follow(levelTransition, cuts.levelTransitions, (l == TRANSITION || l == JOINING) && ls == side, record);
        // At least one line must be in transition while the kinds or the sides differ: plan 3 with
        // level 2 qualifies, 2 with 2 only when the sides differ. A joining element alone does not
        // start a mismatch.
        follow(mismatch, cuts.mismatches, (p == TRANSITION || l == TRANSITION) && (p != l || ps != ls), record);
        cuts.whole.Add(record);
    }
    // Every run still open at the curve's last frame is a part of the curve too, circular parts included: a
    // curve cut by the end of the data keeps its circle.
    for (auto [run, list] :
         {std::pair{&planCircle, &cuts.planCircles}, std::pair{&levelCircle, &cuts.levelCircles},
          std::pair{&planTransition, &cuts.planTransitions}, std::pair{&levelTransition, &cuts.levelTransitions},
          std::pair{&mismatch, &cuts.mismatches}})
        if (!run->IsEmpty())
            list->push_back(*run);
    return cuts;
}

// Tests each plan circle once per speed category. An overstep that restricts speed is given and
// also kept for the summary; one that is merely close to unsafe is given but stays out of it.
void VSummaryCurveOverstepDetector::EvaluateAverageAnp(const VCurveCuts& cuts,
                                                       const std::set<VSpeedCategory>& categories,
                                                       std::vector<VBasicOverstepPtr>& summary)
{
    for (const VCurveFrameCalc& part : cuts.planCircles)
    {
        // The average is not judged on a switch curve.
        if (part.IsSwitchCurve(situation))
            continue;
        std::vector<VBasicOverstepPtr> restricting;
        for (VSpeedCategory category : categories)
        {
            const VBasicOverstepPtr overstep = boost::make_shared<VAnpAverageOverstep>(part, category, situation);
            if (overstep->HasRestriction())
            {
                Give(overstep);
                summary.push_back(overstep);
                restricting.push_back(overstep);
            }
            else if (overstep->IsCloseToUnsafe())
                Give(overstep);
        }
        // The group joins the restricting categories of one circle. It is not given by itself and
        // reaches the output only inside the summary overstep.
        if (!restricting.empty())
            summary.push_back(boost::make_shared<VAnpAverageGroupOverstep>(restricting, situation));
    }
}

void VSummaryCurveOverstepDetector::EvaluateRamps(const VCurveCuts& cuts, const std::set<VSpeedCategory>& categories,
                                                  std::vector<VBasicOverstepPtr>& summary)
{
    for (const VCurveFrameCalc& ramp : cuts.levelTransitions)
        for (VSpeedCategory category : categories)
        {
            const VBasicOverstepPtr overstep = boost::make_shared<VTapOverstep>(ramp, category, situation);
            // A ramp without a restriction leaves no trace, not even as close to unsafe.
            if (overstep->HasRestriction())
            {
                Give(overstep);
                summary.push_back(overstep);
            }
        }
    // The early return is harmless to the ramps above, but anything added below it depends on this
    // option.
    if (!IsYes(L"DETECT_TAP_MISMATCH"))
        return;
    const VTapMismatchCondition condition;
    for (const VCurveFrameCalc& stretch : cuts.mismatches)
    {
        // Kinds may change along a mismatch stretch, so those at its middle decide for all of it.
        // Only a level transition over straight or circular plan is kept; plan 2 with level 3 was
        // cut as a mismatch but is passed over here.
        const double middle = stretch.GetMiddleCoord();
        const std::int32_t p = curves.GetCurvePlanKind(middle);
        const std::int32_t l = curves.GetCurveLevelKind(middle);
        if (l != TRANSITION || (p != STRAIGHT && p != CIRCULAR))
            continue;
        for (VSpeedCategory category : categories)
            if (condition.Test(stretch.GetModelAnpRange(category, situation), stretch.GetLength()))
                Give(boost::make_shared<VTapMismatchOverstep>(stretch, category, situation));
    }
}

void VSummaryCurveOverstepDetector::EvaluateWholeCurve(const VCurveCuts& cuts,
                                                       const std::set<VSpeedCategory>& categories,
                                                       std::vector<VBasicOverstepPtr>& summary)
{
    const bool showExcluded = IsYes(L"SHOW_EXCLUDED_ANP_HORIZONTAL");
    for (VSpeedCategory category : categories)
    {
        for (const VExcessPtr& excess : cuts.whole.GetAnpExcesses(category, situation))
        {
            const VBasicOverstepPtr overstep =
                boost::make_shared<VAnpHorizontalOverstep>(*excess, cuts.whole, category, situation);
            // Coverage is judged for the current category alone, even if the overstep restricts
            // others.
            const VSpeed own = overstep->GetRestrictionSpeeds().GetSpeed(category);
            // An averaged acceleration over the same place that restricts this category as far or further
            // already says it.
            const bool covered = std::any_of(
                summary.begin(), summary.end(),
                [&](const VBasicOverstepPtr& other)
                {
                    if (other->GetTypeCode() != static_cast<int>(ANP_AVERAGE_TYPE) || !other->Overlaps(*overstep))
                        return false;
                    const VSpeed theirs = other->GetRestrictionSpeeds().GetSpeed(category);
                    // A lower speed is the stricter one: an average restricting to 60 covers an
                    // excess restricting to 80, one restricting to 100 does not. If either speed
                    // is unset, nothing is covered.
                    return theirs.IsSet() && own.IsSet() && theirs.GetValue() <= own.GetValue();
                });
            if (overstep->HasRestriction() && !covered)
            {
                summary.push_back(overstep);
                Give(overstep);
            }
            else if (showExcluded)
            {
                overstep->MarkCloseToUnsafe(true);
                Give(overstep);
            }
        }
        // No coverage test here: an average restricting the same place does not suppress a psi
        // overstep.
        for (const VExcessPtr& excess : cuts.whole.GetPsiExcesses(category, situation))
        {
            const VBasicOverstepPtr overstep =
                boost::make_shared<VPsiOverstep>(*excess, cuts.whole, category, situation);
            if (overstep->HasRestriction())
            {
                summary.push_back(overstep);
                Give(overstep);
            }
        }
    }
}

// Runs three separate nodes over the same frames, each created for this curve, so nothing carries
// over from the one before. Only the passport check adds to the summary.
void VSummaryCurveOverstepDetector::EvaluateLevel(const std::deque<VKespParameterPtr>& frames,
                                                  std::vector<VBasicOverstepPtr>& summary)
{
    const auto meanLevel = [](const VKespParameter& f) { return ExtractLevelPoint(VSideExtractor{}, f); };
    VPassportLevelOverstepDetector passport(situation, track);
    RunOnFrames(passport, frames, meanLevel,
                [&](const VBasicOverstepPtr& overstep)
                {
                    Give(overstep);
                    // All passport level oversteps are given, but only severity class 3 goes into
                    // the summary.
                    if (overstep->GetSeverityClass() == 3)
                        summary.push_back(overstep);
                });
    VLevel150OverstepDetector level150(situation, track);
    RunOnFrames(level150, frames, meanLevel, [&](const VBasicOverstepPtr& overstep) { Give(overstep); });
    VReverseLevelOverstepDetector reverse(situation, track);
    // Collected first instead of given at once, because the worst can be chosen only when the node
    // has finished.
    std::vector<VBasicOverstepPtr> reversed;
    RunOnFrames(
        reverse, frames,
        [](const VKespParameter& f)
        { return SelectReverseLevelPoint(ExtractLevelPoint(VSideExtractor{}, f), VLevelExtractor{}.Extract(f)); },
        [&](const VBasicOverstepPtr& overstep) { reversed.push_back(overstep); });
    // At most one reverse level overstep per curve. The check for empty protects the dereference,
    // as an empty range has no worst element.
    if (!reversed.empty())
        Give(*WorstInRange(reversed.begin(), reversed.end()));
}

// Evaluate calls this with false for every curve it judges, and once more with true, as its last
// step, when the option asks for the width difference.
void VSummaryCurveOverstepDetector::EvaluateGauge(const std::deque<VKespParameterPtr>& frames, bool difference)
{
    const auto emit = [&](const VBasicOverstepPtr& overstep) { Give(overstep); };
    if (difference)
    {
        VDiffWidthOverstepDetector node(situation);
        RunOnFrames(
            node, frames, [](const VKespParameter& f) { return ExtractDiffWidthPoint(VSideExtractor{}, f); }, emit);
        return;
    }
    VTransitionWidthOverstepDetector node(situation, track);
    RunOnFrames(
        node, frames, [](const VKespParameter& f) { return VWidthExtractor{}.Extract(f); }, emit);
}

void VSummaryCurveOverstepDetector::EmitSummaries(std::vector<VBasicOverstepPtr>& summary)
{
    // Sorting brings the oversteps of one kilometre and division together, which the grouping
    // below relies on. The stable sort keeps those at equal coordinates in the order the checks
    // added them.
    std::stable_sort(summary.begin(), summary.end(),
                     [](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b)
                     { return a->GetCoord() < b->GetCoord(); });
    for (auto first = summary.begin(); first != summary.end();)
    {
        const std::uint64_t index = situation.GetKmAndDivisionIndex((*first)->GetCoord());
        // Indexes 7, 7, 8 give two summaries, of two oversteps and of one. The first element
        // always has its own index, so last lies beyond it and the loop moves on.
        const auto last = std::find_if(first, summary.end(),
                                       [&](const VBasicOverstepPtr& o)
                                       { return situation.GetKmAndDivisionIndex(o->GetCoord()) != index; });
        Give(boost::make_shared<VSummaryCurveOverstep>(std::vector<VBasicOverstepPtr>(first, last), situation));
        first = last;
    }
}

// Every plan circle gives at least one info overstep: one for each level circle it meets, else one
// with a level transition, else one with the plan part alone. A circle that meets two level runs
// is therefore reported twice.
void VSummaryCurveOverstepDetector::EmitCurveInfo(const VCurveCuts& cuts)
{
    for (const VCurveFrameCalc& plan : cuts.planCircles)
    {
        bool any = false;
        for (const VCurveFrameCalc& level : cuts.levelCircles)
            if (RangesMeet(plan, level))
            {
                Give(boost::make_shared<VCurveInfoOverstep>(plan, level, situation));
                any = true;
            }
        if (any)
            continue;
        // Only the first meeting transition is used, even if the circle touches one at both ends.
        const auto ramp = std::find_if(cuts.levelTransitions.begin(), cuts.levelTransitions.end(),
                                       [&](const VCurveFrameCalc& level) { return RangesMeet(plan, level); });
        if (ramp != cuts.levelTransitions.end())
            Give(boost::make_shared<VCurveInfoOverstep>(plan, *ramp, situation));
        else
            Give(boost::make_shared<VCurveInfoOverstep>(plan, situation));
    }
}

// Compares addresses, so it holds for the very object that was given, not for a copy with equal
// values. The list keeps its oversteps alive, so no later one can take over an address in it.
bool VSummaryCurveOverstepDetector::CutByEnd(const VBasicOverstep& overstep) const
{
    return std::any_of(cutByEnd.begin(), cutByEnd.end(),
                       [&](const VBasicOverstepPtr& given) { return given.get() == &overstep; });
}
