#pragma once

// The level checks of one curve under ЦДИ-436/р, fed with the curve's frames in ride order by the curve
// evaluation, which then sends Flush and takes all their output:
// - VPassportLevelOverstepDetector: on constant elements (straight or circular) of both level zero lines, their
//   difference beyond the passport level norm of the set speeds, 3 mm added; it takes the frame's level point for
//   its coordinate and side-track flag.
// - VReverseLevelOverstepDetector: on a switch in a curve of radius under 450 m, a level whose sign is opposite to
//   the curve side, near (within 5 mm below) or beyond the limit of 20 mm (40 mm below 15 km/h); it takes the level
//   point that SelectReverseLevelPoint chooses.

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"

class VPassportLevelOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    VPassportLevelOverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    const VGaugeSituation& track;
    VFindExcess finder;
};

// The mean level of the frame unless the developer constant REVERSE_LEVEL_SOURCE asks for the measured one.
const VPoint& SelectReverseLevelPoint(const VPoint& meanLevel, const VPoint& measuredLevel);

class VReverseLevelOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    VReverseLevelOverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    const VGaugeSituation& track;
    VFindExcess nearFinder;
    VFindExcess beyondFinder;
};
