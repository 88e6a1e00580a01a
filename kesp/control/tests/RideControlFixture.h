#pragma once

// The fixture of the ride control's tests: a measuring computer of the tests streaming a test-kit ride on
// loopback, the ride control over it, the ride directory it leaves and the helpers that read them back.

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
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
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

// Frames of a test-kit ride: 1 km at 0.25 m a frame.
inline constexpr std::uint64_t RideFrameCount = 4000;
inline constexpr int FrameVersion = 9;

// Asks the coordinate server where the car was at the odometer count, in the old format.
inline std::string AskCoordinate(std::uint16_t port, std::int32_t dpp)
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

// Whether the wall clock's second began less than a tenth of a second ago: two rides started then fall within it as a
// rule.
inline bool SecondJustBegun()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch) < std::chrono::milliseconds(100);
}

// Public, so that the helpers of the tests of standing cars (StandingCar.h) drive its rides.
class RideControlTest : public testing::Test
{
public:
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

    // The ride control over the temporary root (the test's own when empty) and the ride directory in the folder (the
    // test's own when empty).
    std::unique_ptr<VKespRideControl> MakeControl(std::wstring root = {}, const std::filesystem::path& ridesFolder = {})
    {
        VCoordServerSettings server;
        server.address = L"127.0.0.1";
        server.port = 0;
        auto control = std::make_unique<VKespRideControl>(
            root.empty() ? platform::ToWide(tempRoot()) : root, server,
            ridesFolder.empty() ? Directory() : VRideDirectory(ridesFolder, static_cast<std::uint32_t>(getpid())));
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

// What a ride file holds of its frames and oversteps, one line each: coordinate, odometer count, gauge, level, pits
// and riches of a frame; the stored oversteps as their list keeps them.
inline std::vector<std::string> RideFileContent(const std::wstring& name)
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
