#pragma once

// The runs of rail cant (подуклонка) outside the allowed range on one rail (CANTING_LEFT/RIGHT_OVERSTEPS) with the
// check of the cant measured on switches, and the runs of high equivalent conicity (EQUIVALENT_CONICITY_OVERSTEP).

#include <cstdint>
#include <functional>

#include "calclib/signal/VOverstepList.h"
#include "calclib/signal/VPoint.h"

class VOverstepSituation;

// The a-priori lookups of the cant search.
struct VCantingPlace
{
    // |level| of the passport curve at the coordinate, mm; 0 outside curves.
    std::function<double(double)> passportLevelAt;
    // The side code of the a-priori curve record at the coordinate.
    std::function<std::int32_t(double)> curveSideAt;
    // The point of the index lies inside an exit to a side track.
    std::function<bool(std::uint64_t)> onSidewayAt;
};

class VCantingOverstepList : public VSideOverstepList
{
public:
    using VSideOverstepList::VSideOverstepList;
    // The valid points of the cant runs that lie on switches, in the order found.
    VPointSequence switch_points;
};

// The switch check: the P² median of the switch points' values (slope × 100) divided by 100. Its magnitude is at
// most 0.01 when the cant on switches is in norm.
double SwitchCantMedian(const VPointSequence& points);

// Puts the rail's cant points (pointAt, 0 .. count - 1) that are valid and not on a side-track exit with a
// VCantingCondition; the search is closed at the end of the data. A run spanning more than 4 m without a corrupt
// point gives its points to switch_points when a switch lies on it, else a VCantingOverstep. The switch check is
// logged when switch points were found. Sets the loaded flag; true at once when loaded.
bool LoadCantingOversteps(VCantingOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                          const VCantingPlace& place, const VOverstepSituation& situation);

// The runs of EQUIVALENT_CONICITY points (pointAt, 0 .. count - 1) inside track-distance sections (hasPchAt) above
// EQUIVALENT_CONICITY_THRESHOLD that span more than EQUIVALENT_CONICITY_LENGTH without a corrupt point, including
// one open at the end of the data. The calculation options must have been initialised. Sets the loaded flag; true
// at once when loaded.
bool LoadEquivalentConicity(VOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                            const std::function<bool(double)>& hasPchAt, const VOverstepSituation& situation);
