/*
 * Judges an alignment irregularity against the degree norms and turns one that holds into an
 * overstep with a restriction, comments and points. The conditions answer whether a value breaks
 * the norm at given speeds, and the lowering loops ask them again after each reduction. The
 * constructor fixes place, kind and permitted speeds, then hands over to the rule set of the
 * instruction in force. Those rules change restrictionSpeeds and leave speeds as it was, since the
 * penalty is looked up at the permitted speeds.
 */
#include "calclib/overstep/VRichOverstep.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "calclib/norms/JointLevelBridgeNorms.h"
#include "calclib/norms/RichNorms.h"
#include "calclib/norms/VDetectTables.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/WaveOverstepRules.h"
#include "calclib/params/SharedConstants.h"

namespace
{
constexpr std::array<VTestRunLine, 5> CDI436_LINES{{{60, 26, true}, {40, 35}, {25, 40}, {15, 50}, {-1, 65}}};
constexpr std::array<VTestRunLine, 4> KINDS13_LINES{{{60, 0, false, true}, {40, 35}, {25, 50}, {-1, 65}}};
constexpr std::array<VTestRunLine, 4> KIND2_LINES{{{50, 0, false, true}, {25, 35}, {15, 50}, {-1, 65}}};
constexpr std::array<VTestRunLine, 4> KIND4_LINES{{{70, 0, false, true}, {50, 35}, {25, 50}, {-1, 65}}};
constexpr VTestRunRules RICH_TEST_RUN{CDI436_LINES, KINDS13_LINES, KIND2_LINES, KIND4_LINES};

const wchar_t SWITCH_EXCLUSION[] = L"Стрелка или уравнительный прибор";

bool OptionIs(const wchar_t* key, const wchar_t* value)
{
    return OverstepDetectOptions().GetVar(key).ValueIs(value);
}
} // namespace

bool VRichCondition::Test(double value, double length) const
{
    if (!speeds.HasPassFreightSpeed())
        return false;
    // The length is made positive, rounded half up and raised to at least 1, so 0.3 m rounds to 0
    // and is looked up as 1 m, and -12.4 m as 12 m.
    return FindRichNorm(degree, speeds, std::max(1.0, RoundHalfUp(std::fabs(length))))
        .amplitude.contains(RoundOverstepValue(value));
}

bool VRichConditionTestRun::Test(double value, double) const
{
    return TestRunRulesHold(RICH_TEST_RUN, speeds, testRunKind, value);
}

VRichOverstep::VRichOverstep(const VWave& wave, double richValue, double richLength, std::int32_t richSide,
                             std::size_t richDegree, const VOverstepSituation& situation)
{
    OverstepDetectOptions(); // built only by the options of a program or a ride
    PlaceOnWave(wave, situation);
    maxValue = minValue = value = richValue;
    length = richLength;
    const double c = GetCoord();
    // On a curve side of 1, a rich with side 1 gets type 13 and one with side -1 gets type 14. The
    // switch rules may replace this later.
    kind = richSide == situation.GetCurveSide(c) ? RICH_TYPE : RICH_OTHER_RAIL_TYPE;
    side = richSide;
    degree = richDegree;
    speeds = situation.GetSpeeds(c);
    tempSpeeds = situation.GetTempSpeeds(c);
    restrictionSpeeds = speeds;
    AttachSituation(situation);

    // Degree 4 is stepped down before the instruction's rules run, so they start from the already
    // lowered speeds. The degree itself stays 4.
    if (degree == 4)
        StepDownWhileDegree4<VRichCondition>(restrictionSpeeds, value, length);
    if (IsInstructionCP617())
        ApplyRulesCP617(situation);
    else
        ApplyRulesOther(situation);
    // IsWithin compares the sign of this slope to tell whether two riches bend the same way.
    slope = wave.SlopeAboveLines(situation.GetPlanZeroLinePoint(wave.first.coord),
                                 situation.GetPlanZeroLinePoint(wave.second.coord));
}

bool VRichOverstep::IsOnHotRail(const VOverstepSituation& situation) const
{
    // One end of the rich on such a stretch is enough; the middle is not looked at.
    return situation.GetWobFlag(GetStart(), side) || situation.GetWobFlag(GetEnd(), side);
}

void VRichOverstep::TakeSwitchOnEitherSide()
{
    if (OptionIs(L"ENABLE_RST_BOTH_SIDES_DETECTION", L"Да"))
        kind = RICH_SWITCH_TYPE;
    else
    {
        AddComment(L"стр.");
        Exclude(SWITCH_EXCLUSION);
    }
}

