// The main window of the on-board program as the program opens it, on the test display, connected to a suite
// database on the real server that holds the test passport: its start-up, its geometry file and whole rides from the
// loopback measuring computer and from an .inm file, run from the start to a written ride file, with the lists
// filled as the results arrive. Every wait has a time limit.

#include "kesp/ui/tests/MainFrameFixture.h"

#include <tuple>

#include "baselib/platform/tests/LoopbackSockets.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "kesp/chain/VTempStorage.h"
#include "uilib/common/tests/VProgressShowDelay.h"

TEST_F(MainFrame, StartsConnectedStoppedAndAnnouncesItself)
{
    VKespMainFrame& window = Open();
    EXPECT_EQ(window.GetTitle().ToStdWstring(), L"Zidezizi duzur [Тестовая]");
    EXPECT_EQ(window.GetIcon().GetSize(), wxSize(32, 32)) << "the program's own icon";
    EXPECT_TRUE(window.GetDatabase().IsConnected());
    EXPECT_EQ(Status(0), L"Останов");
    wxMenuBar* menu = window.GetMenuBar();
    for (int id : {VKespMainFrame::IdStopRide, VKespMainFrame::IdPause, VKespMainFrame::IdExitNow,
                   VKespMainFrame::IdExitCancel, VKespMainFrame::IdSaveNotices, VKespMainFrame::IdRestartRegistration})
        EXPECT_FALSE(menu->IsEnabled(id)) << id;
    for (int id : {VKespMainFrame::IdStartRide, VKespMainFrame::IdExit, VKespMainFrame::IdProgramSettings,
                   VKespMainFrame::IdConnectDatabase})
        EXPECT_TRUE(menu->IsEnabled(id)) << id;
    // The run has a log file of its own, named by the start time and the process id.
    std::string startLines;
    for (const auto& entry : fs::directory_iterator(platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName())))
        if (entry.path().filename().string().starts_with("kesp[") &&
            entry.path().filename().string().ends_with("." + std::to_string(getpid()) + "].log"))
        {
            std::ifstream in(entry.path());
            startLines.assign(std::istreambuf_iterator<char>(in), {});
        }
    EXPECT_NE(startLines.find("Начало работы (Zidezizi duzur: "), std::string::npos) << startLines;
    EXPECT_NE(startLines.find("Клиент: "), std::string::npos);

    // The start report reaches the control source.
    const auto report = broadcasts.Receive(10s);
    ASSERT_TRUE(report.has_value());
    const std::string text(report->begin(), report->end());
    EXPECT_NE(text.find("\"system\": \"1\""), std::string::npos) << text;

    // F3 without a ride asks nothing.
    VModalDialogRecorder recorder(wxID_YES);
    wxCommandEvent stop(wxEVT_MENU, VKespMainFrame::IdStopRide);
    window.ProcessWindowEvent(stop);
    EXPECT_TRUE(recorder.GetDialogs().empty());
}

TEST_F(MainFrame, ColumnWidthsComeFromTheGeometryFileAndGoBackToIt)
{
    std::ofstream(config / ".kespgeometry") << "OvrMain_0=10\nOvrMain_1=120\nOvrMain_3=77\nKmList_0=90\n";
    VKespMainFrame& window = Open();
    VKespOvrList* main = window.GetOvrList(VKespMainFrame::IdOvrMain);
    const int builtIn3 = VKespOvrList(&window, wxID_ANY).GetColumnWidth(3);
    EXPECT_EQ(main->GetColumnWidth(0), 25) << "at least 25";
    EXPECT_EQ(main->GetColumnWidth(1), 120);
    EXPECT_EQ(main->GetColumnWidth(3), builtIn3) << "the missing column 2 ends the restore";
    EXPECT_EQ(window.GetKmList()->GetColumnWidth(0), 90);
    main->SetColumnWidth(2, 140);
    const int width = window.GetSize().GetWidth();

    frame->Destroy();
    PumpEvents();
    frame = nullptr;
    std::ifstream in(config / ".kespgeometry");
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(saved.find("OvrMain_0=25"), std::string::npos) << saved;
    EXPECT_NE(saved.find("OvrMain_2=140"), std::string::npos) << saved;
    EXPECT_NE(saved.find("AprObjs_0="), std::string::npos) << saved;

    // The window's size goes back into the settings at exit.
    const VKespConfig reread(std::make_shared<VFileConfig>(platform::ToWide(config / ".realtime")));
    EXPECT_FALSE(reread.Maximized.value);
    EXPECT_EQ(reread.WindowWidth.value, width);
}

