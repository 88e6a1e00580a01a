// What the operator and the world outside do to a running ride: a confirmed start point, the control source, a
// datagram or a page that cannot be written, a change of direction, options, requests, tags and the processor time.

#include "kesp/control/tests/RideControlFixture.h"

using namespace std::chrono_literals;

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
        description->route.front().database = *description->settings.database;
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

namespace
{
// The c4f of the registration's start.
std::wstring ToldRideFile(const std::optional<std::vector<std::uint8_t>>& datagram)
{
    const std::wstring text = datagram ? Utf8ToWString(std::string(datagram->begin(), datagram->end())) : L"";
    const std::size_t from = text.find(L"<c4f>");
    const std::size_t to = text.find(L"</c4f>");
    return from == std::wstring::npos || to == std::wstring::npos ? std::wstring()
                                                                  : text.substr(from + 5, to - from - 5);
}

// The claim files left in the folder.
std::size_t ClaimsIn(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        count += entry.path().string().ends_with(".claim") ? 1 : 0;
    return count;
}
} // namespace

// Two rides of one way started within one second tell the importer at their start the names their files are written
// under at the stop: the second ride's is the next second's, which the first one holds.
TEST_F(RideControlTest, TwoRidesStartedInOneSecondTellTheNamesTheirFilesAreWrittenUnder)
{
    const std::filesystem::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, Frames(1000));
    // Two starts that fall on both sides of a second's end are tried again: the rides share their way's folder only
    // within one second.
    for (int attempt = 0;; ++attempt)
    {
        ASSERT_LT(attempt, 10) << "no two starts fell within one second";
        const std::filesystem::path root = folder.Path() / std::to_string(attempt);
        const std::filesystem::path rideFiles = root / "ride files";
        std::filesystem::create_directories(root / "temp");
        std::filesystem::create_directories(rideFiles);
        ASSERT_TRUE(WaitFor(SecondJustBegun));
        const std::filesystem::path rides[] = {root / "first", root / "second"};
        VTestUdpListener broadcasts[2];
        std::unique_ptr<VKespRideControl> controls[2];
        for (std::size_t i = 0; i < 2; ++i)
        {
            controls[i] = MakeControl(platform::ToWide(root / "temp"), rides[i]);
            const auto description = Replay(inm, SourceInmFast);
            description->importFormat = L"xml";
            description->settings.BroadcastAddress.value = L"127.0.0.1";
            description->settings.BroadcastPort.value = broadcasts[i].GetPort();
            description->settings.database = std::make_shared<VRegisteredDatabase>();
            description->settings.database->ridesFolder = platform::ToWide(rideFiles);
            // As the start dialog gives every way of the route the chosen database.
            description->route.front().database = *description->settings.database;
            ASSERT_TRUE(controls[i]->StartRide(description));
        }
        const bool oneSecond = std::distance(std::filesystem::directory_iterator(root / "temp"),
                                             std::filesystem::directory_iterator()) == 1;
        std::vector<std::wstring> names;
        std::vector<std::wstring> written;
        for (std::size_t i = 0; i < 2; ++i)
        {
            Finish(*controls[i], false);
            names.push_back(ToldRideFile(broadcasts[i].Receive(10s)));
        }
        for (std::size_t i = 0; i < 2; ++i)
        {
            const VRideDirectory directory(rides[i], static_cast<std::uint32_t>(getpid()));
            const std::vector<VWrittenRideFile> files = WriteRideFiles(directory, platform::ToWide(rideFiles), L"");
            ASSERT_EQ(files.size(), 1u);
            ASSERT_TRUE(files[0].written) << WStringToUtf8(files[0].text);
            written.push_back(files[0].file.GetFullName());
        }
        EXPECT_EQ(names, written);
        EXPECT_NE(written[0], written[1]);
        if (oneSecond)
            break;
    }
}

