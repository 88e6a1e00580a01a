// Whole rides through the ride control, headless: the measuring computer of the tests streams a test-kit ride on
// loopback (or the ride is replayed from an .inm file), the ride control runs it from its start to "Останов", and
// the ride directory it leaves is read back. Every wait has a time limit.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/LoopbackSockets.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/time/tests/WaitFor.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/aprinfo/VWayMarkerCollectors.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/correction/tests/RideAcceptanceFixture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VAnpOverstep.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VLevelOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VPsiOverstep.h"
#include "calclib/overstep/VRichOverstep.h"
#include "calclib/overstep/VTapOverstep.h"
#include "kesp/acquisition/CoordAnswer.h"
#include "kesp/acquisition/VCoordDatagramSender.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/acquisition/tests/VTestMeasuringComputer.h"
#include "kesp/acquisition/tests/VTestUdpListener.h"
#include "kesp/chain/EvaluateRecoveredRide.h"
#include "kesp/chain/VMemoryMappedContainer.h"
#include "kesp/chain/WriteRideFile.h"
#include "kesp/control/VKespRideControl.h"

namespace
{
using namespace std::chrono_literals;

// Frames of a test-kit ride: 1 km at 0.25 m a frame.
constexpr std::uint64_t RideFrameCount = 4000;
constexpr int FrameVersion = 9;

// Asks the coordinate server where the car was at the odometer count, in the old format.
std::string AskCoordinate(std::uint16_t port, std::int32_t dpp)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        VCoordRequest request;
        request.dpp = dpp;
        loopback::Send(fd, EncodeCoordRequest(request));
        answer = loopback::ReadExactly(fd, OldCoordAnswerSize);
    }
    ::close(fd);
    return answer;
}

class RideControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        VKespConfig::Instance() = VKespConfig();
        VKespConfig::SetInitialized();
        std::filesystem::create_directories(tempRoot());
        // Widened gauge in the first kilometre, one within the short rides too, so that the gauge varies.
        ride.AddDefect({PRM_WIDTH, 60, 20, 10});
        ride.AddDefect({PRM_WIDTH, 500, 40, 14});
    }
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }

    std::filesystem::path tempRoot() const { return folder.Path() / "temp"; }
    std::filesystem::path rides() const { return folder.Path() / "rides"; }

    VRideDirectory Directory() const { return VRideDirectory(rides(), static_cast<std::uint32_t>(getpid())); }

    std::unique_ptr<VKespRideControl> MakeControl(std::wstring root = {})
    {
        VCoordServerSettings server;
        server.address = L"127.0.0.1";
        server.port = 0;
        auto control =
            std::make_unique<VKespRideControl>(root.empty() ? platform::ToWide(tempRoot()) : root, server, Directory());
        EXPECT_TRUE(control->coordServer.Start());
        return control;
    }

    // A ride over the test-kit ride's passport from the network source at the port, datagrams to the listener.
    std::shared_ptr<VKespRideDescr> Network(std::uint16_t port)
    {
        auto description = Describe(SourceNetwork);
        description->settings.Sensor.value = L"127.0.0.1";
        description->settings.SensorPort.value = port;
        description->settings.Recv1.value = L"127.0.0.1";
        description->settings.CoordDatagramPort.value = datagrams.GetPort();
        return description;
    }

    std::shared_ptr<VKespRideDescr> Replay(const std::filesystem::path& inm, std::int32_t kind)
    {
        auto description = Describe(kind);
        description->source.file = VFileName(platform::ToWide(inm));
        EXPECT_TRUE(DescribeInmSource(description->source));
        return description;
    }

    std::shared_ptr<VKespRideDescr> Describe(std::int32_t kind)
    {
        auto description = std::make_shared<VKespRideDescr>();
        description->sourceKind = kind;
        description->rideTime = VDateTime::Now();
        // Bound at the start of the section, the first kilometre of the ride, as the frames come.
        description->settings.SensorCoord.value = false;
        description->settings.StartFromButton.value = false;
        description->kmDirection = 1;
        description->startPosition = VWayCoord(100, 0);
        VRideSection section(std::make_shared<VDirWay>(), std::make_shared<VWayPoint>(), std::make_shared<VWayPoint>());
        section.start->kind = PointWayStart;
        section.start->position = VWayCoord(100, 0);
        section.end->kind = PointWayEnd;
        section.end->position = VWayCoord(109, 0);
        section.aprinfo = std::make_shared<VAprinfo>();
        ride.FillAprinfo(*section.aprinfo);
        description->route.push_back(section);
        return description;
    }

    std::vector<VFrameBytes> Frames(std::uint64_t count = RideFrameCount) const
    {
        return RideFrames(ride, 0, count, FrameVersion);
    }

    // Ends a ride the way the main window does: asks for the stop unless the thread finished by itself, waits
    // for the end of decoding and joins the thread.
    void Finish(VKespRideControl& control, bool requestStop)
    {
        if (requestStop)
            control.RequestStop();
        EXPECT_TRUE(WaitFor([&] { return control.decodingFinished.is_set() || control.failed.is_set(); }));
        EXPECT_FALSE(control.failed.is_set());
        control.StopRide();
        EXPECT_EQ(RideStateName(control.state.Get()), L"Останов");
        EXPECT_FALSE(control.decodingFinished.is_set());
    }

    // Whether every frame of a stream of the count has reached the ride control: those bound so far (the path
    // they cover, from the first frame on) and those the collector holds. Their sum stays put once the stream is
    // in, the collector handing its last frames on after a quiet second.
    static bool AllFramesTaken(const VKespRideControl& control, std::uint64_t count)
    {
        const double bound = control.distance.Get() / testkit::VSyntheticRide().GetStep() + 1;
        return static_cast<std::uint64_t>(std::lround(bound)) + static_cast<std::uint64_t>(control.queueLength.Get()) ==
               count;
    }

    // Writes the ride's one finalized section into its ride file, as the main window does after the stop, and
    // reads the file back: the frames from the first on, with their coordinates and gauge.
    void ExpectRideFile(std::uint64_t first, std::uint64_t count)
    {
        const std::optional<VWrittenRideFile> written = WriteTheRideFile(folder.Path() / "ride files");
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(written->frameCount, count);

        VDataSet file;
        ASSERT_TRUE(file.Open(written->file.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_WIDTH));
        ASSERT_EQ(file.GetFrameCount(), count);
        for (std::uint64_t i = 0; i < count; i += 97)
        {
            ASSERT_DOUBLE_EQ(file.GetAbsCoord().GetItem(i), ride.GetCoord(first + i)) << i;
            ASSERT_FLOAT_EQ(file.GetParameter(PRM_WIDTH).GetItem(i),
                            static_cast<float>(ride.Value(PRM_WIDTH, first + i)))
                << i;
        }
        EXPECT_DOUBLE_EQ(file.GetAbsCoord().GetLast(), ride.GetCoord(first + count - 1));
    }

    // Writes the ride's one finalized section into its ride file in the folder, as the main window does after the
    // stop; nothing, with the failure reported, when it was not written.
    std::optional<VWrittenRideFile> WriteTheRideFile(const std::filesystem::path& files) const
    {
        std::filesystem::create_directories(files);
        const std::vector<VWrittenRideFile> written = WriteRideFiles(Directory(), platform::ToWide(files), L"");
        EXPECT_EQ(written.size(), 1u);
        EXPECT_TRUE(Directory().ListTempSections(false).empty());
        if (written.size() != 1 || !written[0].written)
        {
            ADD_FAILURE() << (written.empty() ? std::string("no ride file") : WStringToUtf8(written[0].text));
            return std::nullopt;
        }
        return written[0];
    }

    // The frames stored in a finalized section of the ride directory, by its coordinate file.
    std::vector<double> SectionCoords(std::uint64_t index) const
    {
        const std::filesystem::path file = Directory().TempFilePath(index, L"absCoord");
        std::ifstream in(file, std::ios::binary);
        std::vector<double> coords;
        double x = 0;
        while (in.read(reinterpret_cast<char*>(&x), sizeof(x)))
            coords.push_back(x);
        return coords;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    VTestUdpListener datagrams;
};

TEST(RideStateNameTest, NamesTheEightStatesAndNothingElse)
{
    const std::vector<std::pair<int, std::wstring>> cases = {
        {-1, L""},
        {0, L"Ожидание точки старта"},
        {1, L"Расшифровка"},
        {2, L"Пауза"},
        {3, L"Ожидание смены направления"},
        {4, L"Смена направления"},
        {5, L"Перезапуск регистрации"},
        {6, L"Завершение расшифровки"},
        {7, L"Останов"},
        {8, L""},
    };
    for (const auto& [state, name] : cases)
    {
        SCOPED_TRACE(state);
        EXPECT_EQ(RideStateName(state), name);
    }
}

TEST(PositionMetreTest, TruncatesTowardsMinusInfinityAndRefusesWhatIsNoMetre)
{
    const std::vector<std::pair<double, std::optional<std::int32_t>>> cases = {
        {1234.2, 1234},       {1234.9, 1234},        {-0.5, -1}, {std::nan(""), std::nullopt},
        {1e12, std::nullopt}, {-1e12, std::nullopt},
    };
    for (const auto& [coord, metre] : cases)
    {
        SCOPED_TRACE(coord);
        EXPECT_EQ(PositionMetre(coord), metre);
    }
}

// A ride killed amid its section leaves the folder of its pages marked and the pages it was writing without their
// foot: the next start of the program clears those, as a re-decoding would, and keeps the pages it had closed.
TEST_F(RideControlTest, TheStartClearsThePagesThatARideKilledAmidItsSectionLeftUnclosed)
{
    const std::filesystem::path killed = tempRoot() / "2000.01.01 00.00.00 12345-1";
    std::filesystem::create_directories(killed);
    // The killed ride's mark, made before its pages; no process holds the folder any more.
    std::ofstream(killed / ".run.1") << "1\n";
    std::filesystem::last_write_time(killed / ".run.1",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    std::ofstream(killed / "поездка_kmresult.html") << "<!DOCTYPE html>\n<table><tbody><tr><td>1</td></tr>\n";
    std::ofstream(killed / "поездка_marks.html")
        << "<!DOCTYPE html>\n<table><tbody></tbody></table>\n</body>\n</html>\n";

    const std::unique_ptr<VKespRideControl> control = MakeControl();
    EXPECT_FALSE(std::filesystem::exists(killed / "поездка_kmresult.html"));
    EXPECT_TRUE(std::filesystem::exists(killed / "поездка_marks.html"));
    EXPECT_FALSE(std::filesystem::exists(killed / ".run.1"));
}

TEST_F(RideControlTest, ANetworkRideRunsToStopWithTheServerTheDatagramsAndEveryFrameInItsSection)
{
    VTestMeasuringComputer computer(Frames(), {}, 0);
    const auto control = MakeControl();
    EXPECT_EQ(control->state.Get(), RideStopped);
    const auto description = Network(computer.Port());
    ASSERT_TRUE(control->StartRide(description));

    // The datagram of a record reaches the addressee while the ride runs.
    const auto datagram = datagrams.Receive(30s);
    ASSERT_TRUE(datagram.has_value());
    EXPECT_EQ(datagram->size(), ShortCoordDatagramSize);
    EXPECT_EQ(std::string(datagram->begin(), datagram->begin() + 8), "ExChAnGe");

    // The coordinate server answers from what the ride published: where the car was at the odometer count of a
    // frame already decoded.
    ASSERT_TRUE(WaitFor([&] { return control->distance.Get() > 300; }));
    const VKespImportedParameter asked = RideFrameRecord(ride, 400, FrameVersion);
    const std::string answer = AskCoordinate(control->coordServer.GetPort(), asked.dpp);
    ASSERT_EQ(answer.size(), OldCoordAnswerSize);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.data());
    EXPECT_EQ(answer.substr(0, 8), "CXANSWER");
    EXPECT_EQ(le::U32(bytes + CoordAnswerDppOffset), static_cast<std::uint32_t>(asked.dpp));
    EXPECT_EQ(bytes[12], 1) << "data flag";
    EXPECT_NEAR(le::F64(bytes + 13), ride.GetCoord(400), 1.0);
    EXPECT_EQ(le::I32(bytes + 21), 100) << "kilometre";

    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
    EXPECT_EQ(control->linkState.Get(), 1);
    Finish(*control, true);

    EXPECT_EQ(Directory().ListTempSections(true), std::vector<std::uint64_t>{0});
    const std::vector<double> coords = SectionCoords(0);
    ASSERT_EQ(coords.size(), RideFrameCount);
    EXPECT_DOUBLE_EQ(coords.front(), ride.GetCoord(0));
    EXPECT_DOUBLE_EQ(coords.back(), ride.GetCoord(RideFrameCount - 1));
    // The satellite positions of the records, merged as the ride went, the last ones at its end.
    const VKespPosition last = control->GetPosition(ride.GetCoord(RideFrameCount - 1) + 0.2);
    EXPECT_TRUE(last.latitude.has_value());
    EXPECT_FALSE(control->GetPosition(-5000).latitude.has_value());
    // The section's folder was announced to the user interface first.
    const auto messages = control->messages.Get();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().kind, MESSAGE_SECTION_FOLDER);
    EXPECT_TRUE(std::filesystem::is_directory(platform::ToPath(messages.front().text)));
    // The chain's results reached the user interface and the result pages of the section.
    for (const std::int32_t kind : {MESSAGE_OVERSTEP, MESSAGE_KM_RESULT})
    {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(
            std::any_of(messages.begin(), messages.end(), [&](const VKespMessageData& m) { return m.kind == kind; }));
    }
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(platform::ToPath(messages.front().text)))
        if (entry.path().extension() == ".html")
            pages.push_back(entry.path().filename().string());
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(),
                            [](const std::string& name) { return name.find("_ovr_") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(),
                            [](const std::string& name) { return name.find("_aprinfo.html") != std::string::npos; }));
    // The ride's time follows the measuring computer's clock.
    const VDateTime clock = VDateTime::FromUnixSeconds(RideFrameRecord(ride, 0, FrameVersion).rideTime);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [&](const VKespMessageData& m) {
                                return m.kind == MESSAGE_RIDE_TIME && m.time.FormatIsoDate() == clock.FormatIsoDate();
                            }));
    {
        const std::lock_guard lock(control->routeMutex);
        EXPECT_EQ(description->rideTime.FormatIsoDate(), clock.FormatIsoDate());
    }
    ExpectRideFile(0, RideFrameCount);
}

