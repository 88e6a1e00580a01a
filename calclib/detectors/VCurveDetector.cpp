/*
 * Holds back frames while their curvature stays beyond the threshold on one side, then decides
 * whether the run was a curve. Take collects the run, and the first frame that does not belong to
 * it triggers Evaluate; Flush does so at the end of data. Evaluate marks the frames of an accepted
 * run and then emits the run in either case, so frames leave in the order they came. The free
 * functions supply the turn angle, the limits and the text for the log.
 */
#include "calclib/detectors/VCurveDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/format.hpp>

#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VFrameWayMarkers.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

namespace
{
constexpr double PI = 3.14159265358979323846;
// Curvature is 50000 divided by the radius in metres.
constexpr double CURVATURE_SCALE = 50000;
constexpr std::int32_t CURVE_START_MARKER = 2;
constexpr std::int32_t CURVE_END_MARKER = 3;

// 60 minutes are one degree, about 0.01745 radians.
double MinutesToRadians(double minutes)
{
    return minutes / 60 * PI / 180;
}

const VSituation& Situation()
{
    return VSituation::CheckedInstance();
}

double CurvatureOf(const VKespParameter& frame)
{
    return VCurvExtractor{}.Extract(frame).value;
}
} // namespace

double GetTurnAngle(const VFrameRun& run)
{
    if (run.empty())
        return 0;
    const VKespParameter& first = *run.front();
    const VKespParameter& last = *run.back();
    const bool useCourse = VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"USE_COURSE").IsYes();
    // One corrupt end is enough to reject the course, as the angle is just the difference of the
    // two ends.
    if (useCourse && !first.Slot(PRM_KURS).corrupt && !last.Slot(PRM_KURS).corrupt)
        return static_cast<double>(last.Slot(PRM_KURS).value) - first.Slot(PRM_KURS).value;
    // Trapezoid rule over neighbouring frames. A constant curvature of 50, a radius of 1000 m,
    // over 100 m sums to 5000 and gives 0.1 radians. The step is signed, so falling coordinates
    // reverse the sign of the angle; a single frame gives 0.
    double sum = 0;
    for (std::size_t i = 1; i < run.size(); ++i)
    {
        const double a = ExtractExtraPoint({}, *run[i - 1]).value;
        const double b = ExtractExtraPoint({}, *run[i]).value;
        sum += (run[i]->absCoord - run[i - 1]->absCoord) * (a + b) / 2;
    }
    return sum / CURVATURE_SCALE;
}

bool IsCutCurveRun(const VKespParameter& first, const VKespParameter& last, double threshold)
{
    return std::abs(CurvatureOf(first)) > 2 * threshold || std::abs(CurvatureOf(last)) > 2 * threshold;
}

double CurveDetectionThreshold()
{
    return Situation().GetAprinfo().HasSpecialSpeeds() ? CURVE_DETECTION_RANGE_HIGH::Instance().GetValue()
                                                       : CURVE_DETECTION_RANGE_LOW::Instance().GetValue();
}

double CurveAngleLimitMinutes(bool fast)
{
    return VCalcOptions::CheckInitialized(VCalcOptions::Instance())
        .GetCurveAngleLimit(fast ? VCurveAngleBound::Lower : VCurveAngleBound::Upper);
}

bool ExceedsAngleLimit(double angle, double limitMinutes)
{
    return std::abs(angle) > MinutesToRadians(std::trunc(limitMinutes));
}

// A limit of 25 minutes is halved to 12.5 and then cut to 12.
bool ExceedsHalfAngleLimit(double angle, double limitMinutes)
{
    return std::abs(angle) > MinutesToRadians(std::trunc(limitMinutes / 2));
}

std::wstring FormatCurveAngle(double angle)
{
    // The magnitude is split and the sign written separately, since floor on a negative angle
    // would round away from zero. 0.02 radians is 1.1459 degrees, which gives 1 degree, 8 minutes
    // and about 45.3 seconds.
    const double total = std::abs(angle) * 180 / PI;
    const double degrees = std::floor(total);
    const double minutes = std::floor((total - degrees) * 60);
    const double seconds = ((total - degrees) * 60 - minutes) * 60;
    return boost::str(boost::wformat(L"%1%%2%°%3%'%4%\"") % (angle < 0 ? L"-" : L"") %
                      static_cast<std::int64_t>(degrees) % static_cast<std::int64_t>(minutes) % seconds);
}

