// Whole rides through the ride control from the start to "Останов": what a ride leaves in its directory, where the
// car is shown, the graph sheets, pauses, failed starts, restarts of the registration and emergency exits.

#include "kesp/control/tests/RideControlFixture.h"

#include <fstream>
#include <set>
#include <sstream>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "c4flib/InmDump.h"
#include "kesp/acquisition/VKespReceiverASIO.h"

using namespace std::chrono_literals;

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

namespace
{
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
} // namespace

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

// Two rides of one way started within one second in one temporary root, each dumping the frames it takes: each dump
// is a file of its own, named as always, and holds the frames of its ride alone. Each ride is a program of its own,
// as on two cars' computers on one share: the track situation is the process's.
TEST_F(RideControlTest, TwoRidesOfOneWayStartedInOneSecondDumpTheirFramesIntoFilesOfTheirOwn)
{
    struct VDumpOff
    {
        ~VDumpOff() { DUMP_INM::Mutable().SetValue(0); }
    } dumpOff;
    DUMP_INM::Mutable().SetValue(1);
    const std::uint64_t counts[] = {RideFrameCount, RideFrameCount / 2};
    // A program's code when its ride and the other's did not start within one second.
    constexpr int NotOneSecond = 3;
    // Two starts that fall on both sides of a second's end are tried again: the rides share their way's folder only
    // within one second.
    for (int attempt = 0;; ++attempt)
    {
        ASSERT_LT(attempt, 10) << "no two starts fell within one second";
        const std::filesystem::path root = tempRoot() / std::to_string(attempt);
        const std::filesystem::path started = folder.Path() / ("started " + std::to_string(attempt));
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(started);
        ASSERT_TRUE(WaitFor(SecondJustBegun));
        const std::vector<int> codes = RunProgramsAtOnce(
            2,
            [&](int ride)
            {
                VTestMeasuringComputer computer(Frames(counts[ride]), {}, 0);
                // The frames wait until both rides have started, so that every one of them meets its ride's dump
                // folder.
                computer.Allow(0);
                const auto control = ride == 0 ? MakeControl(platform::ToWide(root))
                                               : MakeControl(platform::ToWide(root), folder.Path() / "other rides");
                if (!control->StartRide(Network(computer.Port())))
                    return 1;
                std::ofstream(started / std::to_string(ride)).close();
                if (!WaitFor([&] { return std::filesystem::exists(started / std::to_string(1 - ride)); }))
                    return 2;
                const bool oneSecond = std::distance(std::filesystem::directory_iterator(root),
                                                     std::filesystem::directory_iterator()) == 1;
                computer.Allow(counts[ride]);
                if (!WaitFor([&] { return AllFramesTaken(*control, counts[ride]); }))
                    return 4;
                Finish(*control, true);
                return oneSecond ? 0 : NotOneSecond;
            });
        if (codes == std::vector<int>{NotOneSecond, NotOneSecond})
            continue;
        ASSERT_EQ(codes, (std::vector<int>{0, 0}));

        std::multiset<std::size_t> lines;
        std::set<std::filesystem::path> folders;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.path().filename() == "inm.csv")
            {
                folders.insert(entry.path().parent_path());
                const std::string text = ReadFileBytes(entry.path());
                lines.insert(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
            }
        EXPECT_EQ(folders.size(), 2u);
        // The header and a line a frame.
        EXPECT_EQ(lines, (std::multiset<std::size_t>{counts[0] + 1, counts[1] + 1}));
        break;
    }
}

// A restart of the registration and an emergency exit each open a section of their own while the frames arrive: the
// frames taken up to the change are dumped into the first section's folder, those after it into the new section's,
// each folder named by its section's claimed base name, and no frame is lost or dumped twice at the change.
TEST_F(RideControlTest, EachSectionOfARideDumpsItsFramesIntoItsOwnFolder)
{
    struct VDumpOff
    {
        ~VDumpOff() { DUMP_INM::Mutable().SetValue(0); }
    } dumpOff;
    DUMP_INM::Mutable().SetValue(1);
    const std::vector<VFrameBytes> stream = Frames();
    std::vector<std::string> expected;
    for (const VFrameBytes& frame : stream)
        expected.push_back(WStringToUtf8(MakeInmCsvLine(frame.data(), 0)));

    struct Case
    {
        const char* name;
        std::function<void(VKespRideControl&, const VKespRideDescr&)> change;
    };
    const Case cases[] = {
        {"restart", [](VKespRideControl& control, const VKespRideDescr&) { control.restartRequest.set(); }},
        {"exit",
         [](VKespRideControl& control, const VKespRideDescr& description)
         {
             VRideSection exit = description.route.front();
             exit.dirWay = std::make_shared<VDirWay>();
             exit.dirWay->wayNumber = L"2";
             control.PrepareEmergencyExit(exit);
             ASSERT_TRUE(WaitFor([&] { return control.waitingChange.is_set(); }));
             control.exitNow.set();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::filesystem::path root = tempRoot() / c.name;
        std::filesystem::create_directories(root);
        VTestMeasuringComputer computer(stream, {}, 2000);
        const auto control = MakeControl(platform::ToWide(root));
        const auto description = Network(computer.Port());
        ASSERT_TRUE(control->StartRide(description));
        ASSERT_TRUE(WaitFor([&] { return control->distance.Get() > 200; }));
        c.change(*control, *description);
        ASSERT_TRUE(WaitFor([&] { return control->sectionChanged.Get(); }));
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, RideFrameCount); }));
        Finish(*control, true);

        // The frame lines of each dump, the one that begins the stream first.
        std::vector<std::vector<std::string>> dumps;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            if (entry.path().filename() != "inm.csv")
                continue;
            const std::filesystem::path dumpFolder = entry.path().parent_path();
            EXPECT_TRUE(std::filesystem::exists(dumpFolder.parent_path() /
                                                (dumpFolder.filename().string() + "_aprinfo.html")))
                << dumpFolder;
            std::vector<std::string> lines;
            std::istringstream text(ReadFileBytes(entry.path()));
            for (std::string line; std::getline(text, line);)
                lines.push_back(line + "\n");
            ASSERT_GE(lines.size(), 2u) << dumpFolder;
            lines.erase(lines.begin());
            dumps.push_back(std::move(lines));
        }
        // On one folder for the whole ride, all the frames are in the first section's.
        ASSERT_EQ(dumps.size(), 2u);
        if (dumps[1].front() == expected.front())
            std::swap(dumps[0], dumps[1]);
        std::vector<std::string> lines = dumps[0];
        lines.insert(lines.end(), dumps[1].begin(), dumps[1].end());
        EXPECT_EQ(lines.size(), expected.size());
        EXPECT_TRUE(lines == expected) << "the frames of the two dumps are not the stream's, each once, in order";
    }
}
