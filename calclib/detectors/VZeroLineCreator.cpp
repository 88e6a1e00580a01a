/*
 * Holds frames back while a curve or level run that covers them is open, and hands each accepted
 * run to the builder before its frames move on. Take sorts a frame into up to four independent
 * runs, closing those it does not continue, then Release emits what no open run covers. CloseCurve
 * and CloseLevel decide whether a run counts and complete it first if the ride cut it. Flush has
 * to follow the last frame: it alone sets the end coordinate, closes the remaining runs and
 * empties the window.
 */
#include "calclib/detectors/VZeroLineCreator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/detectors/VCurveDetector.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionReading.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

namespace
{
const VDetectOptions& DetectOptions()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

// Asked at every frame; read again once an option has changed.
bool UseLevel()
{
    thread_local VOptionReading<bool> reading;
    return reading.Get([] { return DetectOptions().GetVar(L"USE_LEVEL").IsYes(); });
}

// The run must not be empty. The ends are ordered because coordinates may fall along the ride.
zel::interval<double> RangeOf(const VFrameRun& run)
{
    const double a = run.front()->absCoord;
    const double b = run.back()->absCoord;
    return zel::interval<double>(std::min(a, b), std::max(a, b), true, true);
}

double WeightedLevel(const VKespParameter& frame, std::int32_t side)
{
    return ExtractLevelPointForZeroLine(VSideExtractor{side}, frame).value;
}
} // namespace

VZeroLineCreator::VZeroLineCreator(VCurveZeroLineBuilder& builder)
    : VDetectorNode(L"VZeroLineCreator"), builder(builder)
{
}

void VZeroLineCreator::Take(VKespParameterPtr&& frame)
{
    // The largest double marks that no frame has come yet; afterwards the value stays, as the mark
    // by which CompleteCut knows a run from the start.
    if (firstCoord == std::numeric_limits<double>::max())
        firstCoord = frame->absCoord;
    const bool useLevel = UseLevel();
    // A frame of sign 0 or of the other side ends the run, so going straight from a left curve
    // into a right one closes the left before the right begins.
    if (frame->curveSign == -1)
        curveLeft.push_back(frame);
    else
        CloseCurve(curveLeft, -1);
    if (useLevel)
    {
        // Left runs need a weighted level below -1 mm and right runs one above 1 mm; exactly 1 mm
        // on either side ends the run.
        if (WeightedLevel(*frame, -1) < -LEVEL_RUN_THRESHOLD)
            levelLeft.push_back(frame);
        else
            CloseLevel(levelLeft, -1);
    }
    if (frame->curveSign == 1)
        curveRight.push_back(frame);
    else
        CloseCurve(curveRight, 1);
    if (useLevel)
    {
        if (WeightedLevel(*frame, 1) > LEVEL_RUN_THRESHOLD)
            levelRight.push_back(frame);
        else
            CloseLevel(levelRight, 1);
    }
    // The move comes last because the runs above share this frame. A run closed by this frame thus
    // sees a window that does not contain it yet.
    window.push_back(std::move(frame));
    Release();
}

void VZeroLineCreator::Flush()
{
    // Must precede the closing below. Until now the end coordinate is the largest double, which no
    // frame matches, so a run closed during the ride is not taken as cut at the end.
    if (!window.empty())
        lastCoord = window.back()->absCoord;
    CloseCurve(curveRight, 1);
    CloseCurve(curveLeft, -1);
    CloseLevel(levelRight, 1);
    CloseLevel(levelLeft, -1);
    // The window is emptied only after the runs are closed, since CloseCurve reads its extent and
    // the builder has to work before the frames leave.
    for (const auto& frame : window)
        Emit(frame);
    window.clear();
}

void VZeroLineCreator::Release()
{
    std::vector<zel::interval<double>> open;
    for (const VFrameRun* run : {&curveLeft, &curveRight, &levelLeft, &levelRight})
        if (!run->empty())
            open.push_back(RangeOf(*run));
    while (!window.empty())
    {
        const double x = window.front()->absCoord;
        // Stops at the first covered frame even if later ones are free, which keeps the ride
        // order. With a run open from 100 to 150 m, frames before 100 m leave and the one at 100 m
        // stays.
        if (std::any_of(open.begin(), open.end(), [x](const auto& range) { return range.contains(x); }))
            return;
        Emit(std::move(window.front()));
        window.pop_front();
    }
}

