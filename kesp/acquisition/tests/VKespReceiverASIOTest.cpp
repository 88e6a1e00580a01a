#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "c4flib/InmDump.h"
#include "c4flib/VInmFrame.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VKespReceiverASIO.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/acquisition/tests/VTestMeasuringComputer.h"

namespace
{

using Clock = std::chrono::steady_clock;
using Frames = std::deque<VKespImportedParameter>;

// The lines of a CSV dump, its byte-order mark and header first.
std::vector<std::string> DumpLines(const std::filesystem::path& file)
{
    std::ifstream csvFile(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(csvFile, line);)
        lines.push_back(line);
    return lines;
}

// The ends of the CSV dump of a stream of format version 9 whose every frame it holds: the mark and header, the
// stream's first and last frames.
void ExpectDumpEnds(const std::vector<std::string>& lines, const std::vector<VFrameBytes>& stream)
{
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_EQ(lines[0].substr(3) + "\n", WStringToUtf8(MakeInmCsvHeader(9)));
    EXPECT_EQ(lines[1] + "\n", WStringToUtf8(MakeInmCsvLine(stream[0].data(), 0)));
    EXPECT_EQ(lines.back() + "\n", WStringToUtf8(MakeInmCsvLine(stream.back().data(), 0)));
}

// The texts of one level that contain the part.
std::size_t CountTexts(const VLogCapture& log, int level, const std::string& part)
{
    std::size_t count = 0;
    for (const std::string& text : log.Texts(level))
        count += text.find(part) != std::string::npos ? 1 : 0;
    return count;
}

class ReceiverTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DUMP_INM::Mutable().SetValue(0);
        std::filesystem::remove_all(folder);
    }

    VFrameSource Network(unsigned short port) const
    {
        VFrameSource source;
        source.host = L"127.0.0.1";
        source.service = std::to_string(port);
        source.reconnectWaitMs = 50;
        return source;
    }

    VFrameSource File(VFrameSourceKind kind, const std::filesystem::path& path, std::uint64_t first,
                      std::uint64_t last) const
    {
        VFrameSource source;
        source.kind = kind;
        source.file = platform::ToWide(path);
        source.firstFrame = first;
        source.lastFrame = last;
        source.recordTime = 1700000000;
        return source;
    }

    // A folder that cannot be made below: a file stands where it goes, as a full disk refuses it.
    std::filesystem::path Blocked() const
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "занято").put('x');
        return folder / "занято";
    }

    // The stream received from the measuring computer, its first 20 frames or more dumped into the first section's
    // folder, the rest after the second section's folder took over; every frame taken once.
    void ReceiveInTwoSections(const std::vector<VFrameBytes>& stream, const std::filesystem::path& first,
                              const std::filesystem::path& second)
    {
        VTestMeasuringComputer computer(stream, {}, 500);
        VKespReceiverASIO receiver;
        receiver.SetDumpFolder(platform::ToWide(first));
        ASSERT_TRUE(receiver.Start(Network(computer.Port())));
        const Frames frames = Collect(receiver, 20);
        receiver.SetDumpFolder(platform::ToWide(second));
        const Frames rest = Collect(receiver, stream.size() - frames.size());
        ASSERT_EQ(frames.size() + rest.size(), stream.size());
        receiver.Stop();
    }

    // Drains the receiver until it holds the count (or the limit passes).
    Frames Collect(VKespReceiverASIO& receiver, std::size_t count)
    {
        Frames all;
        WaitFor([&] {
            for (VKespImportedParameter& record : receiver.TakeFrames())
                all.push_back(std::move(record));
            return all.size() >= count;
        });
        return all;
    }

    // Each record carries the coordinate of the ride frame it came from, frames first, first + 1, ...
    void ExpectRideFrames(const Frames& frames, std::uint64_t first, std::size_t count)
    {
        ASSERT_EQ(frames.size(), count);
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::uint64_t frame = first + i;
            ASSERT_EQ(frames[i].absCoord, ride.GetCoord(frame)) << "record " << i;
            ASSERT_TRUE(frames[i].decoded);
            ASSERT_EQ(frames[i].width.value, static_cast<float>(ride.Value(PRM_WIDTH, frame))) << "record " << i;
        }
    }

    testkit::VSyntheticRide ride;
    std::filesystem::path folder = TemporaryScratchPath(
        "kesp-receiver-", "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    VLogCapture log;
};

} // namespace