TEST_F(MainFrame, SpeedRestrictionNoticesAreNumberedAcrossTheRunAndWrittenIntoFoldersMadeForThem)
{
    VKespMainFrame& window = Open();
    const fs::path root = Profile() / "notices";
    ASSERT_TRUE(VExportOptions::Instance().GetVar(L"REALTIME_LOCAL_DIRECTORY").SetValue(platform::ToWide(root)));
    VRideInfoRecord position;
    position.dirCode = L"12345";
    position.wayName = L"1";
    const auto overstep = boost::make_shared<RestrictingOverstep>();
    EXPECT_EQ(window.GetNoticeCount(), 0);
    window.WriteRestrictionNotice(position, overstep);
    window.WriteRestrictionNotice(position, overstep);
    EXPECT_EQ(window.GetNoticeCount(), 2);
    for (const char8_t* copy : {u8"Для FTP", u8"Для WEB-службы"})
    {
        const fs::path folder = root / fs::path(u8"Ограничения (XML)") / fs::path(copy);
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
            << "the second notice of the same place and second does not replace the first";
    }
    // The notices wait in the speed-limit export window, which F8 shows.
    EXPECT_EQ(window.GetLimExportDialog()->GetList()->GetItemCount(), 2);
    EXPECT_FALSE(window.GetLimExportDialog()->IsShown());
    wxCommandEvent f8(wxEVT_MENU, VKespMainFrame::IdLimExport);
    window.ProcessWindowEvent(f8);
    EXPECT_TRUE(window.GetLimExportDialog()->IsShown());
    VExportOptions::Instance().GetVar(L"REALTIME_LOCAL_DIRECTORY").SetValue(L"");
}

TEST_F(MainFrame, ARideRunsFromItsSourceToAWrittenRideFileWithItsResultsListed)
{
    struct Case
    {
        const char* name;
        std::int32_t kind;
    };
    for (const Case& c : {Case{"loopback measuring computer", SourceNetwork}, Case{"measurement file", SourceInmFast}})
    {
        SCOPED_TRACE(c.name);
        VKespMainFrame& window = Open();
        VLogCapture log;
        std::unique_ptr<VTestMeasuringComputer> computer;
        auto description = Describe(c.kind);
        if (c.kind == SourceNetwork)
        {
            computer = std::make_unique<VTestMeasuringComputer>(Frames(), std::vector<VSessionPlan>{}, 0);
            description->settings.Sensor.value = L"127.0.0.1";
            description->settings.SensorPort.value = computer->Port();
        }
        else
        {
            const fs::path inm = Profile() / "ride.inm";
            WriteInmFile(inm, Frames());
            description->source.file = VFileName(platform::ToWide(inm));
            ASSERT_TRUE(DescribeInmSource(description->source));
        }
        // Every question is answered yes: go on with the passport, stop, save.
        VModalDialogRecorder recorder(wxID_YES);
        ASSERT_TRUE(window.PrepareRide(description));
        EXPECT_TRUE(window.IsRideActive());
        EXPECT_TRUE(window.GetMenuBar()->IsEnabled(VKespMainFrame::IdStopRide));
        EXPECT_FALSE(window.GetMenuBar()->IsEnabled(VKespMainFrame::IdExit));
        EXPECT_EQ(window.GetMenuBar()->IsEnabled(VKespMainFrame::IdPause), c.kind != SourceNetwork);
        // No option set changes under a running ride from its editors.
        const int optionEditors[] = {VKespMainFrame::IdProgramSettings, VKespMainFrame::IdDetectOptions,
                                     VKespMainFrame::IdCalcOptions, VKespMainFrame::IdExportOptions};
        for (int id : optionEditors)
            EXPECT_FALSE(window.GetMenuBar()->IsEnabled(id)) << id;

        // The window follows the ride on its own timer.
        ASSERT_TRUE(WaitFor([&] { return window.GetRideControl().distance.Get() > 500 || !window.IsRideActive(); }));
        if (c.kind == SourceNetwork)
        {
            // The status fields follow on the window's next timer tick, which a loaded machine may hold back.
            EXPECT_TRUE(
                WaitFor([&] { return Status(3).starts_with(L"Пройдено: ") && Status(2).starts_with(L"Сеть "); }))
                << wxString(Status(3)) << " / " << wxString(Status(2));
            const wxImage shot = CaptureWindow(window, CapturePath("kesp-main-window-ride.png"));
            ASSERT_TRUE(shot.IsOk());
            EXPECT_GT(CountPixelsNear(shot, window.GetBackgroundColour(), 40), shot.GetWidth() * 5)
                << "the window's own background shows";

            // Closing during a ride keeps the window open.
            window.Close(true);
            PumpEvents();
            EXPECT_TRUE(window.IsShown());
            ASSERT_TRUE(WaitFor([&] { return computer->FramesSent() == RideFrameCount; }));
            wxCommandEvent stop(wxEVT_MENU, VKespMainFrame::IdStopRide);
            window.ProcessWindowEvent(stop);
        }
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        EXPECT_EQ(Status(0), L"Останов");
        for (int id : optionEditors)
            EXPECT_TRUE(window.GetMenuBar()->IsEnabled(id)) << id;

        std::vector<std::wstring> asked;
        for (const VShownDialog& dialog : recorder.GetDialogs())
            asked.push_back(dialog.message.ToStdWstring());
        EXPECT_NE(std::find(asked.begin(), asked.end(), L"Сохранить результаты измерений?"), asked.end());
        if (c.kind == SourceNetwork)
        {
            EXPECT_NE(
                std::find(asked.begin(), asked.end(), L"Перед выходом из программы необходимо остановить поездку"),
                asked.end());
            EXPECT_NE(std::find(asked.begin(), asked.end(), L"Остановить поездку?"), asked.end());
        }
        EXPECT_TRUE(log.HasStart(L"Записан файл: "));
        EXPECT_FALSE(RideFiles().empty());
        EXPECT_GT(ResultRows(window), 0U) << "kilometres and oversteps were listed as they arrived";
        EXPECT_TRUE(window.GetRideControl().GetDirectory().ListTempSections(false).empty());

        frame->Destroy();
        PumpEvents();
        frame = nullptr;
        for (const fs::path& file : RideFiles())
            fs::remove(file);
    }
}

