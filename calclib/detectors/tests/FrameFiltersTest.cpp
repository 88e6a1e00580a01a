// The head stages of the frame chain: filters, time checks and delays.

#include <gtest/gtest.h>

#include <ctime>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/detectors/VFrameFilters.h"
#include "calclib/detectors/tests/FrameChainSupport.h"

using testkit::VSyntheticRide;

namespace
{
class FrameFilters : public testing::Test
{
protected:
    void SetUp() override { ResetChainOptions(); }
    void TearDown() override { ResetChainOptions(); }
};

std::vector<double> Coords(const std::vector<VKespParameterPtr>& frames)
{
    std::vector<double> coords;
    for (const auto& f : frames)
        coords.push_back(f->absCoord);
    return coords;
}

TEST_F(FrameFilters, TrashFilterDropsOnlyFramesWithEveryGeometryChannelCorrupt)
{
    VSyntheticRide ride;
    ride.SetKilometres(100, {1000});
    const std::vector<std::int32_t> geometry{PRM_PIT_LEFT,  PRM_PIT_RIGHT,  PRM_WIDTH,
                                             PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_LEVEL};
    for (std::int32_t code : geometry)
        ride.AddCorrupt({code, 100, 200});
    // Between 150 and 160 m the level alone stays good.
    ride.AddCorrupt({PRM_LEVEL, 100, 149.9});
    ride.AddCorrupt({PRM_LEVEL, 160.1, 200});
    auto frames = ReadFrames(ride, {PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_WIDTH, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_LEVEL});
    for (auto& f : frames)
        if (f->absCoord >= 150 && f->absCoord <= 160)
            f->Slot(PRM_LEVEL).corrupt = false;

    VTrashFilter filter;
    const auto out = RunFrames(filter, frames);
    std::size_t kept = 0;
    for (const auto& f : out)
    {
        const double x = f->absCoord;
        EXPECT_TRUE(x < 100 || x > 200 || (x >= 150 && x <= 160)) << x;
        kept += x >= 150 && x <= 160;
    }
    EXPECT_EQ(kept, 41u);
    EXPECT_EQ(out.size(), frames.size() - (401 - 41));

    // With every channel switched off nothing passes.
    for (const wchar_t* gate :
         {L"USE_PIT_LEFT", L"USE_PIT_RIGHT", L"USE_WIDTH", L"USE_RICH_LEFT", L"USE_RICH_RIGHT", L"USE_LEVEL"})
        SetDetectOption(gate, L"Нет");
    VTrashFilter off;
    EXPECT_TRUE(RunFrames(off, frames).empty());
}

TEST_F(FrameFilters, InvalidCoordFilterKeepsFramesInsideThePassport)
{
    VSyntheticRide ride;
    ride.SetKilometres(100, {1000, 1000, 1000});
    const auto frames = ReadFrames(ride, {});
    VSyntheticRide shorter;
    shorter.SetKilometres(100, {1000, 1000});
    VAprinfo aprinfo;
    shorter.FillAprinfo(aprinfo);
    VSituation::Install(aprinfo);

    VInvalidCoordFilter filter;
    const auto out = RunFrames(filter, frames);
    ASSERT_FALSE(out.empty());
    EXPECT_LT(out.back()->absCoord, 2000.5);
    EXPECT_GT(out.back()->absCoord, 1999);
    for (const auto& f : out)
        EXPECT_TRUE(VSituation::Instance().HasAprinfoAt(f->absCoord));
}

TEST_F(FrameFilters, GpsTimeIsInterpolatedOverTheCoordinateBetweenChanges)
{
    // The GPS time changes every 4 frames (1 m), by one second.
    std::vector<VKespParameterPtr> frames;
    for (int i = 0; i <= 12; ++i)
    {
        frames.push_back(MakeFrame(i * 0.25));
        frames.back()->GpsSlot(PRM_GPS_TIME).value = 1000 + i / 4;
    }
    VGPSTimeInterpolation stage;
    std::size_t released = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        stage.Put(frames[i]);
        while (stage.HasData())
        {
            stage.Pop();
            ++released;
        }
        // Every frame before the newest change has left; the newest stays as the next interval's start.
        EXPECT_EQ(released, i / 4 * 4) << i;
    }
    for (int i = 0; i <= 12; ++i)
        EXPECT_NEAR(frames[static_cast<std::size_t>(i)]->GpsSlot(PRM_GPS_TIME).value, 1000 + i * 0.25, 1e-9) << i;
}

