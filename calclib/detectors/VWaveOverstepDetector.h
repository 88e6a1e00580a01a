#pragma once

// The detectors of wave oversteps of one channel: pits and riches of one rail, distortions of the cross level.
// Each runs the channel's points through a constant-value filter, the extremum and wave finders, the wave
// filter, its check and a worst-overstep selector. They evaluate once per ride: a section boundary closes
// nothing, so the waves the filter holds and the selector's group leave once no wave still to come can reach
// them, or at the end of data. A wave still to come begins no further back than the stages before the filter
// hold points (the constant filter's pending run, the extremum finder's buffer, then the longest wave): once that
// look-behind lies past the filter's cluster, no later wave can overlap it, and once it lies the selector's
// distance past the selector's group, no later candidate can join it. Neither
// waits for the next extremum, which on a flat stretch may lie kilometres on. Only the selector's group also
// waits while the filter holds a wave that joins it: after a defect on a flat stretch the wave of its far flank
// stays in the filter after the near flank's candidate has reached the selector, and both flanks are judged
// together, as they are when the next extremum comes soon.
//
// A detector takes the points of its channel, one per frame in ride order, as the point extractor of its channel
// makes them from the frame record (pit or rich of the side, cross level).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/detectors/VWaveChecks.h"
#include "calclib/kmscore/VWorstOverstepSelector.h"
#include "calclib/signal/VConstantFilter.h"
#include "calclib/signal/VFindExtremum.h"
#include "calclib/signal/VFindWave.h"
#include "calclib/signal/VWaveFilter.h"

// The constants of a channel's stages, lengths in metres.
struct VWaveDetectorSetup
{
    double maxConstantLength = 0;
    double extremumNeighbourhood = 0;
    double extremumWindow = 0;
    double longestWave = 0;
    double leastAmplitude = 0;
    bool checkIntermediate = false;
    double filterMinHeight = 0;
    double filterMinLength = 0;
    double selectorDistance = 0;
};

class VWaveOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>, public VHeldOversteps
{
public:
    void Put(const VPoint& point) override;
    // End of data: every stage in turn ends its data into the next, the selector last into the output.
    void Clear() override;
    // The cluster the wave filter holds and what the selector holds; the finders before them hold only the last
    // few metres of points.
    zel::interval<double> HeldSpan() const override
    {
        return SpanHull(waveFilter.GetClusterSpan(), selector.GetHeldSpan());
    }
    // One of those the last Clear gave within the look-behind and the selector's distance of the last point: a wave
    // still to come could have joined its group or completed a wave of it the end cut short.
    bool CutByEnd(const VBasicOverstep& overstep) const override;

protected:
    VWaveOverstepDetector(const wchar_t* className, const VWaveDetectorSetup& setup, std::unique_ptr<VWaveCheck> check);

private:
    // Waves from the finder into the filter, widening the range the filter holds.
    void FeedWaveFilter();
    // The filter's waves on to the check and the selector once the point lies past the timeout beyond them.
    void ReleaseWavesFarBehind(double x);
    // Whether the wave filter holds a wave within the selector's distance of its group.
    bool FilterHoldsPartOfGroup() const;
    // How far back from the point (m) a wave still to come may begin.
    double LookBehind(double x) const;

    VConstantFilter constantFilter;
    VFindExtremum extremumFinder;
    VFindWave waveFinder;
    VWaveFilter waveFilter;
    // The span of the waves put into the filter since its cluster was last ended here, m; empty when none.
    zel::interval<double> filterHeld{1, 0};
    std::unique_ptr<VWaveCheck> check;
    VWorstOverstepSelector selector;
    double selectorDistance; // m
    // How far behind the newest point that leaves the constant filter a wave still to come may begin, m.
    double lookBehind;
    // The coordinate of the last point, m; none before the first.
    std::optional<double> lastCoord;
    // What the last Clear gave within the reach of its last point.
    std::vector<VBasicOverstepPtr> cutByEnd;
};

class VPitOverstepDetector : public VWaveOverstepDetector
{
public:
    // side: -1 left rail, 1 right rail.
    VPitOverstepDetector(std::int32_t side, const VOverstepSituation& situation, const VDetectorSituation& lookups);
};

class VRichOverstepDetector : public VWaveOverstepDetector
{
public:
    VRichOverstepDetector(std::int32_t side, const VOverstepSituation& situation, const VDetectorSituation& lookups);
};

class VDistortionOverstepDetector : public VWaveOverstepDetector
{
public:
    VDistortionOverstepDetector(const VOverstepSituation& situation, const VDetectorSituation& lookups);
};