// A section of a route whose way has a database of its own is written into that database's folder of ride files, not
// the one of the database chosen in the settings: its start tells that folder's file, claimed there, and leaves no
// claim in the other.
TEST_F(RideControlTest, ASectionWhoseWayHasADatabaseOfItsOwnTellsTheFileOfThatDatabasesFolder)
{
    const std::filesystem::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, Frames(1000));
    const std::filesystem::path chosenFiles = folder.Path() / "файлы базы настроек";
    const std::filesystem::path wayFiles = folder.Path() / "файлы базы пути";
    std::filesystem::create_directories(chosenFiles);
    std::filesystem::create_directories(wayFiles);
    VTestUdpListener broadcasts;
    const auto control = MakeControl();
    const auto description = Replay(inm, SourceInmFast);
    description->importFormat = L"xml";
    description->settings.BroadcastAddress.value = L"127.0.0.1";
    description->settings.BroadcastPort.value = broadcasts.GetPort();
    description->settings.database = std::make_shared<VRegisteredDatabase>();
    description->settings.database->ridesFolder = platform::ToWide(chosenFiles);
    description->route.front().database.ridesFolder = platform::ToWide(wayFiles);
    ASSERT_TRUE(control->StartRide(description));
    Finish(*control, false);
    const std::wstring told = ToldRideFile(broadcasts.Receive(10s));
    EXPECT_EQ(ClaimsIn(chosenFiles), 0u);

    // As the main window writes a section: into the folder of its own database.
    const VRideDirectory directory = Directory();
    const std::vector<std::uint64_t> sections = directory.ListTempSections(true);
    ASSERT_EQ(sections.size(), 1u);
    VFileName written;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    ASSERT_TRUE(WriteFile(directory, sections[0], written, directory.ReadSectionDescr(sections[0]).ridesFolder, L"",
                          frames, text, shortened, nullptr))
        << WStringToUtf8(text);
    EXPECT_EQ(told, written.GetFullName());
    EXPECT_EQ(platform::ToPath(written.GetFullName()).parent_path(), wayFiles);
    EXPECT_EQ(ClaimsIn(wayFiles), 0u);
}

// Rides whose files are never written (the operator declines them, or they had no frame) keep no claim of their
// files' names once their sections go: a program that runs shift after shift holds no claim file and no handle of
// them. The same ride written keeps none either.
TEST_F(RideControlTest, ARideWhoseSectionsGoUnwrittenLeavesNoClaimOfItsFileBehind)
{
    const std::filesystem::path inm = folder.Path() / "ride.inm";
    WriteInmFile(inm, Frames(1000));
    const std::filesystem::path rideFiles = folder.Path() / "файлы поездок";
    std::filesystem::create_directories(rideFiles);
    for (const bool written : {false, true})
    {
        SCOPED_TRACE(written);
        const auto control = MakeControl();
        const auto description = Replay(inm, SourceInmFast);
        description->importFormat = L"json";
        description->settings.database = std::make_shared<VRegisteredDatabase>();
        description->settings.database->ridesFolder = platform::ToWide(rideFiles);
        description->route.front().database = *description->settings.database;
        ASSERT_TRUE(control->StartRide(description));
        Finish(*control, false);
        EXPECT_EQ(ClaimsIn(rideFiles), 1u) << "the claim waits for the writer";
        const VRideDirectory directory = Directory();
        const std::vector<std::uint64_t> sections = directory.ListTempSections(true);
        ASSERT_EQ(sections.size(), 1u);
        if (written)
        {
            const std::vector<VWrittenRideFile> files = WriteRideFiles(directory, platform::ToWide(rideFiles), L"");
            ASSERT_EQ(files.size(), 1u);
            EXPECT_TRUE(files[0].written) << WStringToUtf8(files[0].text);
        }
        else
            directory.RemoveTempSection(sections[0]);
        EXPECT_EQ(ClaimsIn(rideFiles), 0u);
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

namespace
{
// The processor time of the whole process so far, seconds.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
} // namespace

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
    // A ride thread that spins reaches the bound of processor time within the second the test watches it, and the
    // test fails as soon as it does; the bound leaves room for the slow checking build.
    const double before = ProcessCpuSeconds();
    EXPECT_FALSE(WaitFor([&] { return ProcessCpuSeconds() - before >= 0.6; }, 1s, 50ms));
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
