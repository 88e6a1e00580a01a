#pragma once

// The profile figures of a repair evaluation over a slope list built from marks (one straight element per pair of
// neighbouring marks): runs of one gradient sign merged into one element, the steepest of the long merged
// elements, and the elements that belong to a kilometre.

#include <cstdint>
#include <vector>

#include "calclib/profile/VSlopeList.h"

// Consecutive elements of one gradient sign as one element each (vertical curves left out); a zero gradient counts
// as rising. The element at a change of sign opens the next run. Coordinates and heights rounded half up.
std::vector<VSlope> MergeSlopesBySign(const VSlopeList& slopes);
// The gradient (per mille, one decimal) of greatest magnitude among the merged elements of at least 1000 m, the
// first of equal ones; 0 when none is that long.
double MaxReducedGradient(const VSlopeList& slopes);
// The elements given to the closed range [from, to]: policy 1 every element that shares a point with it, 2 every
// element whose middle lies in it, any other none.
std::vector<VSlope> SlopesInRange(const VSlopeList& slopes, double from, double to, std::int32_t policy);
