#pragma once

// Psi (Пси): the rate at which the unbalanced acceleration changes along the track as a train passes, m/s^3.
// The oversteps lower the permitted speed of their category in 5 km/h steps while the psi recomputed at the
// lowered speed breaks the norm.

#include <cstdint>
#include <string>

#include "calclib/overstep/VAnpFrameRun.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VExcess.h"

inline constexpr std::uint32_t PSI_TYPE = 58;

// Above GetPsiNorm of the category.
class VPsiCondition : public VOverstepCondition
{
public:
    explicit VPsiCondition(VSpeedCategory category) : category(category) {}
    bool Test(double value, double length) const override;

private:
    VSpeedCategory category;
};

// The old rule: above 0.6 over more than 20 m.
class VPsiConditionOld : public VOverstepCondition
{
public:
    bool Test(double value, double length) const override;
};

// The Talgo rule, with the limits of the old rule.
class VPsiConditionTalgo : public VOverstepCondition
{
public:
    bool Test(double value, double length) const override;
};

// The old rule for the passenger category.
class VPsiOverstepOld : public VMainFrameRunOverstep
{
public:
    VPsiOverstepOld(const VAnpFrameRun& run, const VOverstepSituation& situation);
    std::wstring GetLengthText() const override;

protected:
    VPsiOverstepOld(const VAnpFrameRun& run, VSpeedCategory category, const VOverstepSituation& situation);
};

// The old rule for the Talgo category.
class VPsiOverstepTalgo : public VPsiOverstepOld
{
public:
    VPsiOverstepTalgo(const VAnpFrameRun& run, const VOverstepSituation& situation);
};

class VPsiOverstep : public VMainFrameRunOverstep
{
public:
    // excess: the psi points of the category.
    VPsiOverstep(const VExcess& excess, const VAnpFrameRun& run, VSpeedCategory category,
                 const VOverstepSituation& situation);
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    std::wstring GetNoteText() const override;
    VSpeedCategory GetCategory() const { return category; }

private:
    VSpeedCategory category;
};