// A car that stops: once the measuring computer has sent its last frame and goes quiet, the frames the collector
// held back for their span are released within moments, and the ride's place is that of the last frame.
TEST_F(RideControlTest, WhenTheMeasuringComputerGoesQuietTheRideReachesItsLastFrame)
{
    constexpr std::uint64_t count = 1000;
    VTestMeasuringComputer computer(Frames(count), {}, 0);
    const auto control = MakeControl();
    ASSERT_TRUE(control->StartRide(Network(computer.Port())));
    const double lastPath = static_cast<double>(count - 1) * ride.GetStep();
    ASSERT_TRUE(WaitFor([&] { return computer.FramesSent() == count; }));
    ASSERT_TRUE(WaitFor([&] { return control->distance.Get() == lastPath && control->queueLength.Get() == 0; }, 5s))
        << control->distance.Get() << " of " << lastPath << ", " << control->queueLength.Get() << " held";
    // The coordinate server names the last frame's place.
    const VKespImportedParameter last = RideFrameRecord(ride, count - 1, FrameVersion);
    const std::string answer = AskCoordinate(control->coordServer.GetPort(), last.dpp);
    ASSERT_EQ(answer.size(), OldCoordAnswerSize);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.data());
    EXPECT_EQ(bytes[12], 1) << "data flag";
    EXPECT_NEAR(le::F64(bytes + 13), ride.GetCoord(count - 1), 1.0);
    Finish(*control, true);
    EXPECT_EQ(SectionCoords(0).size(), count);
}

// What a ride file holds of its frames and oversteps, one line each: coordinate, odometer count, gauge, level, pits
// and riches of a frame; the stored oversteps as their list keeps them.
std::vector<std::string> RideFileContent(const std::wstring& name)
{
    VDataSet file;
    EXPECT_TRUE(file.Open(name, VFileOpenMode::Read));
    constexpr std::int32_t Channels[] = {PRM_WIDTH,     PRM_LEVEL,     PRM_PIT_LEFT,
                                         PRM_PIT_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT};
    EXPECT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_DPP) && file.Load(PRM_OVRS3));
    for (const std::int32_t code : Channels)
        EXPECT_TRUE(file.Load(code)) << code;
    std::vector<std::string> lines;
    for (std::uint64_t i = 0; i < file.GetFrameCount(); ++i)
    {
        std::string line = std::to_string(file.GetAbsCoord().GetItem(i)) + " " +
                           std::to_string(file.GetUlongParameter(PRM_DPP).GetItem(i));
        for (const std::int32_t code : Channels)
            line += " " + std::to_string(file.GetParameter(code).GetItem(i));
        lines.push_back(std::move(line));
    }
    VTagTree oversteps;
    file.GetOverstepCorrectionList().Save(oversteps);
    lines.push_back(oversteps.ToHtml(L"", L"", VTagDumpForm::SeparatedValues, VHtmlWrapping::Fragment));
    return lines;
}

// A car that stands while its coordinate corrector holds the records it got, waiting for a way marker ahead. The
// window's place comes from every record before the chain: within about two seconds it is the last frame's, as is
// the coordinate server's answer. The chain's results lag behind by the spans its stages hold (the means before the
// corrector, more stages after it); once the frames have been quiet for a second the chain is drained, and
// what the corrector held pushes the results of the first metres on to the window's gap list. The ride then goes
// on, and its ride file holds what the ride that did not stand holds, no record lost or twice.
TEST_F(RideControlTest, ACarThatStandsShowsWhereItIsAndWhatItPassedAndItsRideFileIsThatOfARideThatDidNotStand)
{
    // The writer stands behind the corrector, so that the ride file holds what passed it, every channel written.
    VDetectOptions::Instance().GetVar(L"SAVE_CORRECTED_COORDINATE").SetValue(L"Да");
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    constexpr std::uint64_t count = 2000;
    constexpr std::uint64_t stand = 1400;
    const auto describe = [&](std::uint16_t port)
    {
        auto description = Network(port);
        // A passport marker ahead of where the car stands; the frames bring none, so no deviation frees the records.
        VWayMarker marker;
        marker.abscoord = ride.GetStart() + 400;
        marker.id = 100;
        marker.type = 1;
        description->route[0].aprinfo->markers_passport.Add(marker);
        return description;
    };
    std::vector<std::vector<std::string>> files;
    for (const bool stands : {true, false})
    {
        SCOPED_TRACE(stands ? "the car stands" : "the car goes on");
        VTestMeasuringComputer computer(Frames(count), {}, 0);
        if (stands)
            computer.Allow(stand);
        const auto control = MakeControl();
        ASSERT_TRUE(control->StartRide(describe(computer.Port())));
        if (stands)
        {
            ASSERT_TRUE(WaitFor([&] { return computer.FramesSent() == stand; }));
            const double passed = static_cast<double>(stand - 1) * ride.GetStep();
            const auto wayPassed = [&]
            { return control->liveValues.Read([](const VKespLiveValues& v) { return v.wayPassed; }); };
            const auto gapListed = [&]
            {
                const auto messages = control->messages.Get();
                return std::any_of(messages.begin(), messages.end(),
                                   [](const VKespMessageData& m) { return m.kind == MESSAGE_RAIL_GAP; });
            };
            EXPECT_TRUE(WaitFor([&] { return wayPassed() == passed && gapListed(); }, 2s))
                << "the car's place " << wayPassed() << " of " << passed << ", the gap list "
                << (gapListed() ? "filled" : "empty");
            const VKespImportedParameter last = RideFrameRecord(ride, stand - 1, FrameVersion);
            const std::string answer = AskCoordinate(control->coordServer.GetPort(), last.dpp);
            ASSERT_EQ(answer.size(), OldCoordAnswerSize);
            EXPECT_NEAR(le::F64(reinterpret_cast<const std::uint8_t*>(answer.data()) + 13), ride.GetCoord(stand - 1),
                        1.0);
            computer.Allow(count);
        }
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
        Finish(*control, true);
        const std::optional<VWrittenRideFile> written =
            WriteTheRideFile(folder.Path() / (stands ? "stood" : "went on"));
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(written->frameCount, count);
        files.push_back(RideFileContent(written->file.GetFullName()));
    }
    ASSERT_EQ(files[0].size(), count + 1);
    ASSERT_EQ(files[1].size(), count + 1);
    for (std::size_t i = 0; i < files[0].size(); ++i)
        ASSERT_EQ(files[0][i], files[1][i]) << i;
}

// The first section waits for the operator's mark, which never comes: once the car has passed the section's length
// the measuring computer's coordinate binds the held records, and the ride goes on with them while it runs.
TEST_F(RideControlTest, TheFirstSectionWithoutABindingPointIsBoundOnceItsLengthIsPassed)
{
    VTestMeasuringComputer computer(Frames(), {}, 0);
    const auto control = MakeControl();
    auto description = Network(computer.Port());
    description->settings.StartFromButton.value = true;
    description->route.front().end->position = VWayCoord(100, 300);
    VLogCapture log;
    ASSERT_TRUE(control->StartRide(description));
    ASSERT_TRUE(WaitFor([&] { return log.HasStart(L"RideControl: Участок номер 0 пройден без точки привязки: "); }));
    // The records go on while the car runs: the ride decodes and its live values pass the section's length.
    ASSERT_TRUE(WaitFor([&] { return control->state.Get() == RideDecoding; }));
    ASSERT_TRUE(
        WaitFor([&] { return control->liveValues.Read([](const VKespLiveValues& v) { return v.wayPassed; }) > 300; }));
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
    Finish(*control, true);
    EXPECT_FALSE(log.HasStart(L"RideControl: Участок номер 0 завершён без точки привязки: "));
    EXPECT_EQ(SectionCoords(0).size(), RideFrameCount);
}

// The stage the car is on has one name in the live values, the datagrams and both kinds of coordinate answer: the
// name in the direction of the ride, here along the kilometres towards the first station.
TEST_F(RideControlTest, ThePlaceOfTheCarNamesItsStageOneWayWhereverItIsTold)
{
    VTestMeasuringComputer computer(Frames(), {}, 0);
    const auto control = MakeControl();
    const auto description = Network(computer.Port());
    VAprinfo& aprinfo = *description->route[0].aprinfo;
    const VAprinfoPntRecord station = aprinfo.pntList.GetItem(0);
    VAprinfoPntRecord stage;
    stage.base = aprinfo.absCoordBase;
    stage.end = station.base;
    stage.name = L"???? - " + station.name;
    stage.nameReverse = station.name + L" - ????";
    aprinfo.pntList.Clear();
    aprinfo.pntList.Add(stage);
    aprinfo.pntList.Add(station);
    ASSERT_TRUE(control->StartRide(description));
    ASSERT_TRUE(WaitFor([&] { return control->distance.Get() > 300; }));

    const std::wstring expected = stage.name;
    const auto text = [](const std::string& bytes, std::size_t offset, std::size_t size)
    { return Cp1251ToWString(std::string(bytes.c_str() + offset, strnlen(bytes.c_str() + offset, size))); };
    EXPECT_EQ(control->rideInfo.Get().stationText, expected) << "the live panel";
    const auto datagram = datagrams.Receive(30s);
    ASSERT_TRUE(datagram.has_value());
    EXPECT_EQ(text(std::string(datagram->begin(), datagram->end()), DatagramStationOffset, DatagramStationSize),
              expected);
    const std::string published = AskCoordinate(control->coordServer.GetPort(), 0);
    ASSERT_EQ(published.size(), OldCoordAnswerSize);
    EXPECT_EQ(text(published, 121, 80), expected) << "the published answer";
    const std::string asked =
        AskCoordinate(control->coordServer.GetPort(), RideFrameRecord(ride, 400, FrameVersion).dpp);
    ASSERT_EQ(asked.size(), OldCoordAnswerSize);
    EXPECT_EQ(text(asked, 121, 80), expected) << "the answer on request";
    Finish(*control, true);
}

