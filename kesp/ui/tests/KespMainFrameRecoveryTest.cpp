// The main window of the on-board program after a crash or a cut evaluation: the start writes the sections a
// crashed run left and evaluates the recovered ride, and a first start on the first-run database.

#include "baselib/platform/tests/FreshProcess.h"
#include "calclib/correction/UnevaluatedRides.h"
#include "kesp/ui/tests/MainFrameFixture.h"
#include "uilib/common/tests/VProgressShowDelay.h"
#include "uilib/program/tests/VRequestedEnd.h"

#include <wx/stattext.h>

TEST_F(MainFrame, AStartAfterACrashWritesTheSectionsTheCrashedRunLeft)
{
    // The run that crashed: a process that is gone, whose section folder is what a running ride leaves behind.
    const pid_t crashed = EndedRun();
    ASSERT_GT(crashed, 0);
    const VRideDirectory leftover(VRideDirectory::PrivateRoot(), static_cast<std::uint32_t>(crashed));
    {
        VKespMainFrame& window = Open();
        VTestMeasuringComputer computer(Frames(), std::vector<VSessionPlan>{}, 0);
        auto description = Describe(SourceNetwork);
        description->settings.Sensor.value = L"127.0.0.1";
        description->settings.SensorPort.value = computer.Port();
        VModalDialogRecorder recorder(wxID_NO);
        ASSERT_TRUE(window.PrepareRide(description));
        const VRideDirectory& directory = window.GetRideControl().GetDirectory();
        ASSERT_TRUE(WaitFor([&] { return computer.FramesSent() == RideFrameCount && directory.HasFrames(0); }));
        fs::copy(directory.TempSectionFolder(0), leftover.TempSectionFolder(0), fs::copy_options::recursive);
        wxCommandEvent stop(wxEVT_MENU, VKespMainFrame::IdStopRide);
        window.ProcessWindowEvent(stop);
        window.GetRideControl().RequestStop();
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        frame->Destroy();
        PumpEvents();
        frame = nullptr;
    }
    ASSERT_TRUE(RideFiles().empty()) << "the ride itself was not saved";
    ASSERT_FALSE(leftover.ListTempSections(false).empty());
    ASSERT_TRUE(leftover.ListTempSections(true).empty()) << "a crashed run finalizes nothing";

    // The question opens over the main window, which is shown by then.
    std::optional<bool> overTheShownWindow;
    VModalDialogRecorder recorder(
        [&](wxDialog* dialog)
        {
            if (!overTheShownWindow)
                overTheShownWindow = dialog->GetParent() != nullptr && dialog->GetParent()->IsShown();
            return wxID_YES;
        });
    Open();
    ASSERT_FALSE(recorder.GetDialogs().empty());
    EXPECT_TRUE(recorder.GetDialogs().front().message.StartsWith(L"Найдены данные поездки, не записанные"));
    EXPECT_EQ(recorder.GetDialogs().front().parent, frame);
    EXPECT_EQ(overTheShownWindow, true);
    EXPECT_EQ(RideFiles().size(), 1u) << "in the folder of the section's database";
    EXPECT_TRUE(leftover.ListTempSections(false).empty());
    RemoveRideFiles();
}

// A run killed mid-ride leaves its section unfinished: the next start writes its ride file and gives it what a
// finished ride gets, its oversteps in the file and its tables, result pages and sheets, evaluated from the frames
// the file holds; they equal those of a re-decoding of the recovered file.
TEST_F(MainFrame, AStartAfterACrashGivesTheRecoveredRideTheResultsOfAFinishedRide)
{
    // Widened gauge, so that the ride has oversteps.
    ride.AddDefect({PRM_WIDTH, 60, 20, 10});
    ride.AddDefect({PRM_WIDTH, 500, 40, 14});
    ASSERT_NO_FATAL_FAILURE(LeaveSectionOfAKilledRun());
    ASSERT_TRUE(RideFiles().empty());
    const std::set<fs::path> beforeStart = Spooled();
    VModalDialogRecorder recorder(wxID_YES);
    Open();
    ASSERT_EQ(RideFiles().size(), 1u);
    const fs::path file = RideFiles().front();
    const std::vector<fs::path> recovered = Added(beforeStart, Spooled());

    ASSERT_NO_FATAL_FAILURE(ExpectTheResultsOfARedecoding(file, recovered));
    RemoveRideFiles();
}