TEST_F(ReceiverTest, NetworkFramesArriveInOrderWithTheLinkState)
{
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 3000, 9);
    VTestMeasuringComputer computer(stream, {}, 0);
    VKespReceiverASIO receiver;
    EXPECT_EQ(receiver.GetSourceKind(), -1);
    EXPECT_EQ(receiver.GetLinkState(), 0);
    ASSERT_TRUE(receiver.Start(Network(computer.Port())));
    EXPECT_EQ(receiver.GetSourceKind(), 0);
    const Frames frames = Collect(receiver, stream.size());
    ExpectRideFrames(frames, 0, stream.size());
    EXPECT_EQ(receiver.GetLinkState(), 1);
    EXPECT_TRUE(frames.back().originalStream);
    receiver.Stop();
    EXPECT_FALSE(receiver.is_running());
    EXPECT_TRUE(log.Has(LogLevelInfo, L"NetworkReceiver: соединение установлено"));
    EXPECT_EQ(computer.Connections(), 1u);
}

TEST_F(ReceiverTest, ADuplicateStreamGivesLinkStateTwo)
{
    std::vector<VFrameBytes> stream = RideFrames(ride, 0, 10, 9);
    for (VFrameBytes& frame : stream)
        frame[InmFrame::Version + 1] &= 0x7F;
    VTestMeasuringComputer computer(stream, {}, 0);
    VKespReceiverASIO receiver;
    ASSERT_TRUE(receiver.Start(Network(computer.Port())));
    const Frames frames = Collect(receiver, stream.size());
    ASSERT_EQ(frames.size(), stream.size());
    EXPECT_FALSE(frames.front().originalStream);
    EXPECT_EQ(receiver.GetLinkState(), 2);
}

TEST_F(ReceiverTest, ADroppedConnectionComesBackWithoutLosingAFrameThatArrived)
{
    // The first connection ends after 500 frames, the second in the middle of frame 800, the third sends the rest.
    const std::vector<VFrameBytes> stream = RideFrames(ride, 1000, 2000, 9);
    VTestMeasuringComputer computer(stream, {{500, 0}, {300, 200}}, 20000);
    VKespReceiverASIO receiver;
    ASSERT_TRUE(receiver.Start(Network(computer.Port())));
    const Frames frames = Collect(receiver, stream.size());
    ExpectRideFrames(frames, 1000, stream.size());
    EXPECT_EQ(computer.Connections(), 3u);
    EXPECT_EQ(CountTexts(log, LogLevelInfo, "NetworkReceiver: соединение прекращено"), 2u);
    EXPECT_EQ(CountTexts(log, LogLevelInfo, "NetworkReceiver: соединение установлено"), 3u);
    // Nothing more than the stream: the part of a frame cut short was never decoded.
    receiver.Stop();
    EXPECT_TRUE(receiver.TakeFrames().empty());
}

TEST_F(ReceiverTest, APeerThatClosesBeforeAFrameIsTriedAgainAfterTheWait)
{
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 100, 9);
    VTestMeasuringComputer computer(stream, {{0, 0}, {0, 100}, {0, 0}}, 0);
    VKespReceiverASIO receiver;
    VFrameSource source = Network(computer.Port());
    source.reconnectWaitMs = 100;
    const auto start = Clock::now();
    ASSERT_TRUE(receiver.Start(source));
    const Frames frames = Collect(receiver, stream.size());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    ExpectRideFrames(frames, 0, stream.size());
    EXPECT_EQ(computer.Connections(), 4u);
}

