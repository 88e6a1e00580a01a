#pragma once

// Checks of the gauge measuring channels over a whole ride; their results are known at the end of data (Clear),
// and a section boundary interrupts nothing.
// - VWidthZeroDetector: on straight track the used gauge and each channel in use must agree on average within
//   2 mm over more than 1000 frames.
// - VCorrelationVerificator: each channel must follow the used gauge with a correlation of at least 0.9 over more
//   than 10000 frames; a channel that does not move at all is dead and reported with the coefficient 0.
// - VWheelDiameterDetector: the scale error of the odometer that the way-marker correction found.

#include <array>
#include <cstdint>

#include "baselib/numeric/RunningStatistics.h"
#include "calclib/detectors/VDetectorNode.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/VPoint.h"

// The gauge points of one frame.
struct VGaugeChannelPoints
{
    // The gauge of the channel that WIDTH_SOURCE selects.
    VPoint used;
    // Standard, PPR, front and back channel.
    std::array<VPoint, 4> channels;
    // The side of a detected curve at the frame, 0 elsewhere.
    std::int32_t curveSign = 0;
};

class VWidthZeroDetector : public VDetectorNode<VGaugeChannelPoints, VBasicOverstepPtr>
{
public:
    explicit VWidthZeroDetector(const VOverstepSituation& situation);

    void Put(const VGaugeChannelPoints& points) override;
    void Clear() override;

private:
    const VOverstepSituation& situation;
    std::array<VMeanVariance, 4> statistics;
    double lastCoord = 0;
};

class VCorrelationVerificator : public VDetectorNode<VGaugeChannelPoints, VBasicOverstepPtr>
{
public:
    explicit VCorrelationVerificator(const VOverstepSituation& situation);

    void Put(const VGaugeChannelPoints& points) override;
    void Clear() override;

private:
    const VOverstepSituation& situation;
    std::array<VCorrelationStat, 4> statistics;
    double lastCoord = 0;
};

// Takes a point of each frame for its coordinate.
class VWheelDiameterDetector : public VDetectorNode<VPoint, VBasicOverstepPtr>
{
public:
    explicit VWheelDiameterDetector(const VOverstepSituation& situation);

    void Put(const VPoint& point) override;
    void Clear() override;

    // The last whole metre passed in the travel direction.
    double GetLastCoord() const { return lastCoord; }

private:
    const VOverstepSituation& situation;
    double lastCoord = 0;
};

// The last whole metre passed: the coordinate itself at the first frame, else rounded towards the previous one.
double LastWholeMetre(double last, double coord);
