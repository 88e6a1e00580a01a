// The gauge channel selector and the profile integration.

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/detectors/VProfileCalculator.h"
#include "calclib/detectors/VWidthChannelSelector.h"
#include "calclib/detectors/tests/FrameChainSupport.h"

namespace
{
// Runs synthetic frames through the gauge channel selector and the profile calculator and checks
// what each leaves behind. The selector gathers per-channel statistics while frames pass, and its
// verdicts are read from a captured log; the calculator writes its result into the frames
// themselves. Frames are shared pointers, so the tests keep their list and inspect it after the
// run. The chain options are shared between tests and are reset around each of them.
class WidthProfile : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    // Undoes an option set by a test, such as PROFILE_TYPE, even when an assertion has ended that
    // test early.
    void TearDown() override { ResetChainOptions(); }
};

// Frames moving forward with both gauge channels; the front one reads more inside curves [from, to) and
// the back one more outside them.
std::vector<VKespParameterPtr> GaugeFrames(std::size_t count, std::size_t curveFrom, std::size_t curveTo, float speed)
{
    std::vector<VKespParameterPtr> frames;
    for (std::size_t i = 0; i < count; ++i)
    {
        auto f = MakeFrame(static_cast<double>(i) * 0.25);
        f->speed = speed;
        // The range is half-open and may reach past count; equal bounds give a ride with no curve.
        const bool curve = i >= curveFrom && i < curveTo;
        f->curveSign = curve ? 1 : 0;
        f->Slot(PRM_WIDTH_FRONT) = {};
        f->Slot(PRM_WIDTH_FRONT).value = curve ? 1524.f : 1520.f;
        f->Slot(PRM_WIDTH_FRONT).corrupt = false;
        f->Slot(PRM_WIDTH_BACK).value = curve ? 1521.f : 1522.f;
        f->Slot(PRM_WIDTH_BACK).corrupt = false;
        frames.push_back(f);
    }
    return frames;
}

TEST_F(WidthProfile, SelectorCountsTheFirstFramesAndTheCurvesAndNamesTheLeastLoadedChannel)
{
    const std::string front = "Наименее нагруженный канал ШК: " + std::string("ШК (спереди/салон)");
    const std::string back = "Наименее нагруженный канал ШК: " + std::string("ШК (сзади/дизель)");
    VLogCapture log;
    {
        VWidthChannelSelector selector;
        // The curve is cut by the end of the ride: frames 5500 to 5999 make the 500 curve frames
        // counted below. They lie past the first 5000 frames, so that criterion sees straight
        // track only.
        const auto frames = GaugeFrames(6000, 5500, 8600, 60);
        EXPECT_EQ(RunFrames(selector, frames).size(), frames.size());
        EXPECT_EQ(selector.GetOrientationChannel(), PRM_WIDTH_BACK);
        EXPECT_EQ(selector.GetFirstFrames().channels.at(PRM_WIDTH_FRONT).first, 5000u);
        EXPECT_EQ(selector.GetWholeRide().channels.at(PRM_WIDTH_BACK).first, 6000u);
        EXPECT_EQ(selector.GetAllCurves().channels.at(PRM_WIDTH_FRONT).first, 500u);
        // With a single curve in the ride, the first-curve and all-curves counts agree.
        EXPECT_EQ(selector.GetFirstCurve().channels.at(PRM_WIDTH_BACK).first, 500u);
    }
    // Orientation back; first 5000 and whole ride front (outside curves it reads less); curves back.
    EXPECT_EQ(
        log.Texts(LogLevelError),
        (std::vector<std::string>{back + " (ориентация вагона)", front + " (первые 5000 кадров)",
                                  front + " (весь массив данных)", back + " (первая кривая)", back + " (все кривые)"}));
    // The criteria disagree here, so each verdict is an error carrying its criterion in brackets;
    // a unanimous result gives one warning without brackets, as in the second half.
    EXPECT_TRUE(log.Texts(LogLevelWarn).empty());

    log.Reset();
    {
        // Backwards, the front channel leads every criterion.
        VWidthChannelSelector selector;
        auto frames = GaugeFrames(3000, 0, 0, -60);
        // Only the sign is changed, after the readings were set: the front channel still reads
        // 1520 against 1522 inside this curve, so the curves agree with the other criteria.
        for (std::size_t i = 100; i < 200; ++i)
            frames[i]->curveSign = -1;
        RunFrames(selector, frames);
        EXPECT_EQ(selector.GetFirstCurve().channels.at(PRM_WIDTH_FRONT).first, 100u);
    }
    EXPECT_EQ(log.Texts(LogLevelWarn), (std::vector<std::string>{front}));
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
}

