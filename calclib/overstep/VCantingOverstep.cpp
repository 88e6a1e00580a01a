/*
 * Tests rail slopes and equivalent conicity against their limits and turns the excesses into
 * oversteps. A canting or rolling-surface overstep is built in two stages: the shared base
 * constructor sets span, value, side, elevation and curve side, and only then can the derived
 * constructor choose the kind from them. Finished oversteps of one rail are condensed into a
 * summary, which reads its members through the virtual getters and keeps no pointer to them.
 * Conicity and wheel diameter have constructors of their own outside that hierarchy. Limits and
 * values of slopes are in percent, so a larger number means a steeper slope.
 */
#include "calclib/overstep/VCantingOverstep.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/OverstepExcess.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
// Canting limits, percent: steeper than 1:11, flatter than 1:31 or 1:61.
constexpr double STEEPEST = 100.0 / 11;
// About 3.23, and FLATTEST about 1.64. Each limit lies one step beyond a round ratio, so slopes of
// exactly 1:30 (3.33) and 1:60 (1.67) are still above them.
constexpr double FLATTEST_LOWER_RAIL = 100.0 / 31;
constexpr double FLATTEST = 100.0 / 61;
// The norms the oversteps name: 1:12 when too steep, 1:60 or 1:30 when too flat.
constexpr double NORM_STEEP = 100.0 / 12;
constexpr double NORM_FLAT_RAISED = 100.0 / 60;
constexpr double NORM_FLAT = 100.0 / 30;
// mm of outer-rail elevation above which the flat limit of the lower rail applies.
constexpr double RAISED_ELEVATION = 85;

// Reads the option anew on each call. A condition keeps the threshold it was made with, while an
// overstep stores the one current at its own construction, so the option must not change between
// the two.
double ConicityThreshold()
{
    return VCalcOptions::Instance().GetVar(L"EQUIVALENT_CONICITY_THRESHOLD").GetValue<double>();
}

// -1, 1, or 0 when the member names no rail by its side nor by its type.
std::int32_t RailOf(const VBasicOverstep& member)
{
    if (member.GetSide() == -1 || member.GetSide() == 1)
        return member.GetSide();
    // Only single canting and rolling-surface types are listed. A summary or a no-side type ends
    // in the default branch and gives 0 unless its side is set.
    switch (member.GetTypeCode())
    {
    case CANTING_LEFT_TYPE:
    case CANTING_LEFT_RAISED_TYPE:
    case NPK_LEFT_TYPE:
    case NPK_LEFT_RAISED_TYPE:
        return -1;
    case CANTING_RIGHT_TYPE:
    case CANTING_RIGHT_RAISED_TYPE:
    case NPK_RIGHT_TYPE:
    case NPK_RIGHT_RAISED_TYPE:
        return 1;
    default:
        return 0;
    }
}

VOverstepPosition PositionOf(const VBasicOverstep& overstep, bool withTime)
{
    return VOverstepPosition{overstep.GetLatitude(), overstep.GetLongitude(), overstep.GetAltitude(),
                             withTime ? overstep.GetTime() : 0};
}
} // namespace

std::wstring SlopeValueText(double percent)
{
    return RatioText(percent / 100);
}

// Both comparisons are strict. With elevation 90 on the other side from the curve, 2.5 (1:40) is
// below 3.23 and is an overstep; with elevation 80, or on the same side, it is above 1.64 and is
// not. A negative slope counts as too flat.
bool VCantingCondition::Test(double value, double) const
{
    if (value > STEEPEST)
        return true;
    return value < (elevation > RAISED_ELEVATION && !sameSide ? FLATTEST_LOWER_RAIL : FLATTEST);
}

VEquivalentConicityCondition::VEquivalentConicityCondition() : threshold(ConicityThreshold(), DBL_MAX, false, false) {}

bool VEquivalentConicityCondition::Test(double value, double) const
{
    // Rounding comes before the comparison: with a threshold of 0.30, a value of 0.304 becomes
    // 0.30 and does not exceed it, while -0.306 becomes 0.31 and does.
    return threshold.contains(RoundToDigits(std::fabs(value), 2));
}

VRailSlopeOverstep::VRailSlopeOverstep(const VExcessPtr& excess, std::int32_t slopeSide,
                                       const VOverstepSituation& situation)
{
    const VPointSequence& points = ExcessPoints(excess);
    PlaceOnPoints(points, situation);
    average = PointDequeMeanValid(points);
    // The steep side wins: if the greatest point is above 9.09 it is the value, otherwise the
    // excess is a flat one and its smallest point is the worst.
    value = RoundToDigits(maxValue > STEEPEST ? maxValue : minValue, 2);
    length = OverstepLengthMetres(start, end);
    const double c = GetCoord();
    elevation = situation.GetZeroLineB(c);
    // A virtual call within a constructor stops at this class, so an override added in a derived
    // class would not run here. The side assigned below stands whatever this call sets.
    AttachSituation(situation);
    side = slopeSide;
    curveSide = situation.GetCurveSide(c);
    if (maxValue > STEEPEST)
        norma = NORM_STEEP;
    else
        norma = elevation > RAISED_ELEVATION ? NORM_FLAT_RAISED : NORM_FLAT;
}

