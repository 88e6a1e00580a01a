#pragma once

// The lookups of the track situation that an overstep makes when it is placed: the standard construction takes
// its way coordinate and speeds from them, and AttachSituation copies the texts and flags of the place. The
// track situation of a ride implements them; tests implement them with fixed answers. Coordinates are absolute,
// in metres; every lookup answers 0, false, -1 or empty where the situation holds nothing.

#include <cstdint>
#include <string>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"

class VOverstepSituation
{
public:
    virtual ~VOverstepSituation() = default;

    virtual VWayCoord GetWayCoord(double coord) const = 0;
    virtual VSpeeds GetSpeeds(double coord) const = 0;
    virtual VSpeeds GetTempSpeeds(double coord) const = 0;
    // The override speed table when one is set, else the a-priori speeds at the coordinate.
    virtual VSpeeds GetAprioriSpeeds(double coord) const = 0;
    // The speed table over the plan element (zero-line segment) that holds the coordinate.
    virtual VSpeeds GetPlanElementSpeeds(double coord) const = 0;

    virtual std::wstring GetCarNumber() const = 0;
    // "Выход за пределы направления" outside the a-priori data.
    virtual std::wstring GetPchName(double coord) const = 0;
    // Code and name of the track distance; "Выход за пределы направления" outside the a-priori data.
    virtual std::wstring GetPchText(double coord) const = 0;
    virtual std::wstring GetPchNum(double coord) const = 0;
    virtual std::wstring GetDirectionCode() const = 0;
    virtual std::wstring GetWayName() const = 0;

    // A bridge or a tunnel of at least 25 m.
    virtual bool IsOnArtificialStructure(double coord) const = 0;
    // m; 50000 on straight track.
    virtual double GetPlanRadius(double coord) const = 0;
    // mm, rounded to the millimetre.
    virtual double GetLevelZeroLine(double coord) const = 0;
    // The pieces of the plan and of the level zero line at the coordinate, as lines evaluated by LineYAtX.
    virtual VLineEquation GetPlanZeroLinePoint(double coord) const = 0;
    virtual VLineEquation GetZeroLineBPoint(double coord) const = 0;
    // The reference rail: 0 outside the direction, -1 where the plan zero line is positive, 1 where it is
    // negative, else the reference rail of the a-priori data.
    virtual std::int32_t GetCurveSide(double coord) const = 0;
    // The track-distance code as text.
    virtual std::wstring GetPchCode(double coord) const = 0;
    // Months 1 to 12 of the ride time (set from the first frame) and of the ride date of the a-priori data; 0
    // when unknown.
    virtual int GetRideTimeMonth() const = 0;
    virtual int GetRideDateMonth() const = 0;
    // The hot-season flag of the rail (-1 left, 1 right) in its wob section; false for any other side.
    virtual bool GetWobFlag(double coord, std::int32_t side) const = 0;
    // A ride mark of a switch or an expansion device less than 20 m from the coordinate.
    virtual bool HasRideMarkNear(double coord) const = 0;
    // Switches whose extent overlaps the closed range: one whose signed side is neither 0 nor -side; one whose
    // side is 0 or whose signed side is -side.
    virtual bool HasSwitchOnSide(const zel::interval<double>& range, std::int32_t side) const = 0;
    virtual bool HasSwitchOffSide(const zel::interval<double>& range, std::int32_t side) const = 0;
    // A switch of signed side -side whose reference point lies in the closed range.
    virtual bool HasOppositeSwitchPointIn(const zel::interval<double>& range, std::int32_t side) const = 0;
    // Nominal gauges (mm) for widening and narrowing, and the curve's wear allowance (mm, 0 outside curves).
    virtual double GetWidenNorm(double coord) const = 0;
    virtual double GetNarrowNorm(double coord) const = 0;
    virtual double GetCurveWearAllowance(double coord) const = 0;
    // Reinforced-concrete sleepers on a 1520 mm passport gauge.
    virtual bool HasConcreteSleeperGauge(double coord) const = 0;
    // An insulated joint between the lower end minus 6 m and the upper end plus 6 m.
    virtual bool HasInsulatedJointNear(const zel::interval<double>& span) const = 0;
    virtual bool HasSwitchOn(const zel::interval<double>& span) const = 0;
    // An expansion device meets the span widened by 10 m at both ends.
    virtual bool HasExpansionJointNear(const zel::interval<double>& span) const = 0;
    // A switch's stock-rail point lies in the closed range.
    virtual bool IsInStockRailZone(const zel::interval<double>& range) const = 0;
    // A switch's frog point lies in the closed range and, for a side other than 0, the switch's signed side (its
    // side times its direction) is the opposite of the side.
    virtual bool IsInFrogZone(const zel::interval<double>& range, std::int32_t side) const = 0;
    // 0 when none.
    virtual std::int32_t GetWayClass(double coord) const = 0;
    // 1 to 4 for the temporary restriction reasons 9 to 12, else 0.
    virtual std::int32_t GetTestRunKind(double coord) const = 0;
    // 0 when no temporary restriction.
    virtual std::int32_t GetTempRestrictionReason(double coord) const = 0;
    virtual bool IsEmptyTrainRule(double coord) const = 0;
    // -1 or 1.
    virtual std::int32_t GetMovementDirection() const = 0;
    virtual std::int32_t GetCarOrientation() const = 0;
    virtual bool GetSubgradeDeformation(double coord) const = 0;
    // Km index in the low 32 bits, division index in the high 32 bits; all ones when not found.
    virtual std::uint64_t GetKmAndDivisionIndex(double coord) const = 0;