// With a gate behind it the interpolation passes every frame on at once; a stage between holds the frames by
// 2 m, and the gate passes each frame as soon as its time is settled, with the times of the stage on its own.
TEST_F(FrameFilters, AGateBehindTheInterpolationPassesEachFrameOnceItsTimeIsSettled)
{
    // The GPS time changes every 12 frames (3 m), by one second.
    const auto ride = []
    {
        std::vector<VKespParameterPtr> frames;
        for (int i = 0; i <= 40; ++i)
        {
            frames.push_back(MakeFrame(i * 0.25));
            frames.back()->GpsSlot(PRM_GPS_TIME).value = 1000 + i / 12;
        }
        return frames;
    };
    std::vector<VKespParameterPtr> alone = ride();
    VGPSTimeInterpolation single;
    RunFrames(single, alone);

    const auto settled = std::make_shared<VSettledGpsTimes>();
    VDataChain<VKespParameterPtr> chain;
    chain.AddProcessor(std::make_shared<VGPSTimeInterpolation>(settled));
    auto between = std::make_shared<VKespParameterDelay>();
    between->SetDelay(2);
    chain.AddProcessor(between);
    chain.AddProcessor(std::make_shared<VGPSTimeGate>(settled));
    const std::vector<VKespParameterPtr> frames = ride();
    std::vector<VKespParameterPtr> out;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        chain.Put(frames[i]);
        for (; chain.HasData(); chain.Pop())
            out.push_back(chain.Front());
        // The delay has passed the frames more than 2 m behind the newest; the gate those of them before the
        // newest change of the GPS time.
        const std::size_t passedDelay = i >= 9 ? i - 8 : 0;
        EXPECT_EQ(out.size(), std::min(passedDelay, i / 12 * 12)) << i;
    }
    chain.Flush();
    for (; !chain.IsEmpty(); chain.Pop())
        out.push_back(chain.Front());
    ASSERT_EQ(out, frames);
    EXPECT_TRUE(settled->empty());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_DOUBLE_EQ(frames[i]->GpsSlot(PRM_GPS_TIME).value, alone[i]->GpsSlot(PRM_GPS_TIME).value) << i;
    EXPECT_NEAR(frames[18]->GpsSlot(PRM_GPS_TIME).value, 1001.5, 1e-9);
}

TEST_F(FrameFilters, AGpsTimeThatNeverChangesLeavesInBatchesUnchanged)
{
    VGPSTimeInterpolation stage;
    std::vector<std::size_t> batches;
    std::vector<VKespParameterPtr> frames;
    for (int i = 0; i < 250; ++i)
    {
        frames.push_back(MakeFrame(i * 0.25));
        frames.back()->GpsSlot(PRM_GPS_TIME).value = 500;
        stage.Put(frames.back());
        std::size_t n = 0;
        for (; stage.HasData(); ++n)
            stage.Pop();
        if (n > 0)
            batches.push_back(n);
    }
    EXPECT_EQ(batches, (std::vector<std::size_t>{100, 100}));
    stage.Flush();
    std::size_t rest = 0;
    for (; !stage.IsEmpty(); ++rest)
        stage.Pop();
    EXPECT_EQ(rest, 50u);
    for (const auto& f : frames)
        EXPECT_EQ(f->GpsSlot(PRM_GPS_TIME).value, 500);
}

TEST_F(FrameFilters, GpsTimeBetweenTwoFramesAtOnePlaceRunsOverTheFrames)
{
    VGPSTimeInterpolation stage;
    std::vector<VKespParameterPtr> frames;
    for (int i = 0; i < 5; ++i)
    {
        frames.push_back(MakeFrame(10));
        frames.back()->GpsSlot(PRM_GPS_TIME).value = i == 4 ? 104 : 100;
    }
    RunFrames(stage, frames);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(frames[static_cast<std::size_t>(i)]->GpsSlot(PRM_GPS_TIME).value, 100 + i);
}

