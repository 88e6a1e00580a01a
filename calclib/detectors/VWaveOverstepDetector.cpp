#include "calclib/detectors/VWaveOverstepDetector.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "baselib/settings/DeveloperSettings.h"

VWaveOverstepDetector::VWaveOverstepDetector(const wchar_t* className, const VWaveDetectorSetup& setup,
                                             std::unique_ptr<VWaveCheck> check)
    : VDetectorNode(className), constantFilter(setup.maxConstantLength, VConstantFilterState::Active),
      extremumFinder(setup.extremumNeighbourhood, setup.extremumWindow),
      waveFinder(setup.longestWave, setup.leastAmplitude, setup.checkIntermediate ? VFindWave::CHECK_INTERMEDIATE : 0),
      waveFilter(VWaveFilterMode::Enabled, setup.filterMinHeight, setup.filterMinLength), check(std::move(check)),
      selector(setup.selectorDistance, true), selectorDistance(setup.selectorDistance),
      // A point waits in the extremum finder's buffer before it is examined; a wave ends at an examined extremum
      // and spans at most the longest wave. The neighbourhood is the margin of a point's step.
      lookBehind(setup.extremumWindow + setup.longestWave + setup.extremumNeighbourhood)
{
}

namespace
{
// The point lies outside the range and farther than the distance (m) from both its ends.
bool FarBeyond(const zel::interval<double>& range, double x, double distance)
{
    return !range.empty() && !range.contains(x) &&
           std::min(std::fabs(x - range.left), std::fabs(x - range.right)) > distance;
}
} // namespace

void VWaveOverstepDetector::FeedWaveFilter()
{
    while (waveFinder.HasData())
    {
        VWavePtr& wave = waveFinder.Front();
        const zel::interval<double> range = wave->Range();
        for (const double end : {range.left, range.right})
            if (!std::isnan(end))
                filterHeld = filterHeld.empty() ? zel::interval<double>(end, end, true, true)
                                                : zel::interval<double>(std::min(filterHeld.left, end),
                                                                        std::max(filterHeld.right, end), true, true);
        // The finder is done with the wave: the filter takes it over, and Pop drops the empty pointer left.
        waveFilter.Take(std::move(wave));
        waveFinder.Pop();
    }
}

void VWaveOverstepDetector::ReleaseWavesFarBehind(double x)
{
    if (!FarBeyond(filterHeld, x, LookBehind(x)))
        return;
    // No wave still to come can overlap the held cluster: waves run from one extremum to the next, and the next
    // starts at or beyond the end of the last. Ending the cluster now is what the next wave would do.
    waveFilter.Clear();
    filterHeld = zel::interval<double>(1, 0);
    PumpTo(waveFilter, *check);
    PumpTo(*check, selector);
}

double VWaveOverstepDetector::LookBehind(double x) const
{
    // The constant filter's pending run leaves as its middle point, which lies at or beyond its first point.
    const std::optional<double> run = constantFilter.GetRunStart();
    return (run ? std::fabs(x - *run) : 0.0) + lookBehind;
}

bool VWaveOverstepDetector::FilterHoldsPartOfGroup() const
{
    const zel::interval<double> group = selector.GetRange();
    const zel::interval<double> held = waveFilter.GetClusterSpan();
    if (group.empty() || held.empty())
        return false;
    return std::max({held.left - group.right, group.left - held.right, 0.0}) < selectorDistance;
}

void VWaveOverstepDetector::Put(const VPoint& point)
{
    const double x = point.coord;
    auto output = MakeDataSink<VBasicOverstepPtr>([this](const VBasicOverstepPtr& o) { Emit(o); });
    ReleaseWavesFarBehind(x);
    if (FarBeyond(selector.GetGroupSpan(), x, LookBehind(x) + selectorDistance) && !FilterHoldsPartOfGroup())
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
    cutByEnd.clear();
    // A wave still to come begins no further back than the look-behind, and joins a group within the selector's
    // distance of it.
    const std::optional<double> last = lastCoord;
    const double reach = last ? LookBehind(*last) + selectorDistance : 0.0;
    auto output = MakeDataSink<VBasicOverstepPtr>(
        [&](const VBasicOverstepPtr& o)
        {
            if (last && !FarBeyond(o->GetRange(), *last, reach))
                cutByEnd.push_back(o);
            Emit(o);
        });
    FinishAndPump(constantFilter, extremumFinder);
    FinishAndPump(extremumFinder, waveFinder);
    FinishAndPump(waveFinder, waveFilter);
    FinishAndPump(waveFilter, *check);
    FinishAndPump(*check, selector);
    FinishAndDrain(selector, output);
}

bool VWaveOverstepDetector::CutByEnd(const VBasicOverstep& overstep) const
{
    return std::any_of(cutByEnd.begin(), cutByEnd.end(),
                       [&](const VBasicOverstepPtr& given) { return given.get() == &overstep; });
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
