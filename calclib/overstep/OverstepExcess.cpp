/*
 * Hands out an excess's points by reference, so the excess must outlive their use.
 */
#include "calclib/overstep/OverstepExcess.h"

#include <stdexcept>

const VPointSequence& ExcessPoints(const VExcessPtr& excess)
{
    if (!excess || excess->points.empty())
        throw std::invalid_argument("an overstep needs an excess with at least one point");
    return excess->points;
}
