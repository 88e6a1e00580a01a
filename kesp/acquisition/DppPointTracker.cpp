#include "kesp/acquisition/DppPointTracker.h"

#include <cmath>

namespace
{

// The second point moves once the car is this far from it, m.
constexpr double MoveDistance = 100.0;
// Below this many pulses apart the two points make no usable line.
constexpr std::uint32_t MinPulses = 200;
constexpr double MadeUpPulses = 2000.0;
constexpr double MadeUpMetres = 96.0;

} // namespace

bool DppPointTracker::Add(double x, std::uint32_t dpp)
{
    if (!first)
    {
        first = VPoint{x, dpp};
        return false;
    }
    if (dpp == first->dpp)
        return false;
    if (second && std::fabs(x - second->x) <= MoveDistance)
        return false;
    second = VPoint{x, dpp};
    return true;
}

VDppPair DppPointTracker::GetPair() const
{
    if (!first)
        return {};
    const double dpp1 = first->dpp;
    const double abs1 = first->x;
    if (!second || second->dpp - first->dpp < MinPulses)
    {
        const bool ahead = second && second->x > first->x;
        return {dpp1, abs1, dpp1 + MadeUpPulses, ahead ? abs1 + MadeUpMetres : abs1 - MadeUpMetres};
    }
    return {dpp1, abs1, static_cast<double>(second->dpp), second->x};
}