    // Lookups that only some families make. A situation that keeps none of their data answers as for a place
    // where nothing is recorded.
    // The a-priori class of the rail joints at the coordinate, mm; 36 when none is given.
    virtual double GetJointGapClass(double) const { return 36; }
    // The coordinate lies on a long welded rail string of the side (-1 left, 1 right).
    virtual bool IsOnWeldedRail(double, std::int32_t) const { return false; }
    // The nominal mean (deviation false) or standard deviation of the check section of the kind index (0 to 10,
    // ControlSectionKindIndex) that holds the coordinate; 0 when there is no such section or no value.
    virtual double GetCheckSectionNominal(double, std::int32_t, bool) const { return 0; }
    // The override speed table when one is set, else the lowest speed of each category over the a-priori speed
    // records of the range.
    virtual VSpeeds GetSpeedsInRange(const zel::interval<double>&) const { return VSpeeds(); }
    // The override speed table when one is set, else the lowest speed of each category among the a-priori speed
    // records that meet the range; a situation without its own table answers as GetSpeedsInRange.
    virtual VSpeeds GetSpeedsTable(const zel::interval<double>& range) const { return GetSpeedsInRange(range); }
    // The number of the a-priori picket that holds the coordinate; 0 outside the a-priori data.
    virtual std::int32_t GetPicketNumber(double) const { return 0; }
    // The value of the plan zero line.
    virtual double GetPlanZeroLine(double) const { return 0; }
    // The curve radius of the plan zero line, rounded to the metre; 50000 on straight track.
    virtual double GetPlanZeroLineRadius(double) const { return 50000; }
    // The second level zero line, mm: smoothed over 10 m on both sides, and interpolated on its segment.
    virtual double GetZeroLineB(double) const { return 0; }
    virtual double GetZeroLineBInterpolated(double) const { return 0; }
    // The kind of the segment of the first (A) or the second (B) level zero line at the coordinate: 0 outside
    // every segment, 1 constant at level 0, 2 a ramp with one end at level 0, 3 constant at a non-zero level,
    // 4 a ramp between two non-zero levels; and the length of that segment, m (0 outside).
    virtual std::int32_t GetZeroLineAKind(double) const { return 0; }
    virtual std::int32_t GetZeroLineBKind(double) const { return 0; }
    virtual double GetZeroLineASegmentLength(double) const { return 0; }
    virtual double GetZeroLineBSegmentLength(double) const { return 0; }
    // The rail-state, canting, gauge-check and group oversteps.
    // The lowest speed of each category over the picket that holds the coordinate.
    virtual VSpeeds GetPicketSpeeds(double coord) const = 0;
    // The rail type code of the a-priori data; 0 when none.
    virtual std::int32_t GetRailTypeCode(double coord) const = 0;
    // A switch zone meets the closed range.
    virtual bool TouchesSwitchZone(const zel::interval<double>& range) const = 0;
};
