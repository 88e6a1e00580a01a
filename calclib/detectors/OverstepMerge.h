#pragma once

// The joining of the gauge and level oversteps of one episode: neighbouring oversteps of one degree become one over
// both excesses, short ones of a degree go. An overstep that absorbs another is built anew over the joined excess, so
// that every value of it follows from the enlarged run.

#include <algorithm>
#include <cstddef>
#include <memory>

#include <boost/make_shared.hpp>
#include <vector>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"

// The first excess with the points of the second after its own when the ride runs towards rising coordinates,
// else before them, so that the joined points keep the ride's order. The ride's direction is that of the second
// excess; one whose ends lie at one coordinate (a run of one point) has none, and then the first's holds, and
// rising where neither has one.
inline VExcessPtr JoinExcesses(const VExcess& first, const VExcess& second)
{
    const auto direction = [](const VPointSequence& points)
    { return points.empty() ? 0.0 : points.back().coord - points.front().coord; };
    double rising = direction(second.points);
    if (rising == 0)
        rising = direction(first.points);
    VPointSequence points = first.points;
    if (rising >= 0)
        points.insert(points.end(), second.points.begin(), second.points.end());
    else
        points.insert(points.begin(), second.points.begin(), second.points.end());
    return VExcess::FromPoints(std::move(points));
}

// The overstep of the family over the union of the two oversteps' excesses, with the degree of the first.
template <class Overstep>
VBasicOverstepPtr AbsorbOverstep(const VBasicOverstep& target, const VBasicOverstep& absorbed,
                                 const VOverstepSituation& situation)
{
    const auto& a = static_cast<const Overstep&>(target);
    const auto& b = static_cast<const Overstep&>(absorbed);
    return boost::make_shared<Overstep>(JoinExcesses(*a.GetExcess(), *b.GetExcess()), a.GetDegree(), situation);
}

// In the sorted oversteps of one episode: drops the upper degree's oversteps shorter than upperMinimum (m),
// joins every pair of neighbours of the lower degree, then drops the lower degree's oversteps shorter than
// lowerMinimum. Other degrees are neither joined nor dropped and keep their neighbours apart.
template <class Overstep>
void MergeDegrees(std::vector<VBasicOverstepPtr>& oversteps, std::size_t upper, std::size_t lower, double upperMinimum,
                  double lowerMinimum, const VOverstepSituation& situation)
{
    const auto drop = [&](std::size_t degree, double minimum)
    {
        std::erase_if(oversteps,
                      [&](const VBasicOverstepPtr& o) { return o->GetDegree() == degree && o->GetLength() < minimum; });
    };
    drop(upper, upperMinimum);
    for (std::size_t i = 0; i + 1 < oversteps.size();)
    {
        if (oversteps[i]->GetDegree() == lower && oversteps[i + 1]->GetDegree() == lower)
        {
            oversteps[i] = AbsorbOverstep<Overstep>(*oversteps[i], *oversteps[i + 1], situation);
            oversteps.erase(oversteps.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            i = 0;
        }
        else
            ++i;
    }
    drop(lower, lowerMinimum);
}
