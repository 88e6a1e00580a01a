/*
 * Grades the depth of a pit against norm bands that depend on speed and length, and lowers a copy
 * of the local speeds until the pit is tolerable. The constructor places the pit, copies the flags
 * of the place and then runs one of two rule sets, chosen by the instruction in force. Both work
 * on the same restriction speeds, degree and comments, so the order of their steps matters.
 * Penalty points and visibility are derived later from what the rules left behind.
 */
#include "calclib/overstep/VPitOverstep.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/norms/GeometryNorms.h"
#include "calclib/norms/JointLevelBridgeNorms.h"
#include "calclib/norms/VDetectTables.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/WaveOverstepRules.h"
#include "calclib/params/SharedConstants.h"

namespace
{
bool ShowsDegree1()
{
    return OverstepDetectOptions().GetVar(L"SHOW_DEGREE1_GEOMETRY").ValueIs(L"Да");
}
} // namespace

bool VPitCondition::Test(double value, double length) const
{
    // With neither a passenger nor a freight speed no band applies, so no degree holds.
    if (!speeds.HasPassFreightSpeed())
        return false;
    const double rounded = RoundOverstepValue(value);
    // The sign of the length is dropped and the result is at least 1 m: 0.4 rounds to 0 and is
    // looked up as 1, 7.5 as 8.
    return FindPitNorm(degree, speeds, std::max(1.0, RoundHalfUp(std::fabs(length)))).contains(rounded);
}

VDegree PitDegree(const VSpeeds& speeds, double value, double length)
{
    if (!speeds.HasPassFreightSpeed())
        return -1;
    // Rounds value and length exactly as VPitCondition::Test does; the two must stay alike or they
    // would grade the same pit differently.
    return FindPitDegree(speeds, std::max(1.0, RoundHalfUp(std::fabs(length))), RoundOverstepValue(value));
}

bool VInsulatedJointPitCondition::Test(double value, double) const
{
    if (!speeds.HasPassFreightSpeed())
        return false;
    return FindInsulatedJointPitNorm(degree, speeds).contains(RoundHalfUp(value));
}

bool VPitConditionTestRun::Test(double value, double) const
{
    // Strict after rounding: 30.4 becomes 30 and fails, 30.5 becomes 31 and holds. Speeds play no
    // part.
    return RoundHalfUp(value) > 30;
}

