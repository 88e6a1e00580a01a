/*
 * Scales a rich value by the length of its wave before the value is tested against a degree.
 * MakeRichCorrector picks one of three strategies from the settings, and callers use it through
 * Correct alone. The table and the palette ignore the sign of the length, and a result is rounded
 * as the last step, after all scaling. The palette is the one that can return no value.
 */
#include "calclib/detectors/VRichCorrector.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/norms/RichNorms.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"

std::optional<double> VRichCorrectorDefault::Correct(VDegree, const VSpeeds&, double value, double) const
{
    return RoundOverstepValue(value);
}

std::optional<double> VRichCorrectionTable::Correct(VDegree, const VSpeeds&, double value, double length) const
{
    // (length m, gain factor); the ends span every double, so a pair always encloses the length.
    static const std::array<std::pair<double, double>, 12> table{{
        {std::numeric_limits<double>::lowest(), 1 / 1.3},
        {8, 1 / 1.3},
        {10, 1 / 1.27},
        {12, 1 / 1.18},
        {15, 1 / 0.94},
        {20, 1 / 0.75},
        {25, 1 / 0.71},
        {30, 1 / 0.7},
        {35, 1 / 0.7},
        {40, 1 / 0.7},
        {60, 1 / 0.7},
        {std::numeric_limits<double>::max(), 1 / 0.7},
    }};
    const double x = std::fabs(length);
    // This start value stands when no pair encloses the length, which happens for NaN or infinity.
    double factor = table.back().second;
    for (std::size_t i = 1; i < table.size(); ++i)
    {
        const auto [x0, f0] = table[i - 1];
        const auto [x1, f1] = table[i];
        // At 11 m the factor lies halfway between 1/1.27 and 1/1.18, about 0.817, so a value of 20
        // becomes about 16.3 before rounding. The reciprocals are interpolated, not the gains. A
        // length on a knot gets the same factor from either pair.
        if (x0 <= x && x <= x1)
        {
            // The outer pairs are flat: no interpolation across an infinite span.
            factor = f0 == f1 ? f0 : f0 + (f1 - f0) * (x - x0) / (x1 - x0);
            break;
        }
    }
    return RoundOverstepValue(factor * value);
}

std::optional<double> VRichPalet::Boundary::At(double length) const
{
    // Written as a negation so that NaN is rejected as well. It stands before the unbounded case,
    // so an unbounded boundary has no value outside the range either.
    if (!(length > 0 && length <= 40))
        return std::nullopt;
    if (unbounded)
        return std::numeric_limits<double>::max();
    if (length <= 10)
        return at10;
    // For 15.6, 11.8, 15.6 a length of 15 gives 15.6 - 3.8 * 5 / 10 = 13.7. The next branch gives
    // 13.7 again at 30, halfway back up.
    if (length <= 20)
        return at10 + (at20 - at10) * (length - 10) / 10;
    return at20 + (at40 - at20) * (length - 20) / 20;
}

VRichPalet::VRichPalet()
{
    using B = Boundary;
    const B b1{15.6, 11.8, 15.6}, b2{21.4, 13.4, 21.0}, b3{29.0, 18.2, 29.4}, b4{40.6, 25.4, 33.6},
        b5{21.4, 13.6, 21.0}, b6{46.4, 29.0, 42.0}, b7{27.2, 15.6, 27.2}, b8{46.4, 28.4, 42.0}, b9{59.4, 36.4, 54.2},
        b10{59.4, 36.4, 54.4}, b11{75.4, 47.0, 75.2};
    // The zeros are not used, since At returns the largest double for an unbounded boundary first.
    const B none{0, 0, 0, true};
    struct Band
    {
        int lower;
        int upper;
        B d2lower, d2upper, d3lower, d3upper, d4lower;
    };
    // Within a band the upper boundary of one degree is the lower boundary of the next; keep the
    // pairs equal when changing a number, or the degrees would overlap or leave a gap.
    const std::array<Band, 5> bands{{
        {121, 250, b1, b2, b2, b3, b3},
        {61, 120, b1, b3, b3, b4, b4},
        {41, 60, b5, b4, b4, b6, b6},
        {16, 40, b7, b8, b8, b9, b9},
        {0, 15, b3, b10, b10, b11, b11},
    }};
    for (const Band& band : bands)
    {
        rows.push_back(Row{2, band.lower, band.upper, band.d2upper, band.d2lower});
        rows.push_back(Row{3, band.lower, band.upper, band.d3upper, band.d3lower});
        rows.push_back(Row{4, band.lower, band.upper, none, band.d4lower});
    }
}

std::optional<double> VRichPalet::Correct(VDegree degree, const VSpeeds& speeds, double value, double length) const
{
    const VSpeed maxSpeed = speeds.GetMaxSpeed();
    // A place without a set speed matches no band.
    if (!maxSpeed.IsSet())
        return std::nullopt;
    const double x = std::fabs(length);
    const double norm = FindRichNorm(degree, speeds, x).amplitude.left;
    const auto v = maxSpeed.GetValue();
    for (const Row& row : rows)
    {
        // Rows exist for degrees 2 to 4 and speeds up to 250 km/h; anything else falls through to
        // no value.
        if (row.degree != degree || v < row.lowerSpeed || v > row.upperSpeed)
            continue;
        const auto lower = row.lower.At(x);
        if (!lower || !row.upper.At(x))
            return std::nullopt;
        // For degree 3 at 140 km/h and 15 m the lower boundary is 17.4, so a value of 17.4 lands
        // exactly on the lower bound of the norm and smaller ones fall below it.
        return RoundOverstepValue(norm / *lower * value);
    }
    return std::nullopt;
}

std::shared_ptr<VRichCorrector> MakeRichCorrector()
{
    if (SYMMETRIC_RICH::Instance().GetValue())
        return std::make_shared<VRichCorrectorDefault>();
    if (IsInstructionCP617())
        return std::make_shared<VRichPalet>();
    return std::make_shared<VRichCorrectionTable>();
}