TEST_F(RideControlTest, AFileReplayReachesItsEndByItselfWithEveryFrameOfTheFile)
{
    struct Case
    {
        const char* name;
        std::int32_t kind;
        // The imitation sleeps for the time the car took over each batch of 64 frames: a short file.
        std::uint64_t frames;
    };
    const std::vector<Case> cases = {{"fast run", SourceInmFast, RideFrameCount},
                                     {"ride imitation", SourceInmPaced, 512}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::filesystem::path inm = folder.Path() / (std::string(c.name) + ".inm");
        WriteInmFile(inm, Frames(c.frames));
        const auto control = MakeControl();
        const auto description = Replay(inm, c.kind);
        // The file is decoded from its first frame with a valid coordinate, the second one of the ride.
        ASSERT_EQ(description->source.firstFrame, 1u);
        ASSERT_EQ(description->source.lastFrame, c.frames - 1);
        ASSERT_TRUE(control->StartRide(description));
        Finish(*control, false);
        EXPECT_NEAR(control->decodedPercent.Get(), 100.0f, 0.01f);
        ASSERT_EQ(Directory().ListTempSections(true), std::vector<std::uint64_t>{0});
        const std::vector<double> coords = SectionCoords(0);
        ASSERT_EQ(coords.size(), c.frames - 1);
        EXPECT_DOUBLE_EQ(coords.front(), ride.GetCoord(1));
        EXPECT_DOUBLE_EQ(coords.back(), ride.GetCoord(c.frames - 1));
        ExpectRideFile(1, c.frames - 1);
    }
}

// The pages of the graph sheets as a printer takes them, on the ride thread.
class VPageCollector : public VDataIn<VRawData>
{
public:
    void Put(const VRawData& page) override
    {
        const std::lock_guard lock(mutex);
        pages.push_back(page);
    }
    std::vector<VRawData> Pages() const
    {
        const std::lock_guard lock(mutex);
        return pages;
    }

private:
    mutable std::mutex mutex;
    std::vector<VRawData> pages;
};

TEST_F(RideControlTest, TheGraphSheetsOfARideArePrintedByThePrinterGivenBeforeTheStart)
{
    const std::filesystem::path inm = folder.Path() / "printed.inm";
    WriteInmFile(inm, Frames());
    GetKespConfig().PrintingGeometry.value = true;
    VPageCollector printer;
    const auto control = MakeControl();
    control->SetPrinter(&printer);
    ASSERT_TRUE(control->StartRide(Replay(inm, SourceInmFast)));
    Finish(*control, false);
    const std::vector<VRawData> pages = printer.Pages();
    ASSERT_FALSE(pages.empty()) << "the kilometre's geometry sheet";
    for (const VRawData& page : pages)
    {
        EXPECT_GT(page.width, 0u);
        EXPECT_GT(page.height, 0u);
        EXPECT_EQ(page.Size(), page.width * page.height * 3) << "24-bit RGB pixels";
    }
}

TEST_F(RideControlTest, ARideWithoutFramesWaitsForTheStartPointUntilItIsStopped)
{
    // A measuring computer that accepts the connection and sends nothing.
    VTestMeasuringComputer computer({}, {}, 0);
    const auto control = MakeControl();
    ASSERT_TRUE(control->StartRide(Network(computer.Port())));
    ASSERT_TRUE(WaitFor([&] { return computer.Connections() == 1; }));
    EXPECT_EQ(control->state.Get(), RideWaitingStart);
    control->RequestStop();
    ASSERT_TRUE(WaitFor([&] { return control->decodingFinished.is_set(); }, 10s));
    EXPECT_EQ(control->state.Get(), RideFinishing);
    Finish(*control, false);
    EXPECT_EQ(Directory().ListTempSections(true), std::vector<std::uint64_t>{0});
}

TEST_F(RideControlTest, AReceiverThatDropsItsConnectionLosesNoFrameThatHadArrived)
{
    // Three connections cut short, two of them in the middle of a frame; the rest of the ride on the fourth.
    VTestMeasuringComputer computer(Frames(), {{700, 100}, {1200, 0}, {900, 511}}, 0);
    const auto control = MakeControl();
    ASSERT_TRUE(control->StartRide(Network(computer.Port())));
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
    EXPECT_GE(computer.Connections(), 4u);
    Finish(*control, true);
    const std::vector<double> coords = SectionCoords(0);
    ASSERT_EQ(coords.size(), RideFrameCount);
    for (std::size_t i = 1; i < coords.size(); ++i)
        ASSERT_DOUBLE_EQ(coords[i] - coords[i - 1], ride.GetStep()) << i;
}

TEST_F(RideControlTest, PausedThenStoppedTheRideEndsNormally)
{
    const std::filesystem::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, Frames());
    const auto control = MakeControl();
    ASSERT_TRUE(control->StartRide(Replay(inm, SourceInmPaced)));
    ASSERT_TRUE(WaitFor([&] { return control->state.Get() == RideDecoding; }));
    control->pauseToggle.set();
    ASSERT_TRUE(WaitFor([&] { return control->state.Get() == RidePaused; }));
    EXPECT_FALSE(control->pauseToggle.is_set());
    control->RequestStop();
    ASSERT_TRUE(WaitFor([&] { return control->decodingFinished.is_set(); }, 10s));
    Finish(*control, false);
    EXPECT_EQ(Directory().ListTempSections(true), std::vector<std::uint64_t>{0});
}

TEST_F(RideControlTest, ARideThatCannotBeginFailsItsStartWithTheReasonInTheLog)
{
    struct Case
    {
        const char* name;
        std::function<std::shared_ptr<VKespRideDescr>()> describe;
        // The root of the section folders; a file stands in for a folder that cannot be made.
        bool rootIsFile;
        std::wstring line;
    };
    const std::vector<Case> cases = {
        {"missing file",
         [&]
         {
             auto description = Describe(SourceInmFast);
             description->source.file = VFileName(platform::ToWide(folder.Path() / "missing.inm"));
             description->source.firstFrame = 0;
             description->source.lastFrame = 10;
             return description;
         },
         false, L"RideControl: Не удалось запустить приём кадров"},
        {"section folder cannot be made", [&] { return Network(1); }, true, L"RideControl: Не удалось создать папку"},
    };
    const std::filesystem::path blocked = folder.Path() / "blocked";
    std::ofstream(blocked) << "a file where the folders should go";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VLogCapture log;
        const auto control = MakeControl(c.rootIsFile ? platform::ToWide(blocked / "temp") : std::wstring());
        EXPECT_FALSE(control->StartRide(c.describe()));
        EXPECT_TRUE(log.HasStart(c.line));
        control->StopRide();
        EXPECT_EQ(control->state.Get(), RideStopped);
        EXPECT_FALSE(control->failed.is_set());
    }
}

TEST_F(RideControlTest, ARegistrationRestartClosesTheSectionAndGoesOnInANewOne)
{
    // Two seconds of frames, so that the restart comes while they arrive; the collector keeps the last 50 m for
    // the new section in any case.
    VTestMeasuringComputer computer(Frames(), {}, 2000);
    const auto control = MakeControl();
    const auto description = Network(computer.Port());
    ASSERT_TRUE(control->StartRide(description));
    ASSERT_TRUE(WaitFor([&] { return control->distance.Get() > 200; }));
    control->restartRequest.set();
    ASSERT_TRUE(WaitFor([&] { return control->sectionChanged.Get(); }));
    EXPECT_FALSE(control->restartRequest.is_set());
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
    Finish(*control, true);

    {
        const std::lock_guard lock(control->routeMutex);
        EXPECT_EQ(description->route.size(), 2u);
    }
    EXPECT_EQ(Directory().ListTempSections(true), (std::vector<std::uint64_t>{0, 1}));
    const std::vector<double> first = SectionCoords(0);
    const std::vector<double> second = SectionCoords(1);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.size() + second.size(), RideFrameCount);
    // The new section goes on from the coordinate where the first one ended.
    EXPECT_NEAR(second.front() - first.back(), ride.GetStep(), 0.01);
    // The user interface learns of the new section.
    const auto messages = control->messages.Get();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const VKespMessageData& m) { return m.kind == MESSAGE_END_OF_RIDE; }));
}

TEST_F(RideControlTest, AnEmergencyExitPreparedAndCancelledCutsTheRouteBackToTheCurrentSection)
{
    const std::filesystem::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, Frames());
    const auto control = MakeControl();
    const auto description = Replay(inm, SourceInmPaced);
    ASSERT_TRUE(control->StartRide(description));
    ASSERT_TRUE(WaitFor([&] { return control->state.Get() == RideDecoding; }));

    VRideSection exit = description->route.front();
    exit.dirWay = std::make_shared<VDirWay>();
    exit.dirWay->directionCode = L"12345";
    exit.dirWay->wayNumber = L"2";
    control->PrepareEmergencyExit(exit);
    ASSERT_TRUE(WaitFor([&] { return control->waitingChange.is_set(); }));
    EXPECT_TRUE(control->unscheduledExit.is_set());
    EXPECT_FALSE(control->exitPrepared.is_set());
    {
        const std::lock_guard lock(control->routeMutex);
        ASSERT_EQ(description->route.size(), 2u);
        EXPECT_EQ(description->route.back().dirWay->wayNumber, L"2");
    }

    // The route dialog changed the program's settings; the ride takes them.
    VKespConfig::Instance().ChrouteButton.value = 3;
    control->settingsChanged.set();
    ASSERT_TRUE(WaitFor([&] { return !control->settingsChanged.is_set(); }));
    EXPECT_EQ(description->settings.ChrouteButton.value, 3);

    control->exitCancel.set();
    ASSERT_TRUE(WaitFor([&] { return !control->waitingChange.is_set(); }));
    EXPECT_FALSE(control->unscheduledExit.is_set());
    {
        const std::lock_guard lock(control->routeMutex);
        EXPECT_EQ(description->route.size(), 1u);
    }
    Finish(*control, true);
    EXPECT_EQ(Directory().ListTempSections(true), std::vector<std::uint64_t>{0});
}

TEST_F(RideControlTest, AnEmergencyExitPerformedGoesOnInTheExitSectionFromWhereTheCarIs)
{
    VTestMeasuringComputer computer(Frames(), {}, 2000);
    const auto control = MakeControl();
    const auto description = Network(computer.Port());
    ASSERT_TRUE(control->StartRide(description));
    ASSERT_TRUE(WaitFor([&] { return control->distance.Get() > 200; }));

    VRideSection exit = description->route.front();
    exit.dirWay = std::make_shared<VDirWay>();
    exit.dirWay->wayNumber = L"2";
    control->PrepareEmergencyExit(exit);
    ASSERT_TRUE(WaitFor([&] { return control->waitingChange.is_set(); }));
    control->exitNow.set();
    ASSERT_TRUE(WaitFor([&] { return control->sectionChanged.Get(); }));
    EXPECT_FALSE(control->waitingChange.is_set());
    EXPECT_FALSE(control->exitNow.is_set());
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
    Finish(*control, true);

    EXPECT_EQ(Directory().ListTempSections(true), (std::vector<std::uint64_t>{0, 1}));
    const std::vector<double> first = SectionCoords(0);
    const std::vector<double> second = SectionCoords(1);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.size() + second.size(), RideFrameCount);
    EXPECT_NEAR(second.front() - first.back(), ride.GetStep(), 0.01);
}

TEST_F(RideControlTest, AChangeToASectionThatIsNoLongerInTheRouteFailsTheRideAfterClosingItsSection)
{
    VTestMeasuringComputer computer(Frames(), {}, 2000);
    const auto control = MakeControl();
    const auto description = Network(computer.Port());
    ASSERT_TRUE(control->StartRide(description));
    ASSERT_TRUE(WaitFor([&] { return control->state.Get() == RideDecoding; }));
    control->PrepareEmergencyExit(description->route.front());
    ASSERT_TRUE(WaitFor([&] { return control->waitingChange.is_set(); }));
    // The route dialog of a paused ride takes the exit section out again.
    control->pauseToggle.set();
    ASSERT_TRUE(WaitFor([&] { return control->state.Get() == RidePaused; }));
    {
        const std::lock_guard lock(control->routeMutex);
        description->route.resize(1);
    }
    VLogCapture log;
    control->pauseToggle.set();
    control->exitNow.set();
    ASSERT_TRUE(WaitFor([&] { return control->failed.is_set(); }));
    EXPECT_TRUE(log.Has(LogLevelError, L"RideControl: Нет участка маршрута 2"));
    EXPECT_FALSE(control->decodingFinished.is_set());
    control->StopRide();
    EXPECT_EQ(control->state.Get(), RideStopped);
    // What was measured up to the change is in its finalized section.
    EXPECT_EQ(Directory().ListTempSections(true), std::vector<std::uint64_t>{0});
    EXPECT_FALSE(SectionCoords(0).empty());
}

