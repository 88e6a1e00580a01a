/*
 * Finds express oversteps in the record stream and queues them for the reader. Each run detector
 * takes one value from a record, lets its finder collect the points within the accepted range, and
 * judges a run once it is finished; the gap detector judges single readings. The group node feeds
 * all its detectors through Put, then collects their results into the aggregator. Flush must
 * follow the last record, or runs still open are never judged.
 */
#include "kesp/chain/VKESPExpressDetector.h"

#include <boost/make_shared.hpp>

#include <algorithm>

#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"
#include "calclib/situation/VSituationOverstepLookups.h"
#include "kesp/chain/ChainOptions.h"
#include "kesp/chain/VExpressOverstep.h"
#include "kesp/chain/VHoldingStage.h"

namespace
{
// Stands for "no upper limit" in the ranges of the widening and wear detectors.
constexpr double Largest = std::numeric_limits<double>::max();
// m: the shortest express wear under ЦДИ-436/р.
constexpr double MinWearSpan436 = 5.0;

// The lookups of the process-wide track situation; its error when a ride runs before it was built.
VSituationOverstepLookups Situation()
{
    return VSituationOverstepLookups(VSituation::CheckedInstance());
}
} // namespace

// The two limits are kept beside the condition so that Twin can build a detector with the same
// threshold.
VExpressRunDetector::VExpressRunDetector(std::wstring name, double lowest, double highest)
    : name(std::move(name)), lowest(lowest), highest(highest),
      condition(zel::interval<double>(lowest, highest, true, true), zel::interval<double>(0, Largest, true, true))
{
}

VExpressRunDetector::~VExpressRunDetector()
{
    if (!IsEmpty())
        LogUnprocessedData(name);
}

void VExpressRunDetector::Put(const VKespParameterPtr& record)
{
    // A run becomes available only when it has ended, so JudgeFinished usually finds nothing after
    // a single point.
    finder.PutChecked(Extract(*record), condition);
    JudgeFinished();
}

void VExpressRunDetector::Flush()
{
    // Has to come before the judging, since it is what turns the open run into a finished one.
    finder.Flush();
    JudgeFinished();
}

void VExpressRunDetector::JudgeFinished()
{
    while (finder.HasData())
    {
        // The pointer is taken before Pop and keeps the excess alive while it is judged. A run
        // that is too short or has a corrupt point is dropped here.
        const VExcessPtr excess = finder.Front();
        finder.Pop();
        if (IsLongEnough(PointDequeSpan(excess->points)) && !PointDequeHasCorrupt(excess->points))
            Emit(Make(*excess));
    }
}

// The option is read once, at construction; a later change of it does not reach this detector.
VWidenExpressDetector::VWidenExpressDetector() : VWidenExpressDetector(DetectOptions().GetExpressWidenThreshold()) {}

VWidenExpressDetector::VWidenExpressDetector(double threshold)
    : VExpressRunDetector(L"VWidenExpressDetector", threshold, Largest)
{
}

VPoint VWidenExpressDetector::Extract(const VKespParameter& record) const
{
    return VWidthExtractor{}.Extract(record);
}

VBasicOverstepPtr VWidenExpressDetector::Make(const VExcess& excess) const
{
    return boost::make_shared<VWidenExpress>(excess, Situation());
}

VNarrowExpressDetector::VNarrowExpressDetector() : VNarrowExpressDetector(DetectOptions().GetExpressNarrowThreshold())
{
}

// The accepted range runs from 0 to the threshold, both included, so a reading exactly at the
// threshold counts and a negative one does not.
VNarrowExpressDetector::VNarrowExpressDetector(double threshold)
    : VExpressRunDetector(L"VNarrowExpressDetector", 0, threshold)
{
}

VPoint VNarrowExpressDetector::Extract(const VKespParameter& record) const
{
    return VWidthExtractor{}.Extract(record);
}

VBasicOverstepPtr VNarrowExpressDetector::Make(const VExcess& excess) const
{
    return boost::make_shared<VNarrowExpress>(excess, Situation());
}

VWearExpressDetector::VWearExpressDetector(std::int32_t side)
    : VWearExpressDetector(side, DetectOptions().GetExpressWearThreshold())
{
}

VWearExpressDetector::VWearExpressDetector(std::int32_t side, double threshold)
    : VExpressRunDetector(L"VWearExpressDetector", threshold, Largest), side(side)
{
}

