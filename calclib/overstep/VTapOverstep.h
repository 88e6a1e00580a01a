#pragma once

// The level ramp (Укл, tap) of a curve's transitions in mm/m, and the tap mismatch (Доп.Aнп): how far the plan
// and the level of a transition disagree, as the spread of the unbalanced acceleration their zero lines give.

#include <cstdint>
#include <string>

#include "calclib/overstep/VAnpFrameRun.h"
#include "calclib/overstep/VOverstepCondition.h"

inline constexpr std::uint32_t TAP_TYPE = 59;
inline constexpr std::uint32_t TAP_MISMATCH_TYPE = 10083;

// Above FindTapNorm of the category and the speed.
class VTapCondition : public VOverstepCondition
{
public:
    VTapCondition(VSpeedCategory category, VSpeed speed) : category(category), speed(speed) {}
    bool Test(double value, double length) const override;

private:
    VSpeedCategory category;
    VSpeed speed;
};

class VTapRprCondition : public VTapCondition
{
public:
    using VTapCondition::VTapCondition;
};

// Above 0.2 over more than 20 m.
class VTapMismatchCondition : public VOverstepCondition
{
public:
    bool Test(double value, double length) const override;
};

class VTapOverstep : public VMainFrameRunOverstep
{
public:
    VTapOverstep(const VAnpFrameRun& run, VSpeedCategory category, const VOverstepSituation& situation);
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    VSpeedCategory GetCategory() const { return category; }

private:
    VSpeedCategory category;
};

// Never restricts; excluded on hardware failure and on switches.
class VTapMismatchOverstep : public VMainFrameRunOverstep
{
public:
    VTapMismatchOverstep(const VAnpFrameRun& run, VSpeedCategory category, const VOverstepSituation& situation);
    std::wstring GetValueText() const override;
    VSpeedCategory GetCategory() const { return category; }

private:
    VSpeedCategory category;
};
