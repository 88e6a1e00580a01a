#pragma once

// The few figures of a marked curve that only the curve rows of the repair estimate read: the ruling train
// categories, the change of the unbalanced acceleration where the plan and level marks lie farthest apart, the
// permitted speeds along the curve and the greatest wear overstep over a stretch of it. Parts are the circular parts
// of the curve (-1 the whole curve), as for the statistics of VCurve.

#include <array>
#include <cstdint>
#include <span>

#include "baselib/types/VSpeeds.h"
#include "calclib/situation/VCurveResults.h"

class VCurve;
class VDataSet;

// The train categories of the passenger trains and of the freight trains, as the estimate groups them.
inline constexpr std::array<VSpeedCategory, 9> EstimatePassengerCategories{0, 4, 5, 6, 7, 8, 9, 10, 13};
inline constexpr std::array<VSpeedCategory, 3> EstimateFreightCategories{1, 11, 12};

// The lower of two speeds, a given one winning over one not given; a on a tie.
VSpeed MinSpeed(VSpeed a, VSpeed b);

// Of the categories, the one whose speed areas over the whole curve give the greatest speed; the earlier one on a
// tie, 0 when none of them has a speed there.
VSpeedCategory GetMaxSpeedCategory(VDataSet& dataSet, const VCurve& curve, std::span<const VSpeedCategory> categories);

// Of the four points of the part (start and end of the circle and of its transitions), the one whose plan mark lies
// farthest from its level mark (the first of equal distances): the unbalanced acceleration of the category at the
// plan mark minus that at the level mark, m/s² rounded to 0.01.
double GetAnpAtMaxMarkShift(VDataSet& dataSet, const VCurve& curve, VSpeedCategory category, std::int64_t part);

// The speed areas of the part for the category, each with the least of the speeds that the unbalanced acceleration
// (Vкр), its rate of change (Vиз) and the level ramp (Vпр, the second ramp condition when rprRamp) admit in the area
// of the same position. std::out_of_range when one of those lists has fewer areas.
VCurveSpeedAreas GetAllowedSpeedAreas(VDataSet& dataSet, const VCurve& curve, VSpeedCategory category, bool rprRamp,
                                      std::int64_t part);

// The greatest value of the curve's wear oversteps whose coordinate lies in [from, to), the first of equal ones; 0
// when there is none or the ride has no wear.
double GetMaxWearOverstepValue(VDataSet& dataSet, const VCurve& curve, double from, double to);

// The speed of the first area; std::out_of_range for a list without areas.
std::int64_t FirstAreaSpeed(const VCurveSpeedAreas& areas);
