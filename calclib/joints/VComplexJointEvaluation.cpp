// The complex evaluation of the joints of a ride: the joints paired from the gap lists of both rails, then what
// the ride knows at each of them.

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <sstream>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/situation/VSituation.h"
#include "calclib/situation/VSituationOverstepLookups.h"

namespace
{
// Two gaps of both rails closer than this are one joint, m.
constexpr double PairingDistance = 2.0;
// The search for the pit wave at a joint without a pit overstep.
constexpr double PitWindow = 15.0;
constexpr double PitExtremumWindow = 1.0;
constexpr double PitWaveLength = 10.0;
// The window of the rail steps at a joint, m.
constexpr double StepWindow = 10.0;

// These codes alone decide the rail of a listed overstep: 5 and 6 in EvaluatePits, 21 and 22 in
// EvaluateGaps. Oversteps of other types are passed over.
constexpr std::uint32_t PitLeftType = 5;
constexpr std::uint32_t PitRightType = 6;
constexpr std::uint32_t GapLeftType = 21;
constexpr std::uint32_t GapRightType = 22;

// The side of a joint where the ride measured no gap.
VJointSide AbsentSide()
{
    // The negative gap value makes HasGap false, which keeps this side out of the joint's
    // coordinate, odometer count and index. For the same reason its kind of -1 is not turned into
    // 1 near an insulated joint.
    VJointSide side;
    side.gap = VZazor(-1, -1, 0);
    side.faulty = true;
    side.jointKind = -1;
    side.jointBarKind = -1;
    side.fasteningKind = 3;
    return side;
}

// The stream's default format gives six significant digits, so 12345.678 appears as 12345.7; the
// text is meant for the log.
std::wstring CoordText(double coord)
{
    std::wostringstream text;
    text << coord;
    return text.str();
}

// A list that was not loaded gives no sides, and the joints are then built from the other rail
// alone. Corrupt gaps are kept as faulty sides, so they still take part in the pairing.
std::vector<VJointSide> Candidates(VDataSet& dataSet, const VZazorList& gaps, std::int32_t temperatureCode)
{
    std::vector<VJointSide> sides;
    if (!gaps.loaded)
        return sides;
    const VUlongParameter& dpp = dataSet.GetUlongParameter(PRM_DPP);
    const VParameter& temperatures = dataSet.GetParameter(temperatureCode);
    for (const VZazor& gap : gaps.GetRecords())
        sides.emplace_back(gap, gap.corrupt != 0, dpp, dataSet.GetAbsCoord(), dataSet.GetAprinfo(), temperatures, 0, 2,
                           3);
    return sides;
}

// Goes through the left gaps in list order and gives each the nearest right gap not yet taken. A
// left gap at 100.0 with right gaps at 98.5 and 101.2 takes the second, 1.2 m away; the first
// stays free for a later left gap or becomes a joint of its own. Each gap ends up in exactly one
// joint.
void PairSides(VDataSet& dataSet, std::deque<VComplexJoint>& joints)
{
    const std::vector<VJointSide> lefts = Candidates(dataSet, dataSet.GetZazorListLeft(), PRM_TEMP_LEFT);
    const std::vector<VJointSide> rights = Candidates(dataSet, dataSet.GetZazorListRight(), PRM_TEMP_RIGHT);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const VParameter& leftTemperatures = dataSet.GetParameter(PRM_TEMP_LEFT);
    const VParameter& rightTemperatures = dataSet.GetParameter(PRM_TEMP_RIGHT);
    std::vector<bool> used(rights.size(), false);
    for (const VJointSide& left : lefts)
    {
        // The size of the list stands for no candidate yet. It is tested before rights[nearest] is
        // read, which would otherwise go past the end. The strict comparison keeps the earlier of
        // two equally near gaps.
        std::size_t nearest = rights.size();
        for (std::size_t k = 0; k < rights.size(); ++k)
            if (!used[k] && (nearest == rights.size() ||
                             std::fabs(rights[k].coord - left.coord) < std::fabs(rights[nearest].coord - left.coord)))
                nearest = k;
        // Nearest is not enough: at exactly 2.0 m or more the two gaps remain separate joints.
        if (nearest < rights.size() && std::fabs(rights[nearest].coord - left.coord) < PairingDistance)
        {
            used[nearest] = true;
            joints.emplace_back(left, rights[nearest], aprinfo);
            continue;
        }
        joints.emplace_back(left, AbsentSide(), aprinfo);
        // Gives the unmeasured side a position taken from the measured one, with the temperatures
        // of its own rail. The constructor has already run by then and used the measured side
        // alone for its passport lookups.
        joints.back().GetSide(1).CopyPositionFrom(left, rightTemperatures);
    }
    for (std::size_t k = 0; k < rights.size(); ++k)
    {
        if (used[k])
            continue;
        joints.emplace_back(AbsentSide(), rights[k], aprinfo);
        joints.back().GetSide(-1).CopyPositionFrom(rights[k], leftTemperatures);
    }
    // Left gaps were added first and unpaired right gaps after them, so the list is out of order
    // until this sort. HasJointNear and HasJointOfKindNear search it by halves and would miss
    // joints without it. Joints at the same coordinate keep the order in which they were added.
    std::stable_sort(joints.begin(), joints.end(),
                     [](const VComplexJoint& a, const VComplexJoint& b) { return a.GetCoord() < b.GetCoord(); });
}

// Listed oversteps come first, and the pit channel is searched just for the sides they leave open.
// Sides without a gap are included, so a joint measured on one rail can still have a pit
// evaluation on both.
void EvaluatePits(VDataSet& dataSet, VComplexJoint& joint, const VOverstepSituation& situation)
{
    const std::vector<VOverstepAnalysisPtr>& oversteps = dataSet.GetOverstepCorrectionList().GetCurrent();
    const std::uint32_t dpp = joint.GetDpp();
    for (const VOverstepAnalysisPtr& overstep : oversteps)
    {
        // Start and end may come in either order: a start of 900 and an end of 850 cover a joint
        // at 870 once sorted. Both ends count as inside.
        const std::uint32_t lo = std::min(overstep->GetStartDpp(), overstep->GetEndDpp());
        const std::uint32_t hi = std::max(overstep->GetStartDpp(), overstep->GetEndDpp());
        if (dpp < lo || dpp > hi)
            continue;
        if (overstep->GetTypeCode() == PitLeftType)
            joint.SetPitEvaluation(*overstep, -1);
        else if (overstep->GetTypeCode() == PitRightType)
            joint.SetPitEvaluation(*overstep, 1);
    }
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    for (const std::int32_t side : {-1, 1})
    {
        if (joint.HasEvaluation(side))
            continue;
        const VParameter& pit = dataSet.GetParameter(side == -1 ? PRM_PIT_LEFT : PRM_PIT_RIGHT);
        const std::uint64_t i = coords.FindIndex(joint.GetCoord(), VClamp::Off);
        // The coordinate is looked up without clamping, so a joint outside the ride is not given
        // the pit of the first or last frame. Its side stays without an evaluation, and
        // GetPitValue then returns 0.
        if (i == BAD_INDEX || i >= pit.GetCount())
        {
            WriteLog(LogLevelWarn, L"Некорректная координата стыка: " + CoordText(joint.GetCoord()) + L" м");
            continue;
        }
        const VWavePtr wave = pit.GetLargestWaveAround(i, PitWindow, coords, PitExtremumWindow, PitWaveLength);
        // The pointer is tested before its validity is asked. Without a usable wave an overstep is
        // still made from the coordinate alone, so HasEvaluation is true for the side from here
        // on.
        const VBasicOverstepPtr found =
            wave && wave->AllValid() ? VBasicOverstepPtr(new VPitExpressOverstep(*wave, side, situation))
                                     : VBasicOverstepPtr(new VPitExpressOverstep(joint.GetCoord(), side, situation));
        joint.SetPitEvaluation(VOverstepAnalysis(found), side);
    }
}

void EvaluateGaps(VDataSet& dataSet, VComplexJoint& joint)
{
    for (const VOverstepAnalysisPtr& overstep : dataSet.GetOverstepCorrectionList().GetCurrent())
    {
        const std::int32_t side = overstep->GetTypeCode() == GapLeftType    ? -1
                                  : overstep->GetTypeCode() == GapRightType ? 1
                                                                            : 0;
        // Side 0 has to be ruled out first, because HasSide would take it for the right rail. The
        // count is compared with that of the side, not of the joint: with sides at 5000 and 5004
        // the joint has 5000, and a right overstep at 5004 would be missed.
        if (side != 0 && joint.HasSide(side) && overstep->GetDpp() == joint.GetSide(side).dpp)
            joint.SetGapEvaluation(*overstep, side);
    }
}

float RoundedStep(double value)
{
    // Halves go upwards: 2.5 becomes 3 and -2.5 becomes -2. A value of -1 stays -1.
    return static_cast<float>(std::floor(value + 0.5));
}

void TakeSteps(VDataSet& dataSet, VComplexJoint& joint)
{
    // Both rails are read around the joint's one frame, even if their gaps lie some frames apart.
    // A frame outside the ride leaves the steps untouched.
    const std::int64_t index = joint.GetIndex();
    if (index < 0 || static_cast<std::uint64_t>(index) >= dataSet.GetFrameCount())
        return;
    const auto i = static_cast<std::uint64_t>(index);
    for (const std::int32_t side : {-1, 1})
    {
        const std::int32_t vertical = side == -1 ? PRM_STEP_VERTICAL_LEFT : PRM_STEP_VERTICAL_RIGHT;
        const std::int32_t horizontal = side == -1 ? PRM_STEP_HORIZONTAL_LEFT : PRM_STEP_HORIZONTAL_RIGHT;
        // The two channels of a rail count as a pair; if either is not loaded, neither step is
        // changed.
        if (!dataSet.IsLoaded(vertical) || !dataSet.IsLoaded(horizontal))
            continue;
        VJointSide& part = joint.GetSide(side);
        part.verticalStep =
            RoundedStep(dataSet.GetParameter(vertical).GetMaxAround(i, StepWindow, dataSet.GetAbsCoord()));
        part.horizontalStep =
            RoundedStep(dataSet.GetParameter(horizontal).GetMaxAround(i, StepWindow, dataSet.GetAbsCoord()));
    }
}

// Lets saved values win over those just measured, so it has to run after TakeSteps. The record is
// found by an exact odometer match, the first one counting; without a match the joint keeps what
// the evaluation gave it.
void TakeStoredValues(const std::deque<VComplexJointRecord>& records, VComplexJoint& joint)
{
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const VComplexJointRecord& r) { return r.dpp == joint.GetDpp(); });
    if (found == records.end())
        return;
    joint.SetCrossTieType(found->crossTieType);
    const auto take = [](std::int32_t& target, std::int32_t stored)
    {
        // A side that had no gap when the record was saved holds JOINT_NO_VALUE, and the kind
        // found now is kept.
        if (stored != JOINT_NO_VALUE)
            target = stored;
    };
    for (const std::int32_t side : {-1, 1})
    {
        const std::size_t s = side == -1 ? 0 : 1;
        VJointSide& part = joint.GetSide(side);
        if (joint.HasSide(side))
        {
            take(part.jointKind, found->jointKind[s]);
            take(part.fasteningKind, found->fasteningKind[s]);
            take(part.jointBarKind, found->jointBarKind[s]);
        }
        // Steps have no such marker check: the stored ones replace the measured ones for both
        // sides, even where the record holds -1.
        part.verticalStep = found->verticalStep[s];
        part.horizontalStep = found->horizontalStep[s];
    }
}
} // namespace

