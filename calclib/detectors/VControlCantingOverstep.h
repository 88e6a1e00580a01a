#pragma once

// The control oversteps of the rail profile meter on switches: the median rail cant or running-surface
// inclination of the points of the switch runs gathered since the last control overstep, in units of 1 (the
// measured value is in radians x 100).

#include <cstdint>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VPoint.h"

inline constexpr std::uint32_t CONTROL_CANTING_LEFT_TYPE = 10001;
inline constexpr std::uint32_t CONTROL_CANTING_RIGHT_TYPE = 10002;
inline constexpr std::uint32_t CONTROL_NPK_LEFT_TYPE = 10003;
inline constexpr std::uint32_t CONTROL_NPK_RIGHT_TYPE = 10004;

class VControlCantingOverstep : public VBasicOverstep
{
public:
    // points: the gathered switch points in ride order (not empty); median: of their values.
    VControlCantingOverstep(const VPointSequence& points, double median, std::int32_t side,
                            const VOverstepSituation& situation);

protected:
    VControlCantingOverstep(const VPointSequence& points, double median, std::int32_t side, std::uint32_t kind,
                            const VOverstepSituation& situation);
};

class VControlNPKOverstep : public VControlCantingOverstep
{
public:
    VControlNPKOverstep(const VPointSequence& points, double median, std::int32_t side,
                        const VOverstepSituation& situation);
};
