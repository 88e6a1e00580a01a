// Curves of the plan found in the measured curvature while the ride streams.

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/detectors/VCurveDetector.h"
#include "calclib/detectors/tests/FrameChainSupport.h"

using testkit::VSyntheticCurve;
using testkit::VSyntheticRide;

namespace
{
constexpr double PI = 3.14159265358979323846;

class CurveDetection : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    void TearDown() override { ResetChainOptions(); }
};

// The curvature mean as the mean calculator leaves it in the frames: here the measured curvature itself.
void FillCurvatureMeans(const std::vector<VKespParameterPtr>& frames)
{
    for (const auto& f : frames)
        f->means[0].curv = f->Slot(PRM_CURV);
}

// Both detectors in the order of the chain: side -1, then side 1.
std::vector<VKespParameterPtr> DetectCurves(const std::vector<VKespParameterPtr>& frames, bool passportCheck)
{
    VCurveDetector left(-1, passportCheck);
    VCurveDetector right(1, passportCheck);
    std::vector<VKespParameterPtr> out;
    auto sink = MakeDataSink<VKespParameterPtr>([&](const VKespParameterPtr& f) { out.push_back(f); });
    for (const auto& f : frames)
    {
        left.Put(f);
        PumpTo(left, right);
        PumpTo(right, sink);
    }
    FinishAndPump(left, right);
    FinishAndPump(right, sink);
    return out;
}

// Runs of equal curve sides as (first coordinate, last coordinate, side), curve runs only.
std::vector<std::tuple<double, double, std::int32_t>> CurveRuns(const std::vector<VKespParameterPtr>& frames)
{
    std::vector<std::tuple<double, double, std::int32_t>> runs;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        if (frames[i]->curveSign == 0)
            continue;
        std::size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1]->curveSign == frames[i]->curveSign)
            ++j;
        runs.emplace_back(frames[i]->absCoord, frames[j]->absCoord, frames[i]->curveSign);
        i = j;
    }
    return runs;
}

std::size_t CountStartingWith(const std::vector<std::string>& texts, const std::string& part)
{
    std::size_t n = 0;
    for (const auto& t : texts)
        n += t.find(part) != std::string::npos;
    return n;
}

TEST_F(CurveDetection, BothCurvesOfTheRideAreMarkedOnceWithWayMarkersAtTheirEnds)
{
    const VSyntheticRide ride;
    const auto frames = ReadFrames(ride, {PRM_CURV, PRM_KURS});
    FillCurvatureMeans(frames);
    VLogCapture log;
    const auto out = DetectCurves(frames, true);
    ASSERT_EQ(out.size(), frames.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], frames[i]) << "frames leave in ride order";

    const auto runs = CurveRuns(out);
    ASSERT_EQ(runs.size(), 2u);
    // Curvature beyond 2 starts 2000 + 60 * 2 / 62.5 m into the right curve's transition.
    const auto& [a0, a1, s0] = runs[0];
    EXPECT_EQ(s0, 1);
    EXPECT_NEAR(a0, 2002, 0.5);
    EXPECT_NEAR(a1, 2418, 0.5);
    const auto& [b0, b1, s1] = runs[1];
    EXPECT_EQ(s1, -1);
    EXPECT_GT(b0, 6300);
    EXPECT_LT(b1, 6720);

    // The turn angle of the course between the run's ends, as the curve-end code.
    const auto& first = *frames[ride.GetFrame(a0)];
    const auto& last = *frames[ride.GetFrame(a1)];
    const double angle = last.Slot(PRM_KURS).value - first.Slot(PRM_KURS).value;
    // The transitions turn by half their length over the radius.
    EXPECT_NEAR(angle, 360.0 / 800, 0.001);
    EXPECT_EQ(first.wayMarkers, (std::map<std::int32_t, std::int32_t>{{2, AngleToMarkerId(angle)}}));
    EXPECT_EQ(last.wayMarkers, (std::map<std::int32_t, std::int32_t>{{3, AngleToMarkerId(angle)}}));
    std::size_t marked = 0;
    for (const auto& f : frames)
        marked += f->wayMarkers.size();
    EXPECT_EQ(marked, 4u);

    const auto lines = log.Texts(LogLevelDebug);
    EXPECT_EQ(CountStartingWith(lines, "обнаружена кривая, угол поворота: "), 2u);
    EXPECT_EQ(CountStartingWith(lines, "паспорт: да"), 2u);
    EXPECT_EQ(CountStartingWith(lines, "102 км 2 м - 102 км 418 м обнаружена кривая, угол поворота: 25°46'"), 1u);
}

TEST_F(CurveDetection, WithoutThePassportACurveNeedsItsAngleRadiusAndLength)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000});
    // The curves of the ride's passport are not looked at. R 800 over 400 m: a curve; R 800 over 20 m, turning
    // by 51': below MIN_CURVE_LENGTH (25 m); R 20000: radius too large.
    ride.AddCurve({200, 10, 380, 10, 800, 0, 1});
    ride.AddCurve({900, 8, 4, 8, 800, 0, -1});
    ride.AddCurve({1200, 5, 600, 5, 20000, 0, 1});
    auto frames = ReadFrames(ride, {PRM_CURV});
    // The far curve's curvature, 2.5, lies beyond the threshold.
    FillCurvatureMeans(frames);
    VLogCapture log;
    const auto runs = CurveRuns(DetectCurves(frames, false));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(std::get<2>(runs[0]), 1);
    EXPECT_NEAR(std::get<0>(runs[0]), 200.5, 0.5);
    EXPECT_EQ(CountStartingWith(log.Texts(LogLevelDebug), ", паспорт: нет"), 1u);
}

