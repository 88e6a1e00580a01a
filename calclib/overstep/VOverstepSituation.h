#pragma once

// The lookups of the track situation that an overstep makes when it is placed: the standard construction takes
// its way coordinate and speeds from them, and AttachSituation copies the texts and flags of the place. The
// track situation of a ride implements them; tests implement them with fixed answers. Coordinates are absolute,
// in metres; every lookup answers 0, false, -1 or empty where the situation holds nothing.

#include <cstdint>
#include <string>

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

    // The rail-state, canting, gauge-check and group oversteps.
    // The lowest speed of each category over the picket that holds the coordinate.
    virtual VSpeeds GetPicketSpeeds(double coord) const = 0;
    // The rail type code of the a-priori data; 0 when none.
    virtual std::int32_t GetRailTypeCode(double coord) const = 0;
    // The curve radius of the plan zero line, rounded to the metre; 50000 on straight track.
    virtual double GetPlanZeroLineRadius(double coord) const = 0;
    // mm: the elevation of the outer rail by the level zero line.
    virtual double GetZeroLineB(double coord) const = 0;
    // 0 outside curves, else -1 or 1.
    virtual std::int32_t GetCurveSide(double coord) const = 0;
    // A switch zone meets the closed range.
    virtual bool TouchesSwitchZone(const zel::interval<double>& range) const = 0;
    // The override speed table when one is set, else the lowest speed of each category over the a-priori speed
    // records of the range.
    virtual VSpeeds GetSpeedsInRange(const zel::interval<double>& range) const = 0;
};
