#pragma once

// Every lookup the detectors make, answered from the track situation of a ride: the lookups of an overstep at
// its place, the wave and gap checks' switch and zero-line questions, the gauge and level detectors' norms and
// switch zones, and the curve checks' zero-line sides and kinds. The situation is referred to, not copied: it
// must outlive the lookups.

#include "calclib/detectors/VCurveSituation.h"
#include "calclib/detectors/VDetectorSituation.h"
#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/situation/VSituationOverstepLookups.h"

class VRideDetectorSituation : public VSituationOverstepLookups,
                               public VDetectorSituation,
                               public VGaugeSituation,
                               public VCurveSituation
{
public:
    explicit VRideDetectorSituation(const VSituation& situation);

    // The zero-line lookups the ride's level oversteps make: zero line A is the level line of the a-priori
    // curves, zero line B the measured one.
    double GetZeroLineBInterpolated(double coord) const override;
    std::int32_t GetZeroLineAKind(double coord) const override;
    std::int32_t GetZeroLineBKind(double coord) const override;
    double GetZeroLineASegmentLength(double coord) const override;
    double GetZeroLineBSegmentLength(double coord) const override;

    std::size_t CountPlanZeroLinePoints(const zel::interval<double>& range) const override;
    std::size_t CountLevelZeroLinePoints(const zel::interval<double>& range) const override;
    bool FindSwitchZoneA(const zel::interval<double>& range, std::int32_t side) const override;
    bool FindSwitchZoneB(const zel::interval<double>& range, std::int32_t side) const override;
    bool IsSwitchMark(const zel::interval<double>& range) const override;
    bool HasSwitchNear(const zel::interval<double>& range, std::int32_t side) const override;
    std::uint64_t GetKmIndex(double coord) const override;

    double GetWidthNormRounded(double coord) const override;
    bool IsOffSwitchZone(double coord) const override;
    bool IsRangeOffSwitchZone(const zel::interval<double>& range) const override;
    int GetPlanElementKindA(double coord) const override;
    int GetPlanElementKind(double coord) const override;
    double GetZeroLineA(double coord) const override;
    bool IsOnUncorrectedSwitch(double coord) const override;
    bool IsOnSwitch(double coord) const override;
    int GetPlanSide(double coord) const override;
    std::int32_t GetAprinfoWearClass(double coord) const override;

    std::int32_t GetCurvePlanSide(double coord) const override;
    std::int32_t GetCurveLevelSide(double coord) const override;
    std::int32_t GetCurvePlanKind(double coord) const override;
    std::int32_t GetCurveLevelKind(double coord) const override;
    std::set<VSpeedCategory> GetCurveSpeedCategories(double a, double b) const override;

private:
    const VSituation& ride;
};
