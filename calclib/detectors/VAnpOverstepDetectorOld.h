#pragma once

// The unbalanced acceleration of ЦП-617 where the ramps of plan and level do not coincide: the stretches where a
// superelevation ramp lies on the circular part of the plan, or a plan transition on the circular part of the
// level. Each stretch is gathered frame by frame and, when it ends, its largest acceleration and its largest
// rise rate are tested for the passenger category and, where Talgo trains run, for the Talgo category. A section
// boundary does not end a stretch, which is held, and told as the held span, however long it runs. The stretch
// still open at the end of data is evaluated then.

#include "calclib/detectors/VCurveFrameCalc.h"
#include "calclib/detectors/VCurveSituation.h"
#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/overstep/VOverstepSituation.h"

class VAnpOverstepDetectorOld : public VDetectorNode<VKespParameterPtr, VBasicOverstepPtr>, public VHeldOversteps
{
public:
    // The lookups are referred to, not copied: they must outlive the detector.
    VAnpOverstepDetectorOld(const VOverstepSituation& situation, const VCurveSituation& curves);

    void Put(const VKespParameterPtr& frame) override;
    // End of data: the open stretch is evaluated.
    void Clear() override;
    // The open stretch.
    zel::interval<double> HeldSpan() const override;

private:
    void Evaluate();

    const VOverstepSituation& situation;
    const VCurveSituation& curves;
    VCurveFrameCalc stretch;
};
