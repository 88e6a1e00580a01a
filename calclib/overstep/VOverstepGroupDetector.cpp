/*
 * Supplies the rules that the detector templates are instantiated with, and builds the set of
 * nodes for the options in force. A group node asks Accepts before an overstep enters its window;
 * a combination node asks IsPartner about the families and then Pairs about closeness. The rules
 * keep no state of their own, but several branch on the instruction in force, so the same
 * oversteps can group differently under another instruction.
 */
#include "calclib/overstep/VOverstepGroupDetector.h"

#include <algorithm>

#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VPitOverstep.h"

namespace
{
// Below this distance (m) between the coordinates a rich and its partner pair, by the greatest speed there.
double PairingDistance(VSpeed max)
{
    // The higher threshold has to be tested first, since a speed above 140 is also above 80. So
    // 160 gives 40 m, 100 gives 20 m and 70 gives 12 m.
    if (IsSpeedAbove(max, 140))
        return 40;
    if (IsSpeedAbove(max, 80))
        return 20;
    return 12;
}

bool PairsOutsideCP617(const VBasicOverstep& added, const VBasicOverstep& candidate,
                       const VOverstepSituation& situation)
{
    if (added.GetDegree() < 2 || candidate.GetDegree() < 2)
        return false;
    // The speed is taken midway between the two. Oversteps at 1000 and 1030 use the speed at 1015:
    // above 140 they pair, as 30 < 40, but at 100 they do not, as the limit is 20.
    const VSpeeds speeds = situation.GetSpeeds((added.GetCoord() + candidate.GetCoord()) / 2);
    return added.GetCoordDistance(candidate) < PairingDistance(speeds.GetMaxSpeed());
}
} // namespace

void LogUnprocessedOversteps(const wchar_t* node, const wchar_t* words)
{
    GetProgramLog().Write(VLogRecord(std::wstring(node) + L": " + words, LogLevelError));
}

bool VPitGroupCondition::Accepts(const VBasicOverstep& overstep, std::int32_t side, const VOverstepSituation&)
{
    const int type = overstep.GetTypeCode();
    const bool ofSide = side == -1  ? type == static_cast<int>(PIT_LEFT_TYPE)
                        : side == 1 ? type == static_cast<int>(PIT_RIGHT_TYPE)
                                    : IsPitType(type);
    return ofSide && overstep.GetDegree() >= 2 && overstep.GetValue() > 15;
}

// The side is ignored and the value has no lower limit. The situation is asked last, only for pits
// of sufficient degree.
bool V8PitGroupCondition::Accepts(const VBasicOverstep& overstep, std::int32_t, const VOverstepSituation& situation)
{
    return IsPitType(overstep.GetTypeCode()) && overstep.GetDegree() >= 2 &&
           situation.IsEmptyTrainRule(overstep.GetCoord());
}

bool VRichGroupCondition::Accepts(const VBasicOverstep& overstep, std::int32_t side, const VOverstepSituation&)
{
    if (overstep.GetSide() != side)
        return false;
    // Here the degree must be exactly 3, so a degree 4 overstep is not accepted, and value and
    // length play no part.
    if (IsInstructionCP617())
        return overstep.GetDegree() == 3;
    return overstep.GetDegree() >= 2 && overstep.GetValue() > 25 && overstep.GetLength() < 20;
}

bool VDistortionGroupCondition::Accepts(const VBasicOverstep& overstep, std::int32_t, const VOverstepSituation&)
{
    return IsDistortionType(overstep.GetTypeCode()) && overstep.GetDegree() >= 2 && overstep.GetValue() > 16 &&
           overstep.GetLength() < 10 && IsInstruction436();
}

// Uses the speeds stored in the overstep, not those of the situation; a greatest speed of exactly
// 140 is not enough.
bool VRichOrDistortionGroupCondition::Accepts(const VBasicOverstep& overstep, std::int32_t, const VOverstepSituation&)
{
    const int type = overstep.GetTypeCode();
    return (IsRichType(type) || IsDistortionType(type)) && overstep.GetDegree() >= 3 &&
           IsSpeedAbove(overstep.GetSpeeds().GetMaxSpeed(), 140);
}