// A frame whose version word no format has is no frame of the stream: its bytes are skipped and the stream goes
// on; its values, decoded all the same, stay within their bounds.
TEST_F(ReceiverTest, AFrameOfNoFormatIsSkippedAndMalformedValuesDecodeBounded)
{
    std::vector<VFrameBytes> stream = RideFrames(ride, 0, 20, 9);
    VFrameBytes garbage;
    garbage.fill(0xFF); // every float NaN, every count at its maximum, version 0x7FFF
    stream.insert(stream.begin() + 10, garbage);
    VTestMeasuringComputer computer(stream, {}, 0);
    VKespReceiverASIO receiver;
    ASSERT_TRUE(receiver.Start(Network(computer.Port())));
    const Frames frames = Collect(receiver, 20);
    ExpectRideFrames(frames, 0, 20);
    EXPECT_EQ(CountTexts(log, LogLevelError, "NetworkReceiver: нарушена граница кадров, пропущено байт: 512"), 1u);

    const VKespImportedParameter bad = DecodeMeasurementFrame(VMeasurementFrame(garbage));

    EXPECT_EQ(bad.version, 0x7FFF);
    EXPECT_TRUE(bad.originalStream);
    EXPECT_EQ(bad.width.value, 1520);
    EXPECT_TRUE(bad.width.inCorrupt);
    EXPECT_EQ(bad.zazorLeft.value, -1);
    EXPECT_EQ(bad.computedDpp, 0);
    EXPECT_EQ(bad.pprIznVertLeft.value, 0);
    EXPECT_TRUE(bad.pprIznVertLeft.inCorrupt);
    EXPECT_EQ(bad.gpsTime.value, 0);
    // A NaN speed takes the negative offset (0) from the largest value.
    EXPECT_EQ(bad.raSysCoord, 0xFFFFFFFFu);
}

TEST_F(ReceiverTest, StrayBytesInTheStreamAreSkippedToTheNextFrameBoundaryWithoutLosingAFrame)
{
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 300, 9);
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> stray;
    };
    const auto noise = [](std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
        return bytes;
    };
    // The head of a frame cut short: a coordinate and a path that look like the stream's.
    const std::vector<std::uint8_t> head(stream[50].begin(), stream[50].begin() + 100);
    const std::vector<Case> cases = {
        {"noise", noise(100)}, {"the head of a frame", head}, {"more than a frame of noise", noise(700)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VLogCapture caseLog;
        VTestMeasuringComputer computer(stream, {}, 0, {{100, c.stray}, {200, c.stray}});
        VKespReceiverASIO receiver;
        ASSERT_TRUE(receiver.Start(Network(computer.Port())));
        const Frames frames = Collect(receiver, stream.size());
        ExpectRideFrames(frames, 0, stream.size());
        receiver.Stop();
        EXPECT_TRUE(receiver.TakeFrames().empty());
        EXPECT_EQ(CountTexts(caseLog, LogLevelError,
                             "NetworkReceiver: нарушена граница кадров, пропущено байт: " +
                                 std::to_string(c.stray.size())),
                  2u);
        EXPECT_EQ(computer.Connections(), 1u);
    }
}

