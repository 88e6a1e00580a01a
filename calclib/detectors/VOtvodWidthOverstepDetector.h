#pragma once

// Gauge tapers: the change of gauge along the track (mm/m) beyond the norm of the set speeds. The ЦДИ-436/р
// detector measures the taper on a symmetric 2 m base and keeps for each point the taper of least magnitude
// within 1 m on either side, so that a taper counts only where it holds over the whole base, and reports nothing
// that touches a switch zone; the detector of the earlier instructions takes the ramp over a 2 m window. Section
// boundaries interrupt neither, so an open taper run is held as long as the taper lasts, and told as the held
// span; at the end of data the open taper run is closed and evaluated.
//
// The detectors take the gauge point of each frame in ride order.

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/detectors/VLastNorm.h"
#include "calclib/detectors/VSymmetricBaseCalculator.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VAbsMinCalculator.h"
#include "calclib/signal/VExcess.h"
#include "calclib/signal/VFindLSQ.h"
#include "calclib/signal/VOtvodCalculator.h"

class VOtvodWidthOverstepDetector436 : public VDetectorNode<VPoint, VBasicOverstepPtr>, public VHeldOversteps
{
public:
    VOtvodWidthOverstepDetector436(const VOverstepSituation& situation, const VGaugeSituation& gauge);

    void Put(const VPoint& point) override;
    // End of data: the open taper run is evaluated.
    void Clear() override;
    // The open taper run; the stages before it hold only the 2 m of their windows.
    zel::interval<double> HeldSpan() const override { return finder.GetRunSpan(); }

private:
    void Detect();

    const VOverstepSituation& situation;
    const VGaugeSituation& gauge;
    VSymmetricBaseCalculator<VPoint, VPoint, VAbsMinCalculator> leastMagnitude;
    VSymmetricBaseCalculator<VPoint, VPoint, VOtvodCalculator> taper;
    VFindExcess finder;
    VLastNorm<VBandNormRow> norm;
};

class VOtvodWidthOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>, public VHeldOversteps
{
public:
    explicit VOtvodWidthOverstepDetector(const VOverstepSituation& situation);

    void Put(const VPoint& point) override;
    void Clear() override;
    // The open taper run; the ramp before it holds only the 2 m of its window.
    zel::interval<double> HeldSpan() const override { return finder.GetRunSpan(); }

private:
    void Detect();

    const VOverstepSituation& situation;
    VFindOtvod taper;
    VFindExcess finder;
    VLastNorm<VBandNormRow> norm;
};
