#pragma once

// Deviations of the cross level from the level zero line B, graded by the degree norms of the set speeds.
// - VLevelOverstepDetector436 (ЦДИ-436/р, degrees 1 to 4) takes the mean level of each frame; an episode is a
//   stretch where the deviation stays above the degree 1 norm, and its runs become oversteps only when it ends,
//   sorted by coordinate and joined degree by degree.
// - VLevelOverstepDetector (earlier instructions, degrees 2 to 4) takes the measured level of each frame and
//   makes an overstep of every run as soon as its condition closes it; oversteps put into its overstep input go
//   to its output unchanged.

#include <array>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VLastNorm.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"

class VLevelOverstepDetector436 : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    explicit VLevelOverstepDetector436(const VOverstepSituation& situation);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    // Degrees 1 to 4.
    std::array<VFindExcess, 4> finders;
    VLastNorm<VNormInterval> firstDegree;
    // A point went to the finders since the episode last closed.
    bool episodeOpen = false;
};

class VLevelOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>, public VDataIn<VBasicOverstepPtr>
{
public:
    explicit VLevelOverstepDetector(const VOverstepSituation& situation);

    void Put(const VPoint& point) override;
    void Put(const VBasicOverstepPtr& overstep) override;
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    // Degrees 2 to 4 at the indices 0 to 2.
    std::array<VFindExcess, 3> finders;
};
