#pragma once

// Unbalanced acceleration (Анп): the acceleration left over in a curve when the level does not balance the
// centrifugal acceleration of a train category at its speed. Each overstep lowers the permitted speed of its
// category in 5 km/h steps until the acceleration recomputed at the lowered speed meets the norm.

#include <cstdint>
#include <vector>

#include "calclib/overstep/VAnpFrameRun.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VExcess.h"

inline constexpr std::uint32_t ANP_OLD_TYPE = 19;
inline constexpr std::uint32_t ANP_AVERAGE_TYPE = 56;
inline constexpr std::uint32_t ANP_HORIZONTAL_TYPE = 57;
inline constexpr std::uint32_t ANP_AVERAGE_GROUP_TYPE = 105;

// The old rule: above 0.7 over more than 20 m.
class VAnpConditionOld : public VOverstepCondition
{
public:
    bool Test(double value, double length) const override;
};

// The Talgo rule: above 1 over more than 20 m.
class VAnpConditionTalgo : public VOverstepCondition
{
public:
    bool Test(double value, double length) const override;
};

// Above the norm of the category on the radius.
class VAnpAverageCondition : public VOverstepCondition
{
public:
    VAnpAverageCondition(VSpeedCategory category, double radius) : category(category), radius(radius) {}
    bool Test(double value, double length) const override;

private:
    VSpeedCategory category;
    double radius;
};

class VModelAnpCondition : public VAnpAverageCondition
{
public:
    using VAnpAverageCondition::VAnpAverageCondition;
};

// Above the close-to-unsafe norm of the category on the radius.
class VAnpCloseToUnsafeCondition : public VOverstepCondition
{
public:
    VAnpCloseToUnsafeCondition(VSpeedCategory category, double radius) : category(category), radius(radius) {}
    bool Test(double value, double length) const override;

private:
    VSpeedCategory category;
    double radius;
};

// Above the norm with margin of the category on the radius.
class VAnpHorizontalCondition : public VOverstepCondition
{
public:
    VAnpHorizontalCondition(VSpeedCategory category, double radius) : category(category), radius(radius) {}
    bool Test(double value, double length) const override;

private:
    VSpeedCategory category;
    double radius;
};

// The old rule for the passenger category, also the Talgo rule for category 10 (the detector chooses).
class VAnpOverstepOld : public VMainFrameRunOverstep
{
public:
    VAnpOverstepOld(const VAnpFrameRun& run, const VOverstepSituation& situation);

protected:
    VAnpOverstepOld(const VAnpFrameRun& run, VSpeedCategory category, double limit,
                    const VOverstepSituation& situation);
};

class VAnpOverstepTalgo : public VAnpOverstepOld
{
public:
    VAnpOverstepTalgo(const VAnpFrameRun& run, const VOverstepSituation& situation);
};

class VAnpAverageOverstep : public VMainFrameRunOverstep
{
public:
    VAnpAverageOverstep(const VAnpFrameRun& run, VSpeedCategory category, const VOverstepSituation& situation);
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    VSpeedCategory GetCategory() const { return category; }

private:
    VSpeedCategory category;
};

class VAnpHorizontalOverstep : public VMainFrameRunOverstep
{
public:
    // excess: the acceleration points of the category.
    VAnpHorizontalOverstep(const VExcess& excess, const VAnpFrameRun& run, VSpeedCategory category,
                           const VOverstepSituation& situation);
    std::wstring GetValueText() const override;
    VSpeedCategory GetCategory() const { return category; }

private:
    VSpeedCategory category;
};

// The average oversteps of one radius; it restricts when one of its type-56 members does.
class VAnpAverageGroupOverstep : public VBasicOverstep
{
public:
    VAnpAverageGroupOverstep(const std::vector<VBasicOverstepPtr>& members, const VOverstepSituation& situation);
    int GetGroup() const override;
    bool HasRestriction() const override;
    // 50 when it restricts.
    int GetPenalty() const override;
    std::wstring GetDegreeText() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    const std::vector<VBasicOverstepPtr>& GetMembers() const { return members; }

private:
    std::vector<VBasicOverstepPtr> members;
};
