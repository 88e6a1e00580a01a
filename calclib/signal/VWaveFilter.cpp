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
    history.push_back(wave);
}

void VWaveFilter::Clear()
{
    ProcessCluster();
}

bool VWaveFilter::HoldsOpposite(const VWave& wave) const
{
    const zel::interval<double> outer = OpenRange(wave);
    const bool rises = Rises(wave);
    return std::any_of(history.begin(), history.end(),
                       [&](const VWavePtr& inner)
                       {
                           const bool significant = inner->Length() >= minLength || inner->Height() >= minHeight;
                           const zel::interval<double> range = inner->Range();
                           return significant && Rises(*inner) != rises && outer.contains(range.left) &&
                                  outer.contains(range.right);
                       });
}

void VWaveFilter::ProcessCluster()
{
    for (const VWavePtr& wave : cluster)
    {
        if (!HoldsOpposite(*wave))
            Emit(wave);
    }
    cluster.clear();
    while (!history.empty() && std::fabs(history.back()->MidCoord() - history.front()->MidCoord()) > HISTORY_LENGTH)
        history.pop_front();
}
