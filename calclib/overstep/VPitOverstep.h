#pragma once

// Pits (просадки): vertical irregularities of one rail. The detector tries the degrees 4 down to 0 with
// VPitCondition and builds a VPitOverstep with the first that holds; the overstep then works out its restriction,
// closeness to the next degree, comments and penalty points.

#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"

inline constexpr std::uint32_t PIT_LEFT_TYPE = 5;
inline constexpr std::uint32_t PIT_RIGHT_TYPE = 6;
// On an artificial structure and restricted by the bridge speed limit ("м").
inline constexpr std::uint32_t OVERSTEP_MARK_ARTIFICIAL_STRUCTURE = 0x1000000;
// At an insulated joint ("ис").
inline constexpr std::uint32_t OVERSTEP_MARK_INSULATED_JOINT = 0x2000000;

// The pit band of the degree for the speeds. Value in mm, rounded by RoundOverstepValue; length in m.
class VPitCondition : public VOverstepCondition
{
public:
    VPitCondition(VDegree degree, const VSpeeds& speeds) : degree(degree), speeds(speeds) {}
    bool Test(double value, double length) const override;

private:
    VDegree degree;
    VSpeeds speeds;
};

// The highest degree, 4 down to 0, whose VPitCondition holds the value and length; -1 when none does.
VDegree PitDegree(const VSpeeds& speeds, double value, double length);

// The insulated-joint pit band of the degree (3 or 4); the length is not used.
class VInsulatedJointPitCondition : public VOverstepCondition
{
public:
    VInsulatedJointPitCondition(VDegree degree, const VSpeeds& speeds) : degree(degree), speeds(speeds) {}
    bool Test(double value, double length) const override;

private:
    VDegree degree;
    VSpeeds speeds;
};

// A pit deeper than 30 mm keeps lowering a running-in restriction.
class VPitConditionTestRun : public VOverstepCondition
{
public:
    bool Test(double value, double length) const override;
};

// The temporary-restriction reasons under which a running-in restriction applies outside ЦП-617.
bool IsTestRunReason(std::int32_t reason);

class VPitOverstep : public VBasicOverstep
{
public:
    // value: the wave's amplitude rounded by RoundOverstepValue, mm; length: the wave's length rounded to the metre,
    // at least 1; side -1 left, 1 right; degree the detector's, 0 to 4.
    VPitOverstep(const VWave& wave, double value, double length, std::int32_t side, std::size_t degree,
                 const VOverstepSituation& situation);

    int GetGroup() const override;
    int GetPenalty() const override;
    // Only another pit; a pit whose wave slopes the same way counts within 1 m, one sloping the other way within
    // the distance.
    bool IsWithin(const VBasicOverstep& other, double distance) const override;
    bool IsShown() const override;
    bool IsShownInReport() const override;

    bool IsInStockRailZone() const { return stockRailZone; }
    bool IsInFrogZone() const { return frogZone; }
    // Units of the value per metre.
    double GetSlope() const { return slope; }

private:
    void ApplyRulesCP617();
    void ApplyRulesOther(const VOverstepSituation& situation);

    double slope = 0;
};

// The pit of the complex evaluation of rail joints: position and amplitude only.
class VPitExpressOverstep : public VBasicOverstep
{
public:
    VPitExpressOverstep(const VWave& wave, std::int32_t side, const VOverstepSituation& situation);
    VPitExpressOverstep(double coordinate, std::int32_t side, const VOverstepSituation& situation);

    int GetGroup() const override;
};