void VRichOverstep::ApplyRulesCP617(const VOverstepSituation& situation)
{
    if (testRunKind != 0)
    {
        LowerTestRunSpeedsCP617(restrictionSpeeds, tempSpeeds, value, length,
                                [&](const VSpeeds& s) { return VRichConditionTestRun(s, testRunKind); });
        AddComment(L"о");
    }
    if (onArtificialStructure)
    {
        AddComment(L"м");
        StepDownOnArtificialStructure<VRichCondition>(restrictionSpeeds, degree, value, length);
    }
    // With "Да" the season lasts all year, with "авто" from April to August inclusive, and with
    // another value there is none.
    const int month = situation.GetRideDateMonth();
    const bool season =
        OptionIs(L"ENABLE_TPLUS", L"Да") || (OptionIs(L"ENABLE_TPLUS", L"авто") && month >= 4 && month <= 8);
    // LimitAll changes the speeds, so it stands last: the cap of 60 is applied after all the other
    // tests hold, and the comment depends on its result.
    if (IsOnHotRail(situation) && (degree == 3 || degree == 4) && length <= 15 && season &&
        restrictionSpeeds.LimitAll(VSpeed(60)))
        AddComment(L"656-ЦЗ");
    // Asks whether a rich larger by 1 would be of degree 4, at the speeds left after the lowering
    // above. A value of 20 is tested as 21.
    if (degree == 3)
        closeToUpper = VRichCondition(4, restrictionSpeeds).Test(value + 1, length);
    if (degree == 2)
    {
        const VNormInterval& band = FindRichNorm(2, speeds, length).amplitude;
        closeToUpper = AboveBandThreeQuarters(value, band);
    }
    const VSpeed emptyFreight = restrictionSpeeds.GetSpeed(EmptyFreightCategory);
    // Touches the empty freight category alone: 80 becomes 60, while a speed already at 60 stays
    // and gets no comment.
    if (emptyTrainFlag && (degree == 3 || degree == 4) && length <= 20 && IsSpeedAbove(emptyFreight, 60))
    {
        restrictionSpeeds.SetSpeed(EmptyFreightCategory, VSpeed(60));
        AddComment(L"прж");
    }
    if (onSwitch || situation.HasRideMarkNear(GetCoord()))
    {
        AddComment(L"стр.");
        Exclude(SWITCH_EXCLUSION);
    }
    // Needs closeToUpper settled above. A degree 3 rich can be close to its upper limit but does
    // not pass here.
    closeToUnsafe = closeToUpper && degree == 2 && onArtificialStructure;
}

void VRichOverstep::ApplyRulesOther(const VOverstepSituation& situation)
{
    if (IsTestRunReason(tempRestrictionReason))
    {
        // Ends when the rule lets go or when no speed above zero is left, whichever comes first.
        while (MaxSpeedAboveZero(restrictionSpeeds) &&
               VRichConditionTestRun(restrictionSpeeds, testRunKind).Test(value, length))
            restrictionSpeeds.ReduceAll(TEST_RUN_STEP);
        AddComment(L"о");
    }
    const zel::interval<double> range = GetRange();
    // The switch kind is settled before the structure and season rules, because both leave out
    // riches of that kind.
    if (situation.HasSwitchOnSide(range, side))
        kind = RICH_SWITCH_TYPE;
    if (situation.HasSwitchOffSide(range, side))
        TakeSwitchOnEitherSide();
    // start may lie beyond end, so the bounds are ordered first: a rich from 1250 to 1240 searches
    // 1230 to 1260.
    const zel::interval<double> near(std::min(start, end) - 10, std::max(start, end) + 10, true, true);
    if (situation.HasOppositeSwitchPointIn(near, side))
        TakeSwitchOnEitherSide();
    if (degree == 2)
        closeToUpper = IsNearLimit(VNearLimitFamily::Rich, 2, value, length, speeds);
    if (onArtificialStructure && kind != RICH_SWITCH_TYPE)
    {
        AddComment(L"м");
        const VSpeed limit = length <= 20 ? GetBridgeSpeedLimitRichShort(value) : GetBridgeSpeedLimitRichLong(value);
        StepDownToBridgeLimit(restrictionSpeeds, limit);
        // From here on kind carries a mark besides its type, so it no longer equals a plain type
        // constant. The season rule below compares GetTypeCode() instead.
        kind |= OVERSTEP_MARK_ARTIFICIAL_STRUCTURE;
    }
    // The season runs from May to August, and through September where the code is 51.
    const int lastMonth = situation.GetPchCode(GetCoord()) == L"51" ? 9 : 8;
    const int month = situation.GetRideTimeMonth();
    if (month >= 5 && month <= lastMonth && IsOnHotRail(situation) && GetTypeCode() != RICH_SWITCH_TYPE &&
        (degree == 3 || degree == 4 || (degree == 2 && closeToUpper)))
        AddComment(L"t+");
    if (subgradeDeformation)
        AddComment(L"дз");
}

int VRichOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VRichOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    const VDetectTables& tables = VDetectTables::CheckInstance(GetNormTables());
    int points = FindPenaltyPoints(tables.GetRichTable(), 0, speeds.GetMaxSpeed().GetValue(), value, length, bpdRadius);
    // This raise comes before VerifyPenalty, the one in the return after it. A restricting rich
    // with 40 points and no "м" comment is verified with 40 and returns 100.
    if (HasComment(L"м", false) && HasRestriction() && points < 100)
        points = 100;
    VerifyPenalty(points, 0, PenaltyCheckRadius(bpdRadius), 0);
    return std::max(points, HasRestriction() ? 100 : 0);
}

bool VRichOverstep::IsWithin(const VBasicOverstep& other, double distance) const
{
    const auto* rich = dynamic_cast<const VRichOverstep*>(&other);
    if (rich == nullptr)
        return false;
    // A slope of 0 counts as positive. For two riches 3 m apart and a distance of 5, equal signs
    // give false and opposite signs give true; overlapping ones match whatever their slopes.
    const bool sameSign = (slope >= 0) == (rich->slope >= 0);
    return Overlaps(other) || GetMinDistance(other) <= (sameSign ? 1.0 : distance);
}

std::wstring VRichOverstep::GetLengthText() const
{
    return OverstepWholeText(length);
}