TEST_F(RideControlTest, TheOperatorConfirmsTheStartPointAndTheRideIsBoundWhereTheOperatorSaid)
{
    std::vector<VFrameBytes> frames = Frames();
    // The kilometre-post button pressed at frame 800, 200 m into the ride.
    constexpr std::size_t MarkFrame = 800;
    frames[MarkFrame][60] = 64;
    VTestMeasuringComputer computer(frames, {}, 0);
    const auto control = MakeControl();
    const auto description = Network(computer.Port());
    description->settings.StartFromButton.value = true;
    ASSERT_TRUE(control->StartRide(description));

    std::optional<VStartPoint> asked;
    int stateWhileAsked = -1;
    const auto ask = [&](const VStartPoint& point, const VAprinfo&)
    {
        asked = point;
        stateWhileAsked = control->state.Get();
        return std::optional<VWayCoord>(VWayCoord(100, 500));
    };
    // The user interface's timer.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            control->ConfirmStartPoint(ask);
            return asked.has_value();
        }));
    EXPECT_EQ(asked->kind, L"км столб");
    EXPECT_EQ(asked->wayCoord.km, 100);
    EXPECT_EQ(stateWhileAsked, RideWaitingStart);
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
    Finish(*control, true);

    const std::vector<double> coords = SectionCoords(0);
    ASSERT_EQ(coords.size(), RideFrameCount);
    EXPECT_DOUBLE_EQ(coords[MarkFrame], 500.0);
    // The records held until the answer are bound back from the point.
    EXPECT_DOUBLE_EQ(coords.front(), 500.0 - MarkFrame * ride.GetStep());
}

TEST_F(RideControlTest, ARideOfTheControlSourceAnnouncesItsSectionToTheControlSource)
{
    struct Case
    {
        const char* format;
        // What the first broadcast of the ride must hold besides the ride file; the fragment identifier of the
        // section where it is the report's.
        std::wstring mark;
        bool carriesFragment;
    };
    const std::vector<Case> cases = {{"xml", L"<registrationInfo><c4f>", false}, {"json", L"beg_km", true}};
    const std::filesystem::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, Frames(1000));
    const std::filesystem::path rideFiles = folder.Path() / "ride files";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        VTestUdpListener broadcasts;
        const auto control = MakeControl();
        const auto description = Replay(inm, SourceInmFast);
        description->importFormat = Utf8ToWString(c.format);
        description->settings.BroadcastAddress.value = L"127.0.0.1";
        description->settings.BroadcastPort.value = broadcasts.GetPort();
        description->settings.database = std::make_shared<VRegisteredDatabase>();
        description->settings.database->ridesFolder = platform::ToWide(rideFiles);
        ASSERT_TRUE(control->StartRide(description));
        Finish(*control, false);

        const auto datagram = broadcasts.Receive(10s);
        ASSERT_TRUE(datagram.has_value());
        const std::wstring text = Utf8ToWString(std::string(datagram->begin(), datagram->end()));
        EXPECT_NE(text.find(c.mark), std::wstring::npos) << WStringToUtf8(text);
        EXPECT_NE(text.find(platform::ToWide(rideFiles)), std::wstring::npos) << WStringToUtf8(text);
        EXPECT_NE(text.find(L".c4f"), std::wstring::npos) << WStringToUtf8(text);
        const VClientInfo ids = Directory().ReadSectionIds(0);
        EXPECT_FALSE(ids.sessionId.empty());
        const std::wstring fragment = L"\"fragid\": \"" + ids.sessionId + L"\"";
        EXPECT_EQ(text.find(fragment) != std::wstring::npos, c.carriesFragment) << WStringToUtf8(text);
        Directory().RemoveTempSection(0);
    }
}

TEST_F(RideControlTest, ADatagramThatCannotBeSentIsLoggedAndTheRideGoesOn)
{
    constexpr std::uint64_t ShortRideFrames = 1000;
    VTestMeasuringComputer computer(Frames(ShortRideFrames), {}, 0);
    const auto control = MakeControl();
    const auto description = Network(computer.Port());
    // Not an address: no datagram can go there.
    description->settings.Recv2.value = L"бортовая система";
    VLogCapture log;
    ASSERT_TRUE(control->StartRide(description));
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, ShortRideFrames); }));
    Finish(*control, true);
    EXPECT_TRUE(log.Has(LogLevelError, L"RideControl: Передача координаты провалилась"));
    // The addressee before it got its datagrams all the same.
    EXPECT_TRUE(datagrams.Receive(1s).has_value());
    EXPECT_EQ(SectionCoords(0).size(), ShortRideFrames);
}

TEST_F(RideControlTest, AResultPageThatCannotBeWrittenIsLoggedAndTheRideGoesOn)
{
    VTestMeasuringComputer computer(Frames(), {}, 0);
    const auto control = MakeControl();
    VLogCapture log;
    ASSERT_TRUE(control->StartRide(Network(computer.Port())));
    // The page of the a-priori events, written at the first frame, becomes a folder that no row can be added to.
    std::filesystem::path page;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            const auto messages = control->messages.Get();
            if (messages.empty() || messages.front().kind != MESSAGE_SECTION_FOLDER)
                return false;
            for (const auto& entry : std::filesystem::directory_iterator(platform::ToPath(messages.front().text)))
                if (entry.path().filename().string().ends_with("_aprinfo_log.html"))
                    page = entry.path();
            return !page.empty();
        }));
    std::filesystem::remove(page);
    std::filesystem::create_directory(page);
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
    Finish(*control, true);
    // At the latest its foot at the end of the section fails; the ride and its other pages are whole.
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& text)
                            {
                                return text.starts_with(WStringToUtf8(
                                           L"RideControl: Не удалось записать страницу результатов поездки ")) &&
                                       text.ends_with("_aprinfo_log.html");
                            }));
    EXPECT_EQ(SectionCoords(0).size(), RideFrameCount);
    ExpectRideFile(0, RideFrameCount);
    bool closed = false;
    for (const auto& entry : std::filesystem::directory_iterator(page.parent_path()))
        if (entry.path().filename().string().find("_ovr_") != std::string::npos)
        {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            closed = closed || text.find("</html>") != std::string::npos;
        }
    EXPECT_TRUE(closed);
}

TEST_F(RideControlTest, WithAnImmediateChangeTheApproachPostsItsMessageAndChangesTheDirectionOnTheSameRecord)
{
    const std::filesystem::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, Frames());
    const auto control = MakeControl();
    const auto description = Replay(inm, SourceInmFast);
    description->settings.ImmediateChroute.value = true;
    // The passport changes the direction at 600 m; the route goes on in a second section from there.
    VAprinfo& aprinfo = *description->route.front().aprinfo;
    aprinfo.chrouteList.Clear();
    VAprinfoIndexRecord before;
    before.base = 0;
    before.end = 600;
    VAprinfoIndexRecord after;
    after.base = 600;
    after.end = ride.GetLength();
    after.value = 1;
    aprinfo.chrouteList.Add(before);
    aprinfo.chrouteList.Add(after);
    VRideSection next = description->route.front();
    next.start = std::make_shared<VWayPoint>(*next.start);
    next.start->position = VWayCoord(100, 600);
    description->route.push_back(next);

    ASSERT_TRUE(control->StartRide(description));
    Finish(*control, false);

    const auto messages = control->messages.Get();
    const auto approach =
        std::find_if(messages.begin(), messages.end(),
                     [](const VKespMessageData& m) { return m.text == L"RideControl: 1000 м до смены направления"; });
    ASSERT_NE(approach, messages.end());
    EXPECT_TRUE(
        std::any_of(approach, messages.end(), [](const VKespMessageData& m) { return m.kind == MESSAGE_END_OF_RIDE; }));
    // The first section ends with the record at the change; the second one waits for its start point.
    const std::vector<double> first = SectionCoords(0);
    ASSERT_FALSE(first.empty());
    EXPECT_DOUBLE_EQ(first.back(), 600.0);
    EXPECT_EQ(Directory().ListTempSections(true), (std::vector<std::uint64_t>{0, 1}));
}

// The processor time of the whole process so far, seconds.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST_F(RideControlTest, AMisalignedStreamAndCoordinatesNoCarCanHaveCostTheRideOnlyTheirFrames)
{
    std::vector<VFrameBytes> frames = Frames();
    // The head of a frame cut short before frame 1000; a coordinate from far beyond the line and one that is no
    // number further on.
    const std::vector<std::uint8_t> stray(frames[999].begin(), frames[999].begin() + 100);
    le::Store(frames[2000].data() + InmFrame::AbsCoord, 1e200);
    le::Store(frames[3000].data() + InmFrame::AbsCoord, std::nan(""));
    VTestMeasuringComputer computer(frames, {}, 0, {{1000, stray}});
    const auto control = MakeControl();
    const auto description = Network(computer.Port());
    VLogCapture log;
    ASSERT_TRUE(control->StartRide(description));
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
    Finish(*control, true);

    EXPECT_TRUE(log.Has(LogLevelError, L"NetworkReceiver: нарушена граница кадров, пропущено байт: 100"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Недопустимая абс.координата: пропущено 1 измерений"));
    // The ride records on over the whole stream: every other frame is in the section with its own coordinate.
    const std::vector<double> coords = SectionCoords(0);
    ASSERT_EQ(coords.size(), RideFrameCount - 2);
    for (std::uint64_t i = 0, frame = 0; i < coords.size(); ++i, ++frame)
    {
        if (frame == 2000 || frame == 3000)
            ++frame;
        ASSERT_DOUBLE_EQ(coords[i], ride.GetCoord(frame)) << i;
    }
    EXPECT_NEAR(control->distance.Get(), ride.GetCoord(RideFrameCount - 1), 0.01);
    const VDateTime clock = VDateTime::FromUnixSeconds(RideFrameRecord(ride, 0, FrameVersion).rideTime);
    const std::lock_guard lock(control->routeMutex);
    EXPECT_EQ(description->rideTime.FormatIsoDate(), clock.FormatIsoDate());
}

TEST_F(RideControlTest, AnIdleRideCostsNextToNoProcessorTime)
{
    constexpr std::uint64_t ShortRideFrames = 1000;
    // The measuring computer sends its frames and then stays connected without a word.
    VTestMeasuringComputer computer(Frames(ShortRideFrames), {}, 0);
    const auto control = MakeControl();
    ASSERT_TRUE(control->StartRide(Network(computer.Port())));
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, ShortRideFrames); }));
    // The collector holds the last 50 m, more frames than a batch, which it cannot release yet.
    ASSERT_GE(control->queueLength.Get(), 100);
    // A ride thread that spins costs the whole second; the bound leaves room for the slow checking build.
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(ProcessCpuSeconds() - before, 0.6);
    Finish(*control, true);
    EXPECT_EQ(SectionCoords(0).size(), ShortRideFrames);
}