TEST_F(ReceiverTest, AnUnreachableComputerIsTriedAgainAfterAWaitAndLogged)
{
    // A port that nothing listens on.
    unsigned short port = 0;
    {
        boost::asio::io_context context;
        boost::asio::ip::tcp::acceptor acceptor(
            context, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
        port = acceptor.local_endpoint().port();
    }
    VKespReceiverASIO receiver;
    VFrameSource source = Network(port);
    source.reconnectWaitMs = 100;
    const auto start = Clock::now();
    ASSERT_TRUE(receiver.Start(source));
    const std::string line = "NetworkReceiver: нет соединения с 127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(WaitFor([&] { return CountTexts(log, LogLevelWarn, line) >= 3; }));
    const auto elapsed = Clock::now() - start;
    // Three tries need at least two waits between them.
    EXPECT_GE(elapsed, std::chrono::milliseconds(200));
    EXPECT_EQ(receiver.GetLinkState(), 0);
    const auto stopStart = Clock::now();
    receiver.Stop();
    EXPECT_LT(Clock::now() - stopStart, std::chrono::seconds(1));
    EXPECT_FALSE(receiver.is_running());
}

TEST_F(ReceiverTest, AFullQueueDropsFramesAndSaysSo)
{
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 300, 9);
    // The stream ends with the connection, so that the receiver has read every frame when the run is told.
    VTestMeasuringComputer computer(stream, {{stream.size(), 0}}, 0);
    VKespReceiverASIO receiver;
    VFrameSource source = Network(computer.Port());
    source.maxQueuedFrames = 100;
    ASSERT_TRUE(receiver.Start(source));
    const std::string run = "NetworkReceiver: очередь кадров заполнена (100), отброшено кадров: 200";
    ASSERT_TRUE(WaitFor([&] { return CountTexts(log, LogLevelError, run) == 1; }));
    receiver.Stop();
    // The run of dropped frames is one line with its count.
    EXPECT_EQ(CountTexts(log, LogLevelError, "NetworkReceiver: очередь кадров заполнена"), 1u);
    EXPECT_EQ(CountTexts(log, LogLevelError, run), 1u);
    const Frames frames = receiver.TakeFrames();
    // The oldest frames stay; the ones that met the full queue went.
    ExpectRideFrames(frames, 0, 100);
}

TEST_F(ReceiverTest, TheNetworkDumpsWaitForTheFolder)
{
    DUMP_INM::Mutable().SetValue(2);
    std::filesystem::create_directories(folder);
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 60, 9);
    VTestMeasuringComputer computer(stream, {}, 500);
    VKespReceiverASIO receiver;
    VFrameSource source = Network(computer.Port());
    source.maxBufferedCsvLines = 5;
    ASSERT_TRUE(receiver.Start(source));
    Frames frames = Collect(receiver, 10);
    receiver.SetDumpFolder(platform::ToWide(folder));
    const Frames rest = Collect(receiver, stream.size() - frames.size());
    ASSERT_EQ(frames.size() + rest.size(), stream.size());
    receiver.Stop();
    EXPECT_EQ(CountTexts(log, LogLevelWarn, "NetworkReceiver: буфер строк inm.csv заполнен (5)"), 1u);
    EXPECT_EQ(CountTexts(log, LogLevelWarn, "NetworkReceiver: в inm.csv не попало строк: "), 1u);

    // The raw dump holds the frames from the one that found the folder on, byte for byte.
    std::ifstream rawFile(folder / "inmdump.inm", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(rawFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(raw.size() % InmFrame::Size, 0u);
    const std::size_t rawFrames = raw.size() / InmFrame::Size;
    ASSERT_GT(rawFrames, 0u);
    ASSERT_LE(rawFrames, stream.size() - 10);
    for (std::size_t i = 0; i < rawFrames; ++i)
    {
        const VFrameBytes& expected = stream[stream.size() - rawFrames + i];
        ASSERT_EQ(raw.compare(i * InmFrame::Size, InmFrame::Size,
                              std::string(reinterpret_cast<const char*>(expected.data()), expected.size())),
                  0)
            << "frame " << i;
    }

    // The CSV: its mark and header, the five lines that waited, then a line for every raw frame.
    const std::vector<std::string> lines = DumpLines(folder / "inm.csv");
    ASSERT_EQ(lines.size(), 1 + 5 + rawFrames);
    ExpectDumpEnds(lines, stream);
}

// Every frame came before the folder was known: the lines that waited for it are written as the receiver stops.
TEST_F(ReceiverTest, TheDumpLinesThatWaitedForTheFolderAreWrittenAtTheStop)
{
    DUMP_INM::Mutable().SetValue(1);
    std::filesystem::create_directories(folder);
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 20, 9);
    VTestMeasuringComputer computer(stream, {}, 500);
    VKespReceiverASIO receiver;
    ASSERT_TRUE(receiver.Start(Network(computer.Port())));
    ASSERT_EQ(Collect(receiver, stream.size()).size(), stream.size());
    receiver.SetDumpFolder(platform::ToWide(folder / "поездка 1"));
    receiver.Stop();

    const std::vector<std::string> lines = DumpLines(folder / "поездка 1" / "inm.csv");
    ASSERT_EQ(lines.size(), 1 + stream.size());
    ExpectDumpEnds(lines, stream);
}

