/*
 * Grades a distortion, lowers the permitted speeds accordingly and scores it. The condition
 * classes answer whether a value and length still fall under a norm at given speeds, and the
 * constructor uses them to step a copy of the speeds down. It first handles degree 4, then applies
 * one of two rule sets depending on the instruction in force, each working on the already lowered
 * copy. The original speeds stay untouched, because the penalty is worked out from them. The
 * wave's slope is kept for deciding whether two distortions lie close enough together.
 */
#include "calclib/overstep/VDistortionOverstep.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "calclib/norms/GeometryNorms.h"
#include "calclib/norms/JointLevelBridgeNorms.h"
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
constexpr std::array<VTestRunLine, 4> CDI436_LINES{{{60, 18, true}, {40, 20}, {15, 25}, {-1, 30}}};
constexpr std::array<VTestRunLine, 4> KINDS13_LINES{{{60, 0, false, true}, {40, 20}, {25, 25}, {-1, 30}}};
constexpr std::array<VTestRunLine, 4> KIND2_LINES{{{50, 0, false, true}, {25, 20}, {15, 25}, {-1, 30}}};
constexpr std::array<VTestRunLine, 4> KIND4_LINES{{{70, 0, false, true}, {50, 20}, {25, 25}, {-1, 30}}};
// The four tables go in by position and have the same type, so swapping two would still compile
// but change the rules.
constexpr VTestRunRules DISTORTION_TEST_RUN{CDI436_LINES, KINDS13_LINES, KIND2_LINES, KIND4_LINES};

// The freight speed above which a short distortion is restricted to it, km/h.
constexpr std::int32_t SHORT_DISTORTION_FREIGHT = 60;
} // namespace

bool VDistortionCondition::Test(double value, double length) const
{
    if (!speeds.HasPassFreightSpeed())
        return false;
    // The sign of the length is ignored and a length such as 0.4, which rounds to 0, is looked up
    // as 1.
    return FindDistortionNorm(degree, speeds, std::max(1.0, RoundHalfUp(std::fabs(length))))
        .contains(RoundOverstepValue(value));
}

// Rounds value and length just as VDistortionCondition::Test does, so both look up the norms with
// the same numbers. Without a passenger and freight speed there is no norm to compare with, hence
// -1.
VDegree DistortionDegree(const VSpeeds& speeds, double value, double length)
{
    if (!speeds.HasPassFreightSpeed())
        return -1;
    return FindDistortionDegree(speeds, std::max(1.0, RoundHalfUp(std::fabs(length))), RoundOverstepValue(value));
}

bool VDistortionConditionTestRun::Test(double value, double) const
{
    return TestRunRulesHold(DISTORTION_TEST_RUN, speeds, testRunKind, value);
}

VDistortionOverstep::VDistortionOverstep(const VWave& wave, double distortionValue, double distortionLength,
                                         std::size_t distortionDegree, const VOverstepSituation& situation)
{
    PlaceOnWave(wave, situation);
    maxValue = minValue = distortionValue;
    // The rules below work with the rounded value, while maxValue and minValue keep the exact one:
    // 17.6 is stored as 18 beside 17.6.
    value = RoundHalfUp(distortionValue);
    // Rounding up affects the later limits: 9.2 becomes 10 and no longer passes a test for less
    // than 10.
    length = std::ceil(distortionLength);
    kind = DISTORTION_TYPE;
    degree = distortionDegree;
    const double c = GetCoord();
    speeds = situation.GetSpeeds(c);
    tempSpeeds = situation.GetTempSpeeds(c);
    restrictionSpeeds = speeds;
    AttachSituation(situation);

    if (degree == 4)
        StepDownWhileDegree4<VDistortionCondition>(restrictionSpeeds, value, length);
    // The rule methods read flags such as onArtificialStructure and testRunKind that this class
    // does not set itself, so they must follow the base calls above.
    if (IsInstructionCP617())
        ApplyRulesCP617();
    else
        ApplyRulesOther(wave);
    slope = wave.SlopeAboveLines(situation.GetZeroLineBPoint(wave.first.coord),
                                 situation.GetZeroLineBPoint(wave.second.coord));
}

