#pragma once

// The points of the excess an overstep is built from.

#include "calclib/signal/VExcess.h"

// Throws std::invalid_argument for a missing or empty excess: an overstep needs at least one point.
const VPointSequence& ExcessPoints(const VExcessPtr& excess);
