#pragma once

// Distortions (перекосы): changes of the cross level over a short base. The detector tries the degrees 4 down to
// 0 with VDistortionCondition and builds a VDistortionOverstep with the first that holds. A distortion belongs to
// the track, not to a rail: it has no side.

#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"

inline constexpr std::uint32_t DISTORTION_TYPE = 11;
// The freight speed restricted to 60 km/h by the short-distortion rule ("гр").
inline constexpr std::uint32_t OVERSTEP_MARK_SHORT_DISTORTION = 0x4000000;

// The distortion band of the degree for the speeds. Value in mm, rounded by RoundOverstepValue; length in m.
class VDistortionCondition : public VOverstepCondition
{
public:
    VDistortionCondition(VDegree degree, const VSpeeds& speeds) : degree(degree), speeds(speeds) {}
    bool Test(double value, double length) const override;

private:
    VDegree degree;
    VSpeeds speeds;
};

// The highest degree, 4 down to 1, whose VDistortionCondition holds the value and length; -1 when none does.
VDegree DistortionDegree(const VSpeeds& speeds, double value, double length);

// Whether a distortion keeps lowering a running-in restriction at the speeds; the length is not used.
class VDistortionConditionTestRun : public VOverstepCondition
{
public:
    VDistortionConditionTestRun(const VSpeeds& speeds, std::int32_t testRunKind)
        : speeds(speeds), testRunKind(testRunKind)
    {
    }
    bool Test(double value, double length) const override;

private:
    VSpeeds speeds;
    std::int32_t testRunKind;
};

class VDistortionOverstep : public VBasicOverstep
{
public:
    // value and length as the detector worked them out (mm, m); degree 0 to 4.
    VDistortionOverstep(const VWave& wave, double value, double length, std::size_t degree,
                        const VOverstepSituation& situation);

    int GetGroup() const override;
    int GetPenalty() const override;
    // Only another distortion; one whose wave slopes the same way against the level zero line counts within
    // 1 m, one sloping the other way within the distance.
    bool IsWithin(const VBasicOverstep& other, double distance) const override;

    // Units of the value per metre, against the level zero line.
    double GetSlope() const { return slope; }

private:
    void ApplyRulesCP617();
    void ApplyRulesOther(const VWave& wave);

    double slope = 0;
};
