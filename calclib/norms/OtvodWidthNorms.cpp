/*
 * Picks the gauge-width ramp limit of a place by scanning one of two speed-banded tables, chosen
 * by whether ЦП-617 is in force.
 */
#include "calclib/norms/OtvodWidthNorms.h"

// clang-format off
extern constexpr std::array<VBandNormRow, 6> OtvodWidthNorms617{{
    // limit           greatest
    {FromNorm(2.5),    {121, 250}},
    {FromNorm(3.0),    {101, 120}},
    {FromNorm(3.5),    {81, 100}},
    {FromNorm(4.0),    {61, 80}},
    {FromNorm(4.5),    {26, 60}},
    {FromNorm(5.0),    {1, 25}},
}};

extern constexpr std::array<VBandNormRow, 7> OtvodWidthNorms436{{
    // limit           greatest
    {FromNorm(2.0),    {141, 250}},
    {FromNorm(2.5),    {121, 140}},
    {FromNorm(3.0),    {101, 120}},
    {FromNorm(3.5),    {81, 100}},
    {FromNorm(4.0),    {61, 80}},
    {FromNorm(4.5),    {26, 60}},
    {FromNorm(5.0),    {1, 25}},
}};
// clang-format on

const VBandNormRow& FindOtvodWidthNorm(const VSpeeds& speeds)
{
    // At a greatest speed of 150 the ЦП-617 table gives 2.5 from its 121-250 band, the other table
    // 2.0 from 141-250.
    const std::span<const VBandNormRow> table =
        IsCP617InForce() ? std::span<const VBandNormRow>(OtvodWidthNorms617) : OtvodWidthNorms436;
    const VSpeed max = speeds.GetMaxSpeed();
    for (const VBandNormRow& row : table)
        if (row.maxSpeedBand.Contains(max))
            return row;
    // Reached for a speed outside 1 to 250, such as 0.
    return EmptyNormRow<VBandNormRow>;
}
