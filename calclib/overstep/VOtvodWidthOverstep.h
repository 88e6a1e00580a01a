#pragma once

// Gauge oversteps besides widenings and narrowings: the gauge-width ramp (отвод ширины колеи), the gauge
// transition, the difference of the gauge with and without load, and the findings of the checks of the gauge
// measuring channels (zero and correlation).

#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VExcess.h"

inline constexpr std::uint32_t OTVOD_WIDTH_TYPE = 3;
inline constexpr std::uint32_t TRANSITION_WIDTH_TYPE = 93;
inline constexpr std::uint32_t DIFF_WIDTH_TYPE = 83;
// The zero checks of the gauge channels: main, PPR, front and rear.
inline constexpr std::uint32_t WIDTH_ZERO_TYPE = 10027;
inline constexpr std::uint32_t WIDTH_ZERO_PPR_TYPE = 10028;
inline constexpr std::uint32_t WIDTH_ZERO_FRONT_TYPE = 10029;
inline constexpr std::uint32_t WIDTH_ZERO_BACK_TYPE = 10030;
// The correlation checks of the same channels.
inline constexpr std::uint32_t WIDTH_CORRELATION_TYPE = 10031;
inline constexpr std::uint32_t WIDTH_CORRELATION_PPR_TYPE = 10032;
inline constexpr std::uint32_t WIDTH_CORRELATION_FRONT_TYPE = 10033;
inline constexpr std::uint32_t WIDTH_CORRELATION_BACK_TYPE = 10034;

// |value| rounded to 0.01 plus the correction lies in the ramp norm of the greatest speed. The length is not used.
class VOtvodWidthCondition : public VOverstepCondition
{
public:
    // The norm of the speeds under the instruction in force now.
    VOtvodWidthCondition(const VSpeeds& speeds, double correction);
    // norm: the row FindOtvodWidthNorm gives for the speeds.
    VOtvodWidthCondition(const VBandNormRow& norm, double correction) : norm(norm.value), correction(correction) {}
    bool Test(double value, double length) const override;

private:
    VNormInterval norm;
    double correction;
};

// |value| rounded to 0.1 is above 1.0.
class VTransitionWidthCondition : public VOverstepCondition
{
public:
    bool Test(double value, double length) const override;
};

// |value| rounded half up is above the maximum: 5 mm, or with useDefault false the option MAX_DIFF_WIDTH, where
// "-" and "ЦДИ-436/р" also mean 5. An option value that is no number makes the constructor throw.
class VDiffWidthCondition : public VOverstepCondition
{
public:
    explicit VDiffWidthCondition(bool useDefault);
    bool Test(double value, double length) const override;

private:
    zel::interval<double> threshold;
};

// Lowers its restriction by 5 km/h while the ramp stays an overstep; switches and expansion joints exclude it.
class VOtvodWidthOverstep : public VBasicOverstep
{
public:
    VOtvodWidthOverstep(const VExcessPtr& excess, const VOverstepSituation& situation);

    int GetGroup() const override;
    // 0 when excluded, 100 when restricting, else 0.
    int GetPenalty() const override;
    bool IsShown() const override;
    bool IsShownInReport() const override;
};

class VTransitionWidthOverstep : public VBasicOverstep
{
public:
    VTransitionWidthOverstep(const VExcessPtr& excess, const VOverstepSituation& situation);

    int GetGroup() const override;
    // 20 unless excluded.
    int GetPenalty() const override;
};

class VDiffWidthOverstep : public VBasicOverstep
{
public:
    VDiffWidthOverstep(const VExcessPtr& excess, const VOverstepSituation& situation);

    int GetGroup() const override;
    // "%s %0.1f %s" of the type, the value and the restriction when there is one.
    std::wstring GetDescription() const override;
};

// The service records of the width checks: never shown, with neither length nor restriction texts.
class VWidthCheckOverstep : public VBasicOverstep
{
public:
    int GetGroup() const override;
    std::wstring GetLengthText() const override;
    std::wstring GetRestrictionSpeedsText() const override;
    bool IsShown() const override;
    bool IsShownInReport() const override;
};

class VWidthZeroOverstep : public VWidthCheckOverstep
{
public:
    // kind: one of the zero-check types; extra: the detector's number, shown as the first comment.
    VWidthZeroOverstep(double coordinate, double value, double extra, std::uint32_t kind,
                       const VOverstepSituation& situation);

    std::wstring GetValueText() const override;

    double GetExtra() const { return extra; }

private:
    double shownValue = 0;
    double extra = 0;
};

class VWidthCorrelationOverstep : public VWidthCheckOverstep
{
public:
    // kind: one of the correlation-check types.
    VWidthCorrelationOverstep(double start, double end, double value, std::uint32_t kind,
                              const VOverstepSituation& situation);

    std::wstring GetValueText() const override;
};