// Elevation 90 with curve side 1 gives true for side -1 and false for side 1; an elevation of
// exactly 85 gives false. Meaningful only after the base constructor has set all three fields.
bool VRailSlopeOverstep::IsOnLowerRail() const
{
    return elevation > RAISED_ELEVATION && curveSide != side;
}

int VRailSlopeOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}

int VRailSlopeOverstep::GetSeverityClass() const
{
    return 0;
}

double VRailSlopeOverstep::GetAverageValue() const
{
    return average;
}

std::wstring VRailSlopeOverstep::GetValueText() const
{
    return SlopeValueText(value);
}

VCantingOverstep::VCantingOverstep(const VExcessPtr& excess, std::int32_t cantingSide,
                                   const VOverstepSituation& situation)
    : VRailSlopeOverstep(excess, cantingSide, situation)
{
    // Side 0 also differs from a curve side of -1 or 1, so an overstep without a rail can get the
    // 85 mm comment below although its kind stays the no-side one.
    const bool lower = IsOnLowerRail();
    if (side == -1)
        kind = lower ? CANTING_LEFT_RAISED_TYPE : CANTING_LEFT_TYPE;
    else if (side == 1)
        kind = lower ? CANTING_RIGHT_RAISED_TYPE : CANTING_RIGHT_TYPE;
    else
        kind = CANTING_NO_SIDE_TYPE;
    MarkCloseToUnsafe(true);
    if (IsInstruction436() && subgradeDeformation)
        AddComment(L"дз");
    if (lower)
        AddComment(L">85 мм");
}

int VCantingOverstep::GetAmount() const
{
    // 10 m gives 2.5 and so 3; a length under 2 m gives 0.
    return static_cast<int>(std::lround(length / 4));
}

bool VCantingOverstep::IsShown() const
{
    return true;
}

bool VCantingOverstep::IsShownInReport() const
{
    return true;
}

VNPKOverstep::VNPKOverstep(const VExcessPtr& excess, std::int32_t npkSide, const VOverstepSituation& situation)
    : VRailSlopeOverstep(excess, npkSide, situation)
{
    const bool lower = IsOnLowerRail();
    if (side == -1)
        kind = lower ? NPK_LEFT_RAISED_TYPE : NPK_LEFT_TYPE;
    else if (side == 1)
        kind = lower ? NPK_RIGHT_RAISED_TYPE : NPK_RIGHT_TYPE;
    else
        kind = NPK_NO_SIDE_TYPE;
    // Looks at the elevation alone, so the comment can also stand on the rail of the curve's side,
    // whose kind is not the raised one.
    if (elevation > RAISED_ELEVATION)
        AddComment(L"H>85");
}

// Single rolling-surface oversteps stay hidden; their summary is the one that is shown.
bool VNPKOverstep::IsShown() const
{
    return false;
}

bool VNPKOverstep::IsShownInReport() const
{
    return false;
}

VSummarySlopeOverstep::VSummarySlopeOverstep(const std::deque<VBasicOverstepPtr>& members,
                                             const VOverstepSituation& situation, const VSummarySlopeTypes& types)
{
    // A null pointer anywhere is refused like an empty deque, because everything below
    // dereferences the members unchecked.
    if (members.empty() || std::any_of(members.begin(), members.end(), [](const auto& m) { return !m; }))
        throw std::invalid_argument("a summary overstep needs at least one member");
    const VBasicOverstep& first = *members.front();
    const VBasicOverstep& last = *members.back();
    start = first.GetStart();
    end = last.GetEnd();
    // The first member's own point serves as both the position and the start, and the last
    // member's own point as the end.
    dpp = startDpp = first.GetDpp();
    pprKadrCode = first.GetPprKadrCode();
    pprFileCode = first.GetPprFileCode();
    position = PositionOf(first, true);
    startPosition = PositionOf(first, false);
    endDpp = last.GetDpp();
    endPosition = PositionOf(last, false);
    // The smaller of the two, so the result does not depend on whether coordinates rise or fall
    // along the members.
    coord = std::min(last.GetCoord(), first.GetCoord());
    const double c = GetCoord();
    wayCoord = situation.GetWayCoord(c);

    std::int32_t rail = 0;
    for (const VBasicOverstepPtr& member : members)
        if ((rail = RailOf(*member)) != 0)
            break;
    // One raised member of the chosen rail is enough to make the whole summary raised.
    const auto anyOf = [&](std::uint32_t type)
    {
        return std::any_of(members.begin(), members.end(),
                           [type](const VBasicOverstepPtr& m) { return m->IsType(static_cast<int>(type)); });
    };
    if (rail == -1)
        kind = anyOf(types.memberLeftRaised) ? types.leftRaised : types.left;
    else if (rail == 1)
        kind = anyOf(types.memberRightRaised) ? types.rightRaised : types.right;
    else
        kind = 0;
    degree = 0;

    speeds = situation.GetSpeeds(c);
    tempSpeeds = situation.GetTempSpeeds(c);
    // A restriction equal to the permitted speeds lowers nothing, so the summary does not
    // restrict.
    restrictionSpeeds = speeds;
    AttachSituation(situation);

    // The first member decides the direction for all. 5 (1:20) lies between the flat limits and
    // the steep one, so it separates the two sorts: 9.3, 9.6, 9.2 give 9.6, while 1.5, 1.2 give
    // 1.2.
    const bool greatest = first.GetValue() > 5;
    value = first.GetValue();
    length = 0;
    for (const VBasicOverstepPtr& member : members)
    {
        const double v = member->GetValue();
        if (greatest ? v > value : v < value)
            value = v;
        // Gaps between members are not counted: 12 m and 8 m with 10 m between them give 20, less
        // than end minus start.
        length += member->GetLength();
    }
    if (kind == types.leftRaised || kind == types.rightRaised)
        AddComment(L">85 мм");
}

int VSummarySlopeOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}

std::wstring VSummarySlopeOverstep::GetValueText() const
{
    return SlopeValueText(value);
}

bool VSummarySlopeOverstep::IsShown() const
{
    return true;
}

bool VSummarySlopeOverstep::IsShownInReport() const
{
    return true;
}

// The braces fill VSummarySlopeTypes by position. All six have the same type, so a swapped pair
// would compile and give wrong kinds.
VSummaryCantingOverstep::VSummaryCantingOverstep(const std::deque<VBasicOverstepPtr>& members,
                                                 const VOverstepSituation& situation)
    : VSummarySlopeOverstep(members, situation,
                            {SUMMARY_CANTING_LEFT_TYPE, SUMMARY_CANTING_RIGHT_TYPE, SUMMARY_CANTING_LEFT_RAISED_TYPE,
                             SUMMARY_CANTING_RIGHT_RAISED_TYPE, CANTING_LEFT_RAISED_TYPE, CANTING_RIGHT_RAISED_TYPE})
{
}

// Ranks above its members: a single canting overstep has class 0.
int VSummaryCantingOverstep::GetSeverityClass() const
{
    return 4;
}

VSummaryNPKOverstep::VSummaryNPKOverstep(const std::deque<VBasicOverstepPtr>& members,
                                         const VOverstepSituation& situation)
    : VSummarySlopeOverstep(members, situation,
                            {SUMMARY_NPK_LEFT_TYPE, SUMMARY_NPK_RIGHT_TYPE, SUMMARY_NPK_LEFT_RAISED_TYPE,
                             SUMMARY_NPK_RIGHT_RAISED_TYPE, NPK_LEFT_RAISED_TYPE, NPK_RIGHT_RAISED_TYPE})
{
}

int VSummaryNPKOverstep::GetSeverityClass() const
{
    return 0;
}

VEquivalentConicityOverstep::VEquivalentConicityOverstep(const VExcessPtr& excess, const VOverstepSituation& situation)
{
    const VPointSequence& points = ExcessPoints(excess);
    PlaceOnPoints(points, situation);
    // Moves the own point from the one PlaceOnPoints chose to the point of the maximum; the way
    // coordinate, and the speeds below, are looked up again to match.
    coord = PointDequeMaxPoint(points).coord;
    wayCoord = situation.GetWayCoord(coord);
    value = RoundToDigits(std::max(std::fabs(maxValue), std::fabs(minValue)), 2);
    length = OverstepLengthMetres(start, end);
    degree = 0;
    kind = EQUIVALENT_CONICITY_TYPE;
    speeds = situation.GetSpeeds(GetCoord());
    restrictionSpeeds = speeds;
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
    norma = ConicityThreshold();
}

int VEquivalentConicityOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_EXTRA;
}

VWheelDiameterOverstep::VWheelDiameterOverstep(double coordinate, double diameterValue,
                                               const VOverstepSituation& situation)
{
    start = end = coord = coordinate;
    wayCoord = situation.GetWayCoord(GetCoord());
    value = RoundToDigits(diameterValue, 1);
    length = 1;
    kind = WHEEL_DIAMETER_TYPE;
    degree = 0;
    // Judges the rounded value: 4.94 becomes 4.9 and is within the norm, 4.96 becomes 5.0 and is
    // not.
    AddComment(std::fabs(value) < 5 ? L"в норме" : L"не в норме");
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
}

int VWheelDiameterOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_SERVICE;
}

// The constructor's length of 1 is fixed, not measured, so the column stays blank.
std::wstring VWheelDiameterOverstep::GetLengthText() const
{
    return std::wstring();
}

std::wstring VWheelDiameterOverstep::GetRestrictionSpeedsText() const
{
    return std::wstring();
}

bool VWheelDiameterOverstep::IsShown() const
{
    return false;
}

bool VWheelDiameterOverstep::IsShownInReport() const
{
    return false;
}
