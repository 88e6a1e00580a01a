/*
 * Gathers figures over a whole ride and judges them once, in Clear. For the gauge checks Put feeds
 * running statistics per channel; for the wheel check it follows only the coordinate, and the
 * result comes from the shared way-marker correction. Clear places its oversteps at the last
 * coordinate kept. A channel has the same index in the frame's points, the option names, the
 * statistics and the kind tables, so these orders must change together.
 */
#include "calclib/detectors/VGaugeChannelCheck.h"

#include <cmath>
#include <mutex>

#include <boost/make_shared.hpp>

#include "baselib/log/VProgramLog.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionReading.h"
#include "calclib/overstep/VCantingOverstep.h"
#include "calclib/overstep/VOtvodWidthOverstep.h"

namespace
{
// The options of the channels, in the order of the channel points.
constexpr const wchar_t* CHANNEL_OPTIONS[4] = {L"USE_WIDTH", L"USE_WIDTH_PPR", L"USE_WIDTH_FRONT", L"USE_WIDTH_BACK"};
constexpr std::uint32_t ZERO_KINDS[4] = {WIDTH_ZERO_TYPE, WIDTH_ZERO_PPR_TYPE, WIDTH_ZERO_FRONT_TYPE,
                                         WIDTH_ZERO_BACK_TYPE};
constexpr std::uint32_t CORRELATION_KINDS[4] = {WIDTH_CORRELATION_TYPE, WIDTH_CORRELATION_PPR_TYPE,
                                                WIDTH_CORRELATION_FRONT_TYPE, WIDTH_CORRELATION_BACK_TYPE};
constexpr std::uint64_t ZERO_LEAST_COUNT = 1000;         // exclusive
constexpr double ZERO_LIMIT = 2;                         // mm, exclusive
constexpr std::uint64_t CORRELATION_LEAST_COUNT = 10000; // exclusive
// A coefficient of exactly 0.9 passes. A negative one is reported, since the comparison keeps the
// sign.
constexpr double CORRELATION_LIMIT = 0.9;

// Whether each channel is switched on, read again whenever an option has changed.
const std::array<bool, 4>& ChannelsOn()
{
    // Each thread has its own reading, so the returned reference is not shared between threads.
    thread_local VOptionReading<std::array<bool, 4>> reading;
    return reading.Get(
        []
        {
            std::array<bool, 4> on{};
            for (std::size_t i = 0; i < on.size(); ++i)
                on[i] = VDetectOptions::Instance().GetVar(CHANNEL_OPTIONS[i]).ValueIs(L"Да");
            return on;
        });
}

void Warn(const VBasicOverstep& overstep)
{
    GetProgramLog().Write(VLogRecord(overstep.GetDescription(), LogLevelWarn));
}

// A channel that does not move, or does not move with a moving reference, follows it not at all.
double Correlation(const VCorrelationStat& stat)
{
    // The coefficient divides by the spread of both series, so a zero variance must not reach it.
    // The 0 returned instead lies below the limit and gets the channel reported.
    if (stat.x.variance <= 0 || stat.y.variance <= 0)
        return 0;
    return CorrelationCoefficient(stat);
}
} // namespace

double LastWholeMetre(double last, double coord)
{
    // A last value of 0 stands for no frame yet. Going up, 1234 followed by 1235.7 gives 1235;
    // going down, 1236 followed by 1234.3 also gives 1235.
    if (last == 0)
        return coord;
    return coord > last ? std::floor(coord) : std::ceil(coord);
}

VWidthZeroDetector::VWidthZeroDetector(const VOverstepSituation& situation)
    : VDetectorNode(L"VWidthZeroDetector"), situation(situation)
{
}

void VWidthZeroDetector::Put(const VGaugeChannelPoints& points)
{
    // A corrupt channel loses only its own sample, while a curve or a corrupt used gauge loses the
    // frame for all four.
    if (points.curveSign == 0 && points.used.corrupt == 0)
        for (std::size_t i = 0; i < statistics.size(); ++i)
            if (points.channels[i].corrupt == 0 && ChannelsOn()[i])
                statistics[i].Add(points.used.value - points.channels[i].value);
    // Runs for skipped frames too, so the report lies where the ride ended and not at the last
    // frame that counted.
    lastCoord = LastWholeMetre(lastCoord, points.used.coord);
}

void VWidthZeroDetector::Clear()
{
    // A mean of -2.5 mm over 1001 frames is reported; a mean of exactly 2 mm, or a count of 1000,
    // is not. The mean is positive when the used gauge is the wider one.
    for (std::size_t i = 0; i < statistics.size(); ++i)
        if (statistics[i].count > ZERO_LEAST_COUNT && std::fabs(statistics[i].mean) > ZERO_LIMIT)
        {
            const auto overstep =
                boost::make_shared<VWidthZeroOverstep>(lastCoord, statistics[i].mean, 0, ZERO_KINDS[i], situation);
            Emit(overstep);
            Warn(*overstep);
        }
}

VCorrelationVerificator::VCorrelationVerificator(const VOverstepSituation& situation)
    : VDetectorNode(L"VCorrectionVerificator"), situation(situation)
{
}

void VCorrelationVerificator::Put(const VGaugeChannelPoints& points)
{
    // Frames in curves count here, unlike in the zero check.
    if (points.used.corrupt == 0)
        for (std::size_t i = 0; i < statistics.size(); ++i)
            if (points.channels[i].corrupt == 0)
                statistics[i].Add(points.used.value, points.channels[i].value);
    lastCoord = points.used.coord;
}

void VCorrelationVerificator::Clear()
{
    for (std::size_t i = 0; i < statistics.size(); ++i)
    {
        if (statistics[i].count <= CORRELATION_LEAST_COUNT)
            continue;
        const double coefficient = Correlation(statistics[i]);
        if (coefficient < CORRELATION_LIMIT)
        {
            // The overstep has no length: the last coordinate serves as both its ends.
            const auto overstep = boost::make_shared<VWidthCorrelationOverstep>(lastCoord, lastCoord, coefficient,
                                                                                CORRELATION_KINDS[i], situation);
            Emit(overstep);
            Warn(*overstep);
        }
    }
}

VWheelDiameterDetector::VWheelDiameterDetector(const VOverstepSituation& situation)
    : VDetectorNode(L"VWheelDiameterDetector"), situation(situation)
{
}

void VWheelDiameterDetector::Put(const VPoint& point)
{
    lastCoord = LastWholeMetre(lastCoord, point.coord);
}

void VWheelDiameterDetector::Clear()
{
    // Taken before the shared correction is touched and held through Emit, so the test and the
    // mean come from one state.
    std::lock_guard<std::recursive_mutex> lock(VWayMarkerCorrection::Mutex());
    const VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
    if (correction.HasDeviations())
        Emit(boost::make_shared<VWheelDiameterOverstep>(lastCoord, correction.GetMeanDeviation(), situation));
}