// The threshold is read once, so the situation must already be set up when the detector is made,
// and later changes of the setting do not reach it.
VCurveDetector::VCurveDetector(std::int32_t side, bool passportCheck)
    : VDetectorNode(L"VCurveDetector"), side(side), passportCheck(passportCheck), threshold(CurveDetectionThreshold())
{
}

void VCurveDetector::Take(VKespParameterPtr&& frame)
{
    const double curvature = CurvatureOf(*frame);
    // Strict on both sides: a curvature equal to the threshold ends the run.
    const bool inRange = side > 0 ? curvature > threshold : curvature < -threshold;
    // A frame that already has a curve sign is never taken into a run, so a stretch marked by
    // another detector also splits the run around it.
    if (frame->curveSign == 0 && inRange)
    {
        run.push_back(std::move(frame));
        return;
    }
    // The run has to go out before the current frame, or the output would lose the ride order.
    if (!run.empty())
        Evaluate(VRunEnd::Inside);
    Emit(std::move(frame));
}

void VCurveDetector::Flush()
{
    if (!run.empty())
        Evaluate(VRunEnd::EndOfData);
}

void VCurveDetector::Evaluate(VRunEnd end)
{
    const VSituation& situation = Situation();
    const VKespParameter& first = *run.front();
    const VKespParameter& last = *run.back();
    const double angle = GetTurnAngle(run);
    const double length = std::abs(first.absCoord - last.absCoord);
    // 300 m turned by 0.1 radians give 3000 m. With an angle of 0 the quotient is infinite, or not
    // a number for a single frame; both fail the radius comparison below, so such a run needs
    // another ground to be a curve.
    const double radius = std::round(std::abs(length / angle));
    const double lo = std::min(first.absCoord, last.absCoord);
    const double hi = std::max(first.absCoord, last.absCoord);

    bool passport = false;
    // One passport curve of the same side touching the run is enough.
    if (passportCheck)
        for (const auto& curve : situation.GetPassportCurves(lo, hi))
            passport = passport || curve.orientation == side;
    const bool fast = situation.IsHighSpeedRange(zel::interval<double>(lo, hi, true, true));
    const bool cut = IsCutCurveRun(first, last, threshold);
    const double limit = CurveAngleLimitMinutes(fast);
    const double minLength =
        VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"MIN_CURVE_LENGTH").GetValue<double>();

    // Three independent grounds: the passport alone; radius, angle and length together; or, for a
    // cut run, half the angle limit with no demand on radius or length, because only a part of the
    // curve was measured.
    const bool curve = passport ||
                       (radius < (fast ? 15000 : 10000) && ExceedsAngleLimit(angle, limit) && length > minLength) ||
                       (cut && ExceedsHalfAngleLimit(angle, limit));
    if (curve)
    {
        // A cut run closed by a later frame is reported as lying at the start of the ride, one
        // closed by the end of data as lying at its end.
        const wchar_t* cutText = !cut ? L"" : end == VRunEnd::Inside ? L" в начале проезда" : L" в конце проезда";
        GetProgramLog().Write(VLogRecord(
            boost::str(boost::wformat(L"%1% - %2% обнаружена кривая%3%, угол поворота: %4%, длина: %5%, радиус: "
                                      L"%6%, паспорт: %7%") %
                       KmPosText(situation.GetWayCoord(lo)) % KmPosText(situation.GetWayCoord(hi)) % cutText %
                       FormatCurveAngle(angle) % length % radius % (passport ? L"да" : L"нет")),
            LogLevelDebug));
        if (end == VRunEnd::Inside)
        {
            // The start marker goes to the end with the smaller coordinate, which is the last
            // frame when coordinates fall. The angle is negated in that case, so that the marker
            // value does not depend on the direction of travel.
            const bool falling = last.absCoord < first.absCoord;
            // The curve-end code of the way markers, by which the correction matches a curve end.
            const auto value = static_cast<std::int32_t>(AngleToMarkerId(falling ? -angle : angle));
            AddWayMarker(falling ? *run.back() : *run.front(), CURVE_START_MARKER, value);
            AddWayMarker(falling ? *run.front() : *run.back(), CURVE_END_MARKER, value);
        }
        // Set before the frames are emitted, so that the next node already sees the side and a
        // following curve detector leaves them alone.
        for (const auto& frame : run)
            frame->curveSign = side;
    }
    for (const auto& frame : run)
        Emit(frame);
    // Must stay last, because first and last refer to frames that the run holds.
    run.clear();
}
