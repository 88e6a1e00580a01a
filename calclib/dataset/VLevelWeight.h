#pragma once

// The curve sections of a ride found from its adaptive curvature (CURVE_SECTIONS: +1 or -1 on a curve by its
// side, 0 elsewhere), the weight of the level by how much of the track around a frame lies in curve sections
// (LEVEL_WEIGHT, 0 to 1), and the level times that weight (WEIGHTED_LEVEL, mm). One value per frame each,
// computed on demand and never stored.

#include <cstdint>
#include <utility>

#include "calclib/params/VParameter.h"

class VDataSet;

// The frames (first, last) between the ride's ends that lie in curves of the smoothed curvature, given its first
// and last non-zero frame: each is moved inwards while its |value| is above |range|. Where the mean curvature
// (MID_CURV) at the ride's first or last frame is within |range|, that end lies on a straight, and a non-zero
// frame above the range there lies inside the curve after a straight measured exactly 0: the ride's end frame is
// taken instead. An unloaded mean, or an end frame of the measured curvature (CURV) flagged corrupt, leaves that
// end to the walk.
std::pair<std::uint64_t, std::uint64_t> CurveSearchSpan(const VParameter& smoothed, const VParameter& mean,
                                                        const VParameter& measured, std::uint64_t firstNonZero,
                                                        std::uint64_t lastNonZero, double range);

class VCurveSections : public VParameter
{
public:
    // True at once when loaded. False, not loaded, when ABS_COORD, AWMA_CURV or COURSE does not load, and with
    // "Не загружены настройки расчета" when the calculation options are not there.
    bool Load(VDataSet& dataSet);
};

class VLevelWeight : public VParameter
{
public:
    // True at once when loaded; false, not loaded, when ABS_COORD or MID_CURV does not load.
    bool Load(VDataSet& dataSet);
};

class VWeightedLevel : public VParameter
{
public:
    // True at once when loaded; false, not loaded, when LEVEL or LEVEL_WEIGHT does not load.
    bool Load(VDataSet& dataSet);
};