// A dump whose folder cannot be made (a file stands where it goes, as a full disk refuses it) says so, once a file,
// with the reason, and the frames go on to the ride.
TEST_F(ReceiverTest, ADumpWhoseFolderCannotBeMadeSaysSoOnceAndTheFramesGoOn)
{
    DUMP_INM::Mutable().SetValue(2);
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 40, 9);
    VTestMeasuringComputer computer(stream, {}, 500);
    VKespReceiverASIO receiver;
    receiver.SetDumpFolder(platform::ToWide(Blocked() / "поездка 1"));
    ASSERT_TRUE(receiver.Start(Network(computer.Port())));
    EXPECT_EQ(Collect(receiver, stream.size()).size(), stream.size());
    receiver.Stop();
    for (const char* file : {"inm.csv", "inmdump.inm"})
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(CountTexts(log, LogLevelError, "NetworkReceiver: не удалось открыть " +
                                                     (folder / "занято" / "поездка 1" / file).string() + ": "),
                  1u);
    }
}

// The frame lines of a CSV dump, each with its line end; none for a dump that is not there.
std::vector<std::string> FrameLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines = DumpLines(file);
    if (!lines.empty())
        lines.erase(lines.begin());
    for (std::string& line : lines)
        line += "\n";
    return lines;
}

std::vector<std::string> StreamLines(const std::vector<VFrameBytes>& stream, std::size_t from, std::size_t to)
{
    std::vector<std::string> lines;
    for (std::size_t i = from; i < to; ++i)
        lines.push_back(WStringToUtf8(MakeInmCsvLine(stream[i].data(), 0)));
    return lines;
}

// The lines of a dump against those of a part of the stream: their counts, then whether they are the same.
void ExpectLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_TRUE(lines == expected) << "the dump's lines are not the frames of the stream's part, in order";
}

std::string StreamBytes(const std::vector<VFrameBytes>& stream, std::size_t from, std::size_t to)
{
    std::string bytes;
    for (std::size_t i = from; i < to; ++i)
        bytes.append(reinterpret_cast<const char*>(stream[i].data()), stream[i].size());
    return bytes;
}

// The ride's next section gives the receiver a new dump folder while the frames arrive: the frames taken before
// stay in the old folder's files, closed whole, those after go into the new one's, each frame in one of them once.
TEST_F(ReceiverTest, ANewDumpFolderTakesTheFramesFromThenOnAndTheOldOneKeepsTheEarlierOnes)
{
    DUMP_INM::Mutable().SetValue(2);
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 60, 9);
    ASSERT_NO_FATAL_FAILURE(ReceiveInTwoSections(stream, folder / "участок 1", folder / "участок 2"));

    const std::vector<std::string> first = FrameLines(folder / "участок 1" / "inm.csv");
    const std::size_t split = first.size();
    ASSERT_GE(split, 20u);
    ASSERT_LT(split, stream.size());
    ExpectLines(first, StreamLines(stream, 0, split));
    ExpectLines(FrameLines(folder / "участок 2" / "inm.csv"), StreamLines(stream, split, stream.size()));
    EXPECT_TRUE(ReadFileBytes(folder / "участок 1" / "inmdump.inm") == StreamBytes(stream, 0, split));
    EXPECT_TRUE(ReadFileBytes(folder / "участок 2" / "inmdump.inm") == StreamBytes(stream, split, stream.size()));
}

