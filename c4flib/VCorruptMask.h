#pragma once

// The corrupt-point mask of a parameter: one bit per frame, a set bit marking a value not to be used.

#include <cstdint>
#include <memory>

#include <boost/dynamic_bitset.hpp>

using VCorruptMask = boost::dynamic_bitset<std::uint32_t>;
// Shared between a parameter and the ride's per-frame flags, so marks set on either side are seen by both.
using VCorruptMaskPtr = std::shared_ptr<VCorruptMask>;