VPoint VWearExpressDetector::Extract(const VKespParameter& record) const
{
    return VWearExtractor{side}.Extract(record);
}

bool VWearExpressDetector::IsLongEnough(double span) const
{
    // Under instruction 436 a run of 4.9 m is dropped and one of 5.0 m counts; otherwise even a
    // span of 0 passes, unlike for widening and narrowing.
    return span >= (DetectOptions().IsInstruction436() ? MinWearSpan436 : 0.0);
}

VBasicOverstepPtr VWearExpressDetector::Make(const VExcess& excess) const
{
    return boost::make_shared<VWearExpress>(excess, side, Situation());
}

VZazorExpressDetector::~VZazorExpressDetector()
{
    if (!IsEmpty())
        LogUnprocessedData(L"VZazorExpressDetector");
}

void VZazorExpressDetector::Put(const VKespParameterPtr& record)
{
    const VPoint point = VZazorExtractor{side}.Extract(*record);
    // A reading equal to the threshold gives no overstep. The threshold is looked up for each
    // uncorrupted reading, so a change of the option takes effect during the ride.
    if (point.corrupt == 0 && point.value > DetectOptions().GetExpressZazorThreshold())
        Emit(boost::make_shared<VZazorExpress>(point, side, Situation()));
}

// The set of channels is settled here once; switching a channel in the options later does not add
// or remove a detector.
VKESPExpressDetector::VKESPExpressDetector()
{
    const VDetectOptions& options = DetectOptions();
    if (options.UseWidth())
    {
        Add(std::make_shared<VWidenExpressDetector>());
        Add(std::make_shared<VNarrowExpressDetector>());
    }
    if (options.UseWearLeft())
        Add(std::make_shared<VWearExpressDetector>(-1));
    if (options.UseWearRight())
        Add(std::make_shared<VWearExpressDetector>(1));
    if (options.UseZazorLeft())
        Add(std::make_shared<VZazorExpressDetector>(-1));
    if (options.UseZazorRight())
        Add(std::make_shared<VZazorExpressDetector>(1));
}

std::unique_ptr<VKESPExpressDetector> VKESPExpressDetector::Twin() const
{
    // Starts from an empty group instead of the default constructor, which would read the channel
    // options again. Each stored function adds one detector's twin through Add, so the new group
    // can itself be twinned.
    std::unique_ptr<VKESPExpressDetector> twin(new VKESPExpressDetector(VEmpty{}));
    for (const std::function<void(VKESPExpressDetector&)>& makeTwin : twins)
        makeTwin(*twin);
    return twin;
}

VKESPExpressDetector::~VKESPExpressDetector()
{
    if (!aggregator.IsEmpty())
        LogUnprocessedData(L"VKESPExpressDetector");
}

void VKESPExpressDetector::Put(const VKespParameterPtr& record)
{
    // A record at the same coordinate as the last one leaves the direction as it was, so standing
    // still does not reset it.
    if (reached && record->absCoord != *reached)
        direction = record->absCoord > *reached ? 1 : -1;
    reached = record->absCoord;
    group.Put(record);
    Collect();
}

// A nonzero direction implies that reached is set. For a row from 200 to 210 and a reach of 5,
// moving up, a record at 214 gives 4 and false, one at 216 gives 6 and true. Moving down, the far
// end is 200, and 194 gives 6 and true.
bool VKESPExpressDetector::PassedBy(const VBasicOverstep& row, double reach) const
{
    if (direction == 0)
        return false;
    const double low = std::min(row.GetStart(), row.GetEnd());
    const double high = std::max(row.GetStart(), row.GetEnd());
    // Both ends of the row are widened by the reach: for the row 200 to 210 and reach 5, an open
    // run from 212 to 213 still blocks it.
    for (const std::function<zel::interval<double>()>& openRun : openRuns)
        if (const zel::interval<double> run = openRun();
            !run.empty() && run.left <= high + reach && run.right >= low - reach)
            return false;
    const double farEnd = direction > 0 ? high : low;
    return direction * (*reached - farEnd) > reach;
}

void VKESPExpressDetector::Flush()
{
    // The group goes first, because the oversteps of the last open runs exist only after its
    // Flush.
    group.Flush();
    Collect();
}

void VKESPExpressDetector::Collect()
{
    // Empties the group after each record, so results wait only in the aggregator.
    while (!group.IsEmpty())
    {
        aggregator.Put(group.Front());
        group.Pop();
    }
}
