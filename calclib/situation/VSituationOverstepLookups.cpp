/*
 * Answers the questions an overstep asks about its place by passing them on to one track
 * situation, so this layer mainly matches one set of names and argument orders to another. A few
 * lookups do work of their own: the switch tests by side walk the switch cards through a shared
 * helper, the pch code is read from the a-priori list, and some results are reduced to a flag, a
 * month or a non-negative class. Nothing is stored here between calls, so this layer asks for no
 * order among them.
 */
#include "calclib/situation/VSituationOverstepLookups.h"

#include <algorithm>
#include <span>

#include "baselib/time/VDateTime.h"
#include "calclib/situation/VSituation.h"

namespace
{
// Whether any of the cards that a test over a range starting at l needs to look at satisfies the predicate.
template <typename Predicate> bool AnyCardFrom(const VSituation& situation, double l, Predicate predicate)
{
    // The cards are viewed in place, not copied. The start must not exceed the number of cards, or
    // subspan is undefined; a start equal to that number gives an empty view and the answer false.
    // Cards before the start never reach the predicate.
    const VSwitchTable& table = situation.GetSwitches();
    const auto cards = std::span<const SwitchCardRecord>(table.cards).subspan(table.GetSearchStart(l));
    return std::any_of(cards.begin(), cards.end(), predicate);
}

// The signed side of a switch: its side times its direction.
std::int32_t SignedSide(const SwitchCardRecord& card)
{
    // Zero as soon as either factor is zero. A side of 1 with a direction of -1 gives -1, the same
    // as a side of -1 with a direction of 1.
    return card.GetSide() * card.GetDirection();
}
} // namespace

VWayCoord VSituationOverstepLookups::GetWayCoord(double coord) const
{
    return situation.GetWayCoord(coord);
}

VSpeeds VSituationOverstepLookups::GetSpeeds(double coord) const
{
    return situation.GetSpeeds(coord);
}

VSpeeds VSituationOverstepLookups::GetTempSpeeds(double coord) const
{
    return situation.GetTempSpeeds(coord);
}

// Makes the same call as GetSpeeds, so an override shows up here too.
VSpeeds VSituationOverstepLookups::GetAprioriSpeeds(double coord) const
{
    // The situation's speeds are the override when one is set, else the a-priori speeds there.
    return situation.GetSpeeds(coord);
}

VSpeeds VSituationOverstepLookups::GetPlanElementSpeeds(double coord) const
{
    // Works in two steps: the coordinate selects its plan segment, then both ends of that segment
    // go to GetSpeedsTable. The answer therefore covers the whole segment and not just the place
    // asked about.
    return GetSpeedsTable(situation.GetPlanSegmentRange(coord));
}

std::wstring VSituationOverstepLookups::GetCarNumber() const
{
    return situation.GetCarNumber();
}

std::wstring VSituationOverstepLookups::GetPchName(double coord) const
{
    return situation.GetPchName(coord);
}

std::wstring VSituationOverstepLookups::GetPchText(double coord) const
{
    return situation.GetPchText(coord);
}

std::wstring VSituationOverstepLookups::GetPchNum(double coord) const
{
    return situation.GetPchNum(coord);
}

std::wstring VSituationOverstepLookups::GetDirectionCode() const
{
    return situation.GetDirectionCode();
}

std::wstring VSituationOverstepLookups::GetWayName() const
{
    return situation.GetAprinfo().wayName;
}

bool VSituationOverstepLookups::IsOnArtificialStructure(double coord) const
{
    return situation.IsOnLongBridgeOrTunnel(coord);
}

double VSituationOverstepLookups::GetPlanRadius(double coord) const
{
    return situation.GetPlanRadius(coord);
}

double VSituationOverstepLookups::GetLevelZeroLine(double coord) const
{
    // Takes the rounded level, so it suits comparison with other rounded values rather than
    // further exact arithmetic.
    return situation.GetLevelRounded(coord);
}

VLineEquation VSituationOverstepLookups::GetPlanZeroLinePoint(double coord) const
{
    return situation.GetPlanSegmentLine(coord);
}

VLineEquation VSituationOverstepLookups::GetZeroLineBPoint(double coord) const
{
    return situation.GetLevelSegmentLine(coord);
}

std::int32_t VSituationOverstepLookups::GetCurveSide(double coord) const
{
    return situation.GetCurveSide(coord);
}

