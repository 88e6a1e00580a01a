#pragma once

// The data-flow nodes that watch the stream of single oversteps and build group and combination oversteps from
// it. A node emits a group or a combination only when it restricts speed. The nodes keep a reference to the
// track situation of the ride, which outlives them; one processing thread drives a node at a time.

#include <boost/make_shared.hpp>

#include <cstdint>
#include <deque>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VGroupOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"

// Acceptance rules of the group nodes; an excluded overstep is never accepted. side: -1 left, 1 right, other
// values for no side.
struct VPitGroupCondition
{
    // A pit of the side (any pit without one), degree at least 2, value above 15.
    static bool Accepts(const VBasicOverstep& overstep, std::int32_t side, const VOverstepSituation& situation);
};
struct V8PitGroupCondition
{
    // Any pit of degree at least 2 where the empty-train rule holds.
    static bool Accepts(const VBasicOverstep& overstep, std::int32_t side, const VOverstepSituation& situation);
};
struct VRichGroupCondition
{
    // Any overstep of the side; under ЦП-617 of degree 3, else of degree at least 2, above 25 and below 20 m.
    static bool Accepts(const VBasicOverstep& overstep, std::int32_t side, const VOverstepSituation& situation);
};
struct VDistortionGroupCondition
{
    // Under ЦДИ-436/р a distortion of degree at least 2, above 16 and below 10 m.
    static bool Accepts(const VBasicOverstep& overstep, std::int32_t side, const VOverstepSituation& situation);
};
struct VRichOrDistortionGroupCondition
{
    // A rich or a distortion of degree at least 3 where the greatest speed is above 140.
    static bool Accepts(const VBasicOverstep& overstep, std::int32_t side, const VOverstepSituation& situation);
};

// Pairing rules of the combination nodes: the family of the rich's partner and the pairing test.
struct VRichAndPitCondition
{
    static bool IsPartner(int type);
    static bool Pairs(const VBasicOverstep& added, const VBasicOverstep& candidate,
                      const VOverstepSituation& situation);
};
struct VRichAndDistortionCondition
{
    static bool IsPartner(int type);
    static bool Pairs(const VBasicOverstep& added, const VBasicOverstep& candidate,
                      const VOverstepSituation& situation);
};

// The common words of a node destroyed with unread output.
inline constexpr const wchar_t* UNPROCESSED_DATA_WORDS = L"Необработанные данные...";

// "<node>: <words>" at error level in the program log.
void LogUnprocessedOversteps(const wchar_t* node, const wchar_t* words = UNPROCESSED_DATA_WORDS);

// A window of accepted oversteps no longer than the window length; as soon as it holds the minimum count, they
// make a group and the window starts afresh.
template <class Group, class Rule>
class VOverstepGroupDetector : public VQueuedDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    VOverstepGroupDetector(double windowLength, std::int32_t minCount, std::int32_t side,
                           const VOverstepSituation& situation)
        : windowLength(windowLength), minCount(minCount), side(side), situation(situation)
    {
    }
    VOverstepGroupDetector(const VOverstepGroupDetector&) = delete;
    VOverstepGroupDetector& operator=(const VOverstepGroupDetector&) = delete;
    ~VOverstepGroupDetector() override
    {
        if (!IsEmpty())
            LogUnprocessedOversteps(L"VGroupDetector");
    }

    void Put(const VBasicOverstepPtr& overstep) override
    {
        if (overstep && !overstep->IsExcluded() && Rule::Accepts(*overstep, side, situation))
            window.push_back(overstep);
        while (!window.empty() && window.front()->GetMaxDistance(*window.back()) > windowLength)
            window.pop_front();
        Flush();
    }

    // A group of the window when it holds the minimum count, kept when it restricts speed; the window is emptied
    // either way.
    void Flush() override
    {
        if (window.empty() || static_cast<std::int64_t>(window.size()) < minCount)
            return;
        const VBasicOverstepPtr group = boost::make_shared<Group>(window, situation);
        if (group->HasRestriction())
            Emit(group);
        window.clear();
    }

    std::size_t GetWindowSize() const { return window.size(); }

private:
    double windowLength;
    std::int32_t minCount;
    std::int32_t side;
    const VOverstepSituation& situation;
    VOverstepMembers window;
};

