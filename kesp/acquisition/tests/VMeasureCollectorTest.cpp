/*
 * Checks VMeasureCollector from its input to its output: frames go in through Put or are pulled
 * from a VKespReceiverASIO by TransferFrames, Release turns held frames into a batch, and HasData,
 * Front and Pop empty it. The tests feed hand-made records or encoded frames of a synthetic ride,
 * sent over loopback, read from a scratch file or cut out of a byte stream by VFrameAligner. They
 * judge the collector by the frames released, by its counters and by its log lines, which a
 * VLogCapture has to be in place to catch. Release(false) holds frames back until they span enough
 * path or a quiet second has passed, so a test that wants the rest calls Release(true).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "c4flib/VInmFrame.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VFrameAligner.h"
#include "kesp/acquisition/VKespReceiverASIO.h"
#include "kesp/acquisition/VMeasureCollector.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/acquisition/tests/VTestMeasuringComputer.h"

namespace
{

// One row of a test table: the values the filters compare between neighbouring frames.
struct FrameInput
{
    double coord;
    double path;
    std::int32_t dpp;
};

// Sets four fields and leaves the others at the record's defaults. The sign of speed matters,
// because the collector combines it with the direction of the coordinate. A dpp left at 0 in frame
// after frame brings no line about a repeated pulse, which is why tables without pulses can expect
// no warnings.
VKespImportedParameter Frame(double coord, double path, std::int32_t dpp = 0, float speed = 60)
{
    VKespImportedParameter frame;
    frame.absCoord = coord;
    frame.wayPassed = path;
    frame.dpp = dpp;
    frame.speed = speed;
    return frame;
}

// Converts the captured UTF-8 lines to wide strings so that they compare directly with the wide
// literals of the tests.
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
    // Release is asked again after each batch is emptied, since one call may give only a part of
    // what is held. With finishing true even a fresh collector gives its frames at once; with
    // false the first call may only decide the direction and return false, which would end this
    // loop with nothing.
    while (collector.Release(finishing))
        while (collector.HasData())
        {
            frames.push_back(collector.Front());
            collector.Pop();
        }
    return frames;
}

// maxQueued defaults to the value a fresh VFrameSource carries, so a test that does not care about
// the bound runs with the ordinary one.
VFrameSource Loopback(unsigned short port, std::size_t maxQueued = VFrameSource().maxQueuedFrames)
{
    VFrameSource source;
    source.host = L"127.0.0.1";
    source.service = std::to_string(port);
    source.maxQueuedFrames = maxQueued;
    return source;
}

// Moves the receiver's frames through a network collector as the ride control does, until the receiver has taken
// every frame of the stream; then finishes and gives the released frames.
std::vector<VKespImportedParameter> CollectOverNetwork(VMeasureCollector& collector,
                                                       const std::vector<VFrameBytes>& stream)
{
    // Declared before the receiver, so it is destroyed after it and the receiver never outlives
    // its peer.
    VTestMeasuringComputer computer(stream, {}, 0);
    VKespReceiverASIO receiver;
    EXPECT_TRUE(receiver.Start(Loopback(computer.Port())));
    std::vector<VKespImportedParameter> frames;
    const auto take = [&](bool finishing)
    {
        while (collector.Release(finishing))
            for (; collector.HasData(); collector.Pop())
                frames.push_back(collector.Front());
    };
    EXPECT_TRUE(WaitFor(
        [&]
        {
            // Read before the transfer: once it is true, no frame of the stream can reach the
            // queue after this pass.
            const bool all = receiver.GetFramesTaken() == stream.size();
            collector.TransferFrames(receiver);
            take(false);
            return all;
        },
        std::chrono::seconds(20)));
    // Stopping first fixes the queue; the transfer and the finishing release then pick up the
    // frames whose span was still too short to leave.
    receiver.Stop();
    collector.TransferFrames(receiver);
    take(true);
    return frames;
}

// Compares only the beginning of each line, because some lines go on with coordinates that a test
// does not fix.
std::size_t CountStarting(const std::vector<std::wstring>& texts, const std::wstring& start)
{
    return static_cast<std::size_t>(
        std::count_if(texts.begin(), texts.end(), [&](const std::wstring& text) { return text.starts_with(start); }));
}

} // namespace

// Each case feeds its frames to a fresh collector, finishes, and compares the whole output and all
// error and warning lines, so a message too many fails just as a missing one does.
TEST(MeasureCollector, RollbacksDuplicatesAndOdometerJumpsAreFilteredAndLogged)
{
    struct Case
    {
        const char* name;
        std::vector<FrameInput> frames;
        // The coordinates expected to come out. In the 20 m case 118 and 119 lie below the
        // accepted 120 and are dropped until 121 passes it; in the 10 m case 103 follows 105 but
        // is only 3 m from the first frame, 100, and stays.
        std::vector<double> accepted;
        std::vector<std::int32_t> dpps;
        std::vector<std::wstring> errors;
        std::vector<std::wstring> warnings;
        // Counts pulse values that were replaced, not frames dropped: a corrected frame stays
        // among the accepted ones.
        std::uint64_t corrected = 0;
    };
    // In the first odometer case 90000 - 1005 = 88995 pulses over 2.5 m give the logged 35598.00 a
    // metre; the substitute is 1005 plus the 2 whole metres travelled, 1007, and the next leap,
    // over just 0.05 m, passes untouched. In the last case 0x1000000 + 5000 is judged as 5000,
    // without its high byte: 4000 pulses over 0.5 m give 8000.00, and with no whole metre
    // travelled the substitute is 1000 + 1. The warning still shows the full 16782216.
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
            // The inner scope destroys the collector before the log is read, so lines it writes up
            // to its very end are compared too.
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
            // Numbers are given without holes: a dropped frame uses none up.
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
    // The coordinates run 0, 1, 0.5, 2, 1.5 and so on to 10, 9.5, then 11 to 60: ten steps back of
    // half a metre while the path keeps growing. Every dip lies within 10 m of the first frame, so
    // the input filter lets it through and it is left for the check against the direction.
    collector.Put(Frame(0, path));
    for (int i = 0; i < 10; ++i)
    {
        collector.Put(Frame(i + 1, ++path));
        collector.Put(Frame(i + 0.5, ++path));
    }
    for (int x = 11; x <= 60; ++x)
        collector.Put(Frame(x, ++path));
    // One first frame, ten pairs and 50 more frames: nothing was dropped at the input.
    ASSERT_EQ(collector.GetWaitingCount(), 71u);

    // The pass that finds the direction gives no batch yet, although the held frames already span
    // 70 m of path. A caller must not take this false for an empty collector.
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
    // The 71 held frames less the ten dips, each of which also leaves one warning.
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
    // The path grows by a metre a frame from 0 to 249 while the coordinate falls from 1000 to 751.
    for (int i = 0; i < 250; ++i)
        collector.Put(Frame(1000 - i, i, 0, -30));
    EXPECT_FALSE(collector.Release(false)) << "the pass that decides";
    EXPECT_EQ(collector.GetDirection(), -1);
    // Direction -1 combined with the negative speed -30 gives 1, the same as rising coordinates at
    // a positive speed.
    EXPECT_EQ(collector.GetDirectionProduct(), 1) << "falling coordinates, running backwards";
    std::vector<std::size_t> batches;
    // Frames 0 to 99 leave while 249 m are held and 100 to 199 while 149 m are; frames 200 to 249
    // span only 49 m and stay.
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
        // Neither the repeat of 150 nor this fall to 120 is followed by a good frame that would
        // close its run, so both have to be reported at the end. The fall is dropped because 120
        // is 20 m from the first frame, beyond the 10 m that are let through.
        collector.Put(Frame(120, 51));
        collector.LogStatistics();
    }
    const std::vector<std::wstring> info = Texts(log, LogLevelInfo);
    ASSERT_GE(info.size(), 2u);
    // Only the beginning is compared, as the seconds depend on how fast the test runs.
    EXPECT_EQ(info[0].rfind(L"Время поездки: 0:0:", 0), 0u) << WStringToUtf8(info[0]);
    // The 50 m come from the accepted frames at 100 and 150; the dropped frame with path 51 adds
    // nothing.
    EXPECT_EQ(info[1], L"Пройденный путь: 50.00 м");
    // The open rollback is told before the open repeat, though the repeat came first in the
    // stream.
    EXPECT_EQ(Texts(log, LogLevelError),
              (std::vector<std::wstring>{L"Откат в точке 150.00: пропущено 1 измерений с обратным шагом координаты",
                                         L"Дублирующаяся абс.координата в точке 150.00: пропущено 1 измерений"}));
}

TEST(MeasureCollector, TransfersTheReceiversFramesWithoutLosingOneAndHoldsBackAFastReplay)
{
    testkit::VSyntheticRide ride;
    const std::filesystem::path folder = TemporaryScratchPath("kesp-collector-");
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ride.inm";
    constexpr std::uint64_t Count = 3000;
    WriteInmFile(file, RideFrames(ride, 0, Count, 9));

    // Both rounds read the same file in the same way; only the flag given to the collector
    // differs, so "network" names the collector's mode and not the source.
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

        // One deadline covers both the filling of the queue and the release loop below, so a
        // stalled receiver fails the round instead of hanging it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (receiver.GetQueuedCount() < 1000 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::size_t queued = receiver.GetQueuedCount();
        ASSERT_GE(queued, 1000u);

        VMeasureCollector collector(replay);
        collector.TransferFrames(receiver);
        // A replay collector moves frames on to the waiting ones only until they exceed
        // ReplayInputLimit by one; the rest of what it took stays counted as received, and the two
        // counts add up to the queue. In the other mode all of these frames go straight to
        // waiting.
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
            // Finishing lifts the demand for a span, so it has to wait until nothing can follow:
            // the file is read out, the queue is empty and the collector has no received frame
            // left to move on. endOfFile is tested first, so that an empty queue counts only after
            // the reading is over.
            const bool finishing =
                receiver.endOfFile.is_set() && receiver.GetQueuedCount() == 0 && collector.GetReceivedCount() == 0;
            // The index of each frame must equal the running count, which catches a frame lost,
            // doubled or swapped.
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
    // These 55 frames reach 5.4 m of coordinate and 27 m of path: enough to decide a direction,
    // too little to release.
    for (; i < 55; ++i)
        collector.Put(Frame(0.1 * i, 0.5 * i));
    EXPECT_FALSE(collector.Release(false)) << "the pass that decides";
    EXPECT_FALSE(collector.Release(false)) << "checked in order, but 27 m of path";
    // i is 55 here, so the path still grows, to 27.5 m, while the coordinate falls from 5.4 to 2.
    // The frames before it have already been through the order check, so the check must still
    // compare a new frame with the last one it passed.
    collector.Put(Frame(2, 0.5 * i));
    for (++i; i < 120; ++i)
        collector.Put(Frame(0.1 * i, 0.5 * i));
    ASSERT_TRUE(collector.Release(false));
    std::vector<double> released;
    for (; collector.HasData(); collector.Pop())
        released.push_back(collector.Front().absCoord);
    // 55 and 64 good frames make 119, of which one batch takes 100; the span of 59.5 m is what
    // lets it go.
    ASSERT_EQ(released.size(), 100u);
    for (std::size_t k = 1; k < released.size(); ++k)
        ASSERT_GT(released[k], released[k - 1]) << k;
    EXPECT_EQ(Texts(log, LogLevelWarn),
              std::vector<std::wstring>{L"Нарушен порядок кадров между точками 5.40 и 2.00 - измерение пропущено"});
}

// A car that stands: the frames held for their span leave once no frame has come for a second, the direction still
// undecided and a single frame too.
TEST(MeasureCollector, FramesHeldForTheirSpanLeaveAfterAQuietSecond)
{
    for (const int count : {30, 1})
    {
        SCOPED_TRACE(count);
        VMeasureCollector collector(false);
        // Taken before the frames are put, so the time measured below cannot come out shorter than
        // the real silence.
        const auto lastPut = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            collector.Put(Frame(0.25 * i, 0.25 * i));
        // 30 frames span 7.25 m and a single one spans nothing, both too little to leave without
        // the quiet second.
        EXPECT_FALSE(collector.Release(false));
        EXPECT_FALSE(collector.Quiet());
        EXPECT_TRUE(WaitFor([&] { return collector.Quiet(); }));
        EXPECT_GE(std::chrono::steady_clock::now() - lastPut, VMeasureCollector::QuietTime);
        // Asking does not restart the quiet time; the release below relies on it still being over.
        EXPECT_TRUE(collector.Quiet());
        ASSERT_TRUE(collector.Release(false));
        std::vector<std::int32_t> numbers;
        for (; collector.HasData(); collector.Pop())
            numbers.push_back(collector.Front().frameIndex);
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(numbers.back(), count - 1);
        EXPECT_FALSE(collector.Quiet()) << "nothing is held";
        EXPECT_FALSE(collector.Release(false));
    }
}

TEST(MeasureCollector, NetworkCoordinatesNoCarCanHaveAreRefusedOneByOneAndNeverBecomeTheReference)
{
    testkit::VSyntheticRide ride;
    std::vector<VFrameBytes> stream = RideFrames(ride, 0, 1000, 9);
    struct Bad
    {
        std::size_t frame;
        double coord;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // No number, no kilometre the binder can name, and coordinates no car reaches from the frame before.
    const std::vector<Bad> bad = {
        {100, nan}, {200, infinity},   {300, 1e200},    {400, -3e12}, {500, ride.GetCoord(500) + 5000},
        {600, 1e9}, {601, 1e9 + 0.25}, {602, 1e9 + 0.5}};
    for (const Bad& b : bad)
        le::Store(stream[b.frame].data() + InmFrame::AbsCoord, b.coord);

    VLogCapture log;
    VMeasureCollector collector(false);
    const std::vector<VKespImportedParameter> frames = CollectOverNetwork(collector, stream);
    EXPECT_EQ(collector.GetRefusedCount(), bad.size());
    ASSERT_EQ(frames.size(), stream.size() - bad.size());
    std::size_t next = 0;
    // next walks the stream and steps over the bad frames while i counts the released ones: output
    // 594 is stream frame 599 and output 595 is frame 603. Refused frames use up no frameIndex.
    for (std::size_t i = 0; i < frames.size(); ++i, ++next)
    {
        while (std::any_of(bad.begin(), bad.end(), [&](const Bad& b) { return b.frame == next; }))
            ++next;
        ASSERT_EQ(frames[i].absCoord, ride.GetCoord(next)) << i;
        ASSERT_EQ(frames[i].frameIndex, static_cast<std::int32_t>(i));
    }
    const std::vector<std::wstring> errors = Texts(log, LogLevelError);
    // NaN, infinity, 1e200 and -3e12 are inadmissible in themselves and get a line each. Frame 500
    // and the run from 600 are ordinary numbers out of reach, and the run is told in one line with
    // its count of 3.
    EXPECT_EQ(CountStarting(errors, L"Недопустимая абс.координата: пропущено 1 измерений"), 4u);
    EXPECT_EQ(CountStarting(errors, L"Недостижимая абс.координата: пропущено 1 измерений"), 1u);
    EXPECT_EQ(CountStarting(errors, L"Недостижимая абс.координата: пропущено 3 измерений"), 1u);
    EXPECT_EQ(CountStarting(errors, L"Недостижимая абс.координата 1000000000.00 после точки "), 1u);
    // The frames after them are the ride's: none was taken for a rollback or a jump of the odometer.
    EXPECT_EQ(CountStarting(errors, L"Откат"), 0u);
    EXPECT_EQ(CountStarting(errors, L"Некорректный ДПП"), 0u);
}

// Stray bytes of every length from 1 to two frames, the head of a real frame and then noise, twice in the stream:
// the aligner skips exactly them and every frame of the ride reaches the collector's output; a frame that only
// reads as one never becomes the reference of the next.
TEST(MeasureCollector, EveryShiftOfTheStreamIsRealignedAndNoFrameIsLost)
{
    testkit::VSyntheticRide ride;
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 40, 9);
    for (std::size_t shift = 1; shift <= 2 * MeasurementFrameSize; ++shift)
    {
        SCOPED_TRACE(shift);
        // The stray bytes begin like a genuine frame and break off, which tempts the aligner to
        // accept a false boundary. Shifts up to 300 are nothing but such a head; from 301 on noise
        // fills the rest.
        std::vector<std::uint8_t> stray(stream[5].begin(), stream[5].begin() + std::min<std::size_t>(shift, 300));
        for (std::size_t i = stray.size(); i < shift; ++i)
            stray.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        std::vector<std::uint8_t> bytes;
        for (std::size_t f = 0; f < stream.size(); ++f)
        {
            // Before frame 1 the aligner has seen a single frame; before frame 20 it has long been
            // in step. Both states have to recover.
            if (f == 1 || f == 20)
                bytes.insert(bytes.end(), stray.begin(), stray.end());
            bytes.insert(bytes.end(), stream[f].begin(), stream[f].end());
        }
        VFrameAligner aligner;
        VMeasureCollector collector(false);
        std::uint64_t skipped = 0;
        // The bytes come in pieces that have nothing to do with the frames.
        for (std::size_t at = 0; at < bytes.size(); at += 777)
        {
            aligner.Append(bytes.data() + at, std::min<std::size_t>(777, bytes.size() - at));
            // Next is asked until it gives null, since a piece may complete no frame at all. Each
            // frame is decoded before the aligner is called again, so its pointer need not outlive
            // that call.
            while (const std::uint8_t* frame = aligner.Next())
                collector.Put(DecodeMeasurementFrame(VMeasurementFrame(frame, MeasurementFrameSize)));
            skipped += aligner.TakeSkipped();
        }
        // The stray run went in twice; any other sum means that a byte of a frame was thrown away
        // or a stray byte was taken.
        ASSERT_EQ(skipped, 2 * shift);
        const std::vector<VKespImportedParameter> frames = Drain(collector, true);
        ASSERT_EQ(frames.size(), stream.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(frames[i].absCoord, ride.GetCoord(i)) << i;
        EXPECT_EQ(collector.GetRefusedCount(), 0u);
    }
}

// A word of another format is taken once the frames after it confirm it; a word no format has is a lost boundary.
TEST(MeasureCollector, OnlyAKnownFormatWordConfirmedByTheFramesAfterItChangesTheFormat)
{
    testkit::VSyntheticRide ride;
    std::vector<VFrameBytes> stream = RideFrames(ride, 0, 30, 9);
    const std::vector<VFrameBytes> older = RideFrames(ride, 0, 30, 8);
    // The format drops from 9 to 8 at frame 10 while the coordinates of the ride go on unbroken.
    for (std::size_t f = 10; f < 30; ++f)
        stream[f] = older[f];
    // One frame whose word no format has, in its place.
    le::Store<std::uint16_t>(stream[25].data() + InmFrame::Version, 0xCD3F);
    VFrameAligner aligner;
    std::vector<int> versions;
    std::vector<double> coords;
    for (const VFrameBytes& frame : stream)
    {
        aligner.Append(frame.data(), frame.size());
        while (const std::uint8_t* taken = aligner.Next())
        {
            const VKespImportedParameter record = DecodeMeasurementFrame(VMeasurementFrame(taken, MeasurementFrameSize));
            versions.push_back(record.version);
            coords.push_back(record.absCoord);
        }
    }
    ASSERT_EQ(versions.size(), 29u) << "every frame but the one with the unknown word";
    // Exactly one frame of bytes is passed over, so the boundary is found again at frame 26.
    EXPECT_EQ(aligner.TakeSkipped(), MeasurementFrameSize);
    for (std::size_t i = 0; i < versions.size(); ++i)
    {
        // From output 25 on the stream is one frame ahead, as frame 25 is missing: output 28 is
        // frame 29.
        const std::size_t f = i < 25 ? i : i + 1;
        EXPECT_EQ(versions[i], f < 10 ? 9 : 8) << i;
        EXPECT_EQ(coords[i], ride.GetCoord(f)) << i;
    }
}

// The first coordinate becomes the reference only when the frame after it is within reach: a first frame out of
// reach of the ride is refused, not the ride after it.
TEST(MeasureCollector, AFirstFrameThatTheNextDoesNotConfirmNeverBecomesTheReference)
{
    testkit::VSyntheticRide ride;
    VMeasureCollector collector(false);
    VLogCapture log;
    // The ride begins at 0, so the second frame is out of reach of this one. The doubt falls on
    // the first frame, which is refused, and the second is kept.
    collector.Put(Frame(5e6, 0.0));
    for (std::size_t i = 0; i < 200; ++i)
        collector.Put(Frame(ride.GetCoord(i), static_cast<double>(i) * 0.25));
    const std::vector<VKespImportedParameter> frames = Drain(collector, true);
    ASSERT_EQ(frames.size(), 200u);
    EXPECT_EQ(frames.front().absCoord, ride.GetCoord(0));
    EXPECT_EQ(collector.GetRefusedCount(), 1u);
    EXPECT_EQ(CountStarting(Texts(log, LogLevelError), L"Недостижимая абс.координата 5000000.00 перед точкой 0.00"), 1u);
}

TEST(MeasureCollector, AFarJumpThatTheFramesKeepIsTakenAfterARunOfThem)
{
    // The measuring computer moves its coordinate 5 km on for good: after a run of refused frames the new place is
    // the reference, and the rollback test starts from it.
    VLogCapture log;
    VMeasureCollector collector(true);
    // Frame 99 lies at 24.75 and frame 100 at 5025. The warning expected below names 5050.00 =
    // 5000 + 0.25 * 200, so frames 100 to 199 are refused before the new place is taken, and they
    // are not recovered afterwards.
    for (int i = 0; i < 300; ++i)
        collector.Put(Frame((i < 100 ? 0 : 5000) + 0.25 * i, 0.25 * i));
    const std::vector<VKespImportedParameter> frames = Drain(collector, true);
    EXPECT_EQ(collector.GetRefusedCount(), VMeasureCollector::MovedCoordinateFrames);
    ASSERT_EQ(frames.size(), 300 - VMeasureCollector::MovedCoordinateFrames);
    // Outputs 0 to 99 are the frames before the jump, so output 100 is the first one accepted
    // after it.
    EXPECT_EQ(frames[100].absCoord, 5000 + 0.25 * (100 + VMeasureCollector::MovedCoordinateFrames));
    EXPECT_EQ(frames.back().absCoord, 5000 + 0.25 * 299);
    EXPECT_EQ(CountStarting(Texts(log, LogLevelWarn), L"Абс.координата перешла из точки 24.75 в точку 5050.00"), 1u);
}

TEST(MeasureCollector, AfterACoordinateJumpBackTheOdometerIsReplacedOnceAndThenItsOwnCountsGoOn)
{
    testkit::VSyntheticRide ride;
    std::vector<VFrameBytes> stream = RideFrames(ride, 0, 1000, 9);
    // 400 pulses a metre; from frame 400 on the coordinate is 30 m behind while the odometer counts on.
    const auto dpp = [](std::size_t i) { return static_cast<std::int32_t>(100 * i); };
    // With 100 pulses a frame and 400 a metre a frame is 0.25 m, so 30 m are 120 frames: frame 400
    // carries the coordinate of 280, and frame 520 that of 400.
    for (std::size_t i = 0; i < stream.size(); ++i)
    {
        le::Store(stream[i].data() + InmFrame::Dpp, dpp(i));
        if (i >= 400)
            le::Store(stream[i].data() + InmFrame::AbsCoord, ride.GetCoord(i) - 30);
    }

    VLogCapture log;
    VMeasureCollector collector(false);
    const std::vector<VKespImportedParameter> frames = CollectOverNetwork(collector, stream);
    // Frames 400 to 518 roll back, 519 repeats the coordinate of 399; 520 goes on from there.
    ASSERT_EQ(frames.size(), 400u + 480u);
    EXPECT_EQ(frames[399].dpp, dpp(399));
    EXPECT_EQ(frames[400].absCoord, ride.GetCoord(400));
    // Frame 520 counts 52000 after the accepted 39900: 12100 pulses over 0.25 m, a jump. Less than
    // a metre was travelled, so the substitute is 39900 + 1.
    EXPECT_EQ(frames[400].dpp, dpp(399) + 1);
    // Output 401 is frame 521 with 52100. It passes because it is measured from the odometer's own
    // 52000 and not from the substitute 39901; otherwise the frames after it would look like jumps
    // as well and be replaced in turn.
    for (std::size_t i = 401; i < frames.size(); ++i)
        ASSERT_EQ(frames[i].dpp, dpp(i + 120)) << i;
    EXPECT_EQ(collector.GetCorrectedCount(), 1u);
    EXPECT_EQ(CountStarting(Texts(log, LogLevelWarn), L"Подмена ДПП"), 1u);
    EXPECT_EQ(CountStarting(Texts(log, LogLevelError), L"Некорректный ДПП"), 1u);
}

TEST(MeasureCollector, ABurstFasterThanTheChainIsHeldWithinTheBoundsOfTheReceiverAndTheCollector)
{
    testkit::VSyntheticRide ride;
    constexpr std::size_t Burst = 20000;
    // More than the collector holds, so that the burst presses on both bounds.
    constexpr std::size_t ReceiverLimit = 8000;
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, Burst, 9);
    VTestMeasuringComputer computer(stream, {}, 0);
    VLogCapture log;
    VKespReceiverASIO receiver;
    ASSERT_TRUE(receiver.Start(Loopback(computer.Port(), ReceiverLimit)));

    // The chain takes one batch every 5 ms while the burst comes in as fast as loopback carries it.
    VMeasureCollector collector(false);
    std::size_t receiverMost = 0;
    std::size_t collectorMost = 0;
    std::int32_t released = 0;
    // Until the receiver has taken every frame of the burst (queued or dropped) and the chain has taken the queue.
    bool inOrder = true;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            const bool all = receiver.GetFramesTaken() == Burst;
            // Measured before the transfer takes frames out, when the queue is at its fullest in
            // this pass.
            receiverMost = std::max(receiverMost, receiver.GetQueuedCount());
            collector.TransferFrames(receiver);
            collectorMost = std::max(collectorMost, collector.GetWaitingCount() + collector.GetReceivedCount());
            const bool moved = collector.Release(false);
            // frameIndex numbers the accepted frames, so what the receiver drops leaves no hole
            // here. After a first mismatch the && also stops the counting of released.
            for (; collector.HasData(); collector.Pop())
                inOrder = inOrder && collector.Front().frameIndex == released++;
            // A batch just moved may be followed by another, so the wait goes on until a pass
            // moves nothing.
            return all && !moved && receiver.GetQueuedCount() == 0;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(5)));
    EXPECT_TRUE(inOrder);
    EXPECT_LE(receiverMost, ReceiverLimit);
    EXPECT_LE(collectorMost, VMeasureCollector::NetworkInputLimit);
    // The queue grows beyond what the collector may hold, which shows that the collector leaves
    // frames with the receiver instead of taking them all.
    EXPECT_GT(receiverMost, VMeasureCollector::NetworkInputLimit);
    // What the burst left is returned at the end; the frames kept are the oldest, in order.
    receiver.Stop();
    // However the chain took its batches, the dropped frames of the burst are told in a few lines with their
    // counts, not in one for each run of a frame or two.
    std::size_t dropLines = 0;
    for (const std::wstring& text : Texts(log, LogLevelError))
        dropLines += text.starts_with(L"NetworkReceiver: очередь кадров заполнена (8000), отброшено кадров: ") ? 1 : 0;
    EXPECT_GE(dropLines, 1u);
    EXPECT_LE(dropLines, 10u);
    collector.TransferFrames(receiver);
    // Release(false) keeps back a last stretch that is too short; the finishing drain adds it to
    // the count.
    released += static_cast<std::int32_t>(Drain(collector, true).size());
    EXPECT_EQ(receiver.GetQueuedCount(), 0u);
    EXPECT_EQ(collector.GetWaitingCount() + collector.GetReceivedCount(), 0u);
    EXPECT_EQ(static_cast<std::uint64_t>(released), collector.GetAcceptedCount());
    // At least one full queue got through, yet fewer frames than were sent, so the burst really
    // did overflow the receiver.
    EXPECT_GE(released, static_cast<std::int32_t>(ReceiverLimit));
    EXPECT_LT(released, static_cast<std::int32_t>(Burst));
}
