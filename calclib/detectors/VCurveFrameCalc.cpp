/*
 * Gathers the frames of a curve stretch as rows and, on request, searches them for places where a
 * norm is broken. The searches walk the rows in the order of adding, make a point of each usable
 * row, give it with its condition to a local VFindExcess, then flush and drain that.
 * GetWearOversteps builds on the wear searches: it turns their stretches into oversteps, keeps the
 * worst that do not overlap and adds a summary per section. The searches leave the rows unchanged,
 * so their order does not matter; only the switch-curve answer is cached, and Add and Clear drop
 * it.
 */
#include "calclib/detectors/VCurveFrameCalc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

#include <boost/make_shared.hpp>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/numeric/NumericFunctions.h"
#include "calclib/detectors/VDetectorNode.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VAnpOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/VPsiOverstep.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/signal/SpeedDependedBase.h"
#include "calclib/signal/VRangeCondition.h"
#include "calclib/situation/VFrameExtractors.h"

namespace
{
// The shortest Анп and psi stretch, m.
constexpr double SHORTEST_EXCESS = 10;
// The switch curve: shorter than this, m, with a switch within the margin of its ends.
constexpr double SWITCH_CURVE_LENGTH = 30;
constexpr double SWITCH_CURVE_MARGIN = 10;
// The wear stretches shown whatever the norm, mm; and their shortest length under ЦДИ-436/р, m.
constexpr double WEAR_SHOWN_ABOVE = 15;
constexpr double WEAR_SHOWN_SHORTEST_436 = 5;

bool IsYes(const wchar_t* key)
{
    return VDetectOptions::Instance().GetVar(key).ValueIs(L"Да");
}

// A point at the row with the row's place fields.
VPoint RowPoint(const VAnpFrameRecord& record, double value, bool corrupt)
{
    // The place fields come from the row; coordinate, value and corrupt mark are then overwritten,
    // so the point carries a calculated value at the row's place.
    VPoint point = record.GetPlacePoint();
    point.coord = record.GetCoord();
    point.value = value;
    point.corrupt = corrupt ? 1 : 0;
    return point;
}

// Moves the finished stretches out of the finder and keeps those whose span is at least the
// shortest: with 10, a span of exactly 10 m stays. The caller flushes first, otherwise a stretch
// still open at the last row would be lost with the local finder.
std::vector<VExcessPtr> Drain(VFindExcess& finder, double shortest)
{
    std::vector<VExcessPtr> excesses;
    for (; !finder.IsEmpty(); finder.Pop())
    {
        // The reference is used only until the loop's Pop; push_back copies the pointer before
        // that.
        const VExcessPtr& excess = finder.Front();
        if (PointDequeSpan(excess->points) >= shortest)
            excesses.push_back(excess);
    }
    return excesses;
}
} // namespace

VAnpFrameRecord VCurveFrameCalc::MakeRecord(const VKespParameter& frame)
{
    const VSideExtractor none{};
    // The position in this list is the index by which the wear searches later read a point (WEAR,
    // EXTRA_GRAPH), so an entry moved here would feed them another quantity without any error.
    return VAnpFrameRecord({
        ExtractSwitchPoint(none, frame),
        ExtractCurvPointSet3(none, frame),
        ExtractLevelPointA(none, frame),
        ExtractCurvPointSet2(none, frame),
        ExtractLevelPointB(none, frame),
        VWearExtractor{}.Extract(frame),
        ExtractExtraGraphPoint(none, frame),
        ExtractCurvPoint(none, frame),
        VLevelExtractor{}.Extract(frame),
    });
}

void VCurveFrameCalc::Add(const VAnpFrameRecord& record)
{
    Push(record);
    switchCurveKnown = false;
}

void VCurveFrameCalc::Clear()
{
    // Only the base part is replaced by an empty run; the cache flag belongs to this class and has
    // to be reset separately.
    static_cast<VAnpFrameRun&>(*this) = VAnpFrameRun();
    switchCurveKnown = false;
}