// Candidates farther than this (m) from the newest overstep are dropped: the single-overstep detectors hand their
// oversteps on within a few waves, so such a candidate can no longer meet a partner, and the buffer stays small
// over a ride of any length.
inline constexpr double COMBINATION_CANDIDATE_REACH = 1000;

// Pairs a rich with a pit or a distortion close to it; a pair that restricts speed becomes a combination.
template <class Combination, class Rule>
class VOverstepCombinationDetector : public VQueuedDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    explicit VOverstepCombinationDetector(const VOverstepSituation& situation) : situation(situation) {}
    VOverstepCombinationDetector(const VOverstepCombinationDetector&) = delete;
    VOverstepCombinationDetector& operator=(const VOverstepCombinationDetector&) = delete;
    ~VOverstepCombinationDetector() override
    {
        if (!IsEmpty())
            LogUnprocessedOversteps(L"VOverstepCombinationDetector");
    }

    void Put(const VBasicOverstepPtr& overstep) override
    {
        if (!IsCandidate(overstep))
            return;
        std::erase_if(candidates, [&](const VBasicOverstepPtr& candidate)
                      { return candidate->GetCoordDistance(*overstep) > COMBINATION_CANDIDATE_REACH; });
        for (auto partner = candidates.rbegin(); partner != candidates.rend(); ++partner)
        {
            if (!FormPair(*overstep, **partner))
                continue;
            const VBasicOverstepPtr combination = boost::make_shared<Combination>(*partner, overstep, situation);
            if (combination->HasRestriction())
            {
                Emit(combination);
                candidates.erase(std::next(partner).base());
                return;
            }
            break;
        }
        candidates.push_back(overstep);
    }

    // End of data: a candidate left without a partner makes nothing.
    void Flush() override { candidates.clear(); }

    std::size_t GetCandidateCount() const { return candidates.size(); }

private:
    static bool IsCandidate(const VBasicOverstepPtr& overstep)
    {
        if (!overstep || overstep->IsExcluded() || !IsSpeedAbove(overstep->GetSpeeds().GetMaxSpeed(), 60) ||
            overstep->GetDegree() < 2)
            return false;
        const int type = overstep->GetTypeCode();
        return IsPitType(type) || IsDistortionType(type) || IsRichType(type);
    }

    bool FormPair(const VBasicOverstep& added, const VBasicOverstep& candidate) const
    {
        const int a = added.GetTypeCode();
        const int b = candidate.GetTypeCode();
        const bool families = (IsRichType(a) && Rule::IsPartner(b)) || (Rule::IsPartner(a) && IsRichType(b));
        return families && Rule::Pairs(added, candidate, situation);
    }

    const VOverstepSituation& situation;
    VOverstepMembers candidates;
};

using VPitGroupDetector = VOverstepGroupDetector<VPitGroupOverstep, VPitGroupCondition>;
using V8PitGroupDetector = VOverstepGroupDetector<V8PitGroupOverstep, V8PitGroupCondition>;
using VRichGroupDetector = VOverstepGroupDetector<VRichGroupOverstep, VRichGroupCondition>;
using VDistortionGroupDetector = VOverstepGroupDetector<VDistortionGroupOverstep, VDistortionGroupCondition>;
using VRichOrDistortionGroupDetector =
    VOverstepGroupDetector<VRichOrDistortionGroupOverstep, VRichOrDistortionGroupCondition>;
using VRichAndPitDetector = VOverstepCombinationDetector<VRichAndPitCombination, VRichAndPitCondition>;
using VRichAndDistortionDetector =
    VOverstepCombinationDetector<VRichAndDistortionCombination, VRichAndDistortionCondition>;

using VOverstepParallel = VDataParallel<VBasicOverstepPtr, VBasicOverstepPtr>;

// The group and combination nodes that the options of the parameters in use and the instruction in force call
// for, in one parallel group that receives every single overstep.
std::shared_ptr<VOverstepParallel> MakeGroupAndCombinationNodes(const VOverstepSituation& situation);

// Removes every overstep of the degree shorter than the length, keeping the order of the others; returns the new
// end of the sequence, the caller erases the tail.
VOverstepMembers::iterator RemoveShortOversteps(VOverstepMembers& sequence, std::size_t degree, double length);
