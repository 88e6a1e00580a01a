// The curve figures that only the curve rows of the repair estimate read.

#include "repair/estimate/RepairCurveFigures.h"

#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VCurve.h"

namespace
{

// The lower of the two, the later one on a tie; a speed not given is never the lower.
VSpeed LowerOrLater(VSpeed first, VSpeed later)
{
    // The strict comparison is what hands a tie to the later speed.
    return SpeedLess(first, later) ? first : later;
}

} // namespace

VSpeed MinSpeed(VSpeed a, VSpeed b)
{
    // Unlike LowerOrLater, a tie keeps a. With neither speed given the result is a as well, and so
    // still not given.
    return b.IsSet() && (!a.IsSet() || b.GetValue() < a.GetValue()) ? b : a;
}

VSpeedCategory GetMaxSpeedCategory(VDataSet& dataSet, const VCurve& curve, std::span<const VSpeedCategory> categories)
{
    VSpeedCategory best = 0;
    // Starts below any real speed, so an area with speed 0 can still win; areas marked -1 have no
    // speed and are skipped.
    std::int32_t bestSpeed = -1;
    for (const VSpeedCategory category : categories)
        for (const VCurveSpeedArea& area : curve.GetSpeedAreas(dataSet, category, -1))
            if (area.speed != -1 && area.speed > bestSpeed)
            {
                bestSpeed = area.speed;
                best = category;
            }
    return best;
}

double GetAnpAtMaxMarkShift(VDataSet& dataSet, const VCurve& curve, VSpeedCategory category, std::int64_t part)
{
    double result = 0;
    // Below any distance, so the first point is taken even when its two marks coincide and the
    // result never stays at the initial 0 for lack of a shift.
    double greatestShift = -1;
    for (int point = 0; point < 4; ++point)
    {
        const double shift = std::fabs(curve.GetMarkAbsCoord(dataSet, 0, point, part) -
                                       curve.GetMarkAbsCoord(dataSet, 1, point, part));
        // Skipping equal distances keeps the first of them: shifts of 3, 5, 5 and 1 select the
        // second point.
        if (shift <= greatestShift)
            continue;
        greatestShift = shift;
        result = RoundToDigits(
            curve.GetMarkAnpDelta(dataSet, category, curve.GetElementBoundIndex(part, point)), 2);
    }
    return result;
}

VCurveSpeedAreas GetAllowedSpeedAreas(VDataSet& dataSet, const VCurve& curve, VSpeedCategory category, bool rprRamp,
                                      std::int64_t part)
{
    // This list sets the number of areas and whatever they hold besides the speed; the speeds
    // themselves are overwritten below.
    VCurveSpeedAreas result = curve.GetSpeedAreas(dataSet, category, part);
    const VCurveSpeedAreas byAnp = curve.GetSpeedAreasAnp(dataSet, category, part);
    const VCurveSpeedAreas byRamp = curve.GetSpeedAreasRamp(dataSet, category, rprRamp ? 1 : 0, part);
    const VCurveSpeedAreas byPsi = curve.GetSpeedAreasPsi(dataSet, category, part);
    for (std::size_t k = 0; k < result.size(); ++k)
    {
        // Speeds of 80 by psi, 70 by ramp and 90 by anp give 70. A speed not given drops out: 80,
        // none and 75 give 75.
        const VSpeed psiOrRamp = LowerOrLater(byPsi.at(k).speed, byRamp.at(k).speed);
        result[k].speed = LowerOrLater(psiOrRamp, byAnp.at(k).speed).GetValue();
    }
    return result;
}

double GetMaxWearOverstepValue(VDataSet& dataSet, const VCurve& curve, double from, double to)
{
    if (!HasParameterData(dataSet, PRM_UNI_WEAR))
        return 0;
    const VBasicOverstep* best = nullptr;
    for (const auto& overstep : curve.GetWearOversteps(dataSet))
    {
        const double coord = overstep->GetCoord();
        // The half-open range counts an overstep on the border of two adjoining stretches once: at
        // 200 it belongs to [200, 300), not to [100, 200).
        if (from <= coord && coord < to && (best == nullptr || overstep->GetValue() > best->GetValue()))
            best = overstep.get();
    }
    return best == nullptr ? 0 : best->GetValue();
}

std::int64_t FirstAreaSpeed(const VCurveSpeedAreas& areas)
{
    // The checked access matters here, since an empty list has to end in an exception and not in
    // undefined behaviour.
    return areas.at(0).speed;
}
