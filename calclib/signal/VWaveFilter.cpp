#include "calclib/signal/VWaveFilter.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"

namespace
{

// Metres between the mid coordinates of the oldest and the newest wave that the history keeps.
constexpr double HISTORY_LENGTH = 100.0;

zel::interval<double> OpenRange(const VWave& wave)
{
    const zel::interval<double> range = wave.Range();
    return zel::interval<double>(range.left, range.right, false, false);
}

// Open ranges: equal ranges and ranges that only touch do not overlap.
bool Overlap(const VWave& a, const VWave& b)
{
    return CompareIntervals(OpenRange(a), OpenRange(b)) == std::partial_ordering::unordered;
}

// + for a rising or a zero-length wave.
bool Rises(const VWave& wave)
{
    return wave.Slope() >= 0;
}

} // namespace

VWaveFilter::VWaveFilter(VWaveFilterMode mode, double minHeight, double minLength)
    : mode(mode), minHeight(minHeight), minLength(minLength)
{
}

VWaveFilter::~VWaveFilter()
{
    if (!cluster.empty())
        VLogStream(LogLevelError) << L"VWaveFilter: input buffer is not empty";
    if (!IsEmpty())
        VLogStream(LogLevelError) << L"VWaveFilter: output buffer is not empty";
}

void VWaveFilter::Put(const VWavePtr& wave)
{
    if (!wave)
        NULL_POINTER_ERROR;
    if (mode == VWaveFilterMode::Disabled)
    {
        Emit(wave);
        return;
    }
    const bool joins =
        std::any_of(cluster.begin(), cluster.end(), [&wave](const VWavePtr& held) { return Overlap(*wave, *held); });
    if (!joins)
        ProcessCluster();
    cluster.push_back(wave);
    const zel::interval<double> range = wave->Range();
    VArrival arrival{wave->MidCoord(), significantByLow.end()};
    // A wave with an undefined end lies inside nothing and is kept out of the ordered index.
    const bool ordered = !std::isnan(range.left) && !std::isnan(range.right);
    if (ordered && (wave->Length() >= minLength || wave->Height() >= minHeight))
        arrival.significant = significantByLow.emplace(range.left, VSignificant{range.right, Rises(*wave)});
    history.push_back(arrival);
}

void VWaveFilter::Clear()
{
    ProcessCluster();
}

bool VWaveFilter::HoldsOpposite(const VWave& wave) const
{
    // Strictly inside: both ends of the inner wave lie strictly between those of the outer one.
    const zel::interval<double> outer = wave.Range();
    const bool rises = Rises(wave);
    for (auto it = significantByLow.upper_bound(outer.left); it != significantByLow.end() && it->first < outer.right;
         ++it)
    {
        if (it->second.high < outer.right && it->second.rises != rises)
            return true;
    }
    return false;
}

void VWaveFilter::ProcessCluster()
{
    for (const VWavePtr& wave : cluster)
    {
        if (!HoldsOpposite(*wave))
            Emit(wave);
    }
    cluster.clear();
    while (!history.empty() && std::fabs(history.back().mid - history.front().mid) > HISTORY_LENGTH)
    {
        if (history.front().significant != significantByLow.end())
            significantByLow.erase(history.front().significant);
        history.pop_front();
    }
}