TEST_F(RideControlTest, ATagReadOverSeveralFramesIsOneEntryOfTheRideFile)
{
    std::vector<VFrameBytes> frames = Frames();
    // A tag under the reader for 8 frames (1.75 m), and again 500 m on.
    for (std::size_t i = 1000; i < 1008; ++i)
        le::Store(frames[i].data() + InmFrame::Rfid, std::uint32_t{0x1234});
    le::Store(frames[3000].data() + InmFrame::Rfid, std::uint32_t{0x1234});
    VTestMeasuringComputer computer(frames, {}, 0);
    const auto control = MakeControl();
    ASSERT_TRUE(control->StartRide(Network(computer.Port())));
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
    Finish(*control, true);

    const std::filesystem::path files = folder.Path() / "ride files";
    std::filesystem::create_directories(files);
    const std::vector<VWrittenRideFile> written = WriteRideFiles(Directory(), platform::ToWide(files), L"");
    ASSERT_EQ(written.size(), 1u);
    ASSERT_TRUE(written[0].written) << WStringToUtf8(written[0].text);
    VDataSet file;
    ASSERT_TRUE(file.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_RFID));
    ASSERT_EQ(file.GetSpalaMarkerList().GetCount(), 2u);
    EXPECT_EQ(file.GetSpalaMarkerList().GetItem(0).index, 1000u);
    EXPECT_EQ(file.GetSpalaMarkerList().GetItem(1).index, 3000u);
    EXPECT_EQ(file.GetSpalaMarkerList().GetItem(0).value, 0x1234u);
    // The ride's event list names the tag as often.
    const auto messages = control->messages.Get();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const VKespMessageData& m)
                            { return m.kind == MESSAGE_MARK && m.text == L"RFID 0x00001234"; }),
              2);
}
} // namespace

TEST_F(RideControlTest, RequestsRaisedAfterTheLastRideEndedAreClearedWhenTheNextOneStarts)
{
    const std::filesystem::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, Frames(512));
    const auto control = MakeControl();
    const auto description = Replay(inm, SourceInmFast);
    // The start dialog outlived the last ride: it asked that ride to continue and to leave for another way.
    control->pauseToggle.set();
    VRideSection exit = description->route.front();
    exit.dirWay = std::make_shared<VDirWay>();
    exit.dirWay->wayNumber = L"2";
    control->PrepareEmergencyExit(exit);

    ASSERT_TRUE(control->StartRide(description));
    // Neither paused nor waiting for a change: the file runs to its end by itself, on its own way.
    Finish(*control, false);
    EXPECT_FALSE(control->unscheduledExit.is_set());
    {
        const std::lock_guard lock(control->routeMutex);
        EXPECT_EQ(description->route.size(), 1u);
    }
    EXPECT_EQ(Directory().ListTempSections(true), std::vector<std::uint64_t>{0});
}

TEST_F(RideControlTest, OptionsChangedDuringARideReachItOnItsOwnThreadAndItsFileKeepsTheOptionsOfItsSection)
{
    VDetectOptions::Instance().GetVar(L"VPS").SetValue(L"ВПС-1");
    const std::thread::id window = std::this_thread::get_id();
    const auto control = MakeControl();
    std::thread::id appliedOn;
    control->ChangeOptions([&] { appliedOn = std::this_thread::get_id(); });
    EXPECT_EQ(appliedOn, window) << "with no ride the change applies at once";

    const std::filesystem::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, Frames());
    const auto description = Replay(inm, SourceInmPaced);
    // Two track distances, the second from the ride's fifth frame on.
    VAprinfoDistRecord first;
    first.base = ride.GetStart() - 100;
    first.end = ride.GetCoord(4);
    first.pchCode = L"3";
    first.pchName = L"Уза";
    VAprinfoDistRecord second = first;
    second.base = first.end;
    second.end = ride.GetCoord(RideFrameCount) + 100;
    second.pchCode = L"12";
    second.pchName = L"Ок";
    VAprinfo& aprinfo = *description->route[0].aprinfo;
    aprinfo.pchList.Clear();
    aprinfo.pchList.Add(first);
    aprinfo.pchList.Add(second);
    ASSERT_TRUE(control->StartRide(description));
    ASSERT_TRUE(WaitFor([&] { return control->state.Get() == RideDecoding; }));
    std::mutex mutex;
    std::optional<std::thread::id> rideThread;
    control->ChangeOptions(
        [&]
        {
            VDetectOptions::Instance().GetVar(L"VPS").SetValue(L"ВПС-2");
            const std::lock_guard lock(mutex);
            rideThread = std::this_thread::get_id();
        });
    ASSERT_TRUE(WaitFor(
        [&]
        {
            const std::lock_guard lock(mutex);
            return rideThread.has_value();
        }));
    EXPECT_NE(*rideThread, window);

    control->RequestStop();
    ASSERT_TRUE(WaitFor([&] { return control->decodingFinished.is_set(); }));
    bool late = false;
    control->ChangeOptions([&] { late = true; });
    control->StopRide();
    EXPECT_TRUE(late) << "what the ended ride did not take applies at its stop";

    // The section began with the first car name; the file takes it, not the one the ride switched to later. Its
    // header names the track distance at the middle of the ride, and its a-priori data keep both.
    const std::filesystem::path files = folder.Path() / "ride files";
    std::filesystem::create_directories(files);
    const std::vector<VWrittenRideFile> written = WriteRideFiles(Directory(), platform::ToWide(files), L"");
    ASSERT_EQ(written.size(), 1u);
    ASSERT_TRUE(written[0].written) << WStringToUtf8(written[0].text);
    VDataSet file;
    ASSERT_TRUE(file.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
    EXPECT_EQ(file.GetCarNumber(), L"ВПС-1");
    ASSERT_TRUE(file.Load(PRM_APRINFO) && file.Load(PRM_ABS_COORD));
    const double middle = (file.GetAbsCoord().GetItem(0) + file.GetAbsCoord().GetLast()) / 2;
    EXPECT_EQ(file.GetTrackDistanceText(), middle < first.end ? L"ПЧ-3 Уза" : L"ПЧ-12 Ок");
    ASSERT_EQ(file.GetAprinfo().pchList.GetCount(), 2u);
    for (const VAprinfoDistRecord& distance : {first, second})
        EXPECT_EQ(file.GetAprinfo().GetPchText(distance.base + 1), distance.GetFullName() + L" " + distance.pchName);
    ASSERT_TRUE(file.Load(PRM_OPTIONS));
    EXPECT_NE(file.GetOptionsText().text.find(L"ВПС-1"), std::wstring::npos);
    EXPECT_EQ(file.GetOptionsText().text.find(L"ВПС-2"), std::wstring::npos);
    EXPECT_EQ(VDetectOptions::Instance().GetVar(L"VPS").GetValue(), L"ВПС-2");
}

namespace
{
// The ride of the description over the passport's whole way from the start given on, its a-priori data with the way
// markers of the passport as the database gives them.
std::shared_ptr<VKespRideDescr> OnThePassport(std::shared_ptr<VKespRideDescr> description,
                                              const testkit::VSyntheticRide& ride, VWayCoord start = VWayCoord(1, 1))
{
    description->startPosition = start;
    description->route[0].start->position = start;
    description->route[0].end->position = VWayCoord(12, 500);
    VAprinfo& aprinfo = *description->route[0].aprinfo;
    aprinfo = VAprinfo();
    ride.FillAprinfo(aprinfo);
    CollectPassportMarkers(aprinfo.markers_passport, aprinfo);
    return description;
}

// The rows of a ride as the window's lists get them: each overstep and kilometre row with how far the car was past
// the nearer end of its span when the row was there, m: the newest frame the measuring computer had sent, and the car
// the window showed.
struct VLiveRows
{
    std::vector<VKespMessageData> rows;
    std::vector<double> lags;
    std::vector<double> shownLags;
};

double MeanOf(const std::vector<double>& values)
{
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double MostOf(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

std::int64_t Milliseconds(const VDateTime& time)
{
    return time.ToTimeT() * 1000 + time.millisecond;
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}
} // namespace

// The test kit's passport with its track objects and the defects of its sample ride, streamed by the measuring
// computer at 300 km/h (333 frames a second of 0.25 m) on loopback. How far past each overstep and kilometre row the
// newest frame sent was when the row reached the window's list is recorded with the test's result, mean and most,
// beside the same distances from the car the window showed; each overstep row reaches the window's list within 200 m
// of the car the window shows, within 100 m on the mean, and each kilometre row within 1 km. Where the newest frame
// and the shown car were when a row was made is read off their places sampled with the program's clock.
TEST_F(RideControlTest, TheRowsOfARideAt300KmHReachTheWindowCloseBehindTheCar)
{
    ride = PassportRide();
    const auto count = PassportRideFrames(ride);
    VTestMeasuringComputer computer(RideFramesAt300(ride, count, FrameVersion), {}, 1000.0 / 3.0);
    const auto control = MakeControl();
    const auto description = OnThePassport(Network(computer.Port()), ride);
    ASSERT_TRUE(control->StartRide(description));

    // The place of the newest frame sent and of the car the window shows, sampled with the program's clock as the
    // frames go, and the rows as the window's timer takes them, each stamped with the program's clock when it was
    // made.
    struct VSample
    {
        std::int64_t time;
        double sent;
        double shown;
    };
    std::vector<VSample> samples;
    std::vector<VKespMessageData> rows;
    const auto take = [&]
    {
        const double sent = ride.GetCoord(std::max<std::size_t>(computer.FramesSent(), 1) - 1);
        const std::int64_t now = Milliseconds(VDateTime::Now());
        const double shown =
            ride.GetStart() + control->liveValues.Read([](const VKespLiveValues& v) { return v.wayPassed; });
        samples.push_back({now, sent, shown});
        const auto messages = control->messages.Get();
        for (std::size_t i = rows.size(); i < messages.size(); ++i)
            rows.push_back(messages[i]);
    };
    // The samples are taken at every look of the wait, until the measuring computer has sent its last frame.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            take();
            return computer.FramesSent() >= count;
        },
        300s, 2ms));
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
    take();
    Finish(*control, true);

    // Where a place was when the row was made: between its samples before and after it.
    const auto placeAt = [&](const VDateTime& time, double VSample::*place)
    {
        const std::int64_t t = Milliseconds(time);
        const auto after = std::lower_bound(samples.begin(), samples.end(), t,
                                            [](const VSample& sample, std::int64_t at) { return sample.time < at; });
        if (after == samples.end())
            return samples.back().*place;
        if (after == samples.begin() || after->time == t)
            return (*after).*place;
        const auto before = std::prev(after);
        return (*before).*place + ((*after).*place - (*before).*place) * static_cast<double>(t - before->time) /
                                      static_cast<double>(after->time - before->time);
    };
    VLiveRows oversteps;
    VLiveRows kilometres;
    for (const VKespMessageData& m : rows)
    {
        const double sent = placeAt(m.time, &VSample::sent);
        const double shown = placeAt(m.time, &VSample::shown);
        const auto past = [](double car, double a, double b)
        { return std::min(std::fabs(car - a), std::fabs(car - b)); };
        VLiveRows* into = m.kind == MESSAGE_OVERSTEP ? &oversteps : m.kind == MESSAGE_KM_RESULT ? &kilometres : nullptr;
        if (!into)
            continue;
        const double a = m.kind == MESSAGE_OVERSTEP ? m.overstep->GetStart() : m.kmData->GetAbsStart();
        const double b = m.kind == MESSAGE_OVERSTEP ? m.overstep->GetEnd() : m.kmData->GetAbsEnd();
        into->rows.push_back(m);
        into->lags.push_back(past(sent, a, b));
        into->shownLags.push_back(past(shown, a, b));
    }
    ASSERT_GT(oversteps.rows.size(), 10u);
    for (std::size_t i = 0; i < oversteps.rows.size(); ++i)
    {
        std::printf("overstep row %6.1f m behind the newest frame, %6.1f m behind the shown car: %s\n",
                    oversteps.lags[i], oversteps.shownLags[i],
                    WStringToUtf8(oversteps.rows[i].overstep->GetDescription()).c_str());
        EXPECT_LE(oversteps.shownLags[i], 200) << WStringToUtf8(oversteps.rows[i].overstep->GetDescription());
    }
    EXPECT_LE(MeanOf(oversteps.shownLags), 100);
    EXPECT_EQ(kilometres.rows.size(), 4u);
    for (std::size_t i = 0; i < kilometres.rows.size(); ++i)
    {
        std::printf("kilometre row %d %6.1f m behind the newest frame, %6.1f m behind the shown car\n",
                    kilometres.rows[i].kmData->km, kilometres.lags[i], kilometres.shownLags[i]);
        EXPECT_LE(kilometres.shownLags[i], 1000) << kilometres.rows[i].kmData->km;
    }
    const auto record = [&](const std::string& name, double metres)
    { RecordProperty(name, static_cast<int>(std::lround(metres))); };
    RecordProperty("overstep_rows", static_cast<int>(oversteps.rows.size()));
    record("overstep_lag_mean_m", MeanOf(oversteps.lags));
    record("overstep_lag_median_m", Percentile(oversteps.lags, 0.5));
    record("overstep_lag_p95_m", Percentile(oversteps.lags, 0.95));
    record("overstep_lag_max_m", MostOf(oversteps.lags));
    record("km_lag_mean_m", MeanOf(kilometres.lags));
    record("km_lag_max_m", MostOf(kilometres.lags));
    record("overstep_lag_behind_shown_car_mean_m", MeanOf(oversteps.shownLags));
    record("km_lag_behind_shown_car_mean_m", MeanOf(kilometres.shownLags));
    std::vector<double> shownBehind;
    for (const VSample& sample : samples)
        shownBehind.push_back(sample.sent - sample.shown);
    record("shown_car_behind_newest_frame_mean_m", MeanOf(shownBehind));
    std::printf("behind the newest frame sent: overstep rows %.1f m on the mean, %.1f m at most; kilometre rows %.1f m "
                "on the mean, %.1f m at most; the shown car %.1f m on the mean, %.1f m at most\n",
                MeanOf(oversteps.lags), MostOf(oversteps.lags), MeanOf(kilometres.lags), MostOf(kilometres.lags),
                MeanOf(shownBehind), MostOf(shownBehind));
}

