#pragma once

// The overstep lists that a ride data set computes from its derived and measured channels: loose fastenings
// (gauge difference in curves), rail cant of each rail, equivalent conicity, external wear and ballast shoulder
// of each rail, box filling, the check sections, summary acceleration, the comfort indicator, the plan
// irregularities and the horizontal accelerations they cause. None of them is stored in the ride file; each is
// computed once and kept until one of its sources is unloaded. With them the impulse oversteps of each rail and
// base, the kilometre statistics of the same signals, the PPR areas and the deviation statistics.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "calclib/dataset/VImpulseOverstep.h"
#include "calclib/dataset/VRailJaggyKm.h"
#include "calclib/signal/VBallast.h"
#include "calclib/signal/VCantingOverstepList.h"
#include "calclib/signal/VDiffWidthOverstepList.h"
#include "calclib/signal/VOverstepList.h"
#include "calclib/signal/VPrNgrAreas.h"

class VAprinfo;

// The a-priori lookups of the ballast computations, answered by the a-priori data, which must outlive them.
VBallastPlace MakeBallastPlace(const VAprinfo& aprinfo);

class VDataSet;
class VStatistics;

// Calls take(kind, absolute start, absolute end) for every element of the data set's PLAN_ELEM_LIST, in order.
void ForEachPlanElement(VDataSet& dataSet, const std::function<void(std::int32_t, double, double)>& take);

// Empties both statistics lists.
void UnloadStatistics(VStatistics& statistics);

struct VDataSetOversteps
{
    // Out of line: the statistics are complete only where the plan element kinds are not declared too.
    VDataSetOversteps();
    ~VDataSetOversteps();
    VDataSetOversteps(const VDataSetOversteps&) = delete;
    VDataSetOversteps& operator=(const VDataSetOversteps&) = delete;

    VDiffWidthOverstepList diffWidth;
    VCantingOverstepList cantingLeft{-1};
    VCantingOverstepList cantingRight{1};
    VOverstepList equivalentConicity;
    VSideOverstepList extWearLeft{-1};
    VSideOverstepList extWearRight{1};
    VSideOverstepList ballastArmLeft{-1};
    VSideOverstepList ballastArmRight{1};
    VOverstepList ballastDepth;
    VOverstepList controlSection;
    VOverstepList summaryAcceleration;
    VOverstepList comfort;
    // JAGGY_PLAN_OVERSTEP and ACCELERATION_HORIZONTAL_OVERSTEP.
    VOverstepList jaggyPlan;
    VOverstepList accelerationHorizontal;
    // IMPULSE_LEFT_OVERSTEP02 to IMPULSE_RIGHT_OVERSTEP15 in code order: left and right of each base.
    std::vector<VImpulseOverstepList> impulse{{-1, IMPULSE_BASE_02}, {1, IMPULSE_BASE_02},  {-1, IMPULSE_BASE_07},
                                              {1, IMPULSE_BASE_07},  {-1, IMPULSE_BASE_10}, {1, IMPULSE_BASE_10},
                                              {-1, IMPULSE_BASE_15}, {1, IMPULSE_BASE_15}};
    // RAIL_JAGGY_KM_LIST.
    VRailJaggyKmList railJaggy;
    // PR_NGR_AREAS.
    VPrNgrAreas prNgrAreas;
    // STATISTICS: the picket and kilometre lists.
    std::unique_ptr<VStatistics> statistics;

    // The list of an overstep code of those above; nullptr for any other code.
    VOverstepList* Find(std::int32_t code);
    // The same; VSimpleException for any other code.
    VOverstepList& Get(std::int32_t code);
    // Puts the list of the code back as a new data set has it; false for a code of no list here.
    bool Reset(std::int32_t code);
};