bool IsTestRunReason(std::int32_t reason)
{
    // Wider than the test-run kind, which is set for reasons 9 to 12 only; 2 and 8 are left out.
    static constexpr std::array<std::int32_t, 10> reasons{1, 3, 4, 5, 6, 7, 9, 10, 11, 12};
    return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

VPitOverstep::VPitOverstep(const VWave& wave, double pitValue, double pitLength, std::int32_t pitSide,
                           std::size_t pitDegree, const VOverstepSituation& situation)
{
    OverstepDetectOptions(); // built only by the options of a program or a ride
    PlaceOnWave(wave, situation);
    maxValue = minValue = value = pitValue;
    length = pitLength;
    kind = pitSide == -1 ? PIT_LEFT_TYPE : PIT_RIGHT_TYPE;
    side = pitSide;
    degree = pitDegree;
    const double c = GetCoord();
    speeds = situation.GetSpeeds(c);
    tempSpeeds = situation.GetTempSpeeds(c);
    // The restriction starts from the set speeds and is only a working copy; speeds stays
    // unchanged as the basis for norms and points.
    restrictionSpeeds = speeds;
    // Must come before the rule sets, which read the flags of the place, such as the structure,
    // joint and test-run ones.
    AttachSituation(situation);

    if (degree == 4)
        StepDownWhileDegree4<VPitCondition>(restrictionSpeeds, value, length);
    if (IsInstructionCP617())
        ApplyRulesCP617();
    else
        ApplyRulesOther(situation);
    slope = wave.Slope();
}

void VPitOverstep::ApplyRulesCP617()
{
    if (testRunKind != 0)
    {
        LowerTestRunSpeedsCP617(restrictionSpeeds, tempSpeeds, value, length,
                                [](const VSpeeds&) { return VPitConditionTestRun(); });
        AddComment(L"о");
    }
    if (onArtificialStructure)
    {
        AddComment(L"м");
        StepDownOnArtificialStructure<VPitCondition>(restrictionSpeeds, degree, value, length);
    }
    // Tested at the already lowered restriction speeds: a pit of 24 mm is close to degree 4 if 25
    // mm would reach it there.
    if (degree == 3)
        closeToUpper = VPitCondition(4, restrictionSpeeds).Test(value + 1, length);
    if (degree == 2)
    {
        // Degree 2 is measured against the original speeds. The length needs no rounding here
        // because the constructor receives it rounded.
        const VNormInterval& band = FindPitNorm(2, speeds, length);
        closeToUpper = AboveBandThreeQuarters(value, band);
    }
    // Read after the steps above, so the cap can only lower the speed further: 80 becomes 60,
    // while 40 stays.
    const VSpeed emptyFreight = restrictionSpeeds.GetSpeed(EmptyFreightCategory);
    if (emptyTrainFlag && (degree == 3 || degree == 4) && IsSpeedAbove(emptyFreight, 60))
    {
        restrictionSpeeds.SetSpeed(EmptyFreightCategory, VSpeed(60));
        AddComment(L"прж");
    }
    // A degree 3 pit may also be close to the upper degree, hence the separate check for degree 2.
    closeToUnsafe = closeToUpper && degree == 2 && onArtificialStructure;
}

void VPitOverstep::ApplyRulesOther(const VOverstepSituation& situation)
{
    if (IsTestRunReason(tempRestrictionReason))
    {
        // The test does not depend on the speeds, so a pit of 31 mm keeps the loop going until no
        // speed above zero is left, while one of 30 mm never enters it.
        while (MaxSpeedAboveZero(restrictionSpeeds) && VPitConditionTestRun().Test(value, length))
            restrictionSpeeds.ReduceAll(TEST_RUN_STEP);
        AddComment(L"о");
    }
    if (degree == 2)
        closeToUpper = IsNearLimit(VNearLimitFamily::Pit, 2, value, length, speeds);
    if (onArtificialStructure)
    {
        AddComment(L"м");
        const VSpeed limit = GetBridgeSpeedLimitPit(value);
        StepDownToBridgeLimit(restrictionSpeeds, limit);
        // The mark lies above the low 16 bits, so GetOverstepBaseType still yields 5 or 6.
        kind |= OVERSTEP_MARK_ARTIFICIAL_STRUCTURE;
    }
    if (nearInsulatedJoint)
    {
        // Band 3 is tried first and excludes band 4: it marks the pit as close to unsafe, while
        // band 4 lowers the restriction.
        if (VInsulatedJointPitCondition(3, speeds).Test(value, length))
        {
            kind |= OVERSTEP_MARK_INSULATED_JOINT;
            AddComment(L"ис");
            MarkCloseToUnsafe(false);
            // Raising the degree here is too late for the near-limit test above, but early enough
            // for the switch-zone comments below, which need degree 2.
            if (ADJUST_INSULATED_JOINT_PIT_DEGREE::Instance().GetValue() && degree < 2)
                degree = 2;
        }
        else if (VInsulatedJointPitCondition(4, speeds).Test(value, length))
        {
            kind |= OVERSTEP_MARK_INSULATED_JOINT;
            AddComment(L"ис");
            StepDownWhileDegree4<VInsulatedJointPitCondition>(restrictionSpeeds, value, length);
        }
    }
    const double c = GetCoord();
    // Closed range of 6 m either way: a pit at 1000 looks for switch points from 994 to 1006. The
    // zone flags are stored for all degrees, the comments added from degree 2.
    const zel::interval<double> zone(c - 6, c + 6, true, true);
    stockRailZone = situation.IsInStockRailZone(zone);
    if (stockRailZone && degree >= 2)
        AddComment(L"стр.р");
    frogZone = situation.IsInFrogZone(zone, side);
    if (frogZone && degree >= 2)
        AddComment(L"стр.к");
    if (subgradeDeformation)
        AddComment(L"дз");
}

int VPitOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VPitOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    const VDetectTables& tables = VDetectTables::CheckInstance(GetNormTables());
    int points = FindPenaltyPoints(tables.GetPitTable(), 0, speeds.GetMaxSpeed().GetValue(), value, length, bpdRadius);
    // Comment texts serve as input here, so changing the text a rule adds also changes which pits
    // count as marked.
    const bool marked = HasComment(L"м", false) || HasComment(L"ис", false) || HasComment(L"з", false);
    if (marked && HasRestriction() && points < 100)
        points = 100;
    // The check sees the points before the final floor: an unmarked restricted pit with 50 table
    // points is verified as 50 but returns 100.
    VerifyPenalty(points, 0, PenaltyCheckRadius(bpdRadius), 0);
    return std::max(points, HasRestriction() ? 100 : 0);
}

bool VPitOverstep::IsWithin(const VBasicOverstep& other, double distance) const
{
    const auto* pit = dynamic_cast<const VPitOverstep*>(&other);
    if (pit == nullptr)
        return false;
    // A slope of 0 counts as positive. For equal signs 1 m replaces the caller's distance, even a
    // smaller one; overlapping pits match whatever the distance.
    const bool sameSign = (slope >= 0) == (pit->slope >= 0);
    const double limit = sameSign ? 1.0 : distance;
    return Overlaps(other) || GetMinDistance(other) <= limit;
}

bool VPitOverstep::IsShown() const
{
    if (degree == 1)
        return ShowsDegree1();
    return degree >= 2 && degree <= 4;
}

bool VPitOverstep::IsShownInReport() const
{
    return IsShown();
}

VPitExpressOverstep::VPitExpressOverstep(const VWave& wave, std::int32_t pitSide, const VOverstepSituation& situation)
{
    PlaceOnWave(wave, situation);
    // Replaces the position with the middle of the wave, so the way coordinate is looked up again,
    // at the rounded metre: 100 to 103 gives 101.5 and looks up 102.
    coord = (start + end) / 2;
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    maxValue = minValue = wave.Height();
    value = RoundHalfUp(wave.Height());
    length = std::ceil(wave.Length());
    kind = pitSide == -1 ? PIT_LEFT_TYPE : PIT_RIGHT_TYPE;
    side = pitSide;
}

VPitExpressOverstep::VPitExpressOverstep(double coordinate, std::int32_t pitSide, const VOverstepSituation& situation)
{
    // Without a wave the pit is a single point, and no value or length is assigned.
    start = end = coord = coordinate;
    wayCoord = situation.GetWayCoord(RoundHalfUp(coordinate));
    kind = pitSide == -1 ? PIT_LEFT_TYPE : PIT_RIGHT_TYPE;
    side = pitSide;
}

int VPitExpressOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}