// The express estimate has no degrees: under the default indication setting its widening and its rail gap are
// listed all the same, each in its own express list.
TEST_F(MainFrame, TheExpressOverstepsOfARideAreListedUnderTheDefaultSettings)
{
    ride.AddDefect({PRM_WIDTH, 500, 40, 30});
    ride.AddDefect({PRM_ZAZOR_LEFT, 300, 1, 33});
    VKespMainFrame& window = Open();
    ASSERT_EQ(GetKespConfig().IndicateOvrs.value, 0);
    VModalDialogRecorder recorder(wxID_YES);
    ASSERT_TRUE(window.PrepareRide(FileRide("express.inm", RideFrameCount)));
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    const auto types = [&](int id)
    {
        std::set<int> found;
        const VKespOvrList& list = *window.GetOvrList(id);
        for (long row = 0; row < list.GetItemCount(); ++row)
            if (const VBasicOverstepPtr overstep = list.GetOverstep(row))
                found.insert(overstep->GetTypeCode());
        return found;
    };
    EXPECT_TRUE(types(VKespMainFrame::IdOvrExpress).contains(1)) << "the widening";
    EXPECT_TRUE(types(VKespMainFrame::IdOvrExpressAdd).contains(21)) << "the gap of the left rail";
    RemoveRideFiles();
}

TEST_F(MainFrame, TheGeometrySheetsOfARideReachTheWindowsPrintQueue)
{
    VKespMainFrame& window = Open();
    VLogCapture log;
    auto description = Describe(SourceInmFast);
    const fs::path inm = Profile() / "printed.inm";
    WriteInmFile(inm, Frames());
    description->source.file = VFileName(platform::ToWide(inm));
    ASSERT_TRUE(DescribeInmSource(description->source));
    GetKespConfig().PrintingGeometry.value = true;
    VModalDialogRecorder recorder(wxID_YES);
    ASSERT_TRUE(window.PrepareRide(description));
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    GetKespConfig().PrintingGeometry.value = false;
    // The test display has no printer: each sheet the queue took says so in the log, and the ride ends as usual.
    EXPECT_TRUE(WaitFor([&] { return log.Has(LogLevelError, L"Ошибка печати"); }, 10s));
    EXPECT_EQ(window.GetPrintQueue().GetWaitingCount(), 0u);
    EXPECT_TRUE(log.HasStart(L"Записан файл: "));
    for (const fs::path& file : RideFiles())
        fs::remove(file);
}

TEST_F(MainFrame, ASectionThatAnotherFollowsGetsItsExitMarkBeforeItsEndOrAtItWithAnImmediateChange)
{
    VKespMainFrame& window = Open();
    struct Case
    {
        bool immediate;
        double before; // metres before the section's end
        const wchar_t* logged;
    };
    for (const Case& c :
         {Case{false, 1000, L"Добавили точку предупреждения о съезде "}, Case{true, 0, L"Добавили точку съезда "}})
    {
        SCOPED_TRACE(c.immediate);
        auto description = Describe(SourceInmFast);
        description->settings.ImmediateChroute.value = c.immediate;
        // The way from km 2 to km 5, then on from km 5 to km 11.
        VRideSection next = description->route.front();
        next.start = std::make_shared<VWayPoint>(*next.start);
        next.start->position = VWayCoord(5, 0);
        description->route.front().end = std::make_shared<VWayPoint>(*next.end);
        description->route.front().end->position = VWayCoord(5, 0);
        description->route.push_back(next);
        const fs::path inm = Profile() / "two-sections.inm";
        WriteInmFile(inm, RideFrames(ride, 0, 400, 9));
        description->source.file = VFileName(platform::ToWide(inm));
        ASSERT_TRUE(DescribeInmSource(description->source));
        VLogCapture log;
        VModalDialogRecorder recorder(wxID_YES);
        ASSERT_TRUE(window.PrepareRide(description));
        const VAprinfo& first = *description->route.front().aprinfo;
        const double mark = first.GetAbsCoord(VWayCoord(5, 0)) - c.before;
        EXPECT_EQ(first.GetChrouteAt(mark - 1), 1);
        EXPECT_EQ(first.GetChrouteAt(mark + 1), -1);
        EXPECT_TRUE(log.Has(LogLevelInfo, c.logged + FixedText(mark, 2)));
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        for (const fs::path& file : RideFiles())
            fs::remove(file);
    }
}