void VDistortionOverstep::ApplyRulesCP617()
{
    if (testRunKind != 0)
    {
        LowerTestRunSpeedsCP617(restrictionSpeeds, tempSpeeds, value, length,
                                [&](const VSpeeds& s) { return VDistortionConditionTestRun(s, testRunKind); });
        AddComment(L"о");
    }
    if (onArtificialStructure)
    {
        AddComment(L"м");
        StepDownOnArtificialStructure<VDistortionCondition>(restrictionSpeeds, degree, value, length);
    }
    // Asks whether one more unit would reach degree 4 at the lowered speeds: a value of 24 is
    // tested as 25. The degree 2 check below uses the original speeds instead.
    if (degree == 3)
        closeToUpper = VDistortionCondition(4, restrictionSpeeds).Test(value + 1, length);
    if (degree == 2)
    {
        const VNormInterval& band = FindDistortionNorm(2, speeds, length);
        closeToUpper = AboveBandThreeQuarters(value, band);
    }
    const VSpeed emptyFreight = restrictionSpeeds.GetSpeed(EmptyFreightCategory);
    // The cap applies to speeds above 60, so it can lower but not raise: 80 becomes 60 and 50
    // stays.
    if (emptyTrainFlag && (degree == 3 || degree == 4) && length <= 10 && IsSpeedAbove(emptyFreight, 60))
    {
        restrictionSpeeds.SetSpeed(EmptyFreightCategory, VSpeed(60));
        AddComment(L"прж");
    }
    // Reads closeToUpper, so it must come after the degree 2 check.
    closeToUnsafe = closeToUpper && degree == 2 && onArtificialStructure;
}

void VDistortionOverstep::ApplyRulesOther(const VWave& wave)
{
    // A running-in restriction applies to distortions of up to 20 m only.
    if (IsTestRunReason(tempRestrictionReason) && std::max(1.0, RoundHalfUp(wave.Length())) <= 20)
    {
        // The condition is rebuilt on each pass from the speeds just reduced. The test for a speed
        // above zero ends the loop even if the rules still hold at the lowest speeds.
        while (MaxSpeedAboveZero(restrictionSpeeds) &&
               VDistortionConditionTestRun(restrictionSpeeds, testRunKind).Test(value, length))
            restrictionSpeeds.ReduceAll(TEST_RUN_STEP);
        AddComment(L"о");
    }
    if (degree == 2)
        closeToUpper = IsNearLimit(VNearLimitFamily::Distortion, 2, value, length, speeds);
    if (onArtificialStructure)
    {
        AddComment(L"м");
        const VSpeed limit = GetBridgeSpeedLimitDistortion(value);
        StepDownToBridgeLimit(restrictionSpeeds, limit);
        // Marks are added as bits, so kind no longer equals DISTORTION_TYPE afterwards and must
        // not be compared with it directly.
        kind |= OVERSTEP_MARK_ARTIFICIAL_STRUCTURE;
    }
    const VSpeed freight = restrictionSpeeds.GetSpeed(FreightCategory);
    // Freight 80 with length 9 and value 19 drops to 60; length 10 or value 18 leaves it alone.
    // Reading the speed after the bridge step keeps a lower bridge limit in place.
    if (IsSpeedAbove(freight, SHORT_DISTORTION_FREIGHT) && length < 10 && value > 18)
    {
        restrictionSpeeds.SetSpeed(FreightCategory, VSpeed(SHORT_DISTORTION_FREIGHT));
        AddComment(L"гр");
        kind |= OVERSTEP_MARK_SHORT_DISTORTION;
    }
    if (subgradeDeformation)
        AddComment(L"дз");
}

int VDistortionOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VDistortionOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    const VDetectTables& tables = VDetectTables::CheckInstance(GetNormTables());
    const VSpeed max = speeds.GetMaxSpeed();
    const VSpeed freight = speeds.GetSpeed(FreightCategory);
    int points = 0;
    // The short-distortion table is tried first; if it does not apply or yields 0, the general
    // table decides.
    if (length > 0 && length < 10 && VSpeedBand(61, 120).Contains(max) && VSpeedBand(61, 90).Contains(freight))
        points = FindPenaltyPoints(tables.GetShortDistortionTable(), 0, max.GetValue(), value, length, bpdRadius);
    if (points == 0)
        points = FindPenaltyPoints(tables.GetDistortionTable(), 0, max.GetValue(), value, length, bpdRadius);
    // The comment text serves as the flag for an artificial structure, so it must match the "м"
    // that both rule methods add.
    if (HasComment(L"м", false) && HasRestriction() && points < 100)
        points = 100;
    VerifyPenalty(points, 0, PenaltyCheckRadius(bpdRadius), 0);
    // The minimum of 100 for a restriction is applied after the check: 10 points from the table
    // are verified as 10 but returned as 100.
    return std::max(points, HasRestriction() ? 100 : 0);
}

bool VDistortionOverstep::IsWithin(const VBasicOverstep& other, double distance) const
{
    const auto* distortion = dynamic_cast<const VDistortionOverstep*>(&other);
    if (distortion == nullptr)
        return false;
    // A slope of 0 counts as positive. With a distance of 5, two distortions 3 m apart are within
    // it when their signs differ, but not when they agree, as the limit is then 1 m.
    const bool sameSign = (slope >= 0) == (distortion->slope >= 0);
    return Overlaps(other) || GetMinDistance(other) <= (sameSign ? 1.0 : distance);
}
