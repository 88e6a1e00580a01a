#pragma once

// Gauge widenings (уширения): the measured gauge above the nominal gauge of the place by a band of the degree
// norms. The detector collects runs of gauge points into excesses and builds one VWidenOverstep per excess with
// the degree it reached (0 for a candidate close to the limit).

#include <cmath>
#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VExcess.h"

inline constexpr std::uint32_t WIDEN_TYPE = 1;

// value: the gauge, mm; gauge is subtracted from it and lookupGauge is the nominal gauge of the norm lookup.
class VWidenCondition : public VOverstepCondition
{
public:
    VWidenCondition(VDegree degree, const VSpeeds& speeds, double gauge, double lookupGauge, double radius, double wear)
        : degree(degree), speeds(speeds), gauge(gauge), lookupGauge(lookupGauge), radius(radius), wear(wear)
    {
    }
    bool Test(double value, double length) const override;

private:
    VNormInterval AdjustedBand() const;

    VDegree degree;
    VSpeeds speeds;
    double gauge;
    double lookupGauge;
    double radius;
    double wear;
};

class VWidenOverstep : public VBasicOverstep
{
public:
    VWidenOverstep(const VExcessPtr& excess, std::size_t degree, const VOverstepSituation& situation);

    int GetGroup() const override;
    // Units of 4 m; 1 at degree 4.
    int GetAmount() const override;
    int GetPenalty() const override;
    // Empty when the amount is 0.
    std::wstring GetAmountText() const override;
    // The amount that the overstep adds to a Ш10 group at the speeds.
    int GetAmountAtSpeeds(const VSpeeds& atSpeeds) const;

    double GetNominalGauge() const { return nominalGauge; }
    double GetCurveWear() const { return curveWear; }
    const VExcessPtr& GetExcess() const { return excess; }

private:
    double nominalGauge = 0;
    double curveWear = 0;
    VExcessPtr excess;
};

// Shared by widenings and narrowings: the length in units of 4 m, halves away from zero.
int GaugeAmountUnits(double length);
// ceil(c / 4) with c the whole metres, rounded up, between the first and the last point of the excess for which
// the test holds; 0 when it holds for none.
template <class Test> int ExcessAmountUnits(const VExcess& excess, Test holds)
{
    const VPoint* first = nullptr;
    const VPoint* last = nullptr;
    for (const VPoint& point : excess.points)
        if (holds(point.value))
        {
            if (first == nullptr)
                first = &point;
            last = &point;
        }
    if (first == nullptr)
        return 0;
    const double metres = std::ceil(std::fabs(last->coord - first->coord));
    return static_cast<int>(std::ceil(metres / 4));
}
// The amount that a gauge overstep of the degree and length adds to a Ш10 group: 1 at degree 4; under ЦП-617 the
// units of the points of the excess within the band of degree 3 or 4 that makeCondition(degree) gives, otherwise
// the units of the length.
template <class MakeCondition>
int GaugeAmountAtSpeeds(std::size_t degree, double length, const VExcess& excess, MakeCondition makeCondition)
{
    if (degree == 4)
        return 1;
    if (!IsInstructionCP617())
        return GaugeAmountUnits(length);
    return ExcessAmountUnits(excess, [&](double gauge)
                             { return makeCondition(3).Test(gauge, 4) || makeCondition(4).Test(gauge, 4); });
}
