#pragma once

// A point list in a vector, filled by its creator; its points have no extents or labels.

#include <cstddef>
#include <vector>

#include "grlib/providers/VDequeData.h"

class VVectorData : public VFilledPointData<std::vector<VPointRecord>>
{
public:
    void Reserve(std::size_t count) { points.reserve(count); }
};
