#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "kesp/acquisition/VKespReceiverASIO.h"
#include "kesp/acquisition/VMeasureCollector.h"
#include "kesp/acquisition/tests/VTestFrames.h"

namespace
{

struct FrameInput
{
    double coord;
    double path;
    std::int32_t dpp;
};

VKespImportedParameter Frame(double coord, double path, std::int32_t dpp = 0, float speed = 60)
{
    VKespImportedParameter frame;
    frame.absCoord = coord;
    frame.wayPassed = path;
    frame.dpp = dpp;
    frame.speed = speed;
    return frame;
}

std::vector<std::wstring> Texts(const VLogCapture& log, int level)
{
    std::vector<std::wstring> texts;
    for (const std::string& text : log.Texts(level))
        texts.push_back(Utf8ToWString(text));
    return texts;
}

// Releases everything the collector holds at the end of a ride and gives the frames in order.
std::vector<VKespImportedParameter> Drain(VMeasureCollector& collector, bool finishing)
{
    std::vector<VKespImportedParameter> frames;
    while (collector.Release(finishing))
        while (collector.HasData())
        {
            frames.push_back(collector.Front());
            collector.Pop();
        }
    return frames;
}

} // namespace

TEST(MeasureCollector, RollbacksDuplicatesAndOdometerJumpsAreFilteredAndLogged)
{
    struct Case
    {
        const char* name;
        std::vector<FrameInput> frames;
        std::vector<double> accepted;
        std::vector<std::int32_t> dpps;
        std::vector<std::wstring> errors;
        std::vector<std::wstring> warnings;
        std::uint64_t corrected = 0;
    };
    const std::vector<Case> cases = {
        {"the first frame is never a rollback", {{100, 0, 0}, {99, 1, 0}}, {100, 99}, {0, 0}, {}, {}},
        {"a rollback within 10 m of the first frame is accepted",
         {{100, 0, 0}, {105, 5, 0}, {103, 6, 0}, {104, 7, 0}},
         {100, 105, 103, 104},
         {0, 0, 0, 0},
         {},
         {}},
        {"a rollback 20 m away is dropped and logged once",
         {{100, 0, 0}, {120, 20, 0}, {118, 21, 0}, {119, 22, 0}, {121, 23, 0}},
         {100, 120, 121},
         {0, 0, 0},
         {L"Откат в точке 120.00: пропущено 2 измерений с обратным шагом координаты"},
         {}},
        {"a repeated coordinate is dropped and counted at the next frame",
         {{100, 0, 0}, {101, 1, 0}, {101, 1, 0}, {101, 1, 0}, {102, 2, 0}},
         {100, 101, 102},
         {0, 0, 0},
         {L"Дублирующаяся абс.координата в точке 101.00: пропущено 2 измерений"},
         {}},
        {"an odometer jump is replaced by the metres travelled",
         {{100, 0, 1000}, {102.5, 2.5, 1005}, {105, 5, 90000}, {105.05, 5.05, 900000}},
         {100, 102.5, 105, 105.05},
         {1000, 1005, 1007, 900000},
         {L"Некорректный ДПП: скачок 1005 -> 90000 (abs 2.50 / dpp 35598.00) в точке 105.00 (5.00)"},
         {L"Подмена ДПП 90000 -> 1007 в точке 105.00 (5.00)"},
         1},
        {"a jump over less than a metre counts one pulse, a repeated pulse is only logged",
         {{100, 0, 1000}, {100.5, 0.5, 1000}, {101, 1, 0x1000000 + 5000}},
         {100, 100.5, 101},
         {1000, 1000, 1001},
         {L"Некорректный ДПП: скачок 1000 -> 5000 (abs 0.50 / dpp 8000.00) в точке 101.00 (1.00)"},
         {L"Дублирующийся кадр измерений дпп#1000", L"Подмена ДПП 16782216 -> 1001 в точке 101.00 (1.00)"},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VLogCapture log;
        std::vector<VKespImportedParameter> frames;
        {
            VMeasureCollector collector(false);
            for (const FrameInput& input : c.frames)
                collector.Put(Frame(input.coord, input.path, input.dpp));
            frames = Drain(collector, true);
            EXPECT_EQ(collector.GetAcceptedCount(), c.accepted.size());
            EXPECT_EQ(collector.GetCorrectedCount(), c.corrected);
        }
        std::vector<double> coords;
        std::vector<std::int32_t> dpps;
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            coords.push_back(frames[i].absCoord);
            dpps.push_back(frames[i].dpp);
            EXPECT_EQ(frames[i].frameIndex, static_cast<std::int32_t>(i));
        }
        EXPECT_EQ(coords, c.accepted);
        EXPECT_EQ(dpps, c.dpps);
        EXPECT_EQ(Texts(log, LogLevelError), c.errors);
        EXPECT_EQ(Texts(log, LogLevelWarn), c.warnings);
    }
}