TEST_F(CurveDetection, RunsCutByTheStartOrTheEndOfTheRideTakeTheHalfLimitAndTheEndHasNoMarkers)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    // Both runs turn by 30 minutes of arc: above the half limit (20'), below the limit (40').
    const double circle = 30.0 / 60 * PI / 180 * 800; // 30' over R 800
    ride.AddCurve({0, 0, circle, 1, 800, 0, -1});
    ride.AddCurve({1000 - circle, 1, circle + 5, 0, 800, 0, 1});
    auto frames = ReadFrames(ride, {PRM_CURV});
    FillCurvatureMeans(frames);
    VLogCapture log;
    const auto out = DetectCurves(frames, false);
    const auto runs = CurveRuns(out);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(std::get<0>(runs[0]), 0);
    EXPECT_EQ(std::get<1>(runs[1]), frames.back()->absCoord);
    const auto lines = log.Texts(LogLevelDebug);
    EXPECT_EQ(CountStartingWith(lines, "обнаружена кривая в начале проезда"), 1u);
    EXPECT_EQ(CountStartingWith(lines, "обнаружена кривая в конце проезда"), 1u);
    // Only the curve inside the ride's data gets way markers.
    EXPECT_EQ(frames.front()->wayMarkers.size(), 1u);
    EXPECT_TRUE(frames.back()->wayMarkers.empty());
}

// A run of frames of constant curvature (negative: left) over the length, with the end frames' curvature.
std::vector<VKespParameterPtr> ConstantRun(double curvature, double length, double endCurvature)
{
    std::vector<VKespParameterPtr> frames{MakeFrame(-1)};
    const int n = static_cast<int>(std::lround(length / 0.25));
    for (int i = 0; i <= n; ++i)
    {
        auto f = MakeFrame(i * 0.25);
        f->Slot(PRM_CURV).value = static_cast<float>(i == 0 || i == n ? endCurvature : curvature);
        f->Slot(PRM_CURV).corrupt = false;
        frames.push_back(f);
    }
    frames.push_back(MakeFrame(length + 1));
    for (auto* f : {&frames.front(), &frames.back()})
        (*f)->Slot(PRM_CURV).corrupt = false, (*f)->Slot(PRM_CURV).value = 0;
    FillCurvatureMeans(frames);
    return frames;
}

TEST_F(CurveDetection, CutRunsAreJudgedByTheHalfLimitInWholeMinutes)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    ReadFrames(ride, {});
    // MIN_CURVE_ANGLE 15 gives the limit 25' off high-speed track and the half limit 12'.
    SetCalcOption(L"MIN_CURVE_ANGLE", L"15");
    SetDetectOption(L"USE_COURSE", L"Нет");
    EXPECT_DOUBLE_EQ(CurveAngleLimitMinutes(false), 25);
    struct Case
    {
        double endCurvature;
        double minutes; // turn of the run
        bool curve;
    };
    const std::vector<Case> cases = {
        {-4.5, 12.5, true},  // cut, above the half limit
        {-4.5, 11.9, false}, // cut, below it
        {-4.0, 12.5, false}, // exactly twice the threshold: not cut, and far below the full limit
        {-4.5, 30, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minutes);
        // A 20 m run: the angle is the curvature integral over it.
        const double length = 20;
        const double target = c.minutes / 60 * PI / 180;
        // Trapezoids: the end frames weigh half a step each.
        const double curvature = (-target * 50000 - c.endCurvature * 0.25) / (length - 0.25);
        const auto frames = ConstantRun(curvature, length, c.endCurvature);
        VFrameRun run(frames.begin() + 1, frames.end() - 1);
        ASSERT_NEAR(GetTurnAngle(run), -target, 1e-9);
        VCurveDetector detector(-1, false);
        const auto out = RunFrames(detector, frames);
        EXPECT_EQ(out[1]->curveSign == -1, c.curve);
        EXPECT_EQ(out.size(), frames.size());
    }
    EXPECT_TRUE(ExceedsHalfAngleLimit(12.5 / 60 * PI / 180, 25));
    EXPECT_FALSE(ExceedsHalfAngleLimit(12.0 / 60 * PI / 180, 25));
    EXPECT_FALSE(ExceedsAngleLimit(25.0 / 60 * PI / 180, 25.9));
}

TEST_F(CurveDetection, AngleTextsAndTheCutTest)
{
    EXPECT_EQ(FormatCurveAngle(-(1 + 2.0 / 60 + 3.5 / 3600) * PI / 180), L"-1°2'3.5\"");
    EXPECT_EQ(FormatCurveAngle(0.5 * PI / 180), L"0°30'0\"");
    VKespParameter a;
    VKespParameter b;
    a.means[0].curv.value = -4.5f;
    a.means[0].curv.corrupt = false;
    b.means[0].curv.value = 4.0f;
    b.means[0].curv.corrupt = false;
    EXPECT_TRUE(IsCutCurveRun(b, a, 2.0));
    EXPECT_FALSE(IsCutCurveRun(b, b, 2.0));
    // A frame without any curvature source never counts.
    EXPECT_FALSE(IsCutCurveRun(VKespParameter{}, VKespParameter{}, 2.0));
}
} // namespace
