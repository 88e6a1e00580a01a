#pragma once

// Rail wear (износ): stretches where the measured wear of a rail exceeds the wear norm of the instruction for the
// speeds and the curve radius of the place. A wear overstep has no degree; it lowers its restriction down the wear
// speed ladder while its wear stays of degree 4, and one that restricts nothing stays in the results as a note.
// Also the control conditions of the mean and the spread of gauge, wear and canting of the control sections.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "baselib/types/VSpeeds.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VExcess.h"

inline constexpr std::uint32_t WEAR_TYPE = 4;
inline constexpr std::uint32_t WEAR_LEFT_TYPE = 33;
inline constexpr std::uint32_t WEAR_RIGHT_TYPE = 34;
inline constexpr std::uint32_t SUMMARY_WEAR_TYPE = 97;

// ЦДИ-436/р. Value rounded half up, mm; the length is not used.
class VWearCondition436p : public VOverstepCondition
{
public:
    VWearCondition436p(std::size_t degree, const VSpeeds& speeds, double radius)
        : degree(degree), speeds(speeds), radius(radius)
    {
    }
    bool Test(double value, double length) const override;

private:
    std::size_t degree;
    VSpeeds speeds;
    double radius;
};

// ЦП-617: the rule does not depend on a degree; rail type 4 has its own thresholds.
class VWearConditionKaz : public VOverstepCondition
{
public:
    VWearConditionKaz(const VSpeeds& speeds, double radius, std::int32_t railsType)
        : speeds(speeds), radius(radius), railsType(railsType)
    {
    }
    bool Test(double value, double length) const override;

private:
    VSpeeds speeds;
    double radius;
    std::int32_t railsType;
};

// The rule of the instruction in force, read at every test: ЦП-617 its own, every other instruction that of
// ЦДИ-436/р, the default one.
class VWearCondition : public VOverstepCondition
{
public:
    VWearCondition(std::size_t degree, const VSpeeds& speeds, double radius, std::int32_t railsType)
        : degree(degree), speeds(speeds), radius(radius), railsType(railsType)
    {
    }
    VWearCondition(const VWearCondition&) = default;
    bool Test(double value, double length) const override;

private:
    std::size_t degree;
    VSpeeds speeds;
    double radius;
    std::int32_t railsType;
};

// |value − norm| > 1; the length is not used.
class VControlWearMOCondition : public VOverstepCondition
{
public:
    explicit VControlWearMOCondition(double norm) : norm(norm) {}
    bool Test(double value, double length) const override;

private:
    double norm;
};

class VControlCantingMOCondition : public VOverstepCondition
{
public:
    explicit VControlCantingMOCondition(double norm) : norm(norm) {}
    bool Test(double value, double length) const override;

private:
    double norm;
};

// The deviation from the norm in percent of the norm, rounded half up, is above 15; a norm of 0 gives no
// percentage and so never holds.
class VControlCantingSKOCondition : public VOverstepCondition
{
public:
    explicit VControlCantingSKOCondition(double norm) : norm(norm) {}
    bool Test(double value, double length) const override;

private:
    double norm;
};

// The wear speed ladders, highest first: ЦДИ-436/р with the high-speed categories, the other instructions with
// passenger, freight and empty freight only.
const std::vector<VSpeeds>& WearStepTable436();
const std::vector<VSpeeds>& WearStepTableOther();
// One step down the wear ladder of the instruction in force (the rule of StepDownSpeeds).
VSpeeds WearRestrictionStep(const VSpeeds& speeds);

class VWearOverstep : public VBasicOverstep
{
public:
    // side -1 left rail, 1 right rail, anything else no rail. The excess must hold at least one point.
    VWearOverstep(const VExcessPtr& excess, std::int32_t side, const VOverstepSituation& situation);

    int GetGroup() const override;

private:
    void LowerByRuns(const VPointSequence& points, std::int32_t railsType, const VOverstepSituation& situation);
};

// The summary of the wear oversteps of a curve: placed at the most severe member; scored 50 when a member
// restricts.
class VSummaryWearOverstep : public VBasicOverstep
{
public:
    // members: at least one wear overstep, in track order.
    explicit VSummaryWearOverstep(const std::deque<VBasicOverstepPtr>& members);

    int GetGroup() const override;
    int GetPenalty() const override;
    std::wstring GetDegreeText() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;

    const std::deque<VBasicOverstepPtr>& GetMembers() const { return members; }

private:
    std::deque<VBasicOverstepPtr> members;
};