std::wstring VSituationOverstepLookups::GetPchCode(double coord) const
{
    const auto& distances = situation.GetAprinfo().pchList;
    const std::int64_t index = distances.FindIndex(coord);
    // A negative index means that no record was found and gives an empty string. The test has to
    // come before the cast, because -1 turned into size_t would become a huge index.
    return index < 0 ? std::wstring() : distances.GetRecords()[static_cast<std::size_t>(index)].pchCode;
}

int VSituationOverstepLookups::GetRideTimeMonth() const
{
    // A start time of 0 stands for no time and gives 0. Without this test it would be converted
    // like any other time_t and yield the month of the epoch. GetRideDateMonth reads the ride date
    // instead and has no such case.
    if (situation.GetStartTime() == 0)
        return 0;
    return VDateTime::FromTimeT(situation.GetStartTime()).month;
}

int VSituationOverstepLookups::GetRideDateMonth() const
{
    return situation.GetRideDate().month;
}

bool VSituationOverstepLookups::GetWobFlag(double coord, std::int32_t side) const
{
    return situation.GetWobFlag(coord, side);
}

bool VSituationOverstepLookups::HasRideMarkNear(double coord) const
{
    // The mark looked for is a switch point near the coordinate.
    return situation.IsNearSwitchPoint(coord);
}

bool VSituationOverstepLookups::HasSwitchOnSide(const zel::interval<double>& range, std::int32_t side) const
{
    return AnyCardFrom(situation, range.left,
                       [&](const SwitchCardRecord& card) {
                           // A card counts when its signed side is neither zero nor opposite to
                           // the one asked for. For side 1, a signed side of 1 passes while -1 and
                           // 0 fail; for side 0, every nonzero signed side passes. The working
                           // range must also overlap the range.
                           return SignedSide(card) != 0 && SignedSide(card) != -side &&
                                  IntervalsOverlap(card.GetWorkingRange(), range);
                       });
}

bool VSituationOverstepLookups::HasSwitchOffSide(const zel::interval<double>& range, std::int32_t side) const
{
    return AnyCardFrom(situation, range.left,
                       [&](const SwitchCardRecord& card) {
                           // Cards without a side count whatever side is asked for, next to those
                           // on the opposite one: for side 1, a signed side of -1 passes and 1
                           // fails. No single card passes both this test and that of
                           // HasSwitchOnSide for the same side, yet both methods can return true
                           // when the range overlaps several cards.
                           return (card.GetSide() == 0 || SignedSide(card) == -side) &&
                                  IntervalsOverlap(card.GetWorkingRange(), range);
                       });
}

bool VSituationOverstepLookups::HasOppositeSwitchPointIn(const zel::interval<double>& range, std::int32_t side) const
{
    return AnyCardFrom(situation, range.left,
                       [&](const SwitchCardRecord& card) {
                           // Stricter than HasSwitchOffSide: the corrected switch point itself
                           // must lie in the range, overlap of the working range is not enough,
                           // and a card without a side does not match side 1 or -1.
                           return SignedSide(card) == -side &&
                                  range.contains(card.GetCorrectedPoint(SWITCH_POINT_KIND));
                       });
}

double VSituationOverstepLookups::GetWidenNorm(double coord) const
{
    return situation.GetWidenNorm(coord);
}

double VSituationOverstepLookups::GetNarrowNorm(double coord) const
{
    return situation.GetNarrowNorm(coord);
}

double VSituationOverstepLookups::GetCurveWearAllowance(double coord) const
{
    return situation.GetCurveWearNormRounded(coord);
}

bool VSituationOverstepLookups::HasConcreteSleeperGauge(double coord) const
{
    return situation.IsStandardGaugeOnSleeperKind(coord);
}

bool VSituationOverstepLookups::HasInsulatedJointNear(const zel::interval<double>& span) const
{
    return situation.IsNearInsulatedJoint(span);
}

bool VSituationOverstepLookups::HasSwitchOn(const zel::interval<double>& span) const
{
    // Only the found flag of the search is used, as in TouchesSwitchZone, so both give the same
    // answer for the same interval.
    return situation.FindSwitchIn(span).found;
}

bool VSituationOverstepLookups::HasExpansionJointNear(const zel::interval<double>& span) const
{
    return situation.IsNearChamJoint(span);
}

