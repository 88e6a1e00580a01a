#pragma once

// Gauge widenings and narrowings under ЦП-515 and ЦП-617. The runs that a degree condition has closed become
// oversteps after every point; the newest overstep stays back, so that a later run of its degree can still join
// it, until a later one is queued, the ride has passed the shortest kept length beyond its end with no run open
// that near (no later run can join it then), or the driver drains the detector after a Flush. There is no entry
// check and no switch-zone check.
//
// The detectors take the gauge point of each frame (coordinate, gauge in mm and its flags) in ride order.

#include <array>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"

class VWidenOverstepDetector : public VHoldBackNode<VPoint, VBasicOverstepPtr>
{
public:
    VWidenOverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& gauge);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    // The point into the finders, then what they closed into oversteps.
    void Take(const VPoint& point);
    void Detect();
    // Appends a new overstep of the degree over the excess or, under ЦДИ-436/р, joins it to the newest one of
    // that degree that ends less than the shortest kept length before it.
    void Place(const VExcessPtr& excess, std::size_t degree, double shortest);

    const VOverstepSituation& situation;
    const VGaugeSituation& gauge;
    // Stretches that would be degree 3 without the passport gauge of the curve (ЦП-617).
    VFindExcess excludedFinder;
    // Degrees 2 to 4 at the indices 0 to 2.
    std::array<VFindExcess, 3> finders;
};

class VNarrowOverstepDetector : public VHoldBackNode<VPoint, VBasicOverstepPtr>
{
public:
    explicit VNarrowOverstepDetector(const VOverstepSituation& situation);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void Take(const VPoint& point);
    void Detect();
    void Place(const VExcessPtr& excess, std::size_t degree, double shortest);

    const VOverstepSituation& situation;
    // Degrees 1 to 4.
    std::array<VFindExcess, 4> finders;
};