// The program is asked to end (a signal) while the start evaluates the ride it recovered: the evaluation runs as an
// operation with its progress window, which takes the request as its cancel and is waited for. The ride file stays
// whole, as it was written, and a later re-decoding evaluates it; no document of the cut evaluation is left in the
// spooler folder; the window closes. The end is undone after the test, for the next test of the process.
TEST_F(MainFrame, TheEndOfTheProgramDuringTheRecoveredRidesEvaluationCancelsItAndLeavesTheFileWhole)
{
    // Its dialog hook before those of the recorders, which answer the boxes before it sees them.
    const VRequestedEnd end;
    // The request comes from the events of the shown window.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    VProgramTermination& termination = VProgramTermination::Instance();
    ride.AddDefect({PRM_WIDTH, 60, 20, 10});
    ASSERT_NO_FATAL_FAILURE(LeaveSectionOfAKilledRun());
    ASSERT_TRUE(RideFiles().empty());
    const std::set<fs::path> beforeStart = Spooled();
    // The request comes once the evaluation goes through the frames, from the events its progress window lets run.
    bool requested = false;
    wxTimer signal;
    signal.Bind(wxEVT_TIMER,
                [&](wxTimerEvent&)
                {
                    for (wxWindow* window : wxTopLevelWindows)
                        if (const auto* progress = dynamic_cast<VProgressWindow*>(window);
                            progress != nullptr && !requested &&
                            progress->GetTitle() == L"Расчёт восстановленной поездки" &&
                            progress->GetMessageLine(1)->GetLabel().StartsWith(L"Расшифровка"))
                        {
                            requested = true;
                            termination.Request();
                        }
                });
    signal.Start(5);
    VModalDialogRecorder recorder(wxID_YES);
    VKespMainFrame& window = Open();
    const wxWeakRef<VKespMainFrame> watched(&window);
    termination.WindowBuilt();
    ASSERT_TRUE(WaitFor([&] { return !watched; })) << "the window is gone";
    frame = nullptr;
    signal.Stop();
    EXPECT_TRUE(requested) << "asked to end inside the evaluation";
    ASSERT_EQ(RideFiles().size(), 1u);
    const fs::path file = RideFiles().front();
    // The window's own log, which it opened at its start.
    std::string logged;
    for (const auto& entry : fs::directory_iterator(platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName())))
        logged += ReadFileBytes(entry.path());
    EXPECT_NE(logged.find("Расчёт восстановленной поездки " + file.string() + " прерван"), std::string::npos)
        << "the evaluation took the end as its cancel";
    EXPECT_EQ(Added(beforeStart, Spooled()), std::vector<fs::path>{}) << "no document of the cut evaluation";

    // The file is whole and evaluable.
    std::vector<VBasicOverstepPtr> oversteps;
    std::vector<VKESPKmDataPtr> kms;
    std::vector<VPicture> images;
    std::wstring folder, imageFolder;
    VDataSet again;
    ASSERT_TRUE(again.Open(platform::ToWide(file), VFileOpenMode::Read));
    ASSERT_TRUE(again.Load(PRM_ABS_COORD)) << WStringToUtf8(again.GetLastError());
    EXPECT_GT(again.GetAbsCoord().GetCount(), 0u);
    EXPECT_TRUE(RedecodeRide(true, false, false, again, again.GetFileAprinfo(), nullptr, 0, UINT64_MAX, oversteps, kms,
                             images, folder, imageFolder, MakeSheetStageFactory()));
    EXPECT_FALSE(oversteps.empty());
    RemoveRideFiles();
}

