#pragma once

// The gauge detectors of one curve, fed with its frames in ride order by the curve evaluation, which then sends
// Flush and takes all their output:
// - VTransitionWidthOverstepDetector: the gauge changes by more than 1 mm/m on a 25 m base on a transition between
//   two curves; it takes the gauge point of each frame.
// - VDiffWidthOverstepDetector: the gauge difference exceeds 5 mm in a curve of radius under 650 m; it takes the
//   gauge-difference point of each frame.

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VFindLSQ.h"

class VTransitionWidthOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    VTransitionWidthOverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& gauge);

    void Put(const VPoint& point) override;
    // Closes the open slope run, so that nothing is lost when the curve's frames end.
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    const VGaugeSituation& gauge;
    VFindLSQ slope;
    VFindExcess finder;
};

class VDiffWidthOverstepDetector : public VDataProcessor<VPoint, VBasicOverstepPtr>
{
public:
    explicit VDiffWidthOverstepDetector(const VOverstepSituation& situation);

    void Put(const VPoint& point) override;
    void Flush() override;
    void Clear() override {}
    bool HasData() override { return !output.empty(); }
    bool IsEmpty() override { return output.empty(); }
    VBasicOverstepPtr& Front() override;
    void Pop() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    VFindExcess finder;
    std::deque<VBasicOverstepPtr> output;
};
