/*
 * Lets code written against the overstep's lookup interface work on a ride's track situation
 * without knowing that class. Callers pass a coordinate or an interval, with a side where the test
 * tells sides apart, and get plain values back. The object holds nothing but its link to the
 * situation, so each answer is looked up anew at the time of the call.
 */
#pragma once

// The lookups that an overstep makes at its place, answered from the track situation of a ride and its a-priori
// data. The situation is referred to, not copied: it must outlive the lookups.

#include "calclib/overstep/VOverstepSituation.h"

// A forward declaration is enough because only a reference is held here; the source file includes
// the full class.
class VSituation;

// Copies of this object share one situation, and the reference member rules out assignment between
// them.
class VSituationOverstepLookups : public VOverstepSituation
{
public:
    // The const reference also accepts a temporary, which would be gone once the full expression
    // ends, so pass a situation that has its own lifetime.
    explicit VSituationOverstepLookups(const VSituation& situation) : situation(situation) {}

    VWayCoord GetWayCoord(double coord) const override;
    VSpeeds GetSpeeds(double coord) const override;
    VSpeeds GetTempSpeeds(double coord) const override;
    VSpeeds GetAprioriSpeeds(double coord) const override;
    VSpeeds GetPlanElementSpeeds(double coord) const override;

    std::wstring GetCarNumber() const override;
    std::wstring GetPchName(double coord) const override;
    std::wstring GetPchText(double coord) const override;
    std::wstring GetPchNum(double coord) const override;
    std::wstring GetDirectionCode() const override;
    std::wstring GetWayName() const override;

    bool IsOnArtificialStructure(double coord) const override;
    double GetPlanRadius(double coord) const override;
    double GetLevelZeroLine(double coord) const override;
    VLineEquation GetPlanZeroLinePoint(double coord) const override;
    VLineEquation GetZeroLineBPoint(double coord) const override;
    std::int32_t GetCurveSide(double coord) const override;
    // Empty when the a-priori list has no record for the coordinate.
    std::wstring GetPchCode(double coord) const override;
    // Gives 0 when the ride has no start time, so callers must not use the result as a month index
    // without checking it.
    int GetRideTimeMonth() const override;
    int GetRideDateMonth() const override;
    bool GetWobFlag(double coord, std::int32_t side) const override;
    bool HasRideMarkNear(double coord) const override;
    // The side is compared with the card's side times its direction, not with its side alone. This
    // holds for the next two tests as well.
    bool HasSwitchOnSide(const zel::interval<double>& range, std::int32_t side) const override;
    bool HasSwitchOffSide(const zel::interval<double>& range, std::int32_t side) const override;
    bool HasOppositeSwitchPointIn(const zel::interval<double>& range, std::int32_t side) const override;
    double GetWidenNorm(double coord) const override;
    double GetNarrowNorm(double coord) const override;
    double GetCurveWearAllowance(double coord) const override;
    bool HasConcreteSleeperGauge(double coord) const override;
    bool HasInsulatedJointNear(const zel::interval<double>& span) const override;
    bool HasSwitchOn(const zel::interval<double>& span) const override;
    bool HasExpansionJointNear(const zel::interval<double>& span) const override;
    bool IsInStockRailZone(const zel::interval<double>& range) const override;
    // Side 0 asks about a frog on whichever side.
    bool IsInFrogZone(const zel::interval<double>& range, std::int32_t side) const override;
    // Never negative: an answer of -1 from the situation becomes 0, so 0 may also mean that
    // nothing is known there.
    std::int32_t GetWayClass(double coord) const override;
    std::int32_t GetTestRunKind(double coord) const override;
    std::int32_t GetTempRestrictionReason(double coord) const override;
    bool IsEmptyTrainRule(double coord) const override;
    std::int32_t GetMovementDirection() const override;
    std::int32_t GetCarOrientation() const override;
    bool GetSubgradeDeformation(double coord) const override;
    std::uint64_t GetKmAndDivisionIndex(double coord) const override;

    double GetJointGapClass(double coord) const override;
    bool IsOnWeldedRail(double coord, std::int32_t side) const override;
    double GetCheckSectionNominal(double coord, std::int32_t kind, bool deviation) const override;
    VSpeeds GetSpeedsInRange(const zel::interval<double>& range) const override;
    VSpeeds GetSpeedsTable(const zel::interval<double>& range) const override;
    std::int32_t GetPicketNumber(double coord) const override;
    double GetPlanZeroLine(double coord) const override;
    double GetPlanZeroLineRadius(double coord) const override;
    double GetZeroLineB(double coord) const override;
    VSpeeds GetPicketSpeeds(double coord) const override;
    std::int32_t GetRailTypeCode(double coord) const override;
    bool TouchesSwitchZone(const zel::interval<double>& range) const override;

private:
    // Bound once in the constructor and never changed to another object. Access is const only, so
    // the lookups cannot alter the situation through its non-const methods.
    const VSituation& situation;
};