// A section whose dump folder cannot be made (a file stands where it goes) says so; the lines that waited for it
// are told when the next section's folder takes over, and that folder gets every frame from then on.
TEST_F(ReceiverTest, ADumpFolderThatCannotBeMadeLeavesTheNextSectionsFolderItsFrames)
{
    DUMP_INM::Mutable().SetValue(1);
    const std::vector<VFrameBytes> stream = RideFrames(ride, 0, 60, 9);
    ASSERT_NO_FATAL_FAILURE(ReceiveInTwoSections(stream, Blocked() / "участок 1", folder / "участок 2"));

    EXPECT_EQ(CountTexts(log, LogLevelError, "NetworkReceiver: не удалось открыть " +
                                                 (folder / "занято" / "участок 1" / "inm.csv").string() + ": "),
              1u);
    const std::vector<std::string> second = FrameLines(folder / "участок 2" / "inm.csv");
    ASSERT_LE(second.size(), stream.size() - 20);
    const std::size_t split = stream.size() - second.size();
    ExpectLines(second, StreamLines(stream, split, stream.size()));
    EXPECT_EQ(CountTexts(log, LogLevelError, "NetworkReceiver: в inm.csv не попало строк: " + std::to_string(split)),
              1u);
}

// A replayed batch is dumped into the folder in force when it was read, though the ride may take a new one while
// it takes the batch's frames; the next batch goes into the new folder.
TEST_F(ReceiverTest, AReplayedBatchGoesIntoTheFolderInForceWhenItWasRead)
{
    DUMP_INM::Mutable().SetValue(1);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ride.inm";
    // Three batches of 10 m at 36 km/h: a second's wait after each.
    std::vector<VFrameBytes> stream = RideFrames(ride, 0, 192, 9);
    for (std::size_t i = 0; i < stream.size(); ++i)
    {
        le::Store(stream[i].data() + InmFrame::WayPassed, 10.0 * static_cast<double>(i) / 63.0);
        le::Store(stream[i].data() + InmFrame::Speed, 36.0f);
    }
    WriteInmFile(file, stream);
    VKespReceiverASIO receiver;
    receiver.SetDumpFolder(platform::ToWide(folder / "участок 1"));
    ASSERT_TRUE(receiver.Start(File(VFrameSourceKind::RideImitation, file, 0, 191)));
    ASSERT_TRUE(WaitFor([&] { return receiver.GetQueuedCount() >= 64; }));
    receiver.SetDumpFolder(platform::ToWide(folder / "участок 2"));
    ASSERT_TRUE(WaitFor([&] { return receiver.endOfFile.is_set(); }));
    receiver.Stop();

    ExpectLines(FrameLines(folder / "участок 1" / "inm.csv"), StreamLines(stream, 0, 64));
    ExpectLines(FrameLines(folder / "участок 2" / "inm.csv"), StreamLines(stream, 64, stream.size()));
}

