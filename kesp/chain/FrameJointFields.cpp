/*
 * Picks the parameter code of a joint sign by rail: a negative side gives the left one, zero or a
 * positive side the right.
 */
#include "kesp/chain/FrameJointFields.h"

#include "c4flib/paramdesc/parameters.h"

std::int32_t ZazorCode(std::int32_t side)
{
    return side < 0 ? PRM_ZAZOR_LEFT : PRM_ZAZOR_RIGHT;
}

std::int32_t MagZazorCode(std::int32_t side)
{
    return side < 0 ? PRM_MAG_ZAZOR_LEFT : PRM_MAG_ZAZOR_RIGHT;
}

std::int32_t RailLengthCode(std::int32_t side)
{
    return side < 0 ? PRM_RAIL_LEN_LEFT : PRM_RAIL_LEN_RIGHT;
}
