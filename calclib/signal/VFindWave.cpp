/*
 * Keeps the recent extremums and tries each of them, the newest included, as the start of a wave
 * that ends at the newest. Put appends first, lets FormWaves pair and only then drops what lies
 * farther back than maxLength, so an extremum beyond that length is still paired once before it
 * goes.
 */
#include "calclib/signal/VFindWave.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"

VFindWave::VFindWave(double maxLength, double minHeight, std::int32_t checkFlags)
    : maxLength(maxLength), minHeight(minHeight), checkFlags(checkFlags)
{
}

VFindWave::~VFindWave()
{
    if (!window.empty())
        VLogStream(LogLevelError) << L"VFindWave: input buffer is not empty";
    if (!IsEmpty())
        VLogStream(LogLevelError) << L"VFindWave: output buffer is not empty";
}

void VFindWave::Put(const VExtremumPtr& extremum)
{
    if (!extremum || extremum->skip != 0)
        return;
    window.push_back(extremum);
    FormWaves();
    const double x = window.back()->point.coord;
    auto first = window.begin();
    // The scan needs no end test: the newest extremum is at distance 0 from itself, which stops it
    // for a maxLength of zero or more.
    while (std::fabs(x - (*first)->point.coord) > maxLength)
        ++first;
    window.erase(window.begin(), first);
}

void VFindWave::Clear()
{
    window.clear();
}

void VFindWave::FormWaves()
{
    const VExtremum& last = *window.back();
    // An order already stored with the extremum saves a walk over its points.
    const std::int32_t order = last.pointsOrder ? *last.pointsOrder : PointDequeCoordOrder(last.points);
    const double b = last.point.value;
    const double lastCoord = last.point.coord;
    const std::int32_t lastSign = last.sign;
    const bool checkIntermediate = (checkFlags & CHECK_INTERMEDIATE) != 0;
    // The least and the greatest value of the extremums after the candidate, the last one included; an
    // undefined value crosses nothing.
    VStretchHint stretch;
    double least = std::numeric_limits<double>::infinity();
    double greatest = -std::numeric_limits<double>::infinity();
    // Newest candidate first: the pair of the last extremum with itself comes out first. Without the intermediate
    // check every pair comes out.
    for (std::size_t j = window.size(); j > 0; --j)
    {
        const VExtremum& candidate = *window[j - 1];
        if (checkIntermediate)
        {
            if (j < window.size())
            {
                const double inside = window[j]->point.value;
                least = inside < least ? inside : least;
                greatest = inside > greatest ? inside : greatest;
            }
            const double a = candidate.point.value;
            const bool proper =
                (lastSign == -1 && candidate.sign == 1 && a > b) || (lastSign == 1 && candidate.sign == -1 && b > a);
            // Only a pair that meets the sign, length and height conditions can be dropped; the
            // others come out untested. For a maximum of 5, a final minimum of 1 and a 6 between
            // them, greatest is 6 > 5, so the pair is skipped.
            if (proper && std::fabs(lastCoord - candidate.point.coord) <= maxLength && std::fabs(b - a) >= minHeight &&
                (least < std::min(a, b) || greatest > std::max(a, b)))
                continue;
        }
        Emit(MakeWave(candidate.point, last.point, last.points, order, stretch));
    }
}
