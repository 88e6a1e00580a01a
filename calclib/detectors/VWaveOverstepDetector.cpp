#include "calclib/detectors/VWaveOverstepDetector.h"

#include <algorithm>
#include <cmath>

#include "baselib/settings/DeveloperSettings.h"

VWaveOverstepDetector::VWaveOverstepDetector(const wchar_t* className, const VWaveDetectorSetup& setup,
                                             std::unique_ptr<VWaveCheck> check)
    : VDetectorNode(className), constantFilter(setup.maxConstantLength, VConstantFilterState::Active),
      extremumFinder(setup.extremumNeighbourhood, setup.extremumWindow),
      waveFinder(setup.longestWave, setup.leastAmplitude, setup.checkIntermediate ? VFindWave::CHECK_INTERMEDIATE : 0),
      waveFilter(VWaveFilterMode::Enabled, setup.filterMinHeight, setup.filterMinLength), check(std::move(check)),
      selector(setup.selectorDistance, true), selectorDistance(setup.selectorDistance)
{
}

namespace
{
// The point lies outside the range and farther than the timeout from both its ends.
bool FarBeyond(const zel::interval<double>& range, double x)
{
    return !range.empty() && !range.contains(x) &&
           std::min(std::fabs(x - range.left), std::fabs(x - range.right)) > VWaveOverstepDetector::SELECTOR_TIMEOUT;
}
} // namespace

void VWaveOverstepDetector::FeedWaveFilter()
{
    while (waveFinder.HasData())
    {
        const VWavePtr& wave = waveFinder.Front();
        const zel::interval<double> range = wave->Range();
        for (const double end : {range.left, range.right})
            if (!std::isnan(end))
                filterHeld = filterHeld.empty() ? zel::interval<double>(end, end, true, true)
                                                : zel::interval<double>(std::min(filterHeld.left, end),
                                                                        std::max(filterHeld.right, end), true, true);
        waveFilter.Put(wave);
        waveFinder.Pop();
    }
}

bool VWaveOverstepDetector::WaveMayReach(const zel::interval<double>& range, double distance) const
{
    const zel::interval<double> starts = waveFinder.GetHeldSpan();
    if (starts.empty() || range.empty())
        return false;
    const double gap = std::max({starts.left - range.right, range.left - starts.right, 0.0});
    return gap <= distance;
}

void VWaveOverstepDetector::ReleaseWavesFarBehind(double x)
{
    if (!FarBeyond(filterHeld, x) || WaveMayReach(filterHeld, 0))
        return;
    // No wave still to come can overlap the held cluster: the next wave starts at an extremum the wave finder
    // holds, and none lies in the cluster. Ending the cluster now is what the next wave would do.
    waveFilter.Clear();
    filterHeld = zel::interval<double>(1, 0);
    PumpTo(waveFilter, *check);
    PumpTo(*check, selector);
}

void VWaveOverstepDetector::Put(const VPoint& point)
{
    const double x = point.coord;
    auto output = MakeDataSink<VBasicOverstepPtr>([this](const VBasicOverstepPtr& o) { Emit(o); });
    ReleaseWavesFarBehind(x);
    // A candidate still to come near the group would join it: the group waits for it.
    if (FarBeyond(selector.GetRange(), x) && !WaveMayReach(selector.GetRange(), selectorDistance))
        FlushAndPump(selector, output);

    // Falling (or standing) coordinates, and the first point, make the direction +1.
    selector.SetDirection(!lastCoord || *lastCoord - x >= 0 ? 1 : -1);
    lastCoord = x;

    constantFilter.Put(point);
    PumpTo(constantFilter, extremumFinder);
    PumpTo(extremumFinder, waveFinder);
    FeedWaveFilter();
    PumpTo(waveFilter, *check);
    PumpTo(*check, selector);
    PumpTo(selector, output);
}

void VWaveOverstepDetector::Clear()
{
    auto output = MakeDataSink<VBasicOverstepPtr>([this](const VBasicOverstepPtr& o) { Emit(o); });
    FinishAndPump(constantFilter, extremumFinder);
    FinishAndPump(extremumFinder, waveFinder);
    FinishAndPump(waveFinder, waveFilter);
    FinishAndPump(waveFilter, *check);
    FinishAndPump(*check, selector);
    FinishAndDrain(selector, output);
}

namespace
{
VWaveDetectorSetup PitSetup()
{
    VWaveDetectorSetup setup;
    setup.maxConstantLength = MAX_PIT_CONSTANT_LENGTH::Instance().GetValue();
    setup.extremumNeighbourhood = 1;
    setup.extremumWindow = 10;
    setup.longestWave = 10;
    setup.checkIntermediate = true;
    setup.filterMinHeight = 1;
    setup.filterMinLength = 3;
    setup.selectorDistance = WAVE_SELECTOR_DISTANCE::Instance().GetValue();
    return setup;
}

VWaveDetectorSetup RichSetup()
{
    VWaveDetectorSetup setup;
    setup.maxConstantLength = MAX_RICH_CONSTANT_LENGTH::Instance().GetValue();
    setup.extremumNeighbourhood = 1;
    setup.extremumWindow = 30;
    setup.longestWave = 30;
    setup.checkIntermediate = false;
    setup.filterMinHeight = 3;
    setup.filterMinLength = 5;
    setup.selectorDistance = 30;
    return setup;
}

VWaveDetectorSetup DistortionSetup()
{
    VWaveDetectorSetup setup;
    setup.maxConstantLength = MAX_DISTORTION_CONSTANT_LENGTH::Instance().GetValue();
    setup.extremumNeighbourhood = 1;
    setup.extremumWindow = 30;
    setup.longestWave = 30;
    setup.checkIntermediate = true;
    setup.filterMinHeight = 6;
    setup.filterMinLength = 6;
    setup.selectorDistance = 30;
    return setup;
}
} // namespace

VPitOverstepDetector::VPitOverstepDetector(std::int32_t side, const VOverstepSituation& situation,
                                           const VDetectorSituation& lookups)
    : VWaveOverstepDetector(L"VPitOverstepDetector", PitSetup(), std::make_unique<VCheckPit>(side, situation, lookups))
{
}

VRichOverstepDetector::VRichOverstepDetector(std::int32_t side, const VOverstepSituation& situation,
                                             const VDetectorSituation& lookups)
    : VWaveOverstepDetector(L"VRichOverstepDetector", RichSetup(),
                            std::make_unique<VCheckRich>(side, situation, lookups))
{
}

VDistortionOverstepDetector::VDistortionOverstepDetector(const VOverstepSituation& situation,
                                                         const VDetectorSituation& lookups)
    : VWaveOverstepDetector(L"VDistortionOverstepDetector", DistortionSetup(),
                            std::make_unique<VCheckDistortion>(situation, lookups))
{
}
