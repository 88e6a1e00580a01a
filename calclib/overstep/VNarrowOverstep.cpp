/*
 * Decides whether a gauge value is a narrowing of a given degree and builds the overstep for a run
 * of such points. The condition works on the depth below the gauge, with bands moved for concrete
 * sleepers. The constructor, the step-down of speeds and the recount at other speeds all use this
 * same condition, so a change to a band rule affects detection, restrictions and amounts together.
 */
#include "calclib/overstep/VNarrowOverstep.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "calclib/norms/NarrowNorms.h"
#include "calclib/norms/PenaltyLengthCorrection.h"
#include "calclib/norms/VDetectTables.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/VWidenOverstep.h"
#include "calclib/overstep/WaveOverstepRules.h"

namespace
{
// Runs of this length (m) or longer are no narrowing.
constexpr double NARROW_MAX_LENGTH = 300;

// The shift of the low and the high bound of the band on concrete sleepers under ЦДИ-436/р, by the greatest speed.
std::pair<double, double> ConcreteSleeperShift(VDegree degree, VSpeed max)
{
    // The shifts move the borders between degrees. Up to 140, degree 3 gains at the top the 2 mm
    // that degree 4 loses at the bottom; from 141 to 160 each degree's high shift equals the next
    // one's low shift. When editing a value, change its neighbour too, or bands that met will
    // overlap or part.
    const std::int32_t v = max.GetValue();
    if (v <= 140)
        return degree == 3 ? std::pair(0.0, 2.0) : degree == 4 ? std::pair(2.0, 0.0) : std::pair(0.0, 0.0);
    if (v <= 160)
    {
        switch (degree)
        {
        case 1:
            return {0, 1};
        case 2:
            return {1, 1};
        case 3:
            return {1, 2};
        case 4:
            return {2, 0};
        default:
            return {0, 0};
        }
    }
    if (v <= 200)
    {
        switch (degree)
        {
        case 1:
            return {0, 1};
        case 2:
            return {1, 1};
        case 3:
            return {1, 0};
        default:
            return {0, 0};
        }
    }
    return {0, 0};
}
} // namespace

bool VNarrowCondition::Test(double value, double length) const
{
    if (!speeds.HasPassFreightSpeed())
        return false;
    const double v = RoundOverstepValueUp(value);
    // A copy, because the shifts below must not reach the norm table.
    VNormInterval band = FindNarrowNorm(degree, speeds, lookupGauge);
    // Where no row holds, nothing is a narrowing of the degree: the sleeper shifts move bands, they make none.
    if (band.empty())
        return false;
    if (IsInstructionCP617())
    {
        if (degree == 2 && radius < 1200)
            return false;
        // Both bounds move, so the band keeps its width and a narrowing must be 2 mm deeper to
        // reach the same degree.
        if (concreteSleepers)
            band.left += 2, band.right += 2;
    }
    else if (IsInstruction436() && concreteSleepers)
    {
        const auto [low, high] = ConcreteSleeperShift(degree, speeds.GetMaxSpeed());
        band.left += low;
        band.right += high;
    }
    // The norm is a depth: a gauge of 1520 and a value of 1512 give 8. A run of exactly 300 m is
    // already rejected.
    return band.contains(gauge - v) && length < NARROW_MAX_LENGTH;
}