// SIGTERM while the start evaluates the ride it recovered, before the evaluation has lasted long enough to show its
// progress window: no event runs then, and the evaluation takes the signal at its next progress step all the same,
// as its cancel. The program ends within seconds, the ride file stays whole and marked for the next start's
// evaluation, and no document of the cut evaluation is left.
TEST_F(MainFrame, ASignalBeforeTheRecoveredRidesEvaluationShowsItsWindowCancelsItAndEndsTheProgram)
{
    VRequestedEnd end;
    const VProgressShowDelay shipped(VProgressWindow::ShippedShowDelay);
    ride.AddDefect({PRM_WIDTH, 60, 20, 10});
    ASSERT_NO_FATAL_FAILURE(LeaveSectionOfAKilledRun());
    const std::set<fs::path> beforeStart = Spooled();
    VProgramTermination::Instance().Take({});
    // Sent before the start, it waits for the first events the program runs: the start's own, which ask nothing of
    // the event loop up to the evaluation.
    ASSERT_NO_FATAL_FAILURE(end.Signal());
    VModalDialogRecorder recorder(wxID_YES);
    const auto begun = std::chrono::steady_clock::now();
    VKespMainFrame& window = Open();
    const wxWeakRef<VKespMainFrame> watched(&window);
    VProgramTermination::Instance().WindowBuilt();
    ASSERT_TRUE(WaitFor([&] { return !watched; }, std::chrono::seconds(30))) << "the window is gone";
    frame = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
    ASSERT_EQ(RideFiles().size(), 1u);
    const fs::path file = RideFiles().front();
    std::string logged;
    for (const auto& entry : fs::directory_iterator(platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName())))
        logged += ReadFileBytes(entry.path());
    const std::size_t written = logged.find("Записан файл: " + file.string());
    const std::size_t signalled = logged.rfind("Завершение работы по сигналу 15");
    ASSERT_NE(written, std::string::npos) << logged;
    ASSERT_NE(signalled, std::string::npos) << logged;
    EXPECT_GT(signalled, written) << "the signal was taken once the evaluation had begun";
    EXPECT_NE(logged.find("Расчёт восстановленной поездки " + file.string() + " прерван", signalled),
              std::string::npos)
        << "the evaluation took the signal as its cancel";
    EXPECT_EQ(Added(beforeStart, Spooled()), std::vector<fs::path>{}) << "no document of the cut evaluation";
    const std::vector<std::wstring> marked = UnevaluatedRides(VRideDirectory::PrivateRoot());
    EXPECT_EQ(marked.size(), 1u) << "the next start evaluates it";
    VDataSet again;
    ASSERT_TRUE(again.Open(platform::ToWide(file), VFileOpenMode::Read));
    ASSERT_TRUE(again.Load(PRM_ABS_COORD)) << WStringToUtf8(again.GetLastError());
    EXPECT_GT(again.GetAbsCoord().GetCount(), 0u);
    for (const std::wstring& ride : marked)
        UnmarkUnevaluatedRide(VRideDirectory::PrivateRoot(), ride);
    RemoveRideFiles();
}

// The evaluation of a recovered ride cancelled (its progress window's cancel, which the program's end also is): the
// ride stays marked as not evaluated, and the next start evaluates it again without a question, with the results
// of a re-decoding of the file; the start after that has nothing left to evaluate.
TEST_F(MainFrame, AStartAfterACancelledRecoveredEvaluationEvaluatesTheRideAgain)
{
    // The cancel is pressed on the shown window.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    ride.AddDefect({PRM_WIDTH, 60, 20, 10});
    ride.AddDefect({PRM_WIDTH, 500, 40, 14});
    ASSERT_NO_FATAL_FAILURE(LeaveSectionOfAKilledRun());
    const std::set<fs::path> beforeStart = Spooled();
    // The cancel comes once the evaluation goes through the frames, from the events its progress window lets run.
    bool pressed = false;
    wxTimer cancel;
    cancel.Bind(wxEVT_TIMER,
                [&](wxTimerEvent&)
                {
                    for (wxWindow* window : wxTopLevelWindows)
                        if (auto* progress = dynamic_cast<VProgressWindow*>(window);
                            progress != nullptr && !pressed &&
                            progress->GetTitle() == L"Расчёт восстановленной поездки" &&
                            progress->GetMessageLine(1)->GetLabel().StartsWith(L"Расшифровка"))
                        {
                            pressed = true;
                            dialog_test::Press(progress->GetCancelButton());
                        }
                });
    cancel.Start(5);
    {
        VModalDialogRecorder recorder(wxID_YES);
        Open();
        cancel.Stop();
        ASSERT_TRUE(pressed) << "cancelled inside the evaluation";
        ASSERT_EQ(RideFiles().size(), 1u);
        EXPECT_EQ(Added(beforeStart, Spooled()), std::vector<fs::path>{}) << "no document of the cut evaluation";
        frame->Destroy();
        PumpEvents();
        frame = nullptr;
    }
    const fs::path file = RideFiles().front();

    {
        VModalDialogRecorder recorder(wxID_YES);
        Open();
        for (const VShownDialog& dialog : recorder.GetDialogs())
            EXPECT_FALSE(dialog.message.StartsWith(L"Найдены данные поездки")) << "no section left to ask about";
    }
    // The window's own log, which it opened at its start.
    std::string logged;
    for (const auto& entry : fs::directory_iterator(platform::ToPath(VDirectory::Instance().GetLogDir().GetFullName())))
        logged += ReadFileBytes(entry.path());
    EXPECT_NE(logged.find("Расчёт восстановленной поездки " + file.string() + " продолжен"), std::string::npos);
    ASSERT_EQ(RideFiles().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectTheResultsOfARedecoding(file, Added(beforeStart, Spooled())));
    frame->Destroy();
    PumpEvents();
    frame = nullptr;

    // Evaluated once: the next start has nothing to take up.
    const std::set<fs::path> afterEvaluation = Spooled();
    VModalDialogRecorder recorder(wxID_YES);
    Open();
    EXPECT_EQ(Added(afterEvaluation, Spooled()), std::vector<fs::path>{});
    RemoveRideFiles();
}