TEST_F(MainFrame, TheEndAskedByTheSystemStopsTheRideWritesItsFileWithoutAQuestionAndClosesTheWindow)
{
    VKespMainFrame& window = Open();
    VLogCapture log;
    VTestMeasuringComputer computer(Frames(), std::vector<VSessionPlan>{}, 0);
    auto description = Describe(SourceNetwork);
    description->settings.Sensor.value = L"127.0.0.1";
    description->settings.SensorPort.value = computer.Port();
    VModalDialogRecorder recorder(wxID_YES);
    ASSERT_TRUE(window.PrepareRide(description));
    ASSERT_TRUE(WaitFor([&] { return window.GetRideControl().distance.Get() > 500; }));
    const std::size_t asked = recorder.GetDialogs().size();
    const wxWeakRef<VKespMainFrame> watched(&window);
    window.Terminate();
    EXPECT_EQ(recorder.GetDialogs().size(), asked) << "nothing is asked";
    EXPECT_TRUE(log.HasStart(L"Записан файл: "));
    EXPECT_FALSE(RideFiles().empty());
    EXPECT_TRUE(window.GetRideControl().GetDirectory().ListTempSections(false).empty());
    PumpEvents();
    EXPECT_FALSE(watched) << "the window is gone";
    frame = nullptr;
    for (const fs::path& file : RideFiles())
        fs::remove(file);
}

TEST_F(MainFrame, ASectionWithoutSpeedsByOrderIsReportedToTheControlSourceOfAJsonRide)
{
    VKespMainFrame& window = Open();
    ASSERT_TRUE(broadcasts.Receive(10s).has_value()) << "the start report";
    const auto execute = [&](const char* sql)
    {
        VIBTransaction transaction;
        window.GetDatabase().StartTransaction(transaction);
        window.GetDatabase().ExecuteSql(transaction, sql);
        window.GetDatabase().Commit(transaction);
    };
    // The passport of this process's database loses its speeds from km 6 on.
    execute("DELETE FROM apr_speed WHERE start_km = 6");
    auto description = Describe(SourceInmFast);
    description->importFormat = L"json";
    const fs::path inm = Profile() / "json.inm";
    WriteInmFile(inm, RideFrames(ride, 0, 400, 9));
    description->source.file = VFileName(platform::ToWide(inm));
    ASSERT_TRUE(DescribeInmSource(description->source));
    VModalDialogRecorder recorder(wxID_YES);
    ASSERT_TRUE(window.PrepareRide(description));
    std::string report;
    while (report.empty())
    {
        const auto datagram = broadcasts.Receive(10s);
        if (!datagram)
            break;
        const std::string text(datagram->begin(), datagram->end());
        if (text.find("Отсутствуют скорости по приказу на участк") != std::string::npos)
            report = text;
    }
    EXPECT_NE(report.find("\"code\": \"-1\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"system\": \"1\", \"siteid\""), std::string::npos) << report;
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    execute("INSERT INTO apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
            "VALUES (1, 6, 0, 12, 500, 120, 80, 80)");
    for (const fs::path& file : RideFiles())
        fs::remove(file);
}

TEST_F(MainFrame, AControlPacketReachesTheWindowThroughTheReceiver)
{
    VKespMainFrame& window = Open();
    VLogCapture log;
    ASSERT_NE(window.GetControlPort(), 0);
    boost::asio::io_context io;
    boost::asio::ip::udp::socket socket(io, boost::asio::ip::udp::v4());
    const std::string packet = R"({"common": {"guid": "G-42", "regStatus": "0"}, "ombrik": {}})";
    socket.send_to(boost::asio::buffer(packet),
                   boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), window.GetControlPort()));
    ASSERT_TRUE(WaitFor([&] { return log.Has(LogLevelDebug, L"GUID: G-42"); }, 10s));
    EXPECT_EQ(Status(0), L"Останов") << "a stop without a ride leaves the window stopped";
    EXPECT_TRUE(window.GetDatabase().IsConnected()) << "the stop reconnects the current database";
}

