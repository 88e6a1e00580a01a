#pragma once

// Gauge widenings and narrowings under ЦДИ-436/р. Each gauge point in the band of the place that passes the entry
// checks goes to one excess finder per degree; any other point, and every Flush, closes the episode: the runs of
// the finders become oversteps of their degrees, sorted by coordinate and joined degree by degree, so that a short
// spike of a higher degree inside a lower-degree stretch disappears into one lower-degree overstep. Nothing is
// emitted before the episode closes.
//
// The detectors take the gauge point of each frame (coordinate, gauge in mm and its flags) in ride order.

#include <array>

#include "baselib/types/VSpeeds.h"
#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/detectors/VLastNorm.h"
#include "calclib/norms/DegreeNormModel.h"
#include "calclib/norms/WidenNorms.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"

class VWidenOverstepDetector436 : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    VWidenOverstepDetector436(const VOverstepSituation& situation, const VGaugeSituation& gauge);

    void Put(const VPoint& point) override;
    // Closes the episode.
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    const VGaugeSituation& gauge;
    // Stretches that would be widenings of degree 3 or 2 without the passport gauge of the curve.
    VFindExcess excludedFinder;
    // Degrees 1 to 4.
    std::array<VFindExcess, 4> finders;
    VLastNorm<VWidenNormRow> firstDegree;
};

class VNarrowOverstepDetector436 : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    VNarrowOverstepDetector436(const VOverstepSituation& situation, const VGaugeSituation& gauge);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    const VGaugeSituation& gauge;
    std::array<VFindExcess, 4> finders;
    VLastNorm<VNormInterval> firstDegree;
};
