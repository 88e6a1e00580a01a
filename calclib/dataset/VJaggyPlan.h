#pragma once

// Plan irregularities of a ride: the short-wave deviations in plan left after the curves and straights of the
// plan elements are taken out (JAGGY_PLAN, mm), the horizontal acceleration they cause at the permitted speed
// (JAGGY_ACCELERATION_HORIZONTAL, m/s²), the half-waves of the irregularities beyond the norms of their speed
// (JAGGY_PLAN_OVERSTEP) and the runs of excessive acceleration (ACCELERATION_HORIZONTAL_OVERSTEP). All of them
// are computed on demand by the data set and never stored in the ride file.

#include <cstdint>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VOverstepList.h"

class VAprinfo;
class VDataSet;
class VPlanElemList;

inline constexpr std::uint32_t JAGGY_PLAN_OVERSTEP_TYPE = 10013;

// JAGGY_PLAN: 10 × the plan offset's deviation from its mean over a speed-dependent window; 0 and corrupt where
// the window meets a curve (unless JAGGY_PLAN_ON_CURVES is "Да"), an incomplete curve or an exit to a side track.
class VJaggyPlan : public VParameter
{
public:
    std::wstring GetText() const override { return text; }
    // True at once when loaded; false, without a status text, when PLAN_OFFSET or ABS_COORD is not loaded.
    // Raises the "not initialised" error of the detection options when they were never filled, before the
    // series is touched.
    bool Load(VDataSet& dataSet);

    std::wstring text;
};

// JAGGY_ACCELERATION_HORIZONTAL: the second difference of the irregularities over ACCELERATION_DERIVATE_BASE
// times the square of the greatest passport speed; 0 and corrupt where the irregularities have a corrupt point
// within the base.
class VAccelerationHorizontal : public VParameter
{
public:
    // True at once when loaded; false, without a status text, when JAGGY_PLAN or ABS_COORD is not loaded.
    bool Load(VDataSet& dataSet);
};

// A half-wave of the plan irregularities of degree 1 ("В") or 2 ("П").
class VJaggyPlanOverstep : public VBasicOverstep
{
public:
    // Start, end and coordinate absolute; the way coordinate of the coordinate; value and both extremes the
    // signed amplitude (mm); ramp the steepest slope over the half-wave (mm/m). The comments "[мост]",
    // "[стрелка]" and "[станция]" are added, in that order, when the passport has one at the rounded start,
    // coordinate or end.
    VJaggyPlanOverstep(double start, double end, double coordinate, double amplitude, double ramp, std::int32_t degree,
                       const VAprinfo& aprinfo);

    // "В" for degree 1, "П" for degree 2, else empty.
    std::wstring GetDegreeText() const override;
    // The degree letter and the comments joined by blanks, with one blank between.
    std::wstring GetDescription() const override;
    std::int32_t GetJaggyDegree() const { return jaggyDegree; }
    double GetRamp() const { return ramp; }
    bool IsOnBridge() const { return onBridge; }
    bool IsAtStation() const { return atStation; }

private:
    std::int32_t jaggyDegree = 0;
    double ramp = 0;
    bool onBridge = false;
    bool atStation = false;
    // The switch flag is the base's.
};

// The degree of a half-wave of the amplitude magnitude (mm) and length (m) at the speed (km/h, -1 unset): 1 or
// 2, 0 when the half-wave is within the norms or the speed has none.
std::int32_t GetJaggyPlanDegree(std::int32_t speed, double length, double amplitude);

// Appends an overstep of the half-wave when the speed at its middle gives it a degree; a length that is not a
// finite non-negative number or an amplitude that is not finite gives none.
void AddJaggyPlanOverstep(VOverstepList& list, double start, double end, double coordinate, double amplitude,
                          double ramp, const VAprinfo& aprinfo);

// Cuts the irregularities (loaded, with ABS_COORD and COURSE) into half-waves at their sign changes and rates
// every half-wave along which the course turns by less than 20 angular minutes. The half-wave still open at the
// last frame ends there and is rated as well.
void FindJaggyPlanOversteps(VOverstepList& list, VDataSet& dataSet);

// Runs the accelerations (loaded, with ABS_COORD) through an excess finder under the horizontal-acceleration
// condition of the passport speeds: a frame in a curve, an incomplete curve or an exit to a side track of the
// plan elements closes the current run; a run longer than ACCELERATION_LENGTH becomes an overstep. The run
// still open at the last frame ends there and counts as well.
void FindAccelerationHorizontalOversteps(VOverstepList& list, VDataSet& dataSet, const VPlanElemList& elements);
