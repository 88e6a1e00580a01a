#pragma once

// The markers of a km that is not scored: its geometry data is corrupt ("отказ ГРК", type 10035) or it has no
// set speeds ("не заданы установленные скорости", type 10080). Each spans the whole km.

#include "calclib/overstep/VBasicOverstep.h"

class VOverstepSituation;

class VKmCorruptOverstep : public VBasicOverstep
{
public:
    static constexpr std::uint32_t TYPE = 10035;
    // The km's start and end (m); the coordinate is 1 m before the greater end.
    VKmCorruptOverstep(double kmStart, double kmEnd, const VOverstepSituation& situation);
};

class VKmNoSpeedsOverstep : public VBasicOverstep
{
public:
    static constexpr std::uint32_t TYPE = 10080;
    // The coordinate is 1 m before the greater end, or the middle of a km of 10 m or less.
    VKmNoSpeedsOverstep(double kmStart, double kmEnd, const VOverstepSituation& situation);
};