TEST_F(WidthProfile, SelectorWithoutCurvesLeavesTheCurveStatisticsEmpty)
{
    VLogCapture log;
    {
        VWidthChannelSelector selector;
        const auto frames = GaugeFrames(100, 0, 0, 60);
        // A corrupt front value is not counted.
        frames[5]->Slot(PRM_WIDTH_FRONT).corrupt = true;
        RunFrames(selector, frames);
        EXPECT_TRUE(selector.GetAllCurves().channels.empty());
        EXPECT_TRUE(selector.GetFirstCurve().channels.empty());
        EXPECT_EQ(selector.GetWholeRide().channels.at(PRM_WIDTH_FRONT).first, 99u);
    }
    const auto errors = log.Texts(LogLevelError);
    // The curve criteria are reported even without data, so there are still five messages; the
    // assert also guards the index below.
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[3], "Наименее нагруженный канал ШК: нет данных (первая кривая)");
}

std::vector<VKespParameterPtr> SlopeFrames(std::size_t count, float gradient, float level)
{
    std::vector<VKespParameterPtr> frames;
    for (std::size_t i = 0; i < count; ++i)
    {
        auto f = MakeFrame(100 + static_cast<double>(i) * 0.5);
        // Only the first altitude may count: using any later 999 would throw the profile far off
        // the expected line.
        f->GpsSlot(PRM_GPS_ALTITUDE).value = i == 0 ? 150.0 : 999.0;
        f->Slot(PRM_GRADIENT).value = gradient;
        f->Slot(PRM_GRADIENT).corrupt = false;
        f->Slot(PRM_LEVEL).value = level;
        f->Slot(PRM_LEVEL).corrupt = false;
        frames.push_back(f);
    }
    return frames;
}

TEST_F(WidthProfile, ProfileIntegratesTheGradientFromTheFirstGpsAltitude)
{
    // The level of -30 must have no effect under the default profile type.
    const auto frames = SlopeFrames(9, 4, -30);
    frames[6]->Slot(PRM_GRADIENT).corrupt = true;
    VProfileCalculator calculator;
    EXPECT_EQ(RunFrames(calculator, frames).size(), frames.size());
    // Altitude 150 becomes 15000, hence the factor 100. A gradient of 4 per thousand over 0.5 m
    // adds about 0.2 a frame, so frame 8 stands near 15001.6.
    const double step = std::tan(4.0 / 1000) * 0.5 * 100;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The corrupt frame still holds gradient 4, and the expected line runs through it without
        // a gap; only the flags show the corruption.
        EXPECT_NEAR(frames[i]->profile.value, 15000 + step * static_cast<double>(i), 1e-2);
        // The corrupt gradient spoils the steps on both of its sides; the first frame keeps its own flag.
        if (i > 0)
        {
            EXPECT_EQ(frames[i]->profile.corrupt, i == 6 || i == 7);
        }
    }
}

TEST_F(WidthProfile, ProfileAlongTheLowerRailLowersEveryFrameButTheLastWithoutAccumulating)
{
    SetCalcOption(L"PROFILE_TYPE", L"по нижней нити");
    const auto frames = SlopeFrames(6, 2, -40);
    // A corrupt level flags its own frame alone, unlike a corrupt gradient, which flags two, and
    // the frame is still lowered.
    frames[2]->Slot(PRM_LEVEL).corrupt = true;
    VProfileCalculator calculator;
    RunFrames(calculator, frames);
    const double step = std::tan(2.0 / 1000) * 0.5 * 100;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The 2.0 is half of the 40 mm level, in centimetres. It is taken from each frame
        // separately: frame 4 expects about 15000.4 - 2 = 14998.4, while the last frame stays at
        // 15000.5.
        const double lowered = i + 1 < frames.size() ? 2.0 : 0.0;
        EXPECT_NEAR(frames[i]->profile.value, 15000 + step * static_cast<double>(i) - lowered, 1e-2);
        if (i > 0)
        {
            EXPECT_EQ(frames[i]->profile.corrupt, i == 2);
        }
    }
}

TEST_F(WidthProfile, ASingleFrameLeavesTheProfileStageOnlyAtFlush)
{
    VProfileCalculator calculator;
    calculator.Put(SlopeFrames(1, 1, 0).front());
    // The lone frame is held back until a next one arrives or the stage is flushed.
    EXPECT_FALSE(calculator.HasData());
    calculator.Flush();
    ASSERT_FALSE(calculator.IsEmpty());
    EXPECT_FLOAT_EQ(calculator.Front()->profile.value, 15000);
    calculator.Pop();
}
} // namespace