namespace
{
// The passport ride as its measuring computer sends it, its front and back gauge channels apart from the standard
// one: a narrowing of 8 mm over 30 m that only the front channel reads, a widening of 20 mm over 30 m that only the
// back channel reads, a kilometre after it.
std::vector<VFrameBytes> TwoGaugeChannelFrames(const testkit::VSyntheticRide& ride, std::uint64_t count)
{
    std::vector<VFrameBytes> frames;
    frames.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        VKespImportedParameter record = RideFrameRecord(ride, i, FrameVersion);
        const double x = record.absCoord;
        if (x >= 2900 && x < 2930)
            record.widthFront.value -= 8;
        if (x >= 3600 && x < 3630)
            record.widthBack.value += 20;
        frames.push_back(EncodeMeasurementFrame(record, static_cast<float>(ride.GetStep())));
    }
    return frames;
}

// The oversteps that count and the kilometre scores, one a line; only those of the kilometres that end before the
// coordinate, and the oversteps that end there too.
struct VRideRows
{
    std::string oversteps;
    std::string kilometres;
};

VRideRows RowsBefore(const std::vector<VBasicOverstepPtr>& oversteps, const std::vector<VKESPKmDataPtr>& kms,
                     double before)
{
    VRideRows rows;
    double end = -1e300;
    for (const VKESPKmDataPtr& km : kms)
        if (std::max(km->GetAbsStart(), km->GetAbsEnd()) < before)
        {
            end = std::max({end, km->GetAbsStart(), km->GetAbsEnd()});
            rows.kilometres += "km " + std::to_string(km->km) + " rating " + std::to_string(km->GetKmRating()) +
                               " score " + std::to_string(km->GetKmScore()) + " curves " +
                               std::to_string(km->GetCurveScore()) + " extra " + std::to_string(km->GetExtraScore()) +
                               "\n";
        }
    std::vector<std::string> lines;
    for (const rideacceptance::VExpectedOverstep& o : rideacceptance::Counted(oversteps))
        if (std::max(o.start, o.end) <= end)
            lines.push_back(rideacceptance::Describe(o));
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        rows.oversteps += line + "\n";
    return rows;
}
} // namespace

// A ride on the test kit's passport streamed by the measuring computer on loopback, whose front and back gauge
// channels read other faults, is evaluated alike by the car, by the re-decoding of its ride file and by the recovery
// of the same ride killed 1 km before its end, under every gauge source, the shipped "авто" first: the same
// oversteps and kilometre scores, those of the kilometres the killed ride had finished for the recovery. The car
// runs forward, so "авто" reads the back channel: the widening, not the narrowing.
TEST_F(RideControlTest, TheCarTheRedecodingAndTheRecoveryOfAKilledRideEvaluateTheSameFramesAlike)
{
    // The test kit leaves the channels of a flat track at 0, which a ride file would otherwise leave out.
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    ride = PassportRide();
    const std::uint64_t count = PassportRideFrames(ride);
    const std::vector<VFrameBytes> frames = TwoGaugeChannelFrames(ride, count);
    const double killedAt = ride.GetCoord(count - 1) - 1000;
    for (const wchar_t* source : {L"авто", L"стандарт", L"спереди", L"сзади", L"ППР"})
    {
        SCOPED_TRACE(WStringToUtf8(source));
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(source);
        const std::filesystem::path run = folder.Path() / WStringToUtf8(source);
        const VRideDirectory killed(run / "killed", static_cast<std::uint32_t>(getpid()));
        std::vector<VKESPKmDataPtr> liveKms;
        {
            VTestMeasuringComputer computer(frames, {}, 4000);
            const auto control = MakeControl();
            ASSERT_TRUE(control->StartRide(OnThePassport(Network(computer.Port()), ride)));
            // The run is killed once its section holds the frames up to a kilometre before the ride's end: what it
            // has written so far is what a killed run leaves.
            const auto keptPast = static_cast<std::uint64_t>((killedAt - ride.GetStart()) / ride.GetStep());
            ASSERT_TRUE(WaitFor(
                [&]
                {
                    const std::optional<VSectionFrames> kept = Directory().ReadSectionFrames(0);
                    return kept && kept->kept >= keptPast;
                }));
            std::filesystem::create_directories(killed.TempSectionFolder(0).parent_path());
            std::filesystem::copy(Directory().TempSectionFolder(0), killed.TempSectionFolder(0),
                                  std::filesystem::copy_options::recursive);
            ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
            Finish(*control, true);
            for (const VKespMessageData& m : control->messages.Get())
                if (m.kind == MESSAGE_KM_RESULT)
                    liveKms.push_back(m.kmData);
        }
        ASSERT_EQ(liveKms.size(), 5u);
        const std::optional<VWrittenRideFile> written = WriteTheRideFile(run / "files");
        ASSERT_TRUE(written.has_value());

        // The re-decoding of the ride file, as the workstation makes it, over the a-priori data the file holds.
        VDataSet file;
        ASSERT_TRUE(file.Open(written->file.GetFullName(), VFileOpenMode::Read));
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kms;
        std::vector<VPicture> images;
        std::wstring output;
        std::wstring imageFolder;
        const bool redecoded = RedecodeRide(true, false, false, file, file.GetFileAprinfo(), nullptr, 0, UINT64_MAX,
                                            oversteps, kms, images, output, imageFolder, {});
        std::filesystem::remove_all(platform::ToPath(output));
        RemoveRecalcFolder(imageFolder);
        file.CloseFile();
        ASSERT_TRUE(redecoded);

        // The recovery of the killed run's section at the next start.
        VFileName recoveredFile;
        std::uint32_t recoveredFrames = 0;
        std::wstring text;
        std::vector<VShortParameter> shortened;
        std::filesystem::create_directories(run / "recovered");
        ASSERT_TRUE(WriteFile(killed, 0, recoveredFile, platform::ToWide(run / "recovered"),
                              platform::ToWide(run / "recovered"), recoveredFrames, text, shortened))
            << WStringToUtf8(text);
        const VRecoveredRideResults recovered = EvaluateRecoveredRide(recoveredFile.GetFullName(), {}, nullptr);
        std::filesystem::remove_all(platform::ToPath(recovered.outputFolder));
        ASSERT_TRUE(recovered.evaluated);

        const double end = ride.GetCoord(count - 1) + 1;
        const VRideRows live = RowsBefore(rideacceptance::StoredOversteps(liveKms), liveKms, end);
        const VRideRows again = RowsBefore(oversteps, kms, end);
        EXPECT_FALSE(live.oversteps.empty());
        EXPECT_EQ(live.oversteps, again.oversteps);
        EXPECT_EQ(live.kilometres, again.kilometres);
        // The kilometres the killed run had finished 400 m before it was killed.
        const VRideRows liveBeforeKill = RowsBefore(rideacceptance::StoredOversteps(liveKms), liveKms, killedAt - 400);
        const VRideRows recoveredRows = RowsBefore(recovered.oversteps, recovered.kilometres, killedAt - 400);
        EXPECT_FALSE(liveBeforeKill.kilometres.empty());
        EXPECT_EQ(liveBeforeKill.oversteps, recoveredRows.oversteps);
        EXPECT_EQ(liveBeforeKill.kilometres, recoveredRows.kilometres);
        if (std::wstring(source) == L"авто")
        {
            // The back channel's widening, not the front channel's narrowing.
            const auto near = [&](double at)
            {
                const std::vector<VBasicOverstepPtr> kept = rideacceptance::StoredOversteps(liveKms);
                return std::count_if(kept.begin(), kept.end(),
                                     [&](const VBasicOverstepPtr& o)
                                     { return o->GetStart() < at + 40 && o->GetEnd() > at - 10; });
            };
            EXPECT_GT(near(3600), 0);
            EXPECT_EQ(near(2900), 0);
        }
    }
}

namespace
{
// The overstep and kilometre rows of the messages, one text each, in the order they came.
std::vector<std::string> RowTexts(const std::deque<VKespMessageData>& messages)
{
    std::vector<std::string> texts;
    for (const VKespMessageData& m : messages)
        if (m.kind == MESSAGE_OVERSTEP)
            texts.push_back(WStringToUtf8(m.overstep->GetDescription()));
        else if (m.kind == MESSAGE_KM_RESULT)
            texts.push_back("km " + std::to_string(m.kmData->km) + " rating " +
                            std::to_string(m.kmData->GetKmRating()) + " score " +
                            std::to_string(m.kmData->GetKmScore()));
    return texts;
}

// How many times the rows of what a standing car passed were shown to it.
std::size_t StandsShown(const VLogCapture& log)
{
    const std::string line = WStringToUtf8(L"RideControl: Стоящему вагону показаны строки пройденного");
    const std::vector<std::string> texts = log.Texts(LogLevelDebug);
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), line));
}

// The log's lines of the rows a standing car was not shown: those it doubted or found to differ.
std::vector<std::string> StandLines(const VLogCapture& log)
{
    const std::string line = WStringToUtf8(L"RideControl: Строка стоящего вагона ");
    std::vector<std::string> lines;
    for (const std::string& text : log.Texts(LogLevelDebug))
        if (text.starts_with(line))
            lines.push_back(text);
    return lines;
}

// How far (m) a car must be past the end of a wave's row (a pit, a twist, a lateral irregularity) before it is sure
// to be shown it while standing: the waves its detector's finders still hold could place it elsewhere, or a wave
// joining it replace it, until then. Closer, the row may be shown or not, but never another.
double WaveReach(const VBasicOverstep& overstep)
{
    if (overstep.IsType(PIT_LEFT_TYPE) || overstep.IsType(PIT_RIGHT_TYPE))
        return 30;
    if (overstep.IsType(DISTORTION_TYPE) || overstep.IsType(RICH_TYPE) || overstep.IsType(RICH_OTHER_RAIL_TYPE))
        return 100;
    return 0;
}

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}
} // namespace

