#pragma once

// The express oversteps of a ride: gauge widening and narrowing, side wear and rail gaps past the fixed thresholds of
// the detection options, reported to the crew at once and without degree or speed restriction.
//
// Each is placed on its points as the standard oversteps are, then its coordinates are checked against the
// process-wide way-marker correction (under its mutex): with deviations held the start, the end and the coordinate
// are all corrected, so the place, its way coordinate and its speeds are those of the corrected track; without them
// the overstep keeps the measured coordinates and carries the comment "неточная координата".

#include <cstdint>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/signal/VExcess.h"

class VOverstepSituation;

inline constexpr std::uint32_t EXPRESS_WIDEN_TYPE = 1;
inline constexpr std::uint32_t EXPRESS_NARROW_TYPE = 2;
inline constexpr std::uint32_t EXPRESS_WEAR_LEFT_TYPE = 33;
inline constexpr std::uint32_t EXPRESS_WEAR_RIGHT_TYPE = 34;
inline constexpr std::uint32_t EXPRESS_WEAR_OTHER_TYPE = 4;
inline constexpr std::uint32_t EXPRESS_ZAZOR_LEFT_TYPE = 21;
inline constexpr std::uint32_t EXPRESS_ZAZOR_RIGHT_TYPE = 22;

// The common placement of the four families.
class VExpressOverstep : public VBasicOverstep
{
public:
    // Express oversteps restrict no speed.
    std::wstring GetRestrictionSpeedsText() const override { return std::wstring(); }

protected:
    // Places the overstep on the points (at least one) and applies the coordinate check; degree 0, the situation's
    // speeds and modes at the coordinate, no restriction.
    void PlaceExpress(const VPointSequence& points, const VOverstepSituation& situation);
};

// Gauge above the widening threshold: value the greatest gauge, mm, rounded half up.
class VWidenExpress : public VExpressOverstep
{
public:
    VWidenExpress(const VExcess& excess, const VOverstepSituation& situation);
    int GetGroup() const override { return OVERSTEP_GROUP_EXPRESS_GAUGE; }
};

// Gauge below the narrowing threshold: value the smallest gauge, mm, rounded half up.
class VNarrowExpress : public VExpressOverstep
{
public:
    VNarrowExpress(const VExcess& excess, const VOverstepSituation& situation);
    int GetGroup() const override { return OVERSTEP_GROUP_EXPRESS_GAUGE; }
};

// Side wear above its threshold on one rail (-1 left, 1 right): value the greatest wear, mm, rounded half up.
class VWearExpress : public VExpressOverstep
{
public:
    VWearExpress(const VExcess& excess, std::int32_t wearSide, const VOverstepSituation& situation);
    int GetGroup() const override { return OVERSTEP_GROUP_EXPRESS_OTHER; }
};

// One rail gap above its threshold (-1 left, anything else right): a point with length 0, value the gap, mm, rounded
// half up.
class VZazorExpress : public VExpressOverstep
{
public:
    VZazorExpress(const VPoint& point, std::int32_t gapSide, const VOverstepSituation& situation);
    int GetGroup() const override { return OVERSTEP_GROUP_EXPRESS_OTHER; }
    std::wstring GetLengthText() const override { return std::wstring(); }
};
