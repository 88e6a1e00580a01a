#pragma once

// Gauge narrowings (сужения): the measured gauge below the nominal gauge of the place by a band of the degree
// norms; one VNarrowOverstep per excess of the narrowing detector, degree 1 to 4.

#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VExcess.h"

inline constexpr std::uint32_t NARROW_TYPE = 2;

// value: the gauge, mm; the narrowing is gauge minus the value rounded up.
class VNarrowCondition : public VOverstepCondition
{
public:
    VNarrowCondition(VDegree degree, const VSpeeds& speeds, double gauge, double lookupGauge, double radius,
                     bool concreteSleepers)
        : degree(degree), speeds(speeds), gauge(gauge), lookupGauge(lookupGauge), radius(radius),
          concreteSleepers(concreteSleepers)
    {
    }
    bool Test(double value, double length) const override;

private:
    VDegree degree;
    VSpeeds speeds;
    double gauge;
    double lookupGauge;
    double radius;
    bool concreteSleepers;
};

class VNarrowOverstep : public VBasicOverstep
{
public:
    VNarrowOverstep(const VExcessPtr& excess, std::size_t degree, const VOverstepSituation& situation);

    int GetGroup() const override;
    // Units of 4 m; 1 at degree 4.
    int GetAmount() const override;
    int GetPenalty() const override;
    std::wstring GetAmountText() const override;
    // The amount that the overstep adds to a Ш10 group at the speeds.
    int GetAmountAtSpeeds(const VSpeeds& atSpeeds) const;

    double GetNominalGauge() const { return nominalGauge; }
    bool HasConcreteSleepers() const { return concreteSleepers; }
    const VExcessPtr& GetExcess() const { return excess; }

private:
    double nominalGauge = 0;
    bool concreteSleepers = false;
    VExcessPtr excess;
};