TEST_F(ReceiverTest, AFastReplayQueuesEveryFrameAndReachesTheEnd)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ride.inm";
    for (const int version : {3, 9})
    {
        SCOPED_TRACE("version " + std::to_string(version));
        log.Reset();
        WriteInmFile(file, RideFrames(ride, 0, 5000, version));
        VKespReceiverASIO receiver;
        ASSERT_TRUE(receiver.Start(File(VFrameSourceKind::FastFile, file, 100, 4099)));
        EXPECT_EQ(receiver.GetSourceKind(), 1);
        Frames frames;
        ASSERT_TRUE(WaitFor([&] {
            for (VKespImportedParameter& record : receiver.TakeFrames())
                frames.push_back(std::move(record));
            // The queue never holds much more than the throttle and a batch.
            EXPECT_LE(receiver.GetQueuedCount(), 2048u);
            return receiver.endOfFile.is_set() && receiver.GetQueuedCount() == 0;
        }));
        ExpectRideFrames(frames, 100, 4000);
        // Replayed frames never count as the original stream; a frame without a ride time takes the recording's.
        EXPECT_FALSE(frames.front().originalStream);
        EXPECT_EQ(frames.front().rideTime, version >= 4 ? 1747200001u : 1700000000u);
        ASSERT_TRUE(WaitFor([&] { return log.Has(LogLevelInfo, L"FileReceiver: завершение работы"); }));
        EXPECT_TRUE(log.Has(LogLevelDebug, L"FileReceiver: конец файла"));
        receiver.Stop();
        EXPECT_FALSE(receiver.endOfFile.is_set());
    }
}

TEST_F(ReceiverTest, AnImitationOfOneBatchEndsWithoutSleeping)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ride.inm";
    // At a crawl: a sleep after the batch would last the whole limit.
    std::vector<VFrameBytes> frames = RideFrames(ride, 0, 200, 9);
    for (VFrameBytes& frame : frames)
        le::Store(frame.data() + InmFrame::Speed, 0.5f);
    WriteInmFile(file, frames);
    VKespReceiverASIO receiver;
    const auto start = Clock::now();
    ASSERT_TRUE(receiver.Start(File(VFrameSourceKind::RideImitation, file, 100, 163)));
    EXPECT_EQ(receiver.GetSourceKind(), 2);
    ASSERT_TRUE(WaitFor([&] { return receiver.endOfFile.is_set(); }));
    ASSERT_TRUE(WaitFor([&] { return log.Has(LogLevelInfo, L"FileReceiver: завершение работы"); }));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    ExpectRideFrames(receiver.TakeFrames(), 100, 64);
    EXPECT_EQ(CountTexts(log, LogLevelDebug, "; sleepTimer: 15750"), 1u);
    receiver.Stop();
}

TEST_F(ReceiverTest, TheImitationPacesBatchesAndAStopCutsTheWait)
{
    struct Case
    {
        double step;   // m over the batch
        float speed;   // km/h
        std::string debug; // the end of the batch's debug line
        std::string warning;
    };
    const std::vector<Case> cases = {
        {10, 36, "; avgSpeed: 10.00; sleepTimer: 1000", ""},
        {10, 1.8f, "; avgSpeed: 0.50; sleepTimer: 10000", ""},
        {100, 1.8f, "; avgSpeed: 0.50; sleepTimer: 100000", "коррекция таймера ожидания 100000 -> 60000"},
        {-10, 36, "; avgSpeed: 10.00; sleepTimer: -1000", "коррекция таймера ожидания -1000 -> 60000"},
    };
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ride.inm";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.debug);
        log.Reset();
        // Two batches; the first spans the step.
        std::vector<VFrameBytes> frames = RideFrames(ride, 0, 128, 9);
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            le::Store(frames[i].data() + InmFrame::WayPassed, c.step * static_cast<double>(i) / 63.0);
            le::Store(frames[i].data() + InmFrame::Speed, c.speed);
        }
        WriteInmFile(file, frames);
        VKespReceiverASIO receiver;
        ASSERT_TRUE(receiver.Start(File(VFrameSourceKind::RideImitation, file, 0, 127)));
        ASSERT_TRUE(WaitFor([&] { return CountTexts(log, LogLevelDebug, "Имитация поездки: step: ") == 1; }));
        EXPECT_EQ(CountTexts(log, LogLevelDebug, c.debug), 1u);
        EXPECT_EQ(CountTexts(log, LogLevelWarn, "Имитация поездки: коррекция"), c.warning.empty() ? 0u : 1u);
        if (!c.warning.empty())
        {
            EXPECT_EQ(CountTexts(log, LogLevelWarn, "Имитация поездки: " + c.warning), 1u);
        }
        const auto stopStart = Clock::now();
        receiver.Stop();
        EXPECT_LT(Clock::now() - stopStart, std::chrono::milliseconds(500));
        EXPECT_EQ(receiver.TakeFrames().size(), 64u);
        EXPECT_FALSE(receiver.endOfFile.is_set());
    }
}

