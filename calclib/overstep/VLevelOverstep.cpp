/*
 * Tests level values against norm bands and fixed limits, and turns runs of level points into
 * oversteps with a value, a length and, where the rules ask for it, lowered restriction speeds.
 * Each constructor places the run first, because the extremes and ends it reads next come from the
 * points, then attaches the situation and applies its speed rules last. The degree overstep reuses
 * the condition classes to step speeds down until the level is acceptable, with separate rules for
 * ЦП-617 and for the other instructions. Penalties are worked out on request from the stored
 * fields.
 */
#include "calclib/overstep/VLevelOverstep.h"
#include "calclib/overstep/VOverstepSeverity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/norms/GeometryNorms.h"
#include "calclib/norms/JointLevelBridgeNorms.h"
#include "calclib/norms/PenaltyLengthCorrection.h"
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
// Every set speed above the cap becomes the cap.
void CapSpeeds(VSpeeds& speeds, std::int32_t cap)
{
    // Held in a local so that the loop does not depend on what SetSpeed does to the object. Unset
    // speeds stay unset, and a cap of 0 turns every set positive speed into 0.
    const auto entries = speeds.GetEntries();
    for (const auto& [category, speed] : entries)
        if (speed.IsSet() && speed.GetValue() > cap)
            speeds.SetSpeed(category, VSpeed(cap));
}

double GreatestMagnitude(double maxValue, double minValue)
{
    return std::max(std::fabs(maxValue), std::fabs(minValue));
}

double RunLength(double start, double end)
{
    // At least 1 m, so a run of one point or of 0.3 m still has a length for the norms and
    // amounts.
    return std::max(1.0, RoundHalfUp(std::fabs(end - start)));
}

const VExcess& Checked(const VExcessPtr& excess)
{
    // Stops a null excess before its points are read; the constructors call this ahead of any
    // other work.
    if (!excess)
        throw std::invalid_argument("a level overstep needs an excess");
    return *excess;
}
} // namespace

bool VLevelCondition::Test(double value, double length) const
{
    if (!speeds.HasPassFreightSpeed() || length > 1000)
        return false;
    // The band holds magnitudes, so the sign is dropped after rounding and both directions of
    // level count alike.
    return FindLevelNorm(degree, speeds).contains(std::fabs(RoundOverstepValueTowardZero(value)));
}

bool VLevelConditionTestRun::Test(double value, double) const
{
    if (!speeds.HasPassFreightSpeed())
        return false;
    const double d = std::fabs(RoundOverstepValueTowardZero(value) - base);
    const VSpeed m = speeds.GetMaxSpeed();
    const auto above = [&](std::int32_t v) { return IsSpeedAbove(m, v); };
    // The allowed level grows as the speed falls, which is what ends the lowering: 22 mm holds
    // while the speed is above 40, 35 mm while it is above 15, and more than 40 mm holds at any
    // speed.
    if (IsInstruction436())
        return (above(60) && d >= 18) || (above(40) && d > 20) || (above(25) && d > 25) || (above(15) && d > 30) ||
               d > 40;
    // With this setting on, a speed above the first threshold of the kind (60, 50 or 70) meets the
    // condition whatever the level is. With it off, only the level terms count. An unlisted kind
    // gives false, so it causes no lowering.
    const bool total = TEST_RUN_TOTAL_RESTRICT::Instance().GetValue();
    switch (testRunKind)
    {
    case 1:
    case 3:
        return (above(60) && total) || (above(40) && d > 20) || (above(25) && d > 30) || d > 40;
    case 2:
        return (above(50) && total) || (above(25) && d > 20) || (above(15) && d > 30) || d > 40;
    case 4:
        return (above(70) && total) || (above(50) && d > 20) || (above(25) && d > 30) || d > 40;
    default:
        return false;
    }
}

bool VLevel150Condition::Test(double value, double) const
{
    // Rounding comes before the limits, so 150.4 counts as 150 and is close, while 150.5 becomes
    // 151 and is above. The DBL_MAX bound keeps an infinite value out.
    const double r = std::fabs(RoundHalfUp(value));
    return close ? r > 147 && r <= 150 : r > 150 && r < DBL_MAX;
}

