#pragma once

// The pit and distortion groups of the instructions before ЦДИ-436/р, found among the single oversteps that the
// geometry detectors release (under ЦДИ-436/р the windowed group nodes of the overstep model do this work):
// - VEarlierPitGroupDetector: pits of degree 2 and above, deeper than 15 mm, in series on both rails, each pit
//   within 18 m of the one before on its rail; three or more on each rail make a group;
// - VEarlierDistortionGroupDetector: short distortions of degree 2 and above, above 16 mm and shorter than 10 m,
//   each less than 30 m from the one before; two make a group, three under ЦП-617.
// A group is reported when it restricts speed. Groups close at every section end, at the end of data and, fed
// with the frame coordinates, when the car has left the last member by 50 m (pits) or 100 m (distortions).

#include <deque>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/overstep/VOverstepSituation.h"

class VEarlierPitGroupDetector : public VDetectorNode<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    explicit VEarlierPitGroupDetector(const VOverstepSituation& situation);

    void Put(const VBasicOverstepPtr& overstep) override;
    void PutCoord(double coord);
    void Flush() override;

private:
    const VOverstepSituation& situation;
    std::deque<VBasicOverstepPtr> left;
    std::deque<VBasicOverstepPtr> right;
};

class VEarlierDistortionGroupDetector : public VDetectorNode<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    explicit VEarlierDistortionGroupDetector(const VOverstepSituation& situation);

    void Put(const VBasicOverstepPtr& overstep) override;
    void PutCoord(double coord);
    void Flush() override;

private:
    const VOverstepSituation& situation;
    std::deque<VBasicOverstepPtr> group;
};
