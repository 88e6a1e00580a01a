#pragma once

// The ideal profile (APROX_PROFILE, cm): the slope heights between the profile marks with every break
// rounded off by a parabola; the deviation of the measured profile from it (DIFF_PROFILE, mm); and the
// objective of moving one profile mark.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "baselib/types/VRange.h"
#include "calclib/params/VParameter.h"
#include "calclib/profile/VSlopeList.h"

// Full computations; a loaded result succeeds at once. "Необходимый параметр не загружен" without inputs.
bool ComputeIdealProfile(VParameter& ideal, const VParameter& profile, const VAbsCoordData& coords,
                         VSlopeList& slopes);
bool ComputeProfileDeviation(VParameter& deviation, const VParameter& profile, const VParameter& ideal);

// After mark k changed (the slopes rebuilt already): only the points of the elements around the mark.
// False, nothing changed, when the result is not loaded or the series differ in length.
bool UpdateIdealProfile(VParameter& ideal, const VParameter& profile, const VAbsCoordData& coords,
                        VSlopeList& slopes, std::int64_t k);
bool UpdateProfileDeviation(VParameter& deviation, const VParameter& profile, const VParameter& ideal,
                            const VSlopeList& slopes, std::int64_t k);

// Rounds the break between each pair of consecutive elements of [first, last] with the quadratic Bézier
// curve from the slope 35 m (at most half the element) before the break, through the break, to 35 m after.
void BlendSlopeBreaks(VParameter& ideal, const VAbsCoordData& coords, VSlopeList& slopes, std::int64_t first,
                      std::int64_t last);

// What the mark objective works on: the data set's marks, coordinates, profile and deviation, and its
// rebuild of the slopes, ideal profile and deviation after one mark moved.
struct VProfileMarkFitData
{
    VProfileMarkList& marks;
    const VAbsCoordData& coords;
    const VParameter& profile;
    VParameter& deviation;
    std::function<void(std::uint64_t)> buildProfileSlopes;
};

// The objective of the position of mark k: the standard deviation of DIFF_PROFILE between its neighbours.
class VProfileMarkFit
{
public:
    // "Out of bounds" unless 0 < k and k + 1 < the number of marks; evaluates the current position.
    VProfileMarkFit(std::uint64_t k, VProfileMarkFitData data);

    std::vector<double> GetStart() const;
    // A candidate point index outside the open range between the neighbours changes nothing.
    void Evaluate(const std::vector<double>& v);

    std::uint64_t markIndex;
    VProfileMarkFitData dataSet;
    std::map<std::vector<double>, double> cache;
    zel::interval<double> allowedRange;
    double cost = 0;
};