bool VSituationOverstepLookups::IsInStockRailZone(const zel::interval<double>& range) const
{
    return situation.HasSwitchFrontEndIn(range);
}

bool VSituationOverstepLookups::IsInFrogZone(const zel::interval<double>& range, std::int32_t side) const
{
    // A nonzero side is left to the situation's own test. Side 0 means that the side does not
    // matter: the scan below accepts the frog point of any card it visits, without looking at its
    // signed side.
    if (side != 0)
        return situation.HasFrogOnSideIn(range, side);
    return AnyCardFrom(situation, range.left,
                       [&](const SwitchCardRecord& card)
                       { return range.contains(card.GetCorrectedPoint(SWITCH_FROG_KIND)); });
}

std::int32_t VSituationOverstepLookups::GetWayClass(double coord) const
{
    // The a-priori list answers -1 where it holds nothing; an overstep keeps 0 there.
    return std::max(0, situation.GetWayClass(coord));
}

std::int32_t VSituationOverstepLookups::GetTestRunKind(double coord) const
{
    return situation.GetTempSpeedKind(coord);
}

std::int32_t VSituationOverstepLookups::GetTempRestrictionReason(double coord) const
{
    return situation.GetAprinfo().GetTempSpeedReason(coord);
}

bool VSituationOverstepLookups::IsEmptyTrainRule(double coord) const
{
    return situation.NeedsPrjRestriction(coord);
}

std::int32_t VSituationOverstepLookups::GetMovementDirection() const
{
    return situation.GetCoordDirection();
}

std::int32_t VSituationOverstepLookups::GetCarOrientation() const
{
    return situation.GetCarOrientation();
}

bool VSituationOverstepLookups::GetSubgradeDeformation(double coord) const
{
    // The flag is a number in the situation; any nonzero value counts as deformation.
    return situation.GetSubgradeFlag(coord) != 0;
}

std::uint64_t VSituationOverstepLookups::GetKmAndDivisionIndex(double coord) const
{
    return situation.GetKmAndDivisionIndex(coord);
}

double VSituationOverstepLookups::GetJointGapClass(double coord) const
{
    return situation.GetAprinfoGapClass(coord);
}

bool VSituationOverstepLookups::IsOnWeldedRail(double coord, std::int32_t side) const
{
    // The same call as GetWobFlag, so a change to that flag's meaning affects both lookups.
    return situation.GetWobFlag(coord, side);
}

double VSituationOverstepLookups::GetCheckSectionNominal(double coord, std::int32_t kind, bool deviation) const
{
    // The situation takes the kind before the coordinate, the reverse of this method. Both are
    // numbers that convert implicitly, so swapped arguments would still compile. The deviation
    // flag selects the second value of the check section.
    return deviation ? situation.GetCheckSectionSecondValue(kind, coord) : situation.GetCheckSectionValue(kind, coord);
}

VSpeeds VSituationOverstepLookups::GetSpeedsInRange(const zel::interval<double>& range) const
{
    return situation.GetSpeedsInRange(range.left, range.right);
}

VSpeeds VSituationOverstepLookups::GetSpeedsTable(const zel::interval<double>& range) const
{
    return situation.GetSpeedsTable(range.left, range.right);
}

std::int32_t VSituationOverstepLookups::GetPicketNumber(double coord) const
{
    return situation.GetPicket(coord).pk;
}

double VSituationOverstepLookups::GetPlanZeroLine(double coord) const
{
    return situation.GetPlanZeroLine(coord);
}

double VSituationOverstepLookups::GetPlanZeroLineRadius(double coord) const
{
    // The result is the rounded plan zero line; the radius of the plan comes from GetPlanRadius.
    return situation.GetPlanZeroLineRounded(coord);
}

double VSituationOverstepLookups::GetZeroLineB(double coord) const
{
    return situation.GetZeroLineB(coord);
}

VSpeeds VSituationOverstepLookups::GetPicketSpeeds(double coord) const
{
    return situation.GetPicketMinSpeeds(coord);
}

std::int32_t VSituationOverstepLookups::GetRailTypeCode(double coord) const
{
    return situation.GetRailType(coord);
}

bool VSituationOverstepLookups::TouchesSwitchZone(const zel::interval<double>& range) const
{
    // The zone of a switch is its working range, from the front to the rear end.
    return situation.FindSwitchIn(range).found;
}