bool VRichAndPitCondition::IsPartner(int type)
{
    return IsPitType(type);
}

bool VRichAndPitCondition::Pairs(const VBasicOverstep& added, const VBasicOverstep& candidate,
                                 const VOverstepSituation& situation)
{
    // Overlap replaces the distance limit here, so the speed has no influence on the pairing.
    if (IsInstructionCP617())
        return added.GetDegree() >= 3 && candidate.GetDegree() >= 3 && added.Overlaps(candidate);
    return PairsOutsideCP617(added, candidate, situation);
}

bool VRichAndDistortionCondition::IsPartner(int type)
{
    return IsDistortionType(type);
}

bool VRichAndDistortionCondition::Pairs(const VBasicOverstep& added, const VBasicOverstep& candidate,
                                        const VOverstepSituation& situation)
{
    // Both degrees must equal 3, whereas the pit rule also takes higher ones.
    if (IsInstructionCP617())
        return added.GetDegree() == 3 && candidate.GetDegree() == 3 && added.Overlaps(candidate);
    return PairsOutsideCP617(added, candidate, situation);
}

// An overstep exactly as long as the limit stays. The elements from the returned iterator on are
// left with unspecified values by std::remove_if, so they must be erased and not read.
VOverstepMembers::iterator RemoveShortOversteps(VOverstepMembers& sequence, std::size_t degree, double length)
{
    return std::remove_if(sequence.begin(), sequence.end(),
                          [&](const VBasicOverstepPtr& overstep)
                          { return overstep->GetDegree() == degree && overstep->GetLength() < length; });
}

// The options are read once, while the nodes are built; changing them later does not add or remove
// nodes.
std::shared_ptr<VOverstepParallel> MakeGroupAndCombinationNodes(const VOverstepSituation& situation)
{
    const VDetectOptions& options = VDetectOptions::Instance();
    const bool cdi436 = options.IsInstruction436();
    // Pit groups need both pit parameters in use, while one rich parameter is enough for the rich
    // nodes of both sides.
    const bool pits = options.UsePitLeft() && options.UsePitRight();
    const bool riches = options.UseRichLeft() || options.UseRichRight();
    auto parallel = std::make_shared<VOverstepParallel>();
    if (pits && cdi436)
    {
        // The arguments are window length in metres, minimum count and side. Each side has its own
        // node and window, so two left pits and one right pit within 30 m do not make a group of
        // three.
        parallel->AddProcessor(std::make_shared<VPitGroupDetector>(30, 3, -1, situation));
        parallel->AddProcessor(std::make_shared<VPitGroupDetector>(30, 3, 1, situation));
    }
    if (pits && !cdi436)
        parallel->AddProcessor(std::make_shared<V8PitGroupDetector>(100, 8, 0, situation));
    if (riches)
    {
        parallel->AddProcessor(std::make_shared<VRichGroupDetector>(100, 3, -1, situation));
        parallel->AddProcessor(std::make_shared<VRichGroupDetector>(100, 3, 1, situation));
    }
    if (options.UseLevel() && cdi436)
        parallel->AddProcessor(std::make_shared<VDistortionGroupDetector>(30, 3, 0, situation));
    if ((options.UseLevel() || riches) && cdi436)
        parallel->AddProcessor(std::make_shared<VRichOrDistortionGroupDetector>(200, 3, 0, situation));
    // A rich and a pit parameter of the same side must both be in use: with only the left rich and
    // the right pit, this node is not created.
    if ((options.UseRichRight() && options.UsePitRight()) || (options.UseRichLeft() && options.UsePitLeft()))
        parallel->AddProcessor(std::make_shared<VRichAndPitDetector>(situation));
    if (riches && options.UseLevel())
        parallel->AddProcessor(std::make_shared<VRichAndDistortionDetector>(situation));
    return parallel;
}