bool VLevel75Condition::Test(double value, double) const
{
    if (!active)
        return false;
    // The limit itself is allowed: 75.4 rounds to 75 and passes as no overstep, 75.5 rounds to 76
    // and is one.
    const double r = RoundHalfUp(value);
    return r < -75 || r > 75;
}

bool VPassportLevelCondition::Test(double value, double) const
{
    if (!speeds.HasPassFreightSpeed())
        return false;
    // The offset is added after the sign is dropped, so it shifts the magnitude the same way for
    // both directions of level.
    return FindPassportLevelNorm(speeds).contains(std::fabs(RoundHalfUp(value)) + offset);
}

bool VReverseLevelCondition::Test(double value, double) const
{
    const double r = std::fabs(RoundHalfUp(value));
    const VSpeed max = speeds.GetMaxSpeed();
    // An unset greatest speed takes the wider 40 mm limit. The short form then covers 36 to 40 mm,
    // or 16 to 20 mm with the 20 mm limit, so the two forms do not overlap.
    const double b = !max.IsSet() || max.GetValue() < 15 ? 40 : 20;
    return isShort ? r > b - 5 && r <= b : r > b && r < DBL_MAX;
}

// The value is the larger extreme without its sign: a maximum of 12 and a minimum of -18 give 18.
// The rules run last because they read the value, length and temporary speeds set here, and they
// change the restriction speeds and comments.
VLevelOverstep::VLevelOverstep(const VExcessPtr& levelExcess, VDegree levelDegree,
                               const VOverstepSituation& situation)
    : excess(levelExcess)
{
    PlaceOnPoints(Checked(excess).points, situation);
    kind = LEVEL_TYPE;
    degree = static_cast<std::size_t>(levelDegree);
    value = RoundOverstepValueTowardZero(GreatestMagnitude(maxValue, minValue));
    length = RunLength(start, end);
    tempSpeeds = situation.GetTempSpeeds(GetCoord());
    AttachSituation(situation);
    if (IsInstructionCP617())
        ApplyRulesCP617();
    else
        ApplyRulesOther(situation);
}

void VLevelOverstep::ApplyRulesCP617()
{
    if (degree == 4)
        StepDownWhileDegree4<VLevelCondition>(restrictionSpeeds, value, length);
    if (testRunKind != 0)
    {
        LowerTestRunSpeedsCP617(restrictionSpeeds, tempSpeeds, value, length,
                                [&](const VSpeeds& s) { return VLevelConditionTestRun(s, testRunKind, 0); });
        AddComment(L"о");
    }
    if (onArtificialStructure)
    {
        AddComment(L"м");
        // Starts from speeds the steps above may already have lowered, and goes on until the level
        // fits neither degree 3 nor degree 4. The check for a speed above zero ends the stepping
        // when no speed clears the level.
        if (degree >= 3)
            StepDownWhile(restrictionSpeeds,
                          [&](const VSpeeds& s) {
                              return MaxSpeedAboveZero(s) && (VLevelCondition(3, s).Test(value, length) ||
                                                              VLevelCondition(4, s).Test(value, length));
                          });
    }
    // Asks whether 1 mm more would make degree 4. The value is a magnitude, so adding always means
    // a worse level.
    if (degree == 3)
        closeToUpper = VLevelCondition(4, restrictionSpeeds).Test(value + 1, length);
    if (degree == 2)
    {
        // The band is taken for the set speeds, not for the restriction speeds lowered above.
        const VNormInterval& band = FindLevelNorm(2, speeds);
        closeToUpper = AboveBandThreeQuarters(value, band);
    }
}