VNarrowOverstep::VNarrowOverstep(const VExcessPtr& narrowExcess, std::size_t narrowDegree,
                                 const VOverstepSituation& situation)
    : excess(narrowExcess)
{
    OverstepDetectOptions(); // built only by the options of a program or a ride
    if (!excess || excess->points.empty())
        throw std::invalid_argument("a narrowing needs an excess with points");
    PlaceOnPoints(excess->points, situation);
    kind = NARROW_TYPE;
    degree = narrowDegree;
    length = OverstepLengthMetres(start, end);
    // The smallest gauge of the run is its worst point, so the value here is a gauge and not a
    // depth.
    value = RoundOverstepValueUp(minValue);
    const double c = GetCoord();
    tempSpeeds = situation.GetTempSpeeds(c);
    nominalGauge = norma = situation.GetNarrowNorm(c);
    concreteSleepers = situation.HasConcreteSleeperGauge(c);
    restrictionSpeeds = speeds;
    AttachSituation(situation);

    if (degree == 4)
        StepDownWhile(restrictionSpeeds,
                      [&](const VSpeeds& s)
                      {
                          // Without the check for a speed above zero, a narrowing that is degree 4
                          // at every speed would have no end to its stepping.
                          return MaxSpeedAboveZero(s) &&
                                 VNarrowCondition(4, s, nominalGauge, nominalGauge, bpdRadius, concreteSleepers)
                                     .Test(value, length);
                      });
    if (nearExpansionJoint)
        AddComment(L"ур.пр.");
    if (IsInstructionCP617())
    {
        if (degree == 3)
            closeToUpper =
                VNarrowCondition(4, restrictionSpeeds, nominalGauge, nominalGauge, bpdRadius, concreteSleepers)
                    .Test(value - 1, length);
        if (degree == 2)
        {
            const VNormInterval& band = FindNarrowNorm(2, speeds, nominalGauge);
            // The band holds depths, so the gauge value is turned into one first: 1512 against
            // 1520 is compared as 8.
            closeToUpper = AboveBandThreeQuarters(std::fabs(value - nominalGauge), band);
        }
        if (onSwitch)
        {
            AddComment(L"стр.");
            // An excluded overstep stays in the list with its comment, but GetPenalty returns 0
            // for it.
            Exclude(L"Стрелка или уравнительный прибор");
        }
        if (concreteSleepers)
            AddComment(L"ЖБ2005");
        return;
    }
    if (subgradeDeformation)
        AddComment(L"дз");
    if (concreteSleepers)
        AddComment(L"ЖБ96");
}

int VNarrowOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VNarrowOverstep::GetAmount() const
{
    if (degree == 4)
        return 1;
    // A started 4 m counts as whole under ЦП-617, so 9 m makes 3.
    return IsInstructionCP617() ? static_cast<int>(std::ceil(length / 4)) : GaugeAmountUnits(length);
}

std::wstring VNarrowOverstep::GetAmountText() const
{
    return (OverstepFormat(L"%d") % GetAmount()).str();
}

int VNarrowOverstep::GetAmountAtSpeeds(const VSpeeds& atSpeeds) const
{
    // Counts again from the stored excess with the conditions rebuilt for the given speeds, which
    // is why the run's points are kept. The degree and length of the overstep are not changed.
    return GaugeAmountAtSpeeds(
        degree, length, *excess,
        [&](VDegree d)
        { return VNarrowCondition(d, atSpeeds, nominalGauge, nominalGauge, bpdRadius, concreteSleepers); });
}

int VNarrowOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    const VDetectTables& tables = VDetectTables::CheckInstance(GetNormTables());
    const std::int32_t max = speeds.GetMaxSpeed().GetValue();
    // The sleeper table applies only when all three conditions hold; concrete sleepers with
    // another nominal gauge, or a speed above 200, use the common table.
    const VPenaltyTable& table = concreteSleepers && nominalGauge == 1520 && max <= 200
                                     ? tables.GetNarrowTableBySleepers()
                                     : tables.GetNarrowTable();
    const int gauge = PenaltyCheckRadius(nominalGauge);
    int points = FindPenaltyPoints(table, gauge, max, value, length, 0);
    VerifyPenalty(points, gauge, 0, 0);
    points = AdjustGaugePenaltyByLength(length, points);
    // A restriction lifts the result to at least 100 after the length adjustment, so that
    // adjustment cannot reduce it.
    return std::max(points, HasRestriction() ? 100 : 0);
}
