#pragma once

// The detectors of the gaps at the rail joints of one rail: gaps wider than their norm, and runs of closed joints
// (gaps of zero at a moderate rail temperature).
//
// They take, one per frame in ride order, the gap point of their rail and the rail temperature there, as the gap
// and temperature extractors make them from the frame record.

#include <cstdint>
#include <deque>
#include <optional>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VDetectorSituation.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VPoint.h"

struct VRailGapSample
{
    // Coordinate in m, the gap in mm (below 0 where the frame holds no joint).
    VPoint gap;
    // °C; corrupt where the ride has no temperature channel of the rail or the sensor failed.
    VPoint temperature;
};

// The rail temperature of the sample when it was measured; none for a corrupt point, so that no overstep states a
// temperature that nobody measured.
std::optional<double> MeasuredTemperature(const VPoint& temperature);

class VZazorOverstepDetector : public VDetectorNode<VRailGapSample, VBasicOverstepPtr>
{
public:
    // side: -1 left rail, 1 right rail.
    VZazorOverstepDetector(std::int32_t side, const VOverstepSituation& situation, const VDetectorSituation& lookups);

    void Put(const VRailGapSample& sample) override;

private:
    std::int32_t side;
    const VOverstepSituation& situation;
    const VDetectorSituation& lookups;
};

class VZeroZazorOverstepDetector : public VDetectorNode<VRailGapSample, VBasicOverstepPtr>, public VHeldOversteps
{
public:
    // Consecutive closed joints lie no farther apart than this, m.
    static constexpr double MAX_JOINT_STEP = 26;
    // Two closed joints farther apart than this are two rail lengths' ends, m.
    static constexpr double MIN_JOINT_STEP = 24;
    // Gaps close at this rail temperature and above, °C: a closed joint there is no fault.
    static constexpr double HOT_RAIL = 50;

    VZeroZazorOverstepDetector(std::int32_t side, const VOverstepSituation& situation);

    void Put(const VRailGapSample& sample) override;
    // End of data: the open run is examined as an open joint would.
    void Clear() override;
    // The open run of closed joints, however long it has grown.
    zel::interval<double> HeldSpan() const override;

private:
    void CloseRun(std::optional<double> temperature);

    std::int32_t side;
    const VOverstepSituation& situation;
    std::deque<VPoint> run;
    std::optional<double> lastTemperature;
};
