/*
 * Decides whether a measured gauge is a widening of a given degree, and turns a run of such points
 * into an overstep with speed restriction, amount, penalty and comments. AdjustedBand fetches the
 * norm row and shifts it for the instruction in force and the curve wear; Test compares the
 * rounded gauge with that band. The constructor places the overstep first and then repeats Test at
 * lower and lower speeds to find the restriction. The getters work from the fields it leaves
 * behind.
 */
#include "calclib/overstep/VWidenOverstep.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/norms/PenaltyLengthCorrection.h"
#include "calclib/norms/VDetectTables.h"
#include "calclib/norms/WidenNorms.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/WaveOverstepRules.h"

namespace
{
// Any gauge above this (mm) is of degree 4 and of no other degree.
constexpr double WIDEN_ALWAYS_DEGREE4 = 1548;
// On a switch a gauge above this (mm) closes the track.
constexpr double WIDEN_SWITCH_LIMIT = 1546;
// Runs longer than this (m) are no widening.
constexpr double WIDEN_MAX_LENGTH = 300;

// The intersection of two bands; on an equal bound the end is closed only when both are.
VNormInterval Intersect(const VNormInterval& a, const VNormInterval& b)
{
    // The two sides are settled independently: the larger left and the smaller right bound win and
    // bring their own closedness. (10, 15] and [13, 20] give [13, 15].
    VNormInterval result = a;
    if (b.left > a.left)
        result.left = b.left, result.leftClosed = b.leftClosed;
    else if (b.left == a.left)
        result.leftClosed = a.leftClosed && b.leftClosed;
    if (b.right < a.right)
        result.right = b.right, result.rightClosed = b.rightClosed;
    else if (b.right == a.right)
        result.rightClosed = a.rightClosed && b.rightClosed;
    // Bands that do not overlap end up with crossed bounds; they are replaced by the shared
    // no-norm value.
    return result.empty() ? NoNormValues : result;
}
} // namespace

int GaugeAmountUnits(double length)
{
    // 5 m is 1.25 and gives 1 unit, 6 m is 1.5 and gives 2, and a length under 2 m gives 0.
    return static_cast<int>(std::round(length / 4));
}

VNormInterval VWidenCondition::AdjustedBand() const
{
    VNormInterval band = FindWidenNorm(degree, speeds, lookupGauge, radius).widening;
    // Where no row holds, nothing is a widening of the degree: the adjustments below move bands, they make none.
    if (band.empty())
        return band;
    const VSpeed max = speeds.GetMaxSpeed();
    if (IsInstructionCP617())
    {
        // The lower bound of degree 2 only; the other degrees keep their rows at low speeds.
        if (degree == 2 && max.GetValue() <= 50 && lookupGauge != 1540)
            band.left = 10;
        return band;
    }
    if (!IsInstruction436() || !VSpeedBand(60, false, 140, true).Contains(max) ||
        (lookupGauge != 1520 && lookupGauge != 1524))
        return band;
    const VNormInterval& degree4 = FindWidenNorm(4, speeds, lookupGauge, radius).widening;
    if (WIDEN_WEAR_EXPERIMENTAL::Instance().GetValue())
    {
        // Wear lifts the end of the band, but not past the start of degree 4, which wear leaves in
        // place. With a wear of 4, a band ending at 8 ends at 12, or at 10 if degree 4 starts
        // there.
        if (degree == 1 || degree == 2)
            band.right = std::min(band.right + wear, degree4.left);
        if (degree == 2 || degree == 3)
            band.left += wear;
        return band;
    }
    if (degree == 1)
        band.right += wear;
    else if (degree == 2 || degree == 3)
    {
        // Degrees 2 and 3 lose what lies below the start of degree 2 raised by the wear. With a
        // wear of 3 and degree 2 from 10 to 15, degree 2 keeps 13 to 15 and a degree 3 starting at
        // 15 is unchanged. A wear of 6 empties degree 2 and makes degree 3 start at 16.
        const VNormInterval& degree2 = FindWidenNorm(2, speeds, lookupGauge, radius).widening;
        band =
            Intersect(band, VNormInterval(degree2.left + wear, degree4.right, degree2.leftClosed, degree4.rightClosed));
    }
    return band;
}

bool VWidenCondition::Test(double value, double length) const
{
    if (!speeds.HasPassFreightSpeed())
        return false;
    const double v = RoundOverstepValue(value);
    // Comes before the norm band and the length limit, so 1549 mm is of degree 4 whatever the
    // radius, the wear or the length of the run.
    if (v > WIDEN_ALWAYS_DEGREE4)
        return degree == 4;
    if (IsInstructionCP617() && degree == 2 && radius < 1200)
        return false;
    // The row was chosen by lookupGauge but the offset is taken from gauge, so a caller can look 1
    // mm ahead: 1535 mm on a 1520 place tests as 16 instead of 15 when gauge is 1519.
    return AdjustedBand().contains(v - gauge) && length <= WIDEN_MAX_LENGTH;
}

