#pragma once

// Two tables along a curve: the wear of its rail links and the admissible speeds of its pickets.

#include <cstdint>
#include <map>
#include <utility>

#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/aprinfo/VAprinfo.h"

// One rail link of the curve's outer rail (at most 50 m). Wear and gauge in mm, corrupt shares in percent.
struct VCurveLinkWear
{
    double start = 0; // absolute coordinate, m
    double end = 0;
    VWayCoord startWay;
    VWayCoord endWay;
    double wearMean = 0; // UNI_WEAR, the loaded rail; whole mm
    double wearMax = 0;
    double wearCorrupt = 0;
    double wearUnloadedMean = 0; // UNI_WEAR_UNLOADED; whole mm
    double wearUnloadedMax = 0;
    double wearUnloadedCorrupt = 0;
    double widthMean = 0; // the gauge of WIDTH_SOURCE, not rounded
    double widthMax = 0;
    double widthCorrupt = 0;
    // The lowest passport speed of each category over the link, and the speeds that its greatest wear admits.
    VSpeeds passportSpeeds;
    VSpeeds admissibleSpeeds;
    // Mean radius of the curve element that holds the greatest wear, m; 50000 when none does.
    double radius = 50000;
    std::int32_t railType = 0;
};

// Per category: (passport speed, admissible speed), km/h, -1 for none.
using VPicketSpeedPairs = std::map<VSpeedCategory, std::pair<std::int32_t, std::int32_t>>;

// The admissible speeds of one picket of a curve by unbalanced acceleration ("Vкр"), by the elevation ramp
// ("Vпр") and by the rate of change of unbalanced acceleration ("Vиз"); the pair of each category is the one
// with the largest shortfall of the admissible below the passport speed.
struct VPicketSpeedLimits
{
    // The admissible speed of the category lies below its passport speed; a missing category is not limited.
    bool IsLimitedAnp(VSpeedCategory category) const;
    bool IsLimitedRamp(VSpeedCategory category) const;
    bool IsLimitedPsi(VSpeedCategory category) const;
    bool IsLimited(VSpeedCategory category) const;

    VPicket picket;
    VPicketSpeedPairs vkr;
    VPicketSpeedPairs vpr;
    VPicketSpeedPairs viz;
};

// One kilometre piece of a passport speed section of a curve, for the curve export. Speeds km/h (-1 none),
// unbalanced acceleration m/s², its rate m/s³, ramp slope mm/m; positions are absolute coordinates, m.
struct VCurveSpeedAreaInfo
{
    std::uint64_t firstFrame = 0;
    std::uint64_t lastFrame = 0;
    double start = 0;
    double end = 0;
    VWayCoord startWay;
    VWayCoord endWay;
    VSpeedCategory category = 0;
    std::int32_t vprk = -1;
    std::int32_t vkr = -1;
    std::int32_t vpr = -1;
    std::int32_t viz = -1;
    double maxMeanAnp = 0;
    double maxAnp = 0;
    double maxAnpCoord = 0;
    double maxPsi = 0;
    double maxPsiCoord = 0;
    double maxRamp = 0;
    double maxRampCoord = 0;
    double minAnpNorm = 0;
    double minAnpNormMargin = 0;
    double psiNorm = 0;
    VWayCoord maxAnpWay;
    VWayCoord maxPsiWay;
    VWayCoord maxRampWay;
};