TEST(MeasureCollector, TheDirectionIsDecidedInOnePassAndTheNextReleasesWithoutTheDips)
{
    VLogCapture log;
    VMeasureCollector collector(false);
    double path = 0;
    collector.Put(Frame(0, path));
    for (int i = 0; i < 10; ++i)
    {
        collector.Put(Frame(i + 1, ++path));
        collector.Put(Frame(i + 0.5, ++path));
    }
    for (int x = 11; x <= 60; ++x)
        collector.Put(Frame(x, ++path));
    ASSERT_EQ(collector.GetWaitingCount(), 71u);

    EXPECT_FALSE(collector.Release(false));
    EXPECT_EQ(collector.GetDirection(), 1);
    EXPECT_FALSE(collector.HasData());

    EXPECT_TRUE(collector.Release(false));
    std::vector<double> released;
    while (collector.HasData())
    {
        released.push_back(collector.Front().absCoord);
        collector.Pop();
    }
    ASSERT_EQ(released.size(), 61u);
    for (std::size_t i = 1; i < released.size(); ++i)
        EXPECT_GT(released[i], released[i - 1]) << i;
    EXPECT_EQ(Texts(log, LogLevelWarn).size(), 10u);
    EXPECT_EQ(collector.GetDirectionProduct(), 1);
}

TEST(MeasureCollector, ReleasesBatchesOnceTheHeldFramesSpanFiftyMetresAndTheRestWhenFinishing)
{
    VMeasureCollector collector(false);
    EXPECT_FALSE(collector.Release(true)) << "nothing to move";
    for (int i = 0; i < 250; ++i)
        collector.Put(Frame(1000 - i, i, 0, -30));
    EXPECT_FALSE(collector.Release(false)) << "the pass that decides";
    EXPECT_EQ(collector.GetDirection(), -1);
    EXPECT_EQ(collector.GetDirectionProduct(), 1) << "falling coordinates, running backwards";
    std::vector<std::size_t> batches;
    while (collector.Release(false))
    {
        std::size_t n = 0;
        for (; collector.HasData(); ++n)
            collector.Pop();
        batches.push_back(n);
    }
    EXPECT_EQ(batches, (std::vector<std::size_t>{100, 100}));
    EXPECT_EQ(collector.GetWaitingCount(), 50u) << "49 m of path left";
    EXPECT_TRUE(collector.Release(true));
    EXPECT_EQ(collector.GetWaitingCount(), 0u);
    EXPECT_EQ(collector.Front().frameIndex, 200);
}

TEST(MeasureCollector, StatisticsAndTheRunsLeftOpenAtTheEnd)
{
    VLogCapture log;
    {
        VMeasureCollector collector(false);
        collector.LogStatistics();
    }
    EXPECT_EQ(Texts(log, LogLevelInfo), std::vector<std::wstring>{L"Поездка не производилась"});

    log.Reset();
    {
        VMeasureCollector collector(false);
        collector.Put(Frame(100, 0));
        collector.Put(Frame(150, 50));
        collector.Put(Frame(150, 50));
        collector.Put(Frame(120, 51));
        collector.LogStatistics();
    }
    const std::vector<std::wstring> info = Texts(log, LogLevelInfo);
    ASSERT_GE(info.size(), 2u);
    EXPECT_EQ(info[0].rfind(L"Время поездки: 0:0:", 0), 0u) << WStringToUtf8(info[0]);
    EXPECT_EQ(info[1], L"Пройденный путь: 50.00 м");
    EXPECT_EQ(Texts(log, LogLevelError),
              (std::vector<std::wstring>{L"Откат в точке 150.00: пропущено 1 измерений с обратным шагом координаты",
                                         L"Дублирующаяся абс.координата в точке 150.00: пропущено 1 измерений"}));
}