// A first start on the path of scripts/run: the sample rides program has made and registered the first-run database
// with the test passport in a fresh home; the window opens on it through the embedded engine, says so in its log
// without a clean status dressed as an error, and a ride over the passport reads it from that database. The home is
// the process's before the suite's folders are first asked for: the test runs in a fresh process of its own.
class KespFirstRun : public MainFrame
{
protected:
    void SetUp() override {}

    void Prepare()
    {
        run = PrepareFirstRunHome(SAMPLE_RIDES_PROGRAM);
        ASSERT_TRUE(run.samplesWritten) << run.samplesOutput;
        EnsureWxStarted();
        config = run.home / "Vornek3" / "config";
        rides = run.home / "Vornek3" / "data";
        std::ofstream(config / ".realtime")
            << "Maximized=0\nWindowWidth=1200\nWindowHeight=800\nControlMessages=0\nCoordServerAddress=127.0.0.1\n"
            << "CoordServerPort=0\nBroadcastAddress=127.0.0.1\nBroadcastPort=" << broadcasts.GetPort() << "\n";
    }

    VFirstRunHome run;
};

TEST_F(KespFirstRun, TheWindowOpensOnTheFirstRunDatabaseAndARideReadsItsPassport)
{
    InAFreshProcessAsStarted(
        [&]
        {
            Prepare();
            ASSERT_FALSE(HasFatalFailure());
            VKespMainFrame& window = Open();
            EXPECT_EQ(window.GetTitle().ToStdWstring(), L"Zidezizi duzur [Локальная база данных]");
            ASSERT_TRUE(window.GetDatabase().IsConnected());
            std::string log;
            for (const auto& entry : fs::directory_iterator(run.home / "Vornek3" / "log"))
                if (entry.path().filename().string().starts_with("kesp["))
                {
                    std::ifstream in(entry.path());
                    log.append(std::istreambuf_iterator<char>(in), {});
                }
            for (const char* wrong :
                 {"Success!", "Отсутствует конфигурационный файл", "Не удалось подключиться", "|error]"})
                EXPECT_EQ(log.find(wrong), std::string::npos) << wrong << "\n" << log;

            auto description = Describe(SourceInmFast);
            EXPECT_EQ(description->route.front().database.name, L"Локальная база данных");
            const fs::path inm = run.home / "поездка.inm";
            WriteInmFile(inm, RideFrames(ride, 0, 1200, 9));
            description->source.file = VFileName(platform::ToWide(inm));
            ASSERT_TRUE(DescribeInmSource(description->source));
            VModalDialogRecorder recorder(wxID_YES);
            ASSERT_TRUE(window.PrepareRide(description));
            ASSERT_TRUE(description->route.front().aprinfo);
            EXPECT_EQ(description->route.front().aprinfo->GetDirectionText(), L"12345-1 (Москва - Петушки)")
                << "the passport of the first-run database";
            ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));

            // The kilometres of the ride are listed; the list shows several rows and a left click selects the first.
            VKespKmList& kms = *window.GetKmList();
            ASSERT_GT(kms.GetItemCount(), 0);
            EXPECT_TRUE(ShowsRows(kms, MinimumListRows)) << kms.GetClientSize().GetHeight() << " px";
            ClickFirstRow(kms);
            PumpEvents();
            EXPECT_NE(kms.GetItemState(0, wxLIST_STATE_SELECTED), 0);
        });
}
