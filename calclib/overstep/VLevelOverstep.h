#pragma once

// Cross level (уровень): the degree oversteps of the level norms, the absolute limits of 150 and 75 mm, the
// deviation from a curve's passport level, level on straight track and reverse level in curves. The detectors
// find runs of level points (excesses) with the conditions below and build one overstep per run.

#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VExcess.h"

inline constexpr std::uint32_t LEVEL_TYPE = 9;
inline constexpr std::uint32_t LEVEL_150_TYPE = 84;
inline constexpr std::uint32_t LEVEL_75_TYPE = 85;
inline constexpr std::uint32_t PASSPORT_LEVEL_TYPE = 76;
inline constexpr std::uint32_t LEVEL_ON_STRAIGHT_TYPE = 10082;
inline constexpr std::uint32_t REVERSE_LEVEL_TYPE = 77;

// The level band of the degree for the speeds; no run longer than 1000 m. Value in mm, length in m.
class VLevelCondition : public VOverstepCondition
{
public:
    VLevelCondition(VDegree degree, VSpeeds&& speeds) : degree(degree), speeds(std::move(speeds)) {}
    VLevelCondition(VDegree degree, const VSpeeds& speeds) : degree(degree), speeds(speeds) {}
    bool Test(double value, double length) const override;

private:
    VDegree degree;
    VSpeeds speeds;
};

// The level that keeps lowering a running-in restriction, by the greatest speed, the test-run kind and the
// instruction; value measured from base.
class VLevelConditionTestRun : public VOverstepCondition
{
public:
    VLevelConditionTestRun(const VSpeeds& speeds, std::int32_t testRunKind, double base)
        : speeds(speeds), testRunKind(testRunKind), base(base)
    {
    }
    bool Test(double value, double length) const override;

private:
    VSpeeds speeds;
    std::int32_t testRunKind;
    double base;
};

// close: 147 < |rounded value| <= 150; otherwise above 150.
class VLevel150Condition : public VOverstepCondition
{
public:
    explicit VLevel150Condition(bool close) : close(close) {}
    bool Test(double value, double length) const override;

private:
    bool close;
};

// Above 75 mm either way when active; never otherwise.
class VLevel75Condition : public VOverstepCondition
{
public:
    explicit VLevel75Condition(bool active) : active(active) {}
    bool Test(double value, double length) const override;

private:
    bool active;
};

// The passport-level band of the speeds for the rounded value plus the offset.
class VPassportLevelCondition : public VOverstepCondition
{
public:
    VPassportLevelCondition(const VSpeeds& speeds, double offset) : speeds(speeds), offset(offset) {}
    bool Test(double value, double length) const override;

private:
    VSpeeds speeds;
    double offset;
};

// Above 20 mm (40 mm below 15 km/h); isShort: the 5 mm just below that.
class VReverseLevelCondition : public VOverstepCondition
{
public:
    VReverseLevelCondition(const VSpeeds& speeds, bool isShort) : speeds(speeds), isShort(isShort) {}
    bool Test(double value, double length) const override;

private:
    VSpeeds speeds;
    bool isShort;
};


class VLevelOverstep : public VBasicOverstep
{
public:
    // levelDegree: the degree the detector found, 0 to 4.
    VLevelOverstep(const VExcessPtr& excess, VDegree levelDegree, const VOverstepSituation& situation);

    int GetGroup() const override;
    int GetAmount() const override;
    std::wstring GetAmountText() const override;
    int GetPenalty() const override;

    const VExcessPtr& GetExcess() const { return excess; }

private:
    void ApplyRulesCP617();
    void ApplyRulesOther(const VOverstepSituation& situation);

    VExcessPtr excess;
};

class VLevel150Overstep : public VBasicOverstep
{
public:
    VLevel150Overstep(const VExcessPtr& excess, const VOverstepSituation& situation);

    int GetGroup() const override;
    int GetPenalty() const override;

    const VExcessPtr& GetExcess() const { return excess; }

private:
    VExcessPtr excess;
};

class VLevel75Overstep : public VBasicOverstep
{
public:
    VLevel75Overstep(const VExcessPtr& excess, const VOverstepSituation& situation);

    int GetGroup() const override;
    int GetPenalty() const override;
};

class VPassportLevelOverstep : public VBasicOverstep
{
public:
    VPassportLevelOverstep(const VExcessPtr& excess, const VOverstepSituation& situation);

    int GetGroup() const override;
    std::wstring GetDegreeText() const override;
};

class VLevelOnStraightOverstep : public VBasicOverstep
{
public:
    VLevelOnStraightOverstep(const VExcessPtr& excess, const VOverstepSituation& situation);

    int GetGroup() const override;
    std::wstring GetDegreeText() const override;
};

class VReverseLevelOverstep : public VBasicOverstep
{
public:
    VReverseLevelOverstep(const VExcessPtr& excess, const VOverstepSituation& situation);

    int GetGroup() const override;
    int GetPenalty() const override;
};
