/*
 * Finds runs of excessive cross level with three detectors that share one pattern: Put feeds run
 * finders, Flush closes the open runs, and Detect filters the finished runs and makes oversteps of
 * them. The 75 mm and straight-track detectors pass each result on at once. The 150 mm detector
 * keeps its own output queue instead, because its results are sorted, joined and pruned together
 * before they are taken through Front and Pop.
 */
#include "calclib/detectors/VLevelLimitOverstepDetector.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "calclib/detectors/OverstepMerge.h"
#include "calclib/overstep/VLevelOverstep.h"

namespace
{
constexpr double LEVEL_75 = 75;             // mm
constexpr double LEVEL_75_SPAN = 5;         // m, exclusive
constexpr double ZERO_LINE_A_LIMIT = 150;   // mm, exclusive
constexpr double NEAR_LIMIT_SHORTEST = 5;   // m
constexpr int STRAIGHT = 1;                 // plan element kind
constexpr double PASSPORT_LEVEL_ADDEND = 3; // mm

bool IsAboveLimit(const VBasicOverstep& overstep)
{
    return VLevel150Condition(false).Test(overstep.GetValue(), overstep.GetLength());
}
} // namespace

VLevel75OverstepDetector::VLevel75OverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track)
    : VDetectorNode(L"VLevel75OverstepDetector"), situation(situation), track(track)
{
}

// A run lasts over one switch: points under 75 mm on the switch neither extend nor close it, a point off the
// switch closes it, so that the levels of two switches never make one overstep over the track between them.
void VLevel75OverstepDetector::Put(const VPoint& point)
{
    const bool onSwitch = track.IsOnUncorrectedSwitch(point.coord);
    // The sign of the level does not matter, and exactly 75 mm counts. An invalid point passes
    // neither branch, so it leaves an open run as it is.
    if (point.IsValid() && std::fabs(point.value) >= LEVEL_75)
        finder.PutChecked(point, VLevel75Condition(onSwitch));
    else if (point.IsValid() && !onSwitch)
        finder.Flush();
    Detect();
}

void VLevel75OverstepDetector::Flush()
{
    finder.Flush();
    Detect();
}

void VLevel75OverstepDetector::Detect()
{
    // A run from 1200 to 1205 m spans exactly 5 m and is dropped; one to 1205.5 is kept.
    for (; !finder.IsEmpty(); finder.Pop())
        if (PointDequeSpan(finder.Front()->points) > LEVEL_75_SPAN)
            Emit(boost::make_shared<VLevel75Overstep>(finder.Front(), situation));
}

VLevel150OverstepDetector::VLevel150OverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track)
    : situation(situation), track(track)
{
}

VLevel150OverstepDetector::~VLevel150OverstepDetector()
{
    if (!output.empty())
        LogUnprocessedOversteps(L"VLevel150OverstepDetector");
}

void VLevel150OverstepDetector::Put(const VPoint& point)
{
    // A point that is invalid or meets neither condition ends the runs of both finders. The length
    // is given as 0 because a single point has none.
    if (!point.IsValid() || !VAnyOfCondition(VLevel150Condition(false), VLevel150Condition(true)).Test(point.value, 0))
        return Flush();
    aboveFinder.PutChecked(point, VLevel150Condition(false));
    nearFinder.PutChecked(point, VLevel150Condition(true));
}

void VLevel150OverstepDetector::Flush()
{
    // Both finders are closed before Detect, so that oversteps of both kinds from the same stretch
    // are ordered and joined in one pass.
    aboveFinder.Flush();
    nearFinder.Flush();
    Detect();
}

void VLevel150OverstepDetector::Detect()
{
    bool made = false;
    for (VFindExcess* finder : {&nearFinder, &aboveFinder})
        for (; !finder->IsEmpty(); finder->Pop())
            if (std::fabs(track.GetZeroLineA(PointDequeMidCoord(finder->Front()->points))) < ZERO_LINE_A_LIMIT)
            {
                output.push_back(boost::make_shared<VLevel150Overstep>(finder->Front(), situation));
                made = true;
            }
    // Without a new overstep the queue is still sorted and joined from the last time.
    if (!made)
        return;
    // The near-limit runs were appended before those above the limit. MergeNearLimit looks only at
    // adjacent entries, so it needs them in coordinate order: an overstep above the limit must
    // stand between its neighbours to keep them apart.
    std::stable_sort(output.begin(), output.end(),
                     [](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b)
                     { return a->GetCoord() < b->GetCoord(); });
    MergeNearLimit();
}

// A level beyond 150 mm closes the track whatever its length and whatever speeds are set, so it is neither
// dropped as short nor joined; near-limit oversteps that are neighbours join, and short ones go.
void VLevel150OverstepDetector::MergeNearLimit()
{
    for (std::size_t i = 0; i + 1 < output.size();)
    {
        if (!IsAboveLimit(*output[i]) && !IsAboveLimit(*output[i + 1]))
        {
            // The casts hold because the queue is filled only with VLevel150Overstep objects.
            const auto& first = static_cast<const VLevel150Overstep&>(*output[i]);
            const auto& second = static_cast<const VLevel150Overstep&>(*output[i + 1]);
            output[i] =
                boost::make_shared<VLevel150Overstep>(JoinExcesses(*first.GetExcess(), *second.GetExcess()), situation);
            output.erase(output.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            // The joined overstep has a new value and length, so the pairs are judged again from
            // the start. Each join shortens the queue by one, so the loop ends.
            i = 0;
        }
        else
            ++i;
    }
    // Short oversteps go only after joining, since pieces under 5 m may reach that length
    // together. Exactly 5 m stays.
    std::erase_if(output,
                  [](const VBasicOverstepPtr& o) { return !IsAboveLimit(*o) && o->GetLength() < NEAR_LIMIT_SHORTEST; });
}

VBasicOverstepPtr& VLevel150OverstepDetector::Front()
{
    // The reference points into the queue, which a later Flush may reorder, join or prune, so it
    // should not be kept while more points are fed.
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    return output.front();
}

void VLevel150OverstepDetector::Pop()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    output.pop_front();
}

VLevelOnStraightOverstepDetector::VLevelOnStraightOverstepDetector(const VOverstepSituation& situation,
                                                                   const VGaugeSituation& track)
    : VDetectorNode(L"VLevelOnStraightOverstepDetector"), situation(situation), track(track)
{
}

void VLevelOnStraightOverstepDetector::Put(const VPoint& point)
{
    const double x = point.coord;
    if (track.GetPlanElementKind(x) != STRAIGHT)
        return Flush();
    // The zero line at the point is judged, not the measured level: the copy keeps the coordinate,
    // while the value is replaced and the corrupt mark of the measurement cleared.
    VPoint zeroLine = point;
    zeroLine.value = situation.GetZeroLineB(x);
    zeroLine.corrupt = 0;
    // The condition is built anew for each point, so the norm follows the speeds set at its
    // coordinate.
    finder.PutChecked(zeroLine, VPassportLevelCondition(situation.GetSpeeds(x), PASSPORT_LEVEL_ADDEND));
    Detect();
}

void VLevelOnStraightOverstepDetector::Flush()
{
    finder.Flush();
    Detect();
}

void VLevelOnStraightOverstepDetector::Detect()
{
    for (; !finder.IsEmpty(); finder.Pop())
        if (PointDequeAllValid(finder.Front()->points))
            Emit(boost::make_shared<VLevelOnStraightOverstep>(finder.Front(), situation));
}