// A car that stands more than once with the link open, each time while no frame comes. On the test kit's passport:
// 200 m past the pit of kilometre 3 and 150 m into kilometre 4, 8 m past the pit and 10 m past the end of
// kilometre 4, or 3 m past the pit, inside kilometre 3 behind its narrowings (before the kilometre's row) and 3 m past
// the end of kilometre 4; streamed as the measuring computer sends it, over rails of 12.5 m and of 25 m from inside
// the first kilometre on, 3 m past the end of the first kilometre, 3 m past the pit and 3 m past the end of
// kilometre 3, each a few metres past a rail joint. Inside a curve of 2.2 km begun within the frames kept for a
// standing car, whose rows the chain holds to the ends of its kilometres: 3 m past the end of a kilometre, then 3 m
// past a pit and 3 m past a level fault inside the kilometre after it, whose rows wait for its end. Over the passport's
// whole way 2 m past the end of kilometre 11, where the frames kept begin just before the passport's curve. Inside
// and just past the pit and a level fault, where the frames end inside the waves of their rows. Inside a curve of
// 600 m and past its end. While it stands, every overstep row of what it has passed and the rows of the kilometres it
// has finished are shown, however close behind it they end (as at the end of a ride), but a curve's summary and
// facts, which come once the chain closes the curve, the rows that a curve's zero lines and whole evaluation place,
// which come once the car is past the curve, and the rows of waves its detectors' finders may still place elsewhere,
// which come once it is past their reach; the time they took after its last frame is recorded. The ride then goes on; its rows, its warnings and its
// ride file are those of the same ride without the stands, no row twice.
TEST_F(RideControlTest, ACarThatStandsGetsTheRowsBehindItWhileItStandsAndGoesOnAsIfItHadNotStood)
{
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    struct VStandRides
    {
        std::string name;
        testkit::VSyntheticRide ride;
        std::uint64_t count;
        // Over the passport's way, its zero lines written into the ride file.
        bool onPassport;
        // Whose ride file's frames and oversteps are compared; a ride over a curve whose straight before it has no
        // curvature at all, which the writer takes for an incomplete curve at the ride's start and refuses to mark
        // over the curve, has none.
        bool rideFile;
        // The stands of each ride, as the coordinates of the car's last frame, m; none for the ride that goes on.
        std::vector<std::vector<double>> rides;
        // The frame of the ride the stream begins with.
        std::uint64_t first = 0;
        // The rails the measuring computer's stream runs over, m; none when every frame carries a gap, as the ride
        // file gives them.
        double railLength = 0;
        // The ride's curves, m: the passport level rows of one come once the car is past its end, when the chain has
        // closed it and fitted its level zero line on the whole curve.
        std::vector<zel::interval<double>> curves = {};
    };
    std::vector<VStandRides> cases;
    // A curve of the test ride 1700 m from its start, of radius 1000 m and level 100 mm, its transitions 100 m long.
    const auto curveOf = [&](double circle)
    {
        testkit::VSyntheticCurve curve;
        curve.start = ride.GetStart() + 1700;
        curve.transitionIn = 100;
        curve.circle = circle;
        curve.transitionOut = 100;
        curve.radius = 1000;
        curve.level = 100;
        return curve;
    };
    testkit::VSyntheticRide passport = PassportRide();
    // Narrowings to 1510 under the gauge norm of 1530 of kilometre 3, behind a car that stands inside that
    // kilometre.
    for (const double at : {3100.0, 3200.0, 3350.0})
        passport.AddDefect({PRM_WIDTH, at, 20, -20});
    {
        // Inside and just past the pit (3497-3507 m), whose rising half alone, all the frames give inside its falling
        // half, would place its row 5 m back, and past a level fault, whose twist the frames ending inside it place
        // elsewhere: the car is shown no row the ride does not keep, and none twice.
        testkit::VSyntheticRide faults = PassportRide();
        faults.AddDefect({PRM_LEVEL, 4603, 10, 25});
        const std::uint64_t first = faults.GetFrame(1301);
        cases.push_back({"the passport stood on inside its faults",
                         faults,
                         PassportRideFrames(faults) - first,
                         true,
                         true,
                         {{}, {3503, 3504.5, 3506, 3507, 3540, 4607, 4608.5, 4610, 4611, 4612, 4720}},
                         first,
                         12.5});
    }
    // The pit's row ends at 3506 m.
    cases.push_back({"the passport",
                     passport,
                     PassportRideFrames(passport),
                     true,
                     true,
                     {{}, {3711, 4151}, {3514, 5010}, {3509, 3720, 5003}}});
    // As the measuring computer streams it, from 300 m into the first kilometre on, over rails with a joint 1 m
    // before the ends of kilometres 1 and 3 and 9 m before the car that stands 3 m past the pit, whose frames after
    // it the joint calculator holds for its phasing: 3 m past the end of the first kilometre, which the frames kept
    // measured in part, 3 m past the pit and 3 m past the end of kilometre 3.
    for (const double rail : {12.5, 25.0})
    {
        const std::uint64_t first = passport.GetFrame(1301);
        cases.push_back({"the passport on rails of " + std::to_string(rail) + " m",
                         passport,
                         PassportRideFrames(passport) - first,
                         true,
                         true,
                         {{}, {2004, 3509, 4004}},
                         first,
                         rail});
    }
    {
        // Over rails of 12.5 m, the car standing where a joint splits its frames: on the frame of the left rail's gap
        // just past the end of the first kilometre (the right rail's gap not yet sent), 0.5 m past a joint, 1 m past
        // the joint at the end of kilometre 2, twice 2 m apart past the pit, then many short stands past kilometre 3,
        // at joints and just past them.
        const std::uint64_t first = passport.GetFrame(1301);
        cases.push_back({"the passport stood on at its rail joints",
                         passport,
                         PassportRideFrames(passport) - first,
                         true,
                         true,
                         {{}, {2012.5, 2500.5, 3001, 3509, 3511, 4000.5, 4001, 4003, 4012.5, 4025.5, 4100}},
                         first,
                         12.5});
    }
    {
        // Over the passport's whole way: 2 m past the end of kilometre 11, 1.5 km past the passport's curve, whose
        // beginning lies just past the warm-up of the frames kept for the car. Their evaluation gives the curve's
        // rows at other places than the chain gave them: none of those may show.
        testkit::VSyntheticRide whole = PassportRide();
        cases.push_back({"the whole passport", whole, whole.GetFrame(12400), true, false, {{}, {12102}}});
    }
    {
        testkit::VSyntheticRide curved = ride;
        const testkit::VSyntheticCurve curve = curveOf(2000);
        curved.AddCurve(curve);
        // The pit's row ends at 3445 m, the level fault's at 3485 m.
        curved.AddDefect({PRM_PIT_LEFT, curved.GetStart() + 3440, 10, 20});
        curved.AddDefect({PRM_LEVEL, curved.GetStart() + 3480, 10, 25});
        const double at = curved.GetStart();
        cases.push_back({"a curve",
                         curved,
                         curved.GetFrame(at + 4200),
                         false,
                         false,
                         {{}, {at + 3003, at + 3448, at + 3488}},
                         0,
                         0,
                         {{curve.start, curve.start + 2200}}});
    }
    {
        // A curve of 600 m, inside it and 200 m past its end, where the chain has closed it and the frames kept
        // hold it whole.
        testkit::VSyntheticRide curved = ride;
        const testkit::VSyntheticCurve curve = curveOf(400);
        curved.AddCurve(curve);
        const double at = curved.GetStart();
        cases.push_back({"a short curve",
                         curved,
                         curved.GetFrame(at + 2800),
                         false,
                         false,
                         {{}, {at + 2100, at + 2500}},
                         0,
                         0,
                         {{curve.start, curve.start + 600}}});
    }

    for (const VStandRides& rides : cases)
    {
        SCOPED_TRACE(rides.name);
        WRITE_ZEROS::Mutable().SetValue(rides.onPassport ? 1 : 0);
        ride = rides.ride;
        const std::uint64_t count = rides.count;
        const std::vector<VFrameBytes> frames =
            rides.railLength > 0 ? RailJointFramesAt300(ride, rides.first, count, FrameVersion, rides.railLength)
            : rides.onPassport   ? RideFramesAt300(ride, count, FrameVersion)
                                 : Frames(count);
        // The coordinate of the frame sent last once the count is sent.
        const auto sentUpTo = [&](std::uint64_t sent) { return ride.GetCoord(rides.first + sent - 1); };
        std::deque<VKespMessageData> moving;
        std::vector<std::string> movingWarnings;
        // Whether the overstep is a row of a curve the car has not passed that the curve's zero lines or its whole
        // evaluation place: the passport level rows and those of the curve's evaluation at its end (unbalanced
        // accelerations, ramps, level limits). The frames kept for a standing car would give the curve's lines other
        // elements than the ride's (a passport level row of 299 m where the ride has 300 m), so these wait for the
        // chain to close the curve.
        const auto inOpenCurve = [&](const VBasicOverstep& overstep, double place)
        {
            static constexpr std::uint32_t CurveRows[] = {
                PASSPORT_LEVEL_TYPE, ANP_AVERAGE_TYPE, ANP_HORIZONTAL_TYPE, ANP_AVERAGE_GROUP_TYPE, PSI_TYPE, TAP_TYPE,
                TAP_MISMATCH_TYPE,   LEVEL_150_TYPE,   LEVEL_75_TYPE,       REVERSE_LEVEL_TYPE};
            return std::any_of(std::begin(CurveRows), std::end(CurveRows),
                               [&](std::uint32_t type) { return overstep.IsType(static_cast<int>(type)); }) &&
                   std::any_of(rides.curves.begin(), rides.curves.end(),
                               [&](const zel::interval<double>& curve)
                               { return overstep.GetStart() <= curve.right && curve.right >= place; });
        };
        // The rows of what the car standing at the place has passed: those of the ride without the stands that end
        // behind it, but a curve's summary and facts, which stand for the whole curve, and the passport level rows of
        // a curve it has not passed.
        const auto behind = [&](double place)
        {
            std::vector<std::string> rows;
            for (const VKespMessageData& m : moving)
                if ((m.kind == MESSAGE_OVERSTEP &&
                     std::max(m.overstep->GetStart(), m.overstep->GetEnd()) + WaveReach(*m.overstep) < place &&
                     !m.overstep->IsType(SUMMARY_CURVE_TYPE) && !m.overstep->IsType(CURVE_INFO_TYPE) &&
                     !inOpenCurve(*m.overstep, place)) ||
                    (m.kind == MESSAGE_KM_RESULT && m.kmData->GetAbsEnd() <= place))
                    rows.push_back(RowTexts({m}).front());
            return Sorted(rows);
        };
        std::vector<std::vector<std::string>> files;
        for (const std::vector<double>& places : rides.rides)
        {
            const bool standing = !places.empty();
            SCOPED_TRACE(standing ? "the car stands at " + std::to_string(std::lround(places.front()))
                                  : "the car goes on");
            std::vector<std::uint64_t> stands;
            for (const double place : places)
                stands.push_back(ride.GetFrame(place) + 1 - rides.first);
            const VLogCapture log;
            VTestMeasuringComputer computer(frames, {}, 0);
            if (standing)
                computer.Allow(stands.front());
            const auto control = MakeControl();
            const auto description = Network(computer.Port());
            // The section begins where the stream does.
            const VWayCoord start(1, static_cast<float>(ride.GetCoord(rides.first) - 1000));
            ASSERT_TRUE(control->StartRide(rides.onPassport ? OnThePassport(description, ride, start) : description));
            for (const std::uint64_t stand : stands)
            {
                SCOPED_TRACE(sentUpTo(stand));
                const std::size_t shownBefore = StandsShown(log);
                computer.Allow(stand);
                ASSERT_TRUE(WaitFor([&] { return computer.FramesSent() == stand; }));
                const auto stoodFrom = std::chrono::steady_clock::now();
                const std::vector<std::string> expected = behind(sentUpTo(stand));
                ASSERT_FALSE(expected.empty());
                // The rows it expects that have not been shown.
                const auto missing = [&]
                {
                    const std::vector<std::string> got = Sorted(RowTexts(control->messages.Get()));
                    std::vector<std::string> rows;
                    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                                        std::back_inserter(rows));
                    return rows;
                };
                // No frame comes while the car stands: the rows come through the stand alone. How long they took is the
                // figure of the result; a machine that is loaded, or a checking build whose chain runs behind the
                // frames, takes longer than the seconds the program needs on its own.
                EXPECT_TRUE(WaitFor([&] { return missing().empty() && StandsShown(log) > shownBefore; }, 90s))
                    << testing::PrintToString(missing()) << "\n"
                    << testing::PrintToString(StandLines(log));
                EXPECT_EQ(computer.FramesSent(), stand);
                const auto waited =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stoodFrom);
                RecordProperty("rows_behind_the_car_standing_at_" + std::to_string(std::lround(sentUpTo(stand))) +
                                   "_ms",
                               static_cast<int>(waited.count()));
                std::printf("the rows behind the car standing at %.0f m were shown %lld ms after its last frame\n",
                            sentUpTo(stand), static_cast<long long>(waited.count()));
            }
            computer.Allow(count);
            ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
            Finish(*control, true);
            const auto messages = control->messages.Get();
            // The warnings of the ride: its findings that are no rows, the same whether or not it stood.
            const std::vector<std::string> warnings = Sorted(log.Texts(LogLevelWarn));
            if (standing)
            {
                EXPECT_EQ(Sorted(RowTexts(messages)), Sorted(RowTexts(moving)));
                EXPECT_EQ(warnings, movingWarnings);
            }
            else
            {
                moving = messages;
                movingWarnings = warnings;
            }
            if (!rides.rideFile)
                continue;
            const std::optional<VWrittenRideFile> written =
                WriteTheRideFile(folder.Path() / (rides.name + " " + std::to_string(files.size())));
            ASSERT_TRUE(written.has_value());
            files.push_back(RideFileContent(written->file.GetFullName()));
        }
        if (!rides.rideFile)
            continue;
        ASSERT_EQ(files[0].size(), count + 1);
        for (std::size_t f = 1; f < files.size(); ++f)
        {
            ASSERT_EQ(files[f].size(), count + 1) << f;
            for (std::size_t i = 0; i < files[0].size(); ++i)
                ASSERT_EQ(files[0][i], files[f][i]) << f << " " << i;
        }
    }
}