TEST_F(MainFrame, ARefusedControlPacketChangesNoOptionAndATakenOneSetsThem)
{
    VKespMainFrame& window = Open();
    VLogCapture log;
    VDetectOptions& options = VDetectOptions::Instance();
    const std::wstring before = options.GetVar(L"INSTRUCTION").GetValue();
    ASSERT_NE(before, L"ЦП-617");
    // Without its route the start is refused.
    window.HandleControlPacket(LR"({"common": {"guid": "G-1", "regStatus": "1"}, "ombrik": {"Instr": "0"}})");
    EXPECT_TRUE(log.Has(LogLevelError, L"Недостаточно данных для старта поездки"));
    EXPECT_EQ(options.GetVar(L"INSTRUCTION").GetValue(), before);
    // A stop of the control source is taken, with its instruction.
    window.HandleControlPacket(L"<registrationStart><direction>12345</direction><putNumber>1</putNumber>"
                               L"<startCOORD_KM>2</startCOORD_KM><startType>0</startType><kmChange>1</kmChange>"
                               L"<Inst_num>2</Inst_num><RegStart>0</RegStart><seansID>S-1</seansID>"
                               L"<seansFragID>F-1</seansFragID></registrationStart>");
    EXPECT_EQ(Status(0), L"Останов");
    EXPECT_EQ(options.GetVar(L"INSTRUCTION").GetValue(), L"ЦП-617");
    options.GetVar(L"INSTRUCTION").SetValue(before);
}

// An automatic start connects to its database before any progress call: the choice's window is up while a server that
// takes the connection and does not answer holds the connect, and goes with the choice. The server's queue is closed
// once the window is seen, which refuses the connect waiting in it.
TEST_F(MainFrame, AnAutomaticStartShowsItsChoiceOfDatabaseWhileAConnectWaits)
{
    const VProgressShowDelay shipped(VProgressWindow::ShippedShowDelay);
    VKespMainFrame& window = Open();
    std::optional<VLoopbackListener> silent(std::in_place);
    VKespConfig& settings = GetKespConfig();
    const std::wstring before = settings.Database.value;
    settings.Database.value = L"Молчащая;127.0.0.1/" + std::to_wstring(silent->Port()) + L";/молчащая.fdb;" +
                              platform::ToWide(rides) + L";7;7";
    bool shown = false;
    VTestThread watcher(
        [&]
        {
            shown = WaitFor([] { return ShowsWindowTitled(::getpid(), "Выбор базы данных"); }, 30s);
            silent.reset();
        },
        "the watcher of the choice's window");
    // The server refuses once its queue is closed: the start ends with the error of a server not found, which the
    // program's event loop tells.
    EXPECT_THROW(
        window.HandleControlPacket(L"<registrationStart><direction>12345</direction><putNumber>1</putNumber>"
                                   L"<startCOORD_KM>2</startCOORD_KM><startType>0</startType><kmChange>1</kmChange>"
                                   L"<Inst_num>2</Inst_num><RegStart>1</RegStart><seansID>S-1</seansID>"
                                   L"<seansFragID>F-1</seansFragID></registrationStart>"),
        VException);
    watcher.Join();
    settings.Database.value = before;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(WaitFor(
        []
        {
            PumpEvents();
            return !ShowsWindowTitled(::getpid(), "Выбор базы данных");
        }));
    EXPECT_FALSE(window.IsRideActive());
}