void VLevelOverstep::ApplyRulesOther(const VOverstepSituation& situation)
{
    const double x = PointDequeMaxPoint(excess->points).coord;
    // Moves the value by the difference between the zero line and its interpolated form at the
    // peak: 92 with 30 and 25 gives 97. It replaces the value only if it is still degree 4 at 15
    // km/h; the length of 0 keeps the 1000 m limit out of that test. This must precede the
    // step-down, which uses the value.
    const double corrected = situation.GetZeroLineB(x) + value - situation.GetZeroLineBInterpolated(x);
    if (VLevelCondition(4, VSpeeds(VSpeed(15), VSpeed(15))).Test(corrected, 0))
    {
        value = corrected;
        AddComment(L"!");
    }
    if (degree == 4)
        StepDownWhileDegree4<VLevelCondition>(restrictionSpeeds, value, length);
    if (IsTestRunReason(tempRestrictionReason))
    {
        // Above 40 mm the condition holds at any speed for the listed kinds, so the check for a
        // speed above zero is what ends this loop.
        while (MaxSpeedAboveZero(restrictionSpeeds) &&
               VLevelConditionTestRun(restrictionSpeeds, testRunKind, 0).Test(value, length))
            restrictionSpeeds.ReduceAll(TEST_RUN_STEP);
        AddComment(L"о");
    }
    if (onArtificialStructure)
    {
        AddComment(L"м");
        const VSpeed limit = GetBridgeSpeedLimitLevel(value);
        // An unset limit means that the bridge rule asks for no lowering.
        if (limit.IsSet())
            StepDownWhile(restrictionSpeeds,
                          [&](const VSpeeds& s) { return IsSpeedAbove(s.GetMaxSpeed(), limit.GetValue()); });
    }
    if (degree == 2)
        closeToUpper = IsNearLimit(VNearLimitFamily::Level, 2, value, length, speeds);
    if (subgradeDeformation)
        AddComment(L"дз");
}

int VLevelOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VLevelOverstep::GetAmount() const
{
    if (degree == 4)
        return 1;
    const double d = IsInstruction436() ? 20 : 10;
    // ЦП-617 counts a started unit as whole, the others round to the nearest: in units of 10 m, 24
    // m makes 3 or 2.
    const double amount = IsInstructionCP617() ? std::ceil(length / d) : std::round(length / d);
    return static_cast<int>(static_cast<unsigned>(amount));
}

std::wstring VLevelOverstep::GetAmountText() const
{
    return (OverstepFormat(L"%d") % GetAmount()).str();
}

int VLevelOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    const VDetectTables& tables = VDetectTables::CheckInstance(GetNormTables());
    int points = FindPenaltyPoints(tables.GetLevelTable(), 0, speeds.GetMaxSpeed().GetValue(), value, length, 0);
    VerifyPenalty(points, 0, 0, 0);
    points = AdjustLevelPenaltyByLength(length, points);
    // The floor of 100 is applied after the length adjustment, so a short run with a restriction
    // cannot fall below it.
    return std::max(points, HasRestriction() ? 100 : 0);
}

VLevel150Overstep::VLevel150Overstep(const VExcessPtr& levelExcess, const VOverstepSituation& situation)
    : excess(levelExcess)
{
    PlaceOnPoints(Checked(excess).points, situation);
    kind = LEVEL_150_TYPE;
    value = RoundHalfUp(GreatestMagnitude(maxValue, minValue));
    length = RunLength(start, end);
    norma = 150.0;
    AttachSituation(situation);
    // Tests the rounded value again, since the detector may also pass runs of the close form.
    // Above 150 the set speeds drop to 0; at 150 or less the run is only marked as close.
    if (VLevel150Condition(false).Test(value, length))
        CapSpeeds(restrictionSpeeds, 0);
    else
        MarkCloseToUnsafe(true);
    if (IsInstruction436() && subgradeDeformation)
        AddComment(L"дз");
}

int VLevel150Overstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VLevel150Overstep::GetPenalty() const
{
    return RestrictionOnlyPenalty(*this);
}

