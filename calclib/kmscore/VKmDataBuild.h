#pragma once

// A km's data opened at a frame: the a-priori record of its number, its speeds, line class and the situation
// texts at the opening coordinate.

#include <boost/shared_ptr.hpp>

#include <cstdint>

#include "calclib/overstep/VKESPKmData.h"

class VSituation;

boost::shared_ptr<VKESPKmData> MakeKmData(std::int32_t km, double openCoord, const VSituation& situation,
                                          std::int32_t instruction);