std::vector<VExcessPtr> VCurveFrameCalc::GetAnpExcesses(VSpeedCategory category,
                                                        const VOverstepSituation& situation) const
{
    VFindExcess finder;
    for (std::size_t i = 0; i < GetCount(); ++i)
    {
        const VAnpFrameRecord& record = GetRecord(i);
        const double x = record.GetCoord();
        const VSpeed speed = GetSpeedsAtCoord(x, category, situation);
        // Such a row is skipped without a flush, unlike a corrupt wear point, which ends its
        // stretch.
        if (!speed.IsSet() || IsCorruptFor(record, category))
            continue;
        // The condition is made anew for each row because the plan radius changes along the curve.
        const VAnpHorizontalCondition condition(category, situation.GetPlanZeroLineRadius(x));
        finder.PutChecked(RowPoint(record, GetSignedAnp(record, category, speed), false), condition);
    }
    // A stretch that reaches the end of the curve is a stretch of the curve all the same.
    finder.Flush();
    return Drain(finder, SHORTEST_EXCESS);
}

std::vector<VExcessPtr> VCurveFrameCalc::GetPsiExcesses(VSpeedCategory category,
                                                        const VOverstepSituation& situation) const
{
    // Row indexes in the order of rising coordinates.
    std::vector<std::size_t> order(GetCount());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (GetCount() > 1 && GetLastCoord() < GetFirstCoord())
        std::reverse(order.begin(), order.end());
    // Takes a position in rising order, not a row index; order translates between the two, so the
    // search below works for either ride direction.
    const auto coordAt = [&](std::size_t k) { return GetRecord(order[k]).GetCoord(); };
    // Binary search for the first position whose coordinate is at least x or, when strictly is
    // set, above x; order.size() if there is none. With rows at 0, 1, 2 and 3 m, x = 2 gives
    // position 2, and strictly position 3.
    const auto firstNotBelow = [&](double x, bool strictly)
    {
        std::size_t low = 0;
        std::size_t high = order.size();
        while (low < high)
        {
            const std::size_t mid = (low + high) / 2;
            const double c = coordAt(mid);
            if (strictly ? c <= x : c < x)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    };

    const PSI_BASE base;
    const VPsiCondition condition(category);
    VFindExcess finder;
    for (std::size_t i = 0; i < GetCount(); ++i)
    {
        const VAnpFrameRecord& record = GetRecord(i);
        const double x = record.GetCoord();
        const VSpeed speed = GetSpeedsAtCoord(x, category, situation);
        // Half of the window at this row's own speed, so the window can change its length from row
        // to row.
        const double half = base.GetNorm(speed) / 2;
        // The window is clipped at both ends of the run alike: near its start the first row stands in for the
        // rows behind, near its end the last row for the rows ahead, so that a transition at the curve's exit is
        // judged as the same transition at its entry.
        const std::size_t behind = firstNotBelow(x - half, false);
        // The subtraction cannot wrap round: the loop body runs only when there is at least one
        // row.
        const std::size_t ahead = std::min(firstNotBelow(x + half, true), order.size() - 1);
        // The rate needs two different rows; a run of a single row gives 0 and 0 here and yields
        // nothing.
        if (behind >= ahead)
            continue;
        const VAnpFrameRecord& a = GetRecord(order[behind]);
        const VAnpFrameRecord& b = GetRecord(order[ahead]);
        // Only the two end rows of the window enter the rate, so a corrupt row between them does
        // not matter.
        if (IsCorruptFor(a, category) || IsCorruptFor(b, category))
            continue;
        // A row without a speed is still put, with psi 0, whereas the acceleration search skips
        // it.
        double psi = 0;
        if (speed.IsSet())
            psi = RoundToDigits(std::fabs(AnpRiseRate(speed.GetValue(), GetAnp(a, category, speed),
                                                      GetAnp(b, category, speed), a.GetCoord(), b.GetCoord())),
                                2);
        finder.PutChecked(RowPoint(record, psi, false), condition);
    }
    finder.Flush();
    return Drain(finder, SHORTEST_EXCESS);
}

bool VCurveFrameCalc::IsSwitchCurve(const VOverstepSituation& situation) const
{
    // The kept answer does not look at the argument, so it holds for the situation of the first
    // call after a change of the run; callers stay with one situation in between.
    if (switchCurveKnown)
        return switchCurve;
    switchCurve = false;
    // A run of exactly 30 m is no longer a switch curve. One from 100 to 125 m is 25 m long, and a
    // switch is looked for from 90 to 135 m.
    if (!IsEmpty() && GetLength() < SWITCH_CURVE_LENGTH)
    {
        // The first row may have the higher coordinate, so the ends are ordered before the margin
        // is added outwards.
        const double low = std::min(GetFirstCoord(), GetLastCoord()) - SWITCH_CURVE_MARGIN;
        const double high = std::max(GetFirstCoord(), GetLastCoord()) + SWITCH_CURVE_MARGIN;
        switchCurve = situation.HasSwitchOn(zel::interval<double>(low, high, true, true));
    }
    switchCurveKnown = true;
    return switchCurve;
}

// Shared search of the two wear sources; pointIndex chooses which point of the row is judged, and
// degree which norm.
std::vector<VExcessPtr> VCurveFrameCalc::WearExcesses(std::size_t pointIndex, const VOverstepSituation& situation,
                                                      const VGaugeSituation& track, std::size_t degree) const
{
    VFindExcess finder;
    for (std::size_t i = 0; i < GetCount(); ++i)
    {
        const VAnpFrameRecord& record = GetRecord(i);
        VPoint point = record.points[pointIndex];
        point.coord = record.GetCoord();
        // Rounding comes before the check, so the norm is compared with the rounded value, and the
        // stretch keeps that value too.
        point.value = RoundHalfUp(point.value);
        if (point.corrupt != 0)
        {
            // A corrupt point splits the stretch: the parts before and after it are judged as
            // separate stretches.
            finder.Flush();
            continue;
        }
        const double x = point.coord;
        // Speeds, radius and wear class are looked up at each row, so one stretch may run across
        // places with different norms.
        finder.PutChecked(point, VWearCondition(degree, situation.GetSpeeds(x), situation.GetPlanRadius(x),
                                                track.GetAprinfoWearClass(x)));
    }
    finder.Flush();
    // With a shortest span of 0 no stretch is dropped for its length.
    return Drain(finder, 0);
}

std::vector<VExcessPtr> VCurveFrameCalc::GetWearExcesses(const VOverstepSituation& situation,
                                                         const VGaugeSituation& track, std::size_t degree) const
{
    return WearExcesses(VAnpFrameRecord::WEAR, situation, track, degree);
}

std::vector<VExcessPtr> VCurveFrameCalc::GetPprWearExcesses(const VOverstepSituation& situation,
                                                            const VGaugeSituation& track, std::size_t degree) const
{
    return WearExcesses(VAnpFrameRecord::EXTRA_GRAPH, situation, track, degree);
}

std::vector<VExcessPtr> VCurveFrameCalc::GetWearOver15Excesses() const
{
    // The lower end is open: a rounded wear of exactly 15 is not shown. The second range is
    // unbounded on both sides and so sets no limit of its own.
    const VRangeCondition above(zel::interval<double>(WEAR_SHOWN_ABOVE, DBL_MAX, false, true),
                                zel::interval<double>(-DBL_MAX, DBL_MAX, true, true));
    VFindExcess finder;
    for (std::size_t i = 0; i < GetCount(); ++i)
    {
        const VAnpFrameRecord& record = GetRecord(i);
        VPoint point = record.points[VAnpFrameRecord::WEAR];
        point.coord = record.GetCoord();
        point.value = RoundHalfUp(point.value);
        if (point.corrupt != 0)
            finder.Flush();
        else
            finder.PutChecked(point, above);
    }
    finder.Flush();
    return Drain(finder, 0);
}

std::deque<VBasicOverstepPtr> VCurveFrameCalc::GetWearOversteps(const VOverstepSituation& situation,
                                                                const VGaugeSituation& track) const
{
    // The order of adding matters between equally severe candidates, as WorstInRange keeps the
    // earliest: measured wear by the norm goes first, then the summary wear with its comment, then
    // wear over 15 mm.
    std::vector<VBasicOverstepPtr> candidates;
    const auto addAll = [&](const std::vector<VExcessPtr>& excesses, const wchar_t* comment)
    {
        for (const VExcessPtr& excess : excesses)
        {
            VBasicOverstepPtr overstep = boost::make_shared<VWearOverstep>(excess, 0, situation);
            if (comment != nullptr)
                overstep->AddComment(comment);
            candidates.push_back(overstep);
        }
    };
    for (std::size_t degree : {std::size_t{4}, std::size_t{0}})
        addAll(GetWearExcesses(situation, track, degree), nullptr);
    if (IsYes(L"FORCE_SUMMARY_WEAR"))
        for (std::size_t degree : {std::size_t{4}, std::size_t{0}})
            addAll(GetPprWearExcesses(situation, track, degree), L"сумм.");
    if (IsYes(L"SHOW_WEAR_OVER_15MM"))
    {
        const double shortest = IsInstruction436() ? WEAR_SHOWN_SHORTEST_436 : 0;
        for (const VExcessPtr& excess : GetWearOver15Excesses())
        {
            VBasicOverstepPtr overstep = boost::make_shared<VWearOverstep>(excess, 0, situation);
            // The limit itself is not enough: a length of exactly 5 m is dropped under this
            // instruction, and a length of 0 otherwise. Candidates found by the norm have no such
            // filter.
            if (overstep->GetLength() > shortest)
                candidates.push_back(overstep);
        }
    }

    std::vector<VBasicOverstepPtr> selected;
    while (!candidates.empty())
    {
        // Each pass removes the worst remaining candidate, so the loop ends, and selected fills
        // from most to least severe.
        const auto worst = WorstInRange(candidates.begin(), candidates.end());
        // The pointer is copied before erase, which invalidates the iterator.
        const VBasicOverstepPtr overstep = *worst;
        candidates.erase(worst);
        // Only selected ones block a candidate. If A is worst and overlaps B, and B overlaps C but
        // A does not, B is dropped and C still gets in.
        if (std::none_of(selected.begin(), selected.end(),
                         [&](const VBasicOverstepPtr& other) { return overstep->Overlaps(*other); }))
            selected.push_back(overstep);
    }

    // Copied before the sort below, so the result keeps the order of severity while selected is
    // regrouped by section.
    std::deque<VBasicOverstepPtr> result(selected.begin(), selected.end());
    const auto section = [&](const VBasicOverstepPtr& o) { return situation.GetKmAndDivisionIndex(o->GetCoord()); };
    // Brings oversteps of one kilometre and division together; the loop below relies on equal
    // indexes being adjacent.
    std::stable_sort(selected.begin(), selected.end(),
                     [&](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b) { return section(a) < section(b); });
    for (auto first = selected.begin(); first != selected.end();)
    {
        const std::uint64_t index = section(*first);
        const auto last =
            std::find_if(first, selected.end(), [&](const VBasicOverstepPtr& o) { return section(o) != index; });
        std::deque<VBasicOverstepPtr> restricting;
        std::copy_if(first, last, std::back_inserter(restricting),
                     [](const VBasicOverstepPtr& o) { return o->HasRestriction(); });
        // The summary gets its members by rising coordinate, whatever their severity.
        std::stable_sort(restricting.begin(), restricting.end(),
                         [](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b)
                         { return a->GetCoord() < b->GetCoord(); });
        // A section without a restricting overstep adds no summary; a single restricting one is
        // enough for it.
        if (!restricting.empty())
            result.push_back(boost::make_shared<VSummaryWearOverstep>(restricting));
        first = last;
    }
    return result;
}