bool VZeroLineCreator::CompleteCut(VFrameRun& run, const wchar_t* what)
{
    bool cut = false;
    // Exact equality works here because both sides come from the coordinate of the same frame. The
    // two ends are tested separately, so a run that fills the whole ride can be completed at both.
    if (run.front()->absCoord == firstCoord)
    {
        GetProgramLog().Write(
            VLogRecord(std::wstring(L"Обрезанная кривая в начале проезда (") + what + L")", LogLevelDebug));
        CompleteRunAtStart(run);
        cut = true;
    }
    if (run.back()->absCoord == lastCoord)
    {
        GetProgramLog().Write(
            VLogRecord(std::wstring(L"Обрезанная кривая в конце проезда (") + what + L")", LogLevelDebug));
        CompleteRunAtEnd(run);
        cut = true;
    }
    return cut;
}

void VZeroLineCreator::CloseCurve(VFrameRun& run, std::int32_t side)
{
    // A single frame is no curve; kept, it would join a later run of the side and hold every frame between.
    if (run.size() < 2)
    {
        run.clear();
        return;
    }
    const double threshold = CurveDetectionThreshold();
    const double angle = GetTurnAngle(run);
    const double length = std::abs(run.front()->absCoord - run.back()->absCoord);
    zel::interval<double> held = RangeOf(run);
    // The speed class is asked for the full extent of the held frames, which can be wider than the
    // run; the run's own range serves when nothing is held.
    if (!window.empty())
    {
        const auto [lo, hi] = std::minmax_element(
            window.begin(), window.end(), [](const auto& a, const auto& b) { return a->absCoord < b->absCoord; });
        held = zel::interval<double>((*lo)->absCoord, (*hi)->absCoord, true, true);
    }
    const bool fast = VSituation::CheckedInstance().IsHighSpeedRange(held);
    const double limit = CurveAngleLimitMinutes(fast);
    const double minLength =
        VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"MIN_CURVE_LENGTH").GetValue<double>();
    const bool overHalf = ExceedsHalfAngleLimit(angle, limit);
    // More than half the angle limit is needed in both cases; being cut by the ride only waives
    // the length. With a minimum of 30 m, a 20 m run passes only as a cut curve.
    const bool accepted =
        (overHalf && length > minLength) || (IsCutCurveRun(*run.front(), *run.back(), threshold) && overHalf);
    if (accepted)
    {
        const VOptionVar& passportOption = DetectOptions().GetVar(L"PASSPORT");
        bool passport = passportOption.ValueIs(L"кривые ВЕЛТА") || passportOption.ValueIs(L"кривые ДИ") ||
                        passportOption.ValueIs(L"кривые ЕКАСУИ") || passportOption.ValueIs(L"автоматический выбор");
        // Completion changes the run, so it comes after angle and length were taken from the
        // ridden frames and before the builder gets it. A completed curve is built without the
        // passport.
        if (CompleteCut(run, L"план"))
            passport = false;
        builder.BuildPlanZeroLine(run, side, passport);
    }
    run.clear();
}

void VZeroLineCreator::CloseLevel(VFrameRun& run, std::int32_t side)
{
    // As for curves: a single frame is dropped rather than joined to a later run.
    if (run.size() < 2)
    {
        run.clear();
        return;
    }
    const std::size_t inCurve = static_cast<std::size_t>(
        std::count_if(run.begin(), run.end(), [side](const auto& frame) { return frame->curveSign == side; }));
    // At least 51 frames must lie in a curve of the same side, so a level run on straight track is
    // dropped.
    if (inCurve > MIN_LEVEL_CURVE_FRAMES)
    {
        const double minLevel = MIN_LEVEL::Instance().GetValue();
        double sum = 0;
        for (const auto& frame : run)
        {
            const double level = ExtractLevelPoint({}, *frame).value;
            // Each frame votes with the sign of its level, whatever its size, once it reaches the
            // minimum. With 60 positive and 20 negative votes the sum is 40 and the sign 1; a tie
            // or no votes gives 0, which matches neither side.
            if (std::abs(level) >= minLevel)
                sum += level > 0 ? 1 : level < 0 ? -1 : 0;
        }
        const std::int32_t sign = sum > 0 ? 1 : sum < 0 ? -1 : 0;
        if (sign == side)
        {
            CompleteCut(run, L"уровень");
            builder.BuildLevelZeroLine(run, side, true);
        }
    }
    run.clear();
}
