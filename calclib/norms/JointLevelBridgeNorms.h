#pragma once

// Three small tables that do not depend on the instruction: the pit norms at insulated joints, the passport level
// norm and the speed limits of oversteps on bridges and in tunnels. Values in mm, speeds in km/h.

#include "calclib/norms/DegreeNormModel.h"

struct VInsulatedJointPitNormRow
{
    VNormInterval pit = NoNormValues;
    VSpeedBand freightBand;
    VSpeedBand maxSpeedBand;
    VDegree degree = 0;
};

// One threshold per column; a value strictly above it takes the row's limit.
struct VBridgeSpeedLimitRow
{
    double richLong = 0;
    double richShort = 0;
    double pit = 0;
    double distortion = 0;
    double level = 0;
    std::int32_t speedLimit = 0;
};

// Degrees 3 and 4 only, a degree-3 row and then a degree-4 row per pair of speed bands.
extern const std::array<VInsulatedJointPitNormRow, 10> InsulatedJointPitNorms;
extern const std::array<VBandNormRow, 4> PassportLevelNorms;
// From the highest thresholds (limit 0) to the lowest (limit 120): the first exceeded gives the strictest limit.
extern const std::array<VBridgeSpeedLimitRow, 5> BridgeSpeedLimits;

// The first row of the degree, in table order, whose greatest-speed band holds the greatest speed or whose freight
// band holds the freight speed; EmptyNormRow when none does (a greatest speed above 140 km/h with a freight speed
// outside the bands).
const VNormInterval& FindInsulatedJointPitNorm(VDegree degree, const VSpeeds& speeds);
// The first row whose band holds the greatest speed; EmptyNormRow (no value is an overstep) above 250 km/h or for
// an unset greatest speed.
const VNormInterval& FindPassportLevelNorm(const VSpeeds& speeds);

// The limit of the first row whose threshold in the column the value exceeds; -1 (no limit) when it exceeds none
// or is NaN. The rich family takes the long column for oversteps longer than 20 m.
VSpeed GetBridgeSpeedLimitRichLong(double value);
VSpeed GetBridgeSpeedLimitRichShort(double value);
VSpeed GetBridgeSpeedLimitPit(double value);
VSpeed GetBridgeSpeedLimitDistortion(double value);
VSpeed GetBridgeSpeedLimitLevel(double value);