bool LoadComplexJointEvaluation(VDataSet& dataSet)
{
    // Has to come before EvaluateComplexJoints, which takes kinds, steps and sleeper types from
    // these records and finds nothing to restore without them.
    return dataSet.GetComplexJointList().LoadStoredRecords(dataSet);
}

bool EvaluateComplexJoints(VDataSet& dataSet)
{
    VComplexJointList& list = dataSet.GetComplexJointList();
    // Emptied before the checks, so a failed evaluation leaves no joints of an earlier run. The
    // stored records are kept, and Save would then write those.
    list.joints.clear();

    const VUlongParameter& dpp = dataSet.GetUlongParameter(PRM_DPP);
    std::uint64_t dppSum = 0;
    for (std::uint64_t i = 0; i < dpp.GetCount(); ++i)
        dppSum += dpp.GetItem(i);
    // A channel holding nothing but zeros is refused like an empty one, because oversteps and
    // stored records are matched to the joints by this count.
    if (dpp.GetCount() == 0 || dppSum == 0)
    {
        list.errorText = L"Отсутствуют корректные данные ДПП";
        return false;
    }
    WriteLog(LogLevelInfo, L"Используются каналы зазоров: " + GetParameterDisplayName(GetZazorSourceCode(-1)) + L" / " +
                               GetParameterDisplayName(GetZazorSourceCode(1)));
    const auto hasRecords = [](const VZazorList& gaps) { return gaps.loaded && gaps.GetCount() != 0; };
    // One rail with gaps is enough; PairSides fills the other side of each joint with AbsentSide.
    if (!hasRecords(dataSet.GetZazorListLeft()) && !hasRecords(dataSet.GetZazorListRight()))
    {
        list.errorText = L"Необходимый параметр не загружен: " + GetParameterDisplayName(PRM_ZAZOR_LEFT) + L", " +
                         GetParameterDisplayName(PRM_ZAZOR_RIGHT);
        return false;
    }

    PairSides(dataSet, list.joints);
    if (!dataSet.IsLoaded(PRM_SITUATION))
        dataSet.Load(PRM_SITUATION);
    // If the situation still cannot be loaded, the evaluation goes on with a default one instead
    // of failing.
    const VSituation situation = dataSet.IsLoaded(PRM_SITUATION) ? VSituation::Instance() : VSituation();
    const VSituationOverstepLookups lookups(situation);

    // The operator's joint-bar flags by frame: the first mark of a frame counts.
    std::map<std::uint64_t, const VOpMark*> marks;
    // The map points at the records in the mark list, so that list must not change until the loop
    // over the joints is done.
    for (const VOpMark& mark : dataSet.GetOpMarkList().GetRecords())
        marks.try_emplace(mark.index, &mark);
    const std::int32_t pictureCode = GetPictureSourceCode();
    const VPictureList* pictures = pictureCode != 0 ? &dataSet.GetPictureList(pictureCode) : nullptr;

    for (VComplexJoint& joint : list.joints)
    {
        EvaluatePits(dataSet, joint, lookups);
        EvaluateGaps(dataSet, joint);
        for (const std::int32_t side : {-1, 1})
        {
            // A negative index would turn into a huge frame number in the cast below.
            if (!joint.HasSide(side) || joint.GetSide(side).gap.index < 0)
                continue;
            const auto mark = marks.find(static_cast<std::uint64_t>(joint.GetSide(side).gap.index));
            // The two rails have separate flags in one mark, 13 for the left and 14 for the right.
            // Each side looks at its own gap's frame, so the flags of one joint may come from two
            // marks.
            if (mark != marks.end())
                joint.SetJointBarMark(mark->second->flags[side == -1 ? 13 : 14], side);
        }
        TakeSteps(dataSet, joint);
        if (pictures != nullptr && joint.GetIndex() >= 0)
            for (const std::int32_t side : {-1, 1})
            {
                // Pictures are sought at the joint's mean frame, unlike the marks: sides at 100
                // and 104 both look at 102. The picture list numbers the rails 1 and 2 instead of
                // -1 and 1.
                const std::int64_t found =
                    pictures->Find(static_cast<std::uint32_t>(joint.GetIndex()), side == -1 ? 1 : 2);
                if (found >= 0)
                    joint.SetPicture(pictures->GetItem(static_cast<std::uint64_t>(found)), side);
            }
        // Kept last so that the stored steps are not overwritten by TakeSteps.
        TakeStoredValues(list.storedRecords, joint);
    }
    return true;
}
