#pragma once

// The point calculators of the symmetric-base computations: each turns two arms of points around one
// point into one output point. The first arm starts at that point and runs on in the direction of travel;
// the second arm ends with it and holds the points behind. Both arms are non-empty. The output point takes
// its coordinate and every field after the flags from the first arm's first point.

#include <cstddef>

#include "calclib/signal/VPoint.h"

// The points of the two arms nearest half the base (m) from the shared point: an index into the first arm
// counted from its front (the earlier on a tie) and one into the second arm found from its back (the later
// on a tie).
struct VArmIndices
{
    std::size_t ahead = 0;
    std::size_t behind = 0;
};

VArmIndices NearestHalfBase(double base, const VPointSequence& ahead, const VPointSequence& behind);

// The value of least magnitude within half the base on either side; flagged when a point there is.
class VAbsMinCalculator
{
public:
    void operator()(double base, const VPointSequence& ahead, const VPointSequence& behind,
                    VPointSequence& output) const;
};
