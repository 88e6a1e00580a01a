#pragma once

// Impulse oversteps: short, sharp irregularities of the rail running surface, found as runs of frames where the
// short-irregularity amplitude of one rail on one measuring base exceeds the threshold for the local speed, away
// from switches and from joints other than welded ones. With them, the impulse norm table (thresholds and counted
// bands by base and speed band).

#include <cstdint>
#include <functional>

#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VOverstepList.h"

class VAprinfo;
class VOverstepSituation;

// Measuring bases: 0.2, 0.7, 1.0 and 1.5 m.
inline constexpr std::int32_t IMPULSE_BASE_02 = 2;
inline constexpr std::int32_t IMPULSE_BASE_07 = 7;
inline constexpr std::int32_t IMPULSE_BASE_10 = 10;
inline constexpr std::int32_t IMPULSE_BASE_15 = 15;

struct VImpulseNormRow
{
    zel::interval<double> values;
    VSpeedBand speeds;
    std::int32_t base;
};

// The value band of the first norm row of the base whose speed band holds the speed; the empty band (both bounds
// 0, both open) when no row does. Its upper bound is the threshold of the base.
zel::interval<double> FindImpulseNorm(std::int32_t base, VSpeed speed);

// The value is above the threshold of the base at the speed (IMPULSE_THRESHOLD10 for base 10).
class VImpulseCondition : public VOverstepCondition
{
public:
    VImpulseCondition(std::int32_t base, VSpeed speed) : base(base), speed(speed) {}
    bool Test(double value, double length) const override;

private:
    std::int32_t base;
    VSpeed speed;
};

class VImpulseOverstep : public VBasicOverstep
{
public:
    VImpulseOverstep(const VPointSequence& excess, std::int32_t side, bool welded, std::int32_t base,
                     const VOverstepSituation& situation);
    // The group of extra oversteps.
    int GetGroup() const override;
    std::int32_t GetBase() const { return base; }

private:
    std::int32_t base;
};

// The joint tests of the joints of a ride at a coordinate: any joint, and a welded joint on a side.
struct VImpulseJoints
{
    std::function<bool(double)> hasJointNear;
    std::function<bool(double, std::int32_t)> hasWeldedJointNear;
};

// The oversteps of one rail on one base; loaded once computed, and never computed again.
class VImpulseOverstepList : public VSideOverstepList
{
public:
    VImpulseOverstepList(std::int32_t side, std::int32_t base) : VSideOverstepList(side), base(base) {}
    std::int32_t base;
};

// The signal of the list's rail and base read by the base-10 detection, chosen by IMPULSE_SOURCE and
// IMPULSE_RANGE10_SOURCE; the calculation options must have been initialised.
std::int32_t ImpulseSignalCode(std::int32_t side);

// Only base 10 is detected; the lists of the other bases stay empty. The signal's points (pointAt, 0 .. count - 1,
// values rounded to one decimal) that are valid and not on a side-track exit are put with a VImpulseCondition of
// the greatest a-priori speed; every run (the last one included) without a corrupt point whose middle is neither on
// a switch nor near a joint other than a welded one of the list's side becomes an overstep. Sets the loaded flag.
void DetectImpulseOversteps(VImpulseOverstepList& list, std::uint64_t count, const VPointAt& pointAt,
                            const VAprinfo& aprinfo, const VImpulseJoints& joints, const VOverstepSituation& situation);