TEST_F(MainFrame, F2StartsARideFromTheStartRideDialogThatRunsToItsRideFile)
{
    // As in the program: the ride's preparation ends before its progress window is due, and nothing of the ride it
    // started (the timer that ends a fast file's ride) runs at that window's end, before the preparation returns.
    const VProgressShowDelay shipped(VProgressWindow::ShippedShowDelay);
    VKespMainFrame& window = Open();
    // The watcher of the config folder, as the main loop makes it; the dialog's save of the settings file must
    // not undo the instruction chosen in it.
    wxGUIEventLoop loop;
    const wxEventLoopActivator active(&loop);
    window.CreateFileWatcher();
    VDetectOptions& options = VDetectOptions::Instance();
    const std::wstring instruction = options.GetVar(L"INSTRUCTION").GetValue();
    ASSERT_NE(instruction, L"ЦП-617");
    options.Save(platform::ToWide(config / ".detectoptions"));
    const fs::path inm = Profile() / "dialog.inm";
    WriteInmFile(inm, Frames());
    // The coordinate of the measuring computer: the dialog needs no start point.
    GetKespConfig().SensorCoord.value = true;
    bool driven = false;
    VModalDialogRecorder recorder(
        [&](wxDialog* shown)
        {
            auto* dialog = dynamic_cast<VKespStartRideDialog*>(shown);
            if (dialog == nullptr)
                return int(wxID_YES);
            dialog->CallAfter(
                [&, dialog]
                {
                    wxTreeCtrl* tree = dialog->GetMainTree();
                    wxTreeItemIdValue cookie;
                    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
                         item = tree->GetNextChild(tree->GetRootItem(), cookie))
                        if (tree->GetItemText(item).StartsWith("12345-1"))
                            tree->SelectItem(item);
                    wxRadioBox* source = dialog->GetSourceBox();
                    source->SetSelection(SourceInmFast);
                    wxCommandEvent chosen(wxEVT_RADIOBOX, source->GetId());
                    chosen.SetInt(SourceInmFast);
                    chosen.SetEventObject(source);
                    source->HandleWindowEvent(chosen);
                    dialog->ChooseInmFile(platform::ToWide(inm));
                    auto* box = dynamic_cast<wxRadioBox*>(wxWindow::FindWindowByLabel(" Инструкция ", dialog));
                    if (box == nullptr)
                        return;
                    box->SetSelection(box->FindString(wxString(L"ЦП-617")));
                    driven = true;
                    dialog_test::Press(dialog->GetButton(wxID_OK));
                });
            return int(wxID_NONE);
        });
    VLogCapture log;
    wxCommandEvent start(wxEVT_MENU, VKespMainFrame::IdStartRide);
    window.ProcessWindowEvent(start);
    ASSERT_TRUE(driven);
    ASSERT_TRUE(window.IsRideActive()) << testing::PrintToString(log.Texts(LogLevelError));
    EXPECT_EQ(window.GetRideDescr()->sourceKind, SourceInmFast);
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    EXPECT_EQ(Status(0), L"Останов");
    EXPECT_TRUE(log.HasStart(L"Записан файл: "));
    // The file's own coordinates lie before the way's kilometres, so this ride lists nothing; the rows of a ride on
    // the way are checked above.
    EXPECT_FALSE(RideFiles().empty());
    GetKespConfig().SensorCoord.value = false;
    EXPECT_EQ(options.GetVar(L"INSTRUCTION").GetValue(), L"ЦП-617") << "no reload undid the dialog's choice";
    for (const fs::path& file : RideFiles())
    {
        VDataSet written;
        ASSERT_TRUE(written.Open(platform::ToWide(file), VFileOpenMode::Read));
        ASSERT_TRUE(written.Load(PRM_OPTIONS));
        EXPECT_NE(written.GetOptionsText().text.find(L"ЦП-617"), std::wstring::npos);
    }
    options.GetVar(L"INSTRUCTION").SetValue(instruction);
    fs::remove(config / ".detectoptions");
}