TEST(MeasureCollector, TransfersTheReceiversFramesWithoutLosingOneAndHoldsBackAFastReplay)
{
    testkit::VSyntheticRide ride;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kesp-collector-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ride.inm";
    constexpr std::uint64_t Count = 3000;
    WriteInmFile(file, RideFrames(ride, 0, Count, 9));

    for (const bool replay : {true, false})
    {
        SCOPED_TRACE(replay ? "replay" : "network");
        VKespReceiverASIO receiver;
        VFrameSource source;
        source.kind = VFrameSourceKind::FastFile;
        source.file = platform::ToWide(file);
        source.lastFrame = Count - 1;
        source.recordTime = 1700000000;
        ASSERT_TRUE(receiver.Start(source));

        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (receiver.GetQueuedCount() < 1000 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::size_t queued = receiver.GetQueuedCount();
        ASSERT_GE(queued, 1000u);

        VMeasureCollector collector(replay);
        collector.TransferFrames(receiver);
        if (replay)
        {
            EXPECT_EQ(collector.GetWaitingCount(), VMeasureCollector::ReplayInputLimit + 1);
            EXPECT_EQ(collector.GetReceivedCount(), queued - collector.GetWaitingCount());
        }
        else
        {
            EXPECT_EQ(collector.GetWaitingCount(), queued);
            EXPECT_EQ(collector.GetReceivedCount(), 0u);
        }

        std::uint64_t released = 0;
        while (released < Count && std::chrono::steady_clock::now() < end)
        {
            const bool finishing =
                receiver.endOfFile.is_set() && receiver.GetQueuedCount() == 0 && collector.GetReceivedCount() == 0;
            while (collector.Release(finishing))
                for (; collector.HasData(); collector.Pop())
                    ASSERT_EQ(collector.Front().frameIndex, static_cast<std::int32_t>(released++));
            if (replay)
            {
                EXPECT_LE(collector.GetWaitingCount(), VMeasureCollector::ReplayInputLimit + 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            collector.TransferFrames(receiver);
        }
        receiver.Stop();
        EXPECT_EQ(released, Count);
        EXPECT_EQ(collector.GetAcceptedCount(), Count);
    }
    std::filesystem::remove_all(folder);
}

TEST(MeasureCollector, AFrameOutOfOrderAfterFramesAlreadyCheckedIsRemoved)
{
    VLogCapture log;
    VMeasureCollector collector(false);
    // Steps of 0.1 m of coordinate: a step back stays within 10 m of the first frame, which the input step lets
    // through for the order check to judge.
    int i = 0;
    for (; i < 55; ++i)
        collector.Put(Frame(0.1 * i, 0.5 * i));
    EXPECT_FALSE(collector.Release(false)) << "the pass that decides";
    EXPECT_FALSE(collector.Release(false)) << "checked in order, but 27 m of path";
    collector.Put(Frame(2, 0.5 * i));
    for (++i; i < 120; ++i)
        collector.Put(Frame(0.1 * i, 0.5 * i));
    ASSERT_TRUE(collector.Release(false));
    std::vector<double> released;
    for (; collector.HasData(); collector.Pop())
        released.push_back(collector.Front().absCoord);
    ASSERT_EQ(released.size(), 100u);
    for (std::size_t k = 1; k < released.size(); ++k)
        ASSERT_GT(released[k], released[k - 1]) << k;
    EXPECT_EQ(Texts(log, LogLevelWarn),
              std::vector<std::wstring>{L"Нарушен порядок кадров между точками 5.40 и 2.00 - измерение пропущено"});
}
