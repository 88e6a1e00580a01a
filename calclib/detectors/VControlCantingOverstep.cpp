/*
 * Fills in a control overstep from the points gathered on switches and their median. The public
 * constructor picks the kind by side and delegates to the protected one, which does all the work;
 * the NPK variant differs only in the kinds it passes. The median is rounded to a whole number
 * before division by 100, so 123.4 gives 1.23.
 */
#include "calclib/detectors/VControlCantingOverstep.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "calclib/overstep/OverstepRounding.h"

VControlCantingOverstep::VControlCantingOverstep(const VPointSequence& points, double median, std::int32_t side,
                                                 const VOverstepSituation& situation)
    : VControlCantingOverstep(points, median, side, side == -1 ? CONTROL_CANTING_LEFT_TYPE : CONTROL_CANTING_RIGHT_TYPE,
                              situation)
{
}

VControlCantingOverstep::VControlCantingOverstep(const VPointSequence& points, double median, std::int32_t railSide,
                                                 std::uint32_t controlKind, const VOverstepSituation& situation)
{
    // Must come first, since front() and back() of an empty sequence are undefined.
    if (points.empty())
        throw std::invalid_argument("a control overstep needs points");
    start = points.front().coord;
    end = points.back().coord;
    // One below the larger end, whatever the direction of the ride: points from 100 to 120 or from
    // 120 to 100 both give 119.
    coord = std::max(start, end) - 1;
    wayCoord = situation.GetWayCoord(std::floor(coord + 0.5));
    side = railSide;
    length = OverstepLengthMetres(start, end);
    kind = controlKind;
    degree = 0;
    // Two decimals of the value in units of 1.
    value = std::floor(median + 0.5) / 100;
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
}

VControlNPKOverstep::VControlNPKOverstep(const VPointSequence& points, double median, std::int32_t side,
                                         const VOverstepSituation& situation)
    : VControlCantingOverstep(points, median, side, side == -1 ? CONTROL_NPK_LEFT_TYPE : CONTROL_NPK_RIGHT_TYPE,
                              situation)
{
}
