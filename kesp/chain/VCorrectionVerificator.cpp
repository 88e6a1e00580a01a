/*
 * Passes each record on first, then adds its coordinate and curvature to running statistics that
 * the destructor logs. At most two coordinates are kept between puts, enough for the next step and
 * for the order check on three.
 */
#include "kesp/chain/VCorrectionVerificator.h"

#include <boost/format.hpp>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

namespace
{
// The passport plan zero line in the unit of the measured curvature.
constexpr double PLAN_TO_CURVATURE = 1.4017381553125878;

void LogDebug(const wchar_t* format, double value)
{
    VLogStream(LogLevelDebug) << boost::str(boost::wformat(format) % value);
}
} // namespace

// The random seed makes the correlation of one and the same ride differ a little between runs.
VCorrectionVerificator::VCorrectionVerificator()
    : VHoldingStage(L"VCorrectionVerificator"), random(std::random_device{}())
{
}

VCorrectionVerificator::~VCorrectionVerificator()
{
    VLogStream(LogLevelDebug) << L"Оценка качества привязки координат.";
    LogDebug(L"Корреляция: %f", CorrelationCoefficient(correlation));
    LogDebug(L"Максимальный шаг координаты: %f", maxStep);
    LogDebug(L"Минимальный шаг координаты: %f", minStep);
    LogDebug(L"Средний шаг координаты: %f", stepSum / static_cast<double>(stepCount));
    ReportUnprocessed();
}

void VCorrectionVerificator::Put(const VKespParameterPtr& record)
{
    Emit(record);
    const double x = record->absCoord;
    const double measured = VCurvExtractor{}.Extract(*record).value;
    // The noise is added after the scaling, so its spread of 0.1 is in the unit of the measured
    // curvature.
    const double passport = VSituation::CheckedInstance().GetPlanZeroLine(x) * PLAN_TO_CURVATURE + noise(random);
    correlation.Add(measured, passport);
    if (!coordinates.empty())
    {
        // The step is signed: falling coordinates give negative steps, and minStep is then the
        // longest one.
        const double step = x - coordinates.back();
        maxStep = std::max(maxStep, step);
        minStep = std::min(minStep, step);
        ++stepCount;
        stepSum += step;
    }
    coordinates.push_back(x);
    if (coordinates.size() == 3)
    {
        const double middle = coordinates[1];
        // Rising and falling are both in order, but strictly: 10, 11, 10 is reported at 11, and
        // 10, 10, 11 at 10.
        const bool between = (coordinates[0] < middle && middle < coordinates[2]) ||
                             (coordinates[2] < middle && middle < coordinates[0]);
        if (!between)
            VLogStream(LogLevelError) << boost::str(
                boost::wformat(L"Нарушен порядок кадров в точке с координатой %f м") % middle);
        coordinates.pop_front();
    }
}
