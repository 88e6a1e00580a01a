/*
 * Answers the detectors' questions by passing each to the ride's situation, so several differently
 * named lookups can share one source. It keeps no results: every call asks the situation again.
 * Only a few methods add work of their own, namely rounding, ordering a range, combining two flags
 * or scanning the switch table.
 */
#include "calclib/detectors/VRideDetectorSituation.h"

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/situation/VSituation.h"

// The base class and the member get the same situation, so overstep lookups and detector lookups
// speak of one ride.
VRideDetectorSituation::VRideDetectorSituation(const VSituation& situation)
    : VSituationOverstepLookups(situation), ride(situation)
{
}

double VRideDetectorSituation::GetZeroLineBInterpolated(double coord) const
{
    return ride.GetLevelZeroLineRef().GetValue(coord);
}

// The A lookups read the passport, the B lookups the level elements and the level zero line.
// Swapping the two would make a check compare a line with itself.
std::int32_t VRideDetectorSituation::GetZeroLineAKind(double coord) const
{
    return ride.GetPassportLevelKind(coord);
}

std::int32_t VRideDetectorSituation::GetZeroLineBKind(double coord) const
{
    return ride.GetLevelElementKind(coord);
}

double VRideDetectorSituation::GetZeroLineASegmentLength(double coord) const
{
    return ride.GetPassportLevelLength(coord);
}

double VRideDetectorSituation::GetZeroLineBSegmentLength(double coord) const
{
    return ride.GetLevelSegmentLength(coord);
}

std::size_t VRideDetectorSituation::CountPlanZeroLinePoints(const zel::interval<double>& range) const
{
    return ride.GetPlanZeroLineRef().CountPointsInRange(range);
}

std::size_t VRideDetectorSituation::CountLevelZeroLinePoints(const zel::interval<double>& range) const
{
    return ride.GetLevelZeroLineRef().CountPointsInRange(range);
}

bool VRideDetectorSituation::FindSwitchZoneA(const zel::interval<double>& range, std::int32_t side) const
{
    // The extended working range, and no side or the side opposite.
    return ride.FindSwitchCard(range, side, VRangeMatch::Overlap).found;
}

bool VRideDetectorSituation::FindSwitchZoneB(const zel::interval<double>& range, std::int32_t side) const
{
    // Overlap means that a switch covering just part of the range is already found.
    return ride.FindSwitchOnSide(range, side, VRangeMatch::Overlap).found;
}

bool VRideDetectorSituation::IsSwitchMark(const zel::interval<double>& range) const
{
    return ride.IsSwitchMark(range).found;
}

std::uint64_t VRideDetectorSituation::GetKmIndex(double coord) const
{
    return ride.GetKmIndex(coord);
}

bool VRideDetectorSituation::HasSwitchNear(const zel::interval<double>& range, std::int32_t side) const
{
    const VSwitchTable& table = ride.GetSwitches();
    // The search start skips cards by the range's left end. The scan does not stop past the right
    // end but runs on until a card matches or the table ends.
    for (std::size_t i = table.GetSearchStart(range.left); i < table.cards.size(); ++i)
    {
        const SwitchCardRecord& card = table.cards[i];
        // A card counts by its reference point alone: a switch that reaches into the range while
        // its point lies outside is not near, unlike in the overlap lookups above.
        if (card.MatchesSide(side) && range.contains(card.GetReferencePoint(SWITCH_POINT_KIND)))
            return true;
    }
    return false;
}

double VRideDetectorSituation::GetWidthNormRounded(double coord) const
{
    // Halves go up: 1523.5 gives 1524 and 1523.4 gives 1523.
    return RoundHalfUp(ride.GetCurveWidthNormLineRef().GetValue(coord));
}

bool VRideDetectorSituation::IsOffSwitchZone(double coord) const
{
    return ride.IsAwayFromSwitchesAt(coord);
}

bool VRideDetectorSituation::IsRangeOffSwitchZone(const zel::interval<double>& range) const
{
    return ride.IsAwayFromSwitches(range);
}

// The passport's kind; GetPlanElementKind asks the situation's plan elements instead, and the two
// may differ at one place.
int VRideDetectorSituation::GetPlanElementKindA(double coord) const
{
    return ride.GetPassportPlanKind(coord);
}

int VRideDetectorSituation::GetPlanElementKind(double coord) const
{
    return ride.GetPlanElementKind(coord);
}

double VRideDetectorSituation::GetZeroLineA(double coord) const
{
    return ride.GetPassportLevel(coord);
}

bool VRideDetectorSituation::IsOnUncorrectedSwitch(double coord) const
{
    const VSwitchAnswer answer = ride.FindSwitchAt(coord);
    // Off any switch the answer is false, so false does not mean that a measured switch was found.
    return answer.found && answer.unmeasured;
}

bool VRideDetectorSituation::IsOnSwitch(double coord) const
{
    return ride.FindSwitchAt(coord).found;
}

int VRideDetectorSituation::GetPlanSide(double coord) const
{
    return ride.GetPlanSide(coord);
}

std::int32_t VRideDetectorSituation::GetAprinfoWearClass(double coord) const
{
    // The wear class is the ride's rail type at the place.
    return ride.GetRailType(coord);
}

std::int32_t VRideDetectorSituation::GetCurvePlanSide(double coord) const
{
    // The same source as GetPlanSide. The curve checks and the gauge checks rely on separate
    // interfaces, so a change to one should be matched in the other.
    return ride.GetPlanSide(coord);
}

std::int32_t VRideDetectorSituation::GetCurveLevelSide(double coord) const
{
    return ride.GetLevelSide(coord);
}

std::int32_t VRideDetectorSituation::GetCurvePlanKind(double coord) const
{
    return ride.GetPlanElementKind(coord);
}

std::int32_t VRideDetectorSituation::GetCurveLevelKind(double coord) const
{
    return ride.GetLevelElementKind(coord);
}

std::set<VSpeedCategory> VRideDetectorSituation::GetCurveSpeedCategories(double a, double b) const
{
    // Callers may pass the first and last coordinate of a curve in ride order: 5200 and 4800 ask
    // for 4800 to 5200.
    return ride.GetSetCategories(std::min(a, b), std::max(a, b));
}