VLevel75Overstep::VLevel75Overstep(const VExcessPtr& excess, const VOverstepSituation& situation)
{
    PlaceOnPoints(Checked(excess).points, situation);
    kind = LEVEL_75_TYPE;
    value = RoundHalfUp(GreatestMagnitude(maxValue, minValue));
    length = RunLength(start, end);
    norma = 75.0;
    AttachSituation(situation);
    // There is no second test here: building this overstep closes the track, so the detector must
    // pass only runs over the limit.
    CapSpeeds(restrictionSpeeds, 0);
    if (IsInstruction436() && subgradeDeformation)
        AddComment(L"дз");
}

int VLevel75Overstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VLevel75Overstep::GetPenalty() const
{
    return IsExcluded() ? 0 : 100;
}

VPassportLevelOverstep::VPassportLevelOverstep(const VExcessPtr& excess, const VOverstepSituation& situation)
{
    PlaceOnPoints(Checked(excess).points, situation);
    kind = PASSPORT_LEVEL_TYPE;
    value = RoundHalfUp(GreatestMagnitude(maxValue, minValue));
    const double span = std::fabs(start - end);
    double g = span;
    // Method 1 measures the curve segment instead of the run. A zero line whose kind is not 3
    // falls back to the run, and the shorter length wins: a run of 35.2 m with segment A of 30.4 m
    // and no such segment B gives 30.4, stored as 31.
    if (PASSPORT_LEVEL_LENGTH_CALUCLATION_METHOD::Instance().GetValue() == 1)
    {
        const double c = GetCoord();
        const double a = situation.GetZeroLineAKind(c) == 3 ? situation.GetZeroLineASegmentLength(c) : span;
        const double b = situation.GetZeroLineBKind(c) == 3 ? situation.GetZeroLineBSegmentLength(c) : span;
        g = std::min(a, b);
    }
    length = std::ceil(g);
    tempSpeeds = situation.GetTempSpeeds(GetCoord());
    AttachSituation(situation);
    // Outside the band for the set speeds, or shorter than 20 m after rounding up, the overstep is
    // kept but marked as close.
    if (!VPassportLevelCondition(speeds, 0).Test(value, length) || length < 20)
        MarkCloseToUnsafe(true);
}

int VPassportLevelOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

std::wstring VPassportLevelOverstep::GetDegreeText() const
{
    return std::wstring();
}

VLevelOnStraightOverstep::VLevelOnStraightOverstep(const VExcessPtr& excess, const VOverstepSituation& situation)
{
    PlaceOnPoints(Checked(excess).points, situation);
    kind = LEVEL_ON_STRAIGHT_TYPE;
    value = RoundHalfUp(GreatestMagnitude(maxValue, minValue));
    length = std::ceil(std::fabs(start - end));
    tempSpeeds = situation.GetTempSpeeds(GetCoord());
    AttachSituation(situation);
    // Marked without any norm test, so this type leaves the restriction speeds alone here.
    MarkCloseToUnsafe(true);
}

int VLevelOnStraightOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

std::wstring VLevelOnStraightOverstep::GetDegreeText() const
{
    return std::wstring();
}

VReverseLevelOverstep::VReverseLevelOverstep(const VExcessPtr& excess, const VOverstepSituation& situation)
{
    PlaceOnPoints(Checked(excess).points, situation);
    kind = REVERSE_LEVEL_TYPE;
    value = RoundHalfUp(maxValue);
    length = RunLength(start, end);
    AttachSituation(situation);
    const double v = std::fabs(value);
    // The stricter limit is tried first, or 45 mm would stop at the 15 km/h cap. The length is
    // already rounded: 45 mm over 5.4 m counts as 5 m and gets the question mark, over 6 m it
    // gives speed 0.
    if (v > 40 && length > 5)
        CapSpeeds(restrictionSpeeds, 0);
    else if (v > 20 && length > 5)
        CapSpeeds(restrictionSpeeds, 15);
    else
        AddComment(L"?");
    if (IsInstruction436() && subgradeDeformation)
        AddComment(L"дз");
}

int VReverseLevelOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VReverseLevelOverstep::GetPenalty() const
{
    return RestrictionOnlyPenalty(*this);
}
