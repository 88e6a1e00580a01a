#pragma once

// Detectors of the extra aggregator over the channels of the rail state and the ride dynamics:
// - VAccelerationOverstepDetector (ЦДИ-436/р): vertical and horizontal accelerations caused by profile and plan
//   irregularities beyond their norm over more than ACCELERATION_LENGTH; horizontal ones off curves only, vertical
//   ones only with ENABLE_ACCELERATIONS_VERTICAL_DETECTOR set.
// - VWearOverstepDetector (ЦП-617): rail wear above the norm, and wear above DISPLAY_WEAR_RANGE within the norm.
// - VProfileOverstepDetector (ЦДИ-436/р): the deviation of the profile from its running mean cut into waves of one
//   sign, each giving at most one overstep for its worst stretch beyond a profile norm.
// - VFallbackOverstepDetector: for a switched-off channel, one mark at the first frame of every kilometre after the
//   first.

#include <cstdint>
#include <deque>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VDetectorSituation.h"
#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"

// The acceleration points of one frame, each with the irregularity that accompanies it.
struct VAccelerationPoints
{
    VPoint vertical;   // JAGGY_ACCELERATION_VERTICAL
    VPoint profile;    // JAGGY_PROFILE
    VPoint horizontal; // JAGGY_ACCELERATION_HORIZONTAL
    VPoint plan;       // JAGGY_PLAN
};

class VAccelerationOverstepDetector : public VDetectorNode<VAccelerationPoints, VBasicOverstepPtr>
{
public:
    explicit VAccelerationOverstepDetector(const VOverstepSituation& situation);

    void Put(const VAccelerationPoints& points) override;
    void Flush() override;

private:
    void TakeVertical();
    void TakeHorizontal();

    const VOverstepSituation& situation;
    VFindExcess verticalFinder;
    VFindExcess horizontalFinder;
};

// Takes the wear point of each frame (the rail of the curve's side), mm.
class VWearOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    VWearOverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    const VGaugeSituation& track;
    VFindExcess normFinder;
    VFindExcess displayFinder;
};

// Takes the profile point of each frame: (profile - its running mean) x 10.
class VProfileOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    explicit VProfileOverstepDetector(const VOverstepSituation& situation);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void Evaluate();

    const VOverstepSituation& situation;
    VPointSequence wave;
};

// Takes a point of each frame with a-priori data, for its coordinate. It writes nothing to the log when destroyed.
class VFallbackOverstepDetector : public VQueuedDataProcessor<VPoint, VBasicOverstepPtr>
{
public:
    // group: 3 from the geometry aggregator, 4 from the extra one; kind: the code of the channel's overstep. The
    // kilometres are those of the passport (lookups), the oversteps are placed in the situation.
    VFallbackOverstepDetector(int group, std::uint32_t kind, const VOverstepSituation& situation,
                              const VDetectorSituation& lookups);

    void Put(const VPoint& point) override;

private:
    int group;
    std::uint32_t kind;
    const VOverstepSituation& situation;
    const VDetectorSituation& lookups;
    // The kilometre indexes of the last two frames.
    std::deque<std::uint64_t> kilometres;
};