TEST_F(ReceiverTest, APauseHoldsTheReplayUntilTheSecondRequestAndAStopEndsIt)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ride.inm";
    WriteInmFile(file, RideFrames(ride, 0, 20000, 9));
    VKespReceiverASIO receiver;
    receiver.pauseToggle.set();
    ASSERT_TRUE(receiver.Start(File(VFrameSourceKind::FastFile, file, 0, 19999)));
    ASSERT_TRUE(WaitFor([&] { return log.Has(LogLevelDebug, L"FileReceiver: пауза"); }));
    // Paused before the first batch was queued.
    EXPECT_EQ(receiver.GetQueuedCount(), 0u);

    receiver.pauseToggle.set();
    ASSERT_TRUE(WaitFor([&] { return log.Has(LogLevelDebug, L"FileReceiver: продолжение поездки"); }));
    Frames frames = Collect(receiver, 3000);
    receiver.pauseToggle.set();
    ASSERT_TRUE(WaitFor([&] { return CountTexts(log, LogLevelDebug, "FileReceiver: пауза") == 2; }));
    for (VKespImportedParameter& record : receiver.TakeFrames())
        frames.push_back(std::move(record));

    // The stop ends the reading thread in its pause: nothing came while the pause lasted.
    receiver.Stop();
    EXPECT_EQ(receiver.GetQueuedCount(), 0u);
    EXPECT_TRUE(receiver.TakeFrames().empty());
    EXPECT_FALSE(receiver.pauseToggle.is_set());
    EXPECT_FALSE(receiver.is_running());
    ExpectRideFrames(frames, 0, frames.size());
    EXPECT_LT(frames.size(), 20000u);
    EXPECT_TRUE(log.Has(LogLevelInfo, L"FileReceiver: завершение работы"));
}

TEST_F(ReceiverTest, AFileThatCannotBeOpenedFailsTheStart)
{
    VKespReceiverASIO receiver;
    EXPECT_FALSE(receiver.Start(File(VFrameSourceKind::FastFile, folder / "missing.inm", 0, 10)));
    EXPECT_TRUE(receiver.failed.is_set());
    receiver.Stop();
    EXPECT_FALSE(receiver.failed.is_set());
    EXPECT_FALSE(receiver.is_running());
}

TEST_F(ReceiverTest, AFileShorterThanItsDescriptionEndsWithItsLastWholeFrame)
{
    DUMP_INM::Mutable().SetValue(2);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ride.inm";
    std::vector<VFrameBytes> frames = RideFrames(ride, 0, 50, 9);
    WriteInmFile(file, frames);
    // Half a frame more at the end of the file.
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(frames[0].data()), 256);
    }
    VKespReceiverASIO receiver;
    receiver.SetDumpFolder(platform::ToWide(folder));
    ASSERT_TRUE(receiver.Start(File(VFrameSourceKind::FastFile, file, 10, 99)));
    ASSERT_TRUE(WaitFor([&] { return log.Has(LogLevelInfo, L"FileReceiver: завершение работы"); }));
    EXPECT_TRUE(receiver.endOfFile.is_set());
    ExpectRideFrames(receiver.TakeFrames(), 10, 40);
    receiver.Stop();

    // The replay writes the CSV dump, never the raw one.
    EXPECT_EQ(DumpLines(folder / "inm.csv").size(), 1u + 40u);
    EXPECT_FALSE(std::filesystem::exists(folder / "inmdump.inm"));
}