VWidenOverstep::VWidenOverstep(const VExcessPtr& widenExcess, std::size_t widenDegree,
                               const VOverstepSituation& situation)
    : excess(widenExcess)
{
    OverstepDetectOptions(); // built only by the options of a program or a ride
    if (!excess || excess->points.empty())
        throw std::invalid_argument("a widening needs an excess with points");
    // Has to follow the check for points and precede the length, the rounded value and the
    // restriction, which read the position, extreme and speeds of the place.
    PlaceOnPoints(excess->points, situation);
    kind = WIDEN_TYPE;
    degree = widenDegree;
    length = OverstepLengthMetres(start, end);
    value = RoundOverstepValue(maxValue);
    const double c = GetCoord();
    tempSpeeds = situation.GetTempSpeeds(c);
    curveWear = situation.GetCurveWearAllowance(c);
    nominalGauge = norma = situation.GetWidenNorm(c);
    restrictionSpeeds = speeds;
    AttachSituation(situation);

    if (degree == 4)
        StepDownWhile(
            restrictionSpeeds,
            [&](const VSpeeds& s)
            {
                // Above 1548 mm the test for degree 4 holds at any speed, so the speed check is
                // what ends the descent at zero.
                return MaxSpeedAboveZero(s) &&
                       VWidenCondition(4, s, nominalGauge, nominalGauge, bpdRadius, curveWear).Test(value, length);
            });
    // Applies to any degree and comes after the descent, so a gauge of 1547 mm on a switch ends
    // with all speeds limited to 0.
    if (onSwitch && value > WIDEN_SWITCH_LIMIT)
    {
        AddComment(L"ШК>1546");
        restrictionSpeeds.LimitAll(VSpeed(0));
    }
    if (degree == 0)
        MarkCloseToUnsafe(true);
    if (nearExpansionJoint)
        AddComment(L"ур.пр.");
    if (IsInstructionCP617())
    {
        // Close to the next degree means that 1 mm more would reach degree 4 at the restricted
        // speeds.
        if (degree == 3)
            closeToUpper = VWidenCondition(4, restrictionSpeeds, nominalGauge - 1, nominalGauge, bpdRadius, curveWear)
                               .Test(value, length);
        if (degree == 2)
        {
            // This is the plain norm row, without the low-speed and wear changes of AdjustedBand.
            const VNormInterval& band = FindWidenNorm(2, speeds, nominalGauge, bpdRadius).widening;
            closeToUpper = AboveBandThreeQuarters(std::fabs(value - nominalGauge), band);
        }
        if (onSwitch)
        {
            Exclude(L"Стрелка или уравнительный прибор");
            AddComment(L"стр.");
        }
        if (degree != 4)
            closeToUnsafe =
                VWidenCondition(4, speeds, nominalGauge - 1, nominalGauge, bpdRadius, curveWear).Test(value, length);
    }
    else if (subgradeDeformation)
        AddComment(L"дз");
}

int VWidenOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

int VWidenOverstep::GetAmount() const
{
    // A degree 4 widening counts once however long it is; a 40 m run of a lower degree counts 10.
    return degree == 4 ? 1 : GaugeAmountUnits(length);
}

std::wstring VWidenOverstep::GetAmountText() const
{
    const int amount = GetAmount();
    return amount != 0 ? (OverstepFormat(L"%d") % amount).str() : std::wstring();
}

int VWidenOverstep::GetAmountAtSpeeds(const VSpeeds& atSpeeds) const
{
    // The helper tests single points with a length of 4 m, inside the 300 m limit, so the length
    // does not decide here.
    return GaugeAmountAtSpeeds(
        degree, length, *excess,
        [&](VDegree d) { return VWidenCondition(d, atSpeeds, nominalGauge, nominalGauge, bpdRadius, curveWear); });
}

int VWidenOverstep::GetPenalty() const
{
    if (IsExcluded() || degree == 0)
        return 0;
    const VDetectTables& tables = VDetectTables::CheckInstance(GetNormTables());
    const int gauge = PenaltyCheckRadius(nominalGauge);
    int points =
        FindPenaltyPoints(tables.GetWidenTable(), gauge, speeds.GetMaxSpeed().GetValue(), value, length, bpdRadius);
    // Receives the points as the table gave them; the length correction comes afterwards.
    VerifyPenalty(points, gauge, PenaltyCheckRadius(bpdRadius), PenaltyCheckRadius(curveWear));
    points = AdjustGaugePenaltyByLength(length, points);
    // A restriction guarantees at least 100 points: 40 becomes 100, while 150 stays.
    return std::max(points, HasRestriction() ? 100 : 0);
}
