/*
 * Looks up three small constant tables by first match, so the order of their rows is part of the
 * rule. Joint pit norms are chosen by degree and by either of two speeds, the passport level norm
 * by the greatest speed alone, and bridge limits by the measured value itself. The five bridge
 * functions differ only in the column they hand to one shared search.
 */
#include "calclib/norms/JointLevelBridgeNorms.h"

// clang-format off
extern constexpr std::array<VInsulatedJointPitNormRow, 10> InsulatedJointPitNorms{{
    // pit                    freight       greatest      degree
    {ClosedNorm(11, 15),      {81, 90},     {121, 140},   3},
    {AboveNorm(15),           {81, 90},     {121, 140},   4},
    {ClosedNorm(11, 20),      {61, 80},     {61, 120},    3},
    {AboveNorm(20),           {61, 80},     {61, 120},    4},
    {ClosedNorm(13, 25),      {41, 60},     {41, 60},     3},
    {AboveNorm(25),           {41, 60},     {41, 60},     4},
    {ClosedNorm(16, 30),      {16, 40},     {16, 40},     3},
    {AboveNorm(30),           {16, 40},     {16, 40},     4},
    {ClosedNorm(19, 35),      {0, 15},      {0, 15},      3},
    {AboveNorm(35),           {0, 15},      {0, 15},      4},
}};

// At 120 km/h the 101-140 row applies, so a level of 16 mm is an overstep and one of 15 mm is not.
extern constexpr std::array<VBandNormRow, 4> PassportLevelNorms{{
    // value             greatest
    {AboveNorm(10),      {141, 250}},
    {AboveNorm(15),      {101, 140}},
    {AboveNorm(20),      {61, 100}},
    {AboveNorm(25),      {0, 60}},
}};

// A pit of 22 mm passes over 34, 30 and 25 and first exceeds 20, which gives 60 km/h. In the
// reverse order it would stop at 15 and get the milder 120.
extern constexpr std::array<VBridgeSpeedLimitRow, 5> BridgeSpeedLimits{{
    // richLong  richShort  pit  distortion  level  speedLimit
    {64,         49,        34,  34,         34,    0},
    {50,         40,        30,  25,         30,    15},
    {40,         35,        25,  20,         25,    40},
    {35,         25,        20,  16,         20,    60},
    {25,         15,        15,  12,         16,    120},
}};
// clang-format on

namespace
{

// The member pointer selects the threshold column, so all kinds of overstep share one comparison
// rule.
VSpeed BridgeSpeedLimit(double VBridgeSpeedLimitRow::*column, double value)
{
    for (const VBridgeSpeedLimitRow& row : BridgeSpeedLimits)
        if (value > row.*column)
            return row.speedLimit;
    return UnsetSpeed;
}

} // namespace

const VNormInterval& FindInsulatedJointPitNorm(VDegree degree, const VSpeeds& speeds)
{
    // The table ends at 140 km/h: above it (and for an unset greatest speed) only the freight band can hold.
    const VSpeed max = speeds.GetMaxSpeed();
    // Either speed can select a row. At 100 km/h greatest and 85 km/h freight, degree 3 takes the
    // first row through its freight band: 11 to 15 mm, not the 11 to 20 of the 61-120 row.
    const VSpeed freight = speeds.GetSpeed(FreightCategory);
    for (const VInsulatedJointPitNormRow& row : InsulatedJointPitNorms)
        if (row.degree == degree && RowHoldsSpeeds(row, max, freight))
            return row.pit;
    return EmptyNormRow<VInsulatedJointPitNormRow>.pit;
}

const VNormInterval& FindPassportLevelNorm(const VSpeeds& speeds)
{
    const VSpeed max = speeds.GetMaxSpeed();
    for (const VBandNormRow& row : PassportLevelNorms)
        if (row.maxSpeedBand.Contains(max))
            return row.value;
    return EmptyNormRow<VBandNormRow>.value;
}

VSpeed GetBridgeSpeedLimitRichLong(double value)
{
    return BridgeSpeedLimit(&VBridgeSpeedLimitRow::richLong, value);
}

// The short column is stricter: a value of 45 exceeds 40 here and gives 15 km/h, while in the long
// column it gives 40 km/h.
VSpeed GetBridgeSpeedLimitRichShort(double value)
{
    return BridgeSpeedLimit(&VBridgeSpeedLimitRow::richShort, value);
}

VSpeed GetBridgeSpeedLimitPit(double value)
{
    return BridgeSpeedLimit(&VBridgeSpeedLimitRow::pit, value);
}

VSpeed GetBridgeSpeedLimitDistortion(double value)
{
    return BridgeSpeedLimit(&VBridgeSpeedLimitRow::distortion, value);
}

VSpeed GetBridgeSpeedLimitLevel(double value)
{
    return BridgeSpeedLimit(&VBridgeSpeedLimitRow::level, value);
}