TEST_F(MainFrame, APassportThatDoesNotLoadIsToldAndTheOperatorChooses)
{
    VKespMainFrame& window = Open();
    struct Case
    {
        int answer;
        bool started;
    };
    for (const Case& c : {Case{wxID_NO, false}, Case{wxID_YES, true}})
    {
        SCOPED_TRACE(c.answer);
        auto description = Describe(SourceInmFast);
        description->route.front().dirWay->directionCode = L"99999";
        const fs::path inm = Profile() / "unknown-way.inm";
        WriteInmFile(inm, RideFrames(ride, 0, 400, 9));
        description->source.file = VFileName(platform::ToWide(inm));
        ASSERT_TRUE(DescribeInmSource(description->source));
        VModalDialogRecorder recorder(c.answer);
        VLogCapture log;
        const std::vector<fs::path> before = RideFiles();
        EXPECT_EQ(window.PrepareRide(description), c.started);
        ASSERT_FALSE(recorder.GetDialogs().empty());
        EXPECT_EQ(recorder.GetDialogs().front().title, wxString(L"Внимание!"));
        if (!c.started)
        {
            EXPECT_FALSE(window.IsRideActive());
            EXPECT_EQ(Status(0), L"Поездка отменена (неполные данные)");
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        // What the operator went on with is recorded: a ride file of the way chosen in the route, which every
        // reader opens, and no section left to be written again at the next stop.
        EXPECT_TRUE(log.HasStart(L"Записан файл: ")) << testing::PrintToString(log.Texts(LogLevelError));
        EXPECT_TRUE(window.GetRideControl().GetDirectory().ListTempSections(false).empty());
        std::vector<fs::path> files;
        for (const fs::path& file : RideFiles())
            if (std::find(before.begin(), before.end(), file) == before.end())
                files.push_back(file);
        ASSERT_EQ(files.size(), 1u);
        VDataSet written;
        ASSERT_TRUE(written.Open(platform::ToWide(files.front()), VFileOpenMode::Read))
            << WStringToUtf8(written.GetLastError());
        EXPECT_EQ(written.GetDirectionCodeText(), L"99999");
        EXPECT_EQ(written.GetWayName(), L"1");
        ASSERT_TRUE(written.Load(PRM_ABS_COORD));
        EXPECT_GT(written.GetAbsCoord().GetCount(), 0u);
        RemoveRideFiles();
    }
}

TEST_F(MainFrame, ASectionKeptByAFailedWriteNeitherShiftsNorBreaksTheNextRide)
{
    VKespMainFrame& window = Open();
    VLogCapture log;
    const VRideDirectory& directory = window.GetRideControl().GetDirectory();
    // The first ride's file can go neither into its folder (a file stands in its way) nor into the fallback folder,
    // which turns into a file while the operator is asked.
    const fs::path blocked = Profile() / "blocked";
    std::ofstream(blocked) << "not a folder";
    fs::path notices;
    {
        auto first = FileRide("kept.inm", 400);
        first->route.front().database.ridesFolder = platform::ToWide(blocked / "rides");
        VModalDialogRecorder recorder(
            [&](wxDialog* dialog)
            {
                if (dialog->GetLabel() == L"ВОПРОС" && notices.empty())
                {
                    notices = platform::ToPath(window.GetNoticeFolder());
                    fs::remove_all(notices);
                    std::ofstream(notices) << "not a folder";
                }
                return int(wxID_YES);
            });
        ASSERT_TRUE(window.PrepareRide(first));
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    }
    EXPECT_TRUE(log.HasStart(L"Сбой при записи файла: "));
    ASSERT_EQ(directory.ListTempSections(true), (std::vector<std::uint64_t>{0})) << "the measured data stay";
    fs::remove(notices);

    // The second ride's section takes the next free folder; it is still the first section of its route.
    log.Reset();
    VModalDialogRecorder recorder(wxID_YES);
    ASSERT_TRUE(window.PrepareRide(FileRide("after-kept.inm", 400)));
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    EXPECT_EQ(Status(0), L"Останов") << "the reset ran to its end";
    EXPECT_TRUE(window.GetMenuBar()->IsEnabled(VKespMainFrame::IdStartRide));
    EXPECT_EQ(RideFiles().size(), 1u) << "the second ride's file in its own database's folder";
    EXPECT_TRUE(log.HasStart(L"Записан файл: "));
    for (const VShownDialog& dialog : recorder.GetDialogs())
        EXPECT_NE(dialog.title, wxString(L"Ошибка")) << dialog.message;
    EXPECT_TRUE(directory.ListTempSections(false).empty()) << "the kept section was written too, into the fallback";
    RemoveRideFiles();
}

// A section that names no way, as a former release left it for a way that its passport database did not know, can
// never be written: the first stop of the run tells it with its reason, the later ones leave it out, and its data stay.
TEST_F(MainFrame, ASectionThatNamesNoWayIsToldAtTheFirstStopOfTheRunAndKept)
{
    VKespMainFrame& window = Open();
    const VRideDirectory& directory = window.GetRideControl().GetDirectory();
    {
        VTempStorage storage(directory);
        storage.OpenSection(VAprinfo(), VSectionOpening());
        storage.WriteFrame(VKespParameter());
    }
    ASSERT_EQ(directory.ListTempSections(true).size(), 1u);
    const std::uint64_t wayless = directory.ListTempSections(true).front();
    const auto toldWayless = [](const VModalDialogRecorder& recorder)
    {
        return std::count_if(recorder.GetDialogs().begin(), recorder.GetDialogs().end(),
                             [](const VShownDialog& dialog)
                             { return dialog.message.Contains(L"Для участка не указаны направление и путь"); });
    };
    for (const char* ride : {"first.inm", "second.inm"})
    {
        SCOPED_TRACE(ride);
        VModalDialogRecorder recorder(wxID_YES);
        ASSERT_TRUE(window.PrepareRide(FileRide(ride, 400)));
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        EXPECT_EQ(toldWayless(recorder), std::string(ride) == "first.inm" ? 1 : 0);
        EXPECT_EQ(RideFiles().size(), 1u) << "the ride's own file";
        EXPECT_EQ(directory.ListTempSections(true), std::vector<std::uint64_t>{wayless}) << "its data stay";
        RemoveRideFiles();
    }
}

// A section that names no way and holds no frame is removed once told: a section of a later ride that takes its number
// is written at its stop like any other.
TEST_F(MainFrame, ASectionOfALaterRideThatTakesTheNumberOfARemovedWaylessSectionIsWritten)
{
    VKespMainFrame& window = Open();
    const VRideDirectory& directory = window.GetRideControl().GetDirectory();
    {
        VTempStorage storage(directory);
        storage.OpenSection(VAprinfo(), VSectionOpening());
    }
    ASSERT_EQ(directory.ListTempSections(true).size(), 1u);
    for (const char* ride : {"first.inm", "second.inm"})
    {
        SCOPED_TRACE(ride);
        VModalDialogRecorder recorder(wxID_YES);
        ASSERT_TRUE(window.PrepareRide(FileRide(ride, 400)));
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        EXPECT_EQ(RideFiles().size(), 1u) << "the ride's own file";
        EXPECT_EQ(directory.ListTempSections(false), std::vector<std::uint64_t>{}) << "nothing left unwritten";
        RemoveRideFiles();
    }
}

// A section that names no way, told at the first stop of the run, is no part of the question of a later stop: the
// operator's No to the ride of that stop removes that ride's data only, and the next ride is written.
TEST_F(MainFrame, ASectionThatNamesNoWayOutlivesTheDeclinedSaveOfALaterRide)
{
    VKespMainFrame& window = Open();
    const VRideDirectory& directory = window.GetRideControl().GetDirectory();
    {
        VTempStorage storage(directory);
        storage.OpenSection(VAprinfo(), VSectionOpening());
        storage.WriteFrame(VKespParameter());
    }
    const std::vector<std::uint64_t> wayless = directory.ListTempSections(true);
    ASSERT_EQ(wayless.size(), 1u);
    for (const auto& [ride, answer, files] :
         {std::tuple{"first.inm", wxID_YES, 1u}, std::tuple{"second.inm", wxID_NO, 0u},
          std::tuple{"third.inm", wxID_YES, 1u}})
    {
        SCOPED_TRACE(ride);
        VModalDialogRecorder recorder(answer);
        ASSERT_TRUE(window.PrepareRide(FileRide(ride, 400)));
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        EXPECT_EQ(RideFiles().size(), files);
        EXPECT_EQ(directory.ListTempSections(false), wayless) << "its data stay, and only they";
        RemoveRideFiles();
    }
}

TEST_F(MainFrame, ARideStoppedBeforeItsFirstFrameSaysSoAndLeavesNoFolder)
{
    VKespMainFrame& window = Open();
    // A measuring computer that sends nothing: the ride waits for its first frame until it is stopped.
    VTestMeasuringComputer computer({}, std::vector<VSessionPlan>{}, 0);
    auto description = Describe(SourceNetwork);
    description->settings.Sensor.value = L"127.0.0.1";
    description->settings.SensorPort.value = computer.Port();
    VModalDialogRecorder recorder(wxID_YES);
    ASSERT_TRUE(window.PrepareRide(description));
    wxCommandEvent stop(wxEVT_MENU, VKespMainFrame::IdStopRide);
    window.ProcessWindowEvent(stop);
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    bool told = false;
    for (const VShownDialog& dialog : recorder.GetDialogs())
        told = told || dialog.message.Contains(L"Отсутствует абсолютная координата");
    EXPECT_TRUE(told);
    EXPECT_TRUE(window.GetRideControl().GetDirectory().ListTempSections(false).empty());
}

TEST_F(MainFrame, ATickThatFailsShowsItsErrorOnceHandlesTheOtherMessagesAndKeepsTheTimer)
{
    // An overstep that cannot tell its group, as a faulty detector could leave it.
    class BrokenOverstep : public RestrictingOverstep
    {
    public:
        int GetGroup() const override { throw std::runtime_error("группа отступления неизвестна"); }
    };
    VKespMainFrame& window = Open();
    VTestMeasuringComputer computer(Frames(), std::vector<VSessionPlan>{}, 200);
    auto description = Describe(SourceNetwork);
    description->settings.Sensor.value = L"127.0.0.1";
    description->settings.SensorPort.value = computer.Port();
    VLogCapture log;
    VModalDialogRecorder recorder(wxID_YES);
    ASSERT_TRUE(window.PrepareRide(description));
    VKespRideControl& control = window.GetRideControl();
    const int gaps = window.GetZazorList()->GetItemCount();
    const auto post = [&](const VKespMessageData& message)
    { control.messages.Modify([&](std::deque<VKespMessageData>& messages) { messages.push_back(message); }); };
    VKespMessageData gap;
    gap.kind = MESSAGE_RAIL_GAP;
    gap.gapSide = -1;
    gap.gapWidth = 12;
    post(VKespMessageData::OfOverstep(boost::make_shared<BrokenOverstep>()));
    post(VKespMessageData::OfOverstep(boost::make_shared<BrokenOverstep>()));
    post(gap);
    ASSERT_TRUE(WaitFor([&] { return window.GetZazorList()->GetItemCount() == gaps + 1; }, 20s))
        << "the message after the failed ones" << testing::PrintToString(log.Texts(LogLevelError));
    std::size_t boxes = 0;
    for (const VShownDialog& dialog : recorder.GetDialogs())
        boxes += dialog.message.Contains(L"группа отступления неизвестна") ? 1 : 0;
    EXPECT_EQ(boxes, 1u) << "one box for the tick";
    // The timer runs on: a later message is handled by a later tick.
    gap.gapAbsCoord += 5000;
    post(gap);
    EXPECT_TRUE(WaitFor([&] { return window.GetZazorList()->GetItemCount() == gaps + 2; }, 20s));
    wxCommandEvent stop(wxEVT_MENU, VKespMainFrame::IdStopRide);
    window.ProcessWindowEvent(stop);
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    RemoveRideFiles();
}
