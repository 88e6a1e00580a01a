#pragma once

// Cross level and distortion together for the instructions before ЦДИ-436/р: the distortion detector runs on the
// level points as they come, and the cross-level detector of the earlier instructions gets the same points 250 m
// later, at the next Flush or at the end of data, with the stretches of the distortion oversteps of degree 2 and
// above cut out: a point inside such an overstep closes the level runs instead of entering them. Both kinds of
// overstep leave the analyser, the distortions as soon as their detector releases them.
//
// The distortion detector holds its waves over section boundaries, as long as the next extremum keeps away; the
// level points and runs are examined at every section boundary and held no further.
//
// The analyser takes the level point of each frame in ride order.

#include <deque>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/detectors/VLevelOverstepDetector.h"
#include "calclib/detectors/VWaveOverstepDetector.h"

class VLevelAnalyser : public VQueuedDataProcessor<VPoint, VBasicOverstepPtr>, public VHeldOversteps
{
public:
    // The level points wait this long (m) behind the newest one.
    static constexpr double DELAY = 250;

    VLevelAnalyser(const VOverstepSituation& situation, const VDetectorSituation& lookups);

    void Put(const VPoint& point) override;
    void Flush() override;
    // End of data: the distortions are completed first, then the points already 250 m behind are examined; the
    // Flush that follows examines the rest.
    void Clear() override;
    // What the distortion detector holds.
    zel::interval<double> HeldSpan() const override { return distortion.HeldSpan(); }
    bool CutByEnd(const VBasicOverstep& overstep) const override { return distortion.CutByEnd(overstep); }

    // The coordinate lies in the closed range of a distortion overstep of degree 2 or above, ends rounded to the
    // metre.
    bool IsInDistortionZone(double coord) const;

private:
    void TakeDistortion(const VBasicOverstepPtr& overstep);
    void Examine(const VPoint& point);

    std::deque<VBasicOverstepPtr> zones;
    VDistortionOverstepDetector distortion;
    VLevelOverstepDetector level;
    // Points not yet 250 m behind the newest, and those that are, in ride order.
    std::deque<VPoint> held;
    std::deque<VPoint> released;
};