// A car that stands inside a curve longer than the frames kept for a standing car, past a level defect and a pit by
// little more than the reach of their detectors, the link open: the frames kept begin inside the curve, and the rows
// they would give if the data ended there are not all those of the ride, so while it stands the rows it doubts are
// withheld (and logged), the rows behind it that it does not doubt are shown, and only rows that the ride gives; the
// ride goes on with the rows of the ride that did not stand.
TEST_F(RideControlTest, ACarThatStandsInACurveLongerThanTheFramesKeptShowsNoRowThatTheRideDoesNotGive)
{
    testkit::VSyntheticCurve curve;
    curve.start = ride.GetStart() + 300;
    curve.transitionIn = 100;
    curve.circle = 3200;
    curve.transitionOut = 100;
    curve.radius = 1000;
    curve.level = 100;
    ride.AddCurve(curve);
    ride.AddDefect({PRM_LEVEL, ride.GetStart() + 3480, 10, 25});
    ride.AddDefect({PRM_PIT_LEFT, ride.GetStart() + 3440, 10, 20});
    const std::uint64_t count = ride.GetFrame(ride.GetStart() + 4200);
    const std::uint64_t stand = ride.GetFrame(ride.GetStart() + 3595) + 1;
    std::deque<VKespMessageData> moving;
    for (const bool standing : {false, true})
    {
        SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
        VTestMeasuringComputer computer(Frames(count), {}, 0);
        computer.Allow(standing ? stand : count);
        const VLogCapture log;
        const auto control = MakeControl();
        ASSERT_TRUE(control->StartRide(Network(computer.Port())));
        if (standing)
        {
            // A row it differs on, or one it doubts, is withheld with its log line.
            const std::string line = WStringToUtf8(L"RideControl: Строка стоящего вагона ");
            const auto disagreed = [&]
            {
                const std::vector<std::string> texts = log.Texts(LogLevelDebug);
                return std::any_of(texts.begin(), texts.end(),
                                   [&](const std::string& text) { return text.starts_with(line); });
            };
            EXPECT_TRUE(WaitFor(disagreed, 90s));
            // The rows it does not doubt still come: the pit's and the level fault's, which end behind the car by
            // more than their reach.
            const double place = ride.GetCoord(stand - 1);
            std::vector<std::string> justBehind;
            for (const VKespMessageData& m : moving)
                if (m.kind == MESSAGE_OVERSTEP &&
                    std::max(m.overstep->GetStart(), m.overstep->GetEnd()) + WaveReach(*m.overstep) < place &&
                    std::max(m.overstep->GetStart(), m.overstep->GetEnd()) > place - 160)
                    justBehind.push_back(RowTexts({m}).front());
            EXPECT_EQ(justBehind.size(), 2u);
            justBehind = Sorted(justBehind);
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    const std::vector<std::string> got = Sorted(RowTexts(control->messages.Get()));
                    return std::includes(got.begin(), got.end(), justBehind.begin(), justBehind.end());
                },
                90s));
            EXPECT_EQ(computer.FramesSent(), stand);
            const std::vector<std::string> all = Sorted(RowTexts(moving));
            for (const std::string& row : Sorted(RowTexts(control->messages.Get())))
                EXPECT_TRUE(std::binary_search(all.begin(), all.end(), row)) << row;
            computer.Allow(count);
        }
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
        Finish(*control, true);
        const auto messages = control->messages.Get();
        if (standing)
            EXPECT_EQ(Sorted(RowTexts(messages)), Sorted(RowTexts(moving)));
        else
            moving = messages;
    }
}

// A car that stands 3 and 3.5 m past a widening to 1551 mm, streamed over rails of 25 m as the measuring computer
// sends them: the joint calculator holds the frames since the joint before the widening for its phasing, and the
// express detection, fed after it, has not seen them. While it stands it is shown both rows of the widening, the
// express detection's and the main one, as the ride gives them; once it goes on, the ride's rows are those of the ride
// that did not stand, none twice.
TEST_F(RideControlTest, ACarStandingJustPastAWideningIsShownItsExpressRowOnce)
{
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    ride = PassportRide();
    // Above the express threshold of 1548 mm from 4304 to 4306 m; a rail joint at 4300 m.
    ride.AddDefect({PRM_WIDTH, 4305, 10, 31});
    const std::uint64_t first = ride.GetFrame(1301);
    const std::uint64_t count = PassportRideFrames(ride) - first;
    const std::vector<VFrameBytes> frames = RailJointFramesAt300(ride, first, count, FrameVersion, 25);
    std::deque<VKespMessageData> moving;
    // The rows of the widening in the ride that did not stand.
    const auto widening = [&]
    {
        std::vector<std::string> rows;
        for (const std::string& row : RowTexts(moving))
            if (row.find(" 1551 ") != std::string::npos)
                rows.push_back(row);
        return Sorted(rows);
    };
    for (const std::optional<double> place : {std::optional<double>(), std::optional(4309.0), std::optional(4309.5)})
    {
        SCOPED_TRACE(place ? "the car stands at " + std::to_string(*place) : "the car goes on");
        VTestMeasuringComputer computer(frames, {}, 0);
        const std::uint64_t stand = place ? ride.GetFrame(*place) + 1 - first : count;
        computer.Allow(stand);
        const auto control = MakeControl();
        const VWayCoord start(1, static_cast<float>(ride.GetCoord(first) - 1000));
        ASSERT_TRUE(control->StartRide(OnThePassport(Network(computer.Port()), ride, start)));
        if (place)
        {
            ASSERT_TRUE(WaitFor([&] { return computer.FramesSent() == stand; }));
            const std::vector<std::string> expected = widening();
            ASSERT_EQ(expected.size(), 2u);
            const auto got = [&] { return Sorted(RowTexts(control->messages.Get())); };
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    const std::vector<std::string> rows = got();
                    return std::includes(rows.begin(), rows.end(), expected.begin(), expected.end());
                },
                90s))
                << testing::PrintToString(expected) << "\n"
                << testing::PrintToString(got());
            EXPECT_EQ(computer.FramesSent(), stand);
            computer.Allow(count);
        }
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
        Finish(*control, true);
        if (place)
            EXPECT_EQ(Sorted(RowTexts(control->messages.Get())), Sorted(RowTexts(moving)));
        else
            moving = control->messages.Get();
    }
}

// Generated rides, each from its seed: two curves of one side a few tens of metres apart, so that the frames kept
// for a car standing in the second begin in the first, a pit inside the second, a level fault and a widening
// anywhere; the car stands a few times at places drawn among the start of the first curve, inside it, its end and
// just past it, the second's transition, inside it, inside and just past the pit, past the level fault and past the
// widening. Each time it is shown the rows of what it has passed, every row shown is one the ride without the
// stands gives (same place, same text), and none is shown twice; at the end the ride's rows are those of the ride
// without the stands, none twice.
TEST_F(RideControlTest, ACarStandingAnywhereIsShownOnlyRowsOfTheRideAndNoneTwice)
{
    const testkit::VSyntheticRide plain;
    for (const std::uint64_t seed : {1u, 2u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 engine(seed);
        const auto below = [&](std::uint64_t n) { return static_cast<double>(engine() % n); };
        // The test kit's kilometres and speeds, its curves replaced by these (the passport's curves in order).
        ride = plain;
        ride.ClearPassport();
        ride.SetKilometres(100, {1000, 1000, 1000, 1000, 1100, 1000, 1000, 1000, 1000, 1000});
        ride.AddSpeed({0, ride.GetLength(), 120, 80});
        testkit::VSyntheticCurve first;
        first.start = ride.GetStart() + 150 + below(150);
        first.transitionIn = 60;
        first.circle = 150 + below(200);
        first.transitionOut = 60;
        first.radius = 900;
        first.level = 90;
        testkit::VSyntheticCurve second = first;
        second.start = first.End() + 10 + below(30);
        second.circle = 200 + below(200);
        second.radius = 700;
        second.level = 110;
        ride.AddCurve(first);
        ride.AddCurve(second);
        const double pit = second.start + second.transitionIn + 20 + below(static_cast<std::uint64_t>(second.circle) - 40);
        const double level = ride.GetStart() + 100 + below(1300);
        const double widening = ride.GetStart() + 100 + below(1300);
        ride.AddDefect({PRM_PIT_LEFT, pit, 10, 20});
        ride.AddDefect({PRM_LEVEL, level, 10, 25});
        ride.AddDefect({PRM_WIDTH, widening, 20, 14});
        // Inside the second curve always; two more places drawn among the others.
        std::vector<double> candidates = {first.start + 5,     first.start + first.transitionIn + first.circle / 2,
                                          first.End(),         first.End() + 3,
                                          second.start + 30,   pit,
                                          pit + 8,             level + 10,
                                          widening + 15};
        std::vector<double> places = {second.start + second.transitionIn + second.circle / 2};
        for (int i = 0; i < 2; ++i)
        {
            const std::size_t pick = static_cast<std::size_t>(below(candidates.size()));
            places.push_back(candidates[pick]);
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end(),
                                 [](double a, double b) { return std::fabs(a - b) < 1; }),
                     places.end());
        const std::uint64_t count = ride.GetFrame(second.End() + 200);
        const std::vector<VFrameBytes> frames = Frames(count);

        std::map<std::string, std::size_t> given;
        for (const bool standing : {false, true})
        {
            SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
            const VLogCapture log;
            VTestMeasuringComputer computer(frames, {}, 0);
            computer.Allow(standing ? ride.GetFrame(places.front()) + 1 : count);
            const auto control = MakeControl();
            ASSERT_TRUE(control->StartRide(Network(computer.Port())));
            // The rows shown that the ride without the stands does not give, or gives fewer times.
            const auto strays = [&]
            {
                std::map<std::string, std::size_t> shown;
                std::vector<std::string> rows;
                for (const std::string& row : RowTexts(control->messages.Get()))
                    if (++shown[row] > given[row])
                        rows.push_back(row);
                return rows;
            };
            for (const double place : standing ? places : std::vector<double>())
            {
                SCOPED_TRACE("the car stands at " + std::to_string(place));
                const std::uint64_t stand = ride.GetFrame(place) + 1;
                const std::size_t shownBefore = StandsShown(log);
                computer.Allow(stand);
                ASSERT_TRUE(WaitFor([&] { return computer.FramesSent() == stand; }));
                ASSERT_TRUE(WaitFor([&] { return StandsShown(log) > shownBefore; }, 90s))
                    << testing::PrintToString(StandLines(log));
                EXPECT_EQ(strays(), std::vector<std::string>()) << testing::PrintToString(StandLines(log));
            }
            computer.Allow(count);
            ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
            Finish(*control, true);
            if (!standing)
            {
                for (const std::string& row : RowTexts(control->messages.Get()))
                    ++given[row];
                ASSERT_FALSE(given.empty());
                continue;
            }
            EXPECT_EQ(strays(), std::vector<std::string>());
            std::vector<std::string> all;
            for (const auto& [row, times] : given)
                all.insert(all.end(), times, row);
            EXPECT_EQ(Sorted(RowTexts(control->messages.Get())), all);
        }
    }
}
