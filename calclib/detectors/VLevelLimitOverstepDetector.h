#pragma once

// The cross level against fixed limits:
// - VLevel75OverstepDetector: the mean level beyond 75 mm on a switch without coordinate corrections, over more
//   than 5 m;
// - VLevel150OverstepDetector: the mean level near (above 147 to 150 mm) or beyond 150 mm, for the frames of one
//   curve; near-limit runs that become neighbours join, and short near-limit runs go;
// - VLevelOnStraightOverstepDetector: the level zero line of a straight, 3 mm added, beyond the passport level
//   norm of the set speeds.
// Each takes the mean level point of each frame (coordinate, level in mm and its flags) in ride order.

#include <deque>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VExcess.h"

class VLevel75OverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    VLevel75OverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    const VGaugeSituation& track;
    VFindExcess finder;
};

// Every Detect sorts and joins all the oversteps that the detector still holds, so a driver that takes them only
// after the curve's last frame gets them joined over the whole curve.
class VLevel150OverstepDetector : public VDataProcessor<VPoint, VBasicOverstepPtr>
{
public:
    VLevel150OverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track);
    VLevel150OverstepDetector(const VLevel150OverstepDetector&) = delete;
    VLevel150OverstepDetector& operator=(const VLevel150OverstepDetector&) = delete;
    ~VLevel150OverstepDetector() override;

    void Put(const VPoint& point) override;
    void Flush() override;
    void Clear() override {}
    bool HasData() override { return !output.empty(); }
    bool IsEmpty() override { return output.empty(); }
    VBasicOverstepPtr& Front() override;
    void Pop() override;

private:
    void Detect();
    void MergeNearLimit();

    const VOverstepSituation& situation;
    const VGaugeSituation& track;
    VFindExcess nearFinder;
    VFindExcess aboveFinder;
    std::deque<VBasicOverstepPtr> output;
};

class VLevelOnStraightOverstepDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    VLevelOnStraightOverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void Detect();

    const VOverstepSituation& situation;
    const VGaugeSituation& track;
    VFindExcess finder;
};