TEST_F(FrameFilters, VerifyTimeReportsTheSharesOfImpossibleTimeStamps)
{
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    const auto frame = [&](std::uint32_t measuring, double gps, std::int16_t gpsState)
    {
        auto f = MakeFrame(0);
        f->baseTime = now - 3600;
        f->measuringTime = measuring;
        f->GpsSlot(PRM_GPS_TIME).value = gps;
        f->gpsState = gpsState;
        return f;
    };
    VLogCapture log;
    {
        VVerifyTime stage;
        // Second frame: PC time before the start; third: GPS week wrap, 10 s elapsed, not an error.
        const auto out =
            RunFrames(stage, {frame(now - 100, 604000, -1), frame(now - 7200, 604100, -1), frame(now - 50, 10, -1)});
        EXPECT_EQ(out.size(), 3u);
        EXPECT_EQ(stage.GetPcErrorCount(), 1u);
        EXPECT_EQ(stage.GetGpsErrorCount(), 0u);
    }
    EXPECT_EQ(log.Texts(LogLevelWarn), (std::vector<std::string>{"Ошибки отметок времени ПЭВМ-1: 33%"}));

    log.Reset();
    {
        VVerifyTime stage;
        // A GPS time an hour after now, a GPS marker that the source set, and a clean frame.
        RunFrames(stage, {frame(now, 0, -1), frame(now, 7200, -1), frame(now, 0, 3), frame(now, 0, -1)});
        EXPECT_EQ(stage.GetPcErrorCount(), 0u);
        EXPECT_EQ(stage.GetGpsErrorCount(), 2u);
    }
    EXPECT_EQ(log.Texts(LogLevelWarn), (std::vector<std::string>{"Ошибки отметок времени GPS: 50%"}));

    log.Reset();
    {
        VVerifyTime stage;
        RunFrames(stage, {frame(now, 0, -1), frame(now, 1, -1)});
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FrameFilters, DelayReleasesAFrameOnceAFrameFartherThanTheDelayArrived)
{
    for (double direction : {1.0, -1.0})
    {
        SCOPED_TRACE(direction);
        VKespParameterDelay delay;
        delay.SetDelay(250);
        std::vector<double> released;
        for (int i = 0; i <= 300; ++i)
        {
            delay.Put(MakeFrame(1000 + direction * i));
            while (delay.HasData())
            {
                released.push_back(delay.Front()->absCoord);
                delay.Pop();
            }
            // Frames leave only once the newest lies more than 250 m from them.
            ASSERT_EQ(released.size(), i > 250 ? static_cast<std::size_t>(i - 250) : 0u) << i;
        }
        delay.Flush();
        std::size_t rest = 0;
        for (; !delay.IsEmpty(); ++rest)
            delay.Pop();
        EXPECT_EQ(rest, 251u);
    }
}

TEST_F(FrameFilters, CurveDelayHoldsTheFramesOfACurveUntilTheFirstFrameAfterIt)
{
    std::vector<VKespParameterPtr> frames;
    for (int i = 0; i < 10; ++i)
    {
        frames.push_back(MakeFrame(i));
        frames.back()->curveSign = i >= 3 && i <= 6 ? 1 : 0;
    }
    VKespParameterCurveDelay delay;
    std::vector<std::size_t> batches;
    for (const auto& f : frames)
    {
        delay.Put(f);
        std::size_t n = 0;
        for (; delay.HasData(); ++n)
            delay.Pop();
        batches.push_back(n);
    }
    EXPECT_EQ(batches, (std::vector<std::size_t>{1, 1, 1, 0, 0, 0, 0, 5, 1, 1}));

    // A curve open at the end of data leaves on Flush.
    VKespParameterCurveDelay open;
    frames.back()->curveSign = -1;
    EXPECT_EQ(Coords(RunFrames(open, frames)).size(), frames.size());
}

// Without the curvature channel the passport's curves hold the frames: the right curve of the standard ride runs
// over [2000, 2420] m, a frame every 0.25 m, whatever zero lines the ride has (none here).
TEST_F(FrameFilters, WithoutTheCurvatureChannelThePassportCurvesHoldTheFrames)
{
    SetDetectOption(L"USE_CURV", L"Нет");
    const auto all = ReadFrames(VSyntheticRide(), {PRM_CURV});
    const std::vector<VKespParameterPtr> frames(all.begin() + 7600, all.begin() + 10000); // 1900 to 2500 m
    VKespParameterCurveDelay delay;
    std::size_t largest = 0;
    double releasedAt = 0;
    for (const auto& f : frames)
    {
        delay.Put(f);
        std::size_t n = 0;
        for (; delay.HasData(); ++n)
            delay.Pop();
        if (n > largest)
            largest = n, releasedAt = f->absCoord;
    }
    // The curve's frames with the first one after it, give or take a frame at either end of the passport curve.
    EXPECT_NEAR(static_cast<double>(largest), 420 * 4 + 1, 2);
    EXPECT_NEAR(releasedAt, 2420, 0.5);
}
} // namespace
