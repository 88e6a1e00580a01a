/*
 * Tests measured gauge values against their limits and turns accepted excesses into overstep
 * records. The condition classes round the magnitude of a value before comparing it, and the
 * excess-based constructors round it the same way when they store it. Such a constructor places
 * the record on its points first, then fills value, length and kind, and then takes speeds and
 * surroundings from the situation. The ramp record goes further and reuses its own condition to
 * search for the speed at which the ramp is tolerated. The records of the channel checks take
 * plain numbers instead of an excess and stay out of lists and reports.
 */
#include "calclib/overstep/VOtvodWidthOverstep.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/norms/OtvodWidthNorms.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/OverstepExcess.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
constexpr double DEFAULT_MAX_DIFF_WIDTH = 5;
constexpr std::int32_t RAMP_REDUCE_STEP = 5;
// km/h the ramp restriction does not go below under ЦП-617, and under ЦДИ-436/р on ways of a class above 3.
constexpr std::int32_t RAMP_FLOOR = 25;
constexpr const wchar_t* SWITCH_EXCLUSION = L"Стрелка или уравнительный прибор";

// Either extreme may be the larger deviation, whatever its sign: a maximum of 1.2 and a minimum of
// -3.4 give 3.4.
double GreaterMagnitude(double maximum, double minimum)
{
    return std::max(std::fabs(maximum), std::fabs(minimum));
}

double MaxDiffWidth()
{
    const VCalcOptions& options = VCalcOptions::Instance();
    return options.GetVar(L"MAX_DIFF_WIDTH").ValueIs(L"-") ? DEFAULT_MAX_DIFF_WIDTH : options.GetMaxDiffWidth();
}

std::wstring TwoDecimals(double x)
{
    return (OverstepFormat(L"%1$.2f") % x).str();
}
} // namespace

VOtvodWidthCondition::VOtvodWidthCondition(const VSpeeds& speeds, double correction)
    : VOtvodWidthCondition(FindOtvodWidthNorm(speeds), correction)
{
}

bool VOtvodWidthCondition::Test(double value, double) const
{
    // Rounding comes before the correction, so the correction enters the comparison unrounded:
    // -2.346 with a correction of 0.125 is tested as 2.35 + 0.125 = 2.475.
    return norm.contains(RoundToDigits(std::fabs(value), 2) + correction);
}

bool VTransitionWidthCondition::Test(double value, double) const
{
    // The rounding shifts the effective limit: 1.04 becomes 1.0 and passes, while 1.06 becomes 1.1
    // and is an overstep.
    return RoundToDigits(std::fabs(value), 1) > 1.0;
}

VDiffWidthCondition::VDiffWidthCondition(bool useDefault)
    : threshold(useDefault ? DEFAULT_MAX_DIFF_WIDTH : MaxDiffWidth(), DBL_MAX, false, false)
{
}

bool VDiffWidthCondition::Test(double value, double) const
{
    return threshold.contains(RoundHalfUp(std::fabs(value)));
}

VOtvodWidthOverstep::VOtvodWidthOverstep(const VExcessPtr& excess, const VOverstepSituation& situation)
{
    PlaceOnPoints(ExcessPoints(excess), situation);
    // Needs the extremes and the ends that PlaceOnPoints has just set. Two digits match the
    // rounding in VOtvodWidthCondition::Test, so the speed search below judges the same number as
    // the detector's condition.
    value = RoundToDigits(GreaterMagnitude(maxValue, minValue), 2);
    const bool is436 = IsInstruction436();
    // The 2 is added before rounding down: a ramp from 100.0 to 107.6 is 9 long under ЦДИ-436/р
    // and 7 otherwise.
    length = std::floor(std::fabs(end - start) + (is436 ? 2 : 0));
    kind = OTVOD_WIDTH_TYPE;
    AttachSituation(situation);

    const bool nearSwitch = situation.TouchesSwitchZone(GetRange());
    if (!onSwitch && !nearSwitch && !nearExpansionJoint)
    {
        // The norm depends on the speeds, so the condition is built anew on each pass. The loop
        // ends when the value leaves the norm of the reduced speeds or when the greatest speed is
        // no longer above the floor; without the floor a steep ramp would keep lowering the
        // speeds.
        const std::int32_t floor = IsInstructionCP617() || (is436 && wayClass > 3) ? RAMP_FLOOR : 0;
        while (IsSpeedAbove(restrictionSpeeds.GetMaxSpeed(), floor) &&
               VOtvodWidthCondition(restrictionSpeeds, 0).Test(value, length))
            restrictionSpeeds.ReduceAll(RAMP_REDUCE_STEP);
    }
    // Touching the switch zone is enough here, the overstep need not lie on the switch itself. A
    // ramp near both a switch and a joint gets both comments.
    if (onSwitch || nearSwitch)
    {
        AddComment(L"стр.");
        Exclude(SWITCH_EXCLUSION);
    }
    if (nearExpansionJoint)
    {
        AddComment(L"ур.пр.");
        Exclude(SWITCH_EXCLUSION);
    }
    if (wayClass > 3)
        AddComment((OverstepFormat(L"класс %1%") % wayClass).str());
    if (is436 && subgradeDeformation)
        AddComment(L"дз");
    // Has to stay last, because it depends on the outcome of the speed search and on the
    // exclusions above.
    if (!HasRestriction() && !IsExcluded())
        MarkCloseToUnsafe(true);
}

int VOtvodWidthOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VOtvodWidthOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    return HasRestriction() ? 100 : 0;
}

bool VOtvodWidthOverstep::IsShown() const
{
    return true;
}

bool VOtvodWidthOverstep::IsShownInReport() const
{
    return true;
}

VTransitionWidthOverstep::VTransitionWidthOverstep(const VExcessPtr& excess, const VOverstepSituation& situation)
{
    PlaceOnPoints(ExcessPoints(excess), situation);
    value = RoundToDigits(GreaterMagnitude(maxValue, minValue), 1);
    length = std::floor(std::fabs(end - start));
    kind = TRANSITION_WIDTH_TYPE;
    tempSpeeds = situation.GetTempSpeeds(GetCoord());
    AttachSituation(situation);
    // Unlike the ramp, a transition is excluded by the switch flag alone, without asking whether
    // it touches the switch zone.
    if (onSwitch)
    {
        AddComment(L"стр.");
        Exclude(SWITCH_EXCLUSION);
    }
    if (nearExpansionJoint)
    {
        AddComment(L"ур.пр.");
        Exclude(SWITCH_EXCLUSION);
    }
    if (IsInstruction436() && subgradeDeformation)
        AddComment(L"дз");
}

int VTransitionWidthOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VTransitionWidthOverstep::GetPenalty() const
{
    return IsExcluded() ? 0 : 20;
}

VDiffWidthOverstep::VDiffWidthOverstep(const VExcessPtr& excess, const VOverstepSituation& situation)
{
    const VPointSequence& points = ExcessPoints(excess);
    PlaceOnPoints(points, situation);
    // The coordinate moves to the point of the greatest difference, so the way coordinate and the
    // speeds have to be looked up after this line.
    coord = PointDequeMaxPoint(points).coord;
    wayCoord = situation.GetWayCoord(coord);
    value = RoundHalfUp(GreaterMagnitude(maxValue, minValue));
    length = OverstepLengthMetres(start, end);
    kind = DIFF_WIDTH_TYPE;
    speeds = situation.GetSpeeds(GetCoord());
    // The restriction starts equal to the permitted speeds and is not lowered here.
    restrictionSpeeds = speeds;
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
}

int VDiffWidthOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}

std::wstring VDiffWidthOverstep::GetDescription() const
{
    // The value is already whole, so 5.5 appears as 6.0.
    return (OverstepFormat(L"%s %0.1f %s") % GetTypeText() % value %
            (HasRestriction() ? FormatSpeeds(restrictionSpeeds) : std::wstring()))
        .str();
}

int VWidthCheckOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_SERVICE;
}

std::wstring VWidthCheckOverstep::GetLengthText() const
{
    return std::wstring();
}

std::wstring VWidthCheckOverstep::GetRestrictionSpeedsText() const
{
    return std::wstring();
}

bool VWidthCheckOverstep::IsShown() const
{
    return false;
}

bool VWidthCheckOverstep::IsShownInReport() const
{
    return false;
}

VWidthZeroOverstep::VWidthZeroOverstep(double coordinate, double zeroValue, double zeroExtra, std::uint32_t zeroKind,
                                       const VOverstepSituation& situation)
{
    // A zero finding is a single point, so the ends coincide with the coordinate and the length is
    // a nominal 1.
    start = end = coord = coordinate;
    wayCoord = situation.GetWayCoord(GetCoord());
    value = shownValue = RoundToDigits(zeroValue, 1);
    extra = zeroExtra;
    length = 1;
    kind = zeroKind;
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
    AddComment(TwoDecimals(extra));
}

std::wstring VWidthZeroOverstep::GetValueText() const
{
    // Two decimals are printed from a value rounded to one: 1.27 is kept as 1.3 and shown as 1.30.
    return TwoDecimals(shownValue);
}

VWidthCorrelationOverstep::VWidthCorrelationOverstep(double from, double to, double correlation,
                                                     std::uint32_t correlationKind, const VOverstepSituation& situation)
{
    start = from;
    end = to;
    // The record sits 1 before the greater end whichever way the section runs: 1000 to 1200 and
    // 1200 to 1000 both give 1199.
    coord = std::max(from, to) - 1;
    wayCoord = situation.GetWayCoord(GetCoord());
    value = RoundToDigits(correlation, 1);
    length = OverstepLengthMetres(from, to);
    kind = correlationKind;
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
}

std::wstring VWidthCorrelationOverstep::GetValueText() const
{
    return TwoDecimals(GetValue());
}
