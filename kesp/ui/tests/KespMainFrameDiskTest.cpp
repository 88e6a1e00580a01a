// The main window of the on-board program when the disk of its rides runs full: at the start, mid-ride, at the
// stop, and when the program ends while the stop asks whether to save.

#include "kesp/ui/tests/MainFrameFixture.h"
#include "uilib/program/tests/VRequestedEnd.h"

namespace
{
// The frames of a per-frame parameter of the ride file (float, double or word) that are not marked corrupt and
// differ from the same frame of the reference file, the same ride written with room; each named with its value.
std::vector<std::string> UnmeasuredFrames(VDataSet& file, VDataSet& reference, std::int32_t code)
{
    std::vector<std::string> frames;
    const std::uint64_t n = file.GetAbsCoord().GetCount();
    if (!file.Load(code))
        return {"not readable: " + WStringToUtf8(file.GetLastError())};
    if (!reference.Load(code))
        return {"not in the reference"};
    const auto compare = [&](const auto& values, const auto& expected, const auto& corrupt)
    {
        if (values.GetCount() != n || expected.GetCount() < n)
        {
            frames.push_back("frames " + std::to_string(values.GetCount()) + " of " + std::to_string(n));
            return;
        }
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const auto value = values.GetItem(i);
            const auto measured = expected.GetItem(i);
            // A value that is not a number stands for the same missing value in both.
            const bool same = value == measured || (value != value && measured != measured);
            if (!same && !corrupt(i) && frames.size() < 5)
                frames.push_back("frame " + std::to_string(i) + ": " + std::to_string(value) + " measured " +
                                 std::to_string(measured));
        }
    };
    if (std::ranges::find(dataset_codes::DoubleCodes, code) != dataset_codes::DoubleCodes.end())
        compare(file.GetDoubleParameter(code), reference.GetDoubleParameter(code),
                [&](std::uint64_t i) { return file.GetDoubleParameter(code).IsCorrupt(i); });
    else if (std::ranges::find(dataset_codes::UlongCodes, code) != dataset_codes::UlongCodes.end())
        compare(file.GetUlongParameter(code), reference.GetUlongParameter(code),
                [&](std::uint64_t i) { return file.GetUlongParameter(code).IsCorrupt(i); });
    else
        compare(file.GetParameter(code), reference.GetParameter(code),
                [&](std::uint64_t i) { return file.GetParameter(code).IsCorrupt(i); });
    return frames;
}
} // namespace

TEST_F(MainFrame, ARideOnAFullDiskLosesOnlyTheDataThatFoundNoRoomAndGoesOnToItsFile)
{
    const fs::path root = platform::ToPath(VDirectory::Instance().GetTempDir().GetFullName());
    // A disk of 1 MiB under the ride directory: full after some hundred frames of the ride.
    if (LacksRoot())
        GTEST_SKIP() << "only root mounts a small disk";
    if (::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
        GTEST_SKIP() << "no small disk can be mounted here";
    struct Unmount
    {
        const fs::path& root;
        ~Unmount() { ::umount2(root.c_str(), MNT_DETACH); }
    } unmount{root};
    VKespMainFrame& window = Open();
    VLogCapture log;
    // At the save question the section is finalized and not yet written: the frames of its coordinate and of its
    // speed, which has no corrupt marks.
    std::uint64_t recorded = 0;
    std::uint64_t speeds = 0;
    VModalDialogRecorder recorder(
        [&](wxDialog* dialog)
        {
            const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
            const VRideDirectory& directory = window.GetRideControl().GetDirectory();
            if (box != nullptr && box->GetMessage() == L"Сохранить результаты измерений?" && recorded == 0)
                for (const std::uint64_t section : directory.ListTempSections(true))
                {
                    recorded = fs::file_size(directory.TempFilePath(section, L"absCoord")) / sizeof(double);
                    speeds = fs::file_size(directory.TempFilePath(section, L"speed")) / sizeof(float);
                }
            return int(wxID_YES);
        });
    const std::time_t started = std::time(nullptr);
    ASSERT_TRUE(window.PrepareRide(FileRide("full-disk.inm", RideFrameCount)));
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    const std::time_t finished = std::time(nullptr);
    PumpEvents();
    std::set<std::wstring> lost;
    std::size_t lines = 0;
    for (const std::wstring& text : log.Texts())
        if (text.starts_with(L"Не удалось записать файл "))
        {
            lost.insert(text);
            ++lines;
        }
    EXPECT_FALSE(lost.empty()) << "the disk ran full";
    EXPECT_EQ(lines, lost.size()) << "one line for each key";
    std::size_t boxes = 0;
    for (const VShownDialog& dialog : recorder.GetDialogs())
        boxes += dialog.message.StartsWith(L"Не удалось записать файл ") ? 1 : 0;
    EXPECT_EQ(boxes, 1u) << "one message for the section, none per frame";
    EXPECT_FALSE(log.HasStart(L"RideControl: (dec->Add())"));
    EXPECT_GT(ResultRows(window), 0u) << "the frames went on through the detectors and the scoring";
    for (const VShownDialog& dialog : recorder.GetDialogs())
        EXPECT_NE(dialog.message, wxString(L"Ошибка в процессе поездки"));
    EXPECT_TRUE(log.HasStart(L"Записан файл: "));
    // The stop names what was lost; every parameter the file holds has as many frames as its coordinate and its
    // header.
    std::size_t namedLoss = 0;
    for (const std::wstring& text : log.Texts())
        namedLoss += text.starts_with(L"Записан файл: ") && text.find(L"Кадров измерено: ") != std::wstring::npos;
    EXPECT_EQ(namedLoss, 1u);
    ASSERT_EQ(RideFiles().size(), 1u);
    const fs::path full = Profile() / "full-disk.c4f";
    fs::rename(RideFiles().front(), full);
    std::uint64_t frames = 0;
    {
        VDataSet file;
        ASSERT_TRUE(file.Open(platform::ToWide(full), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD));
        frames = file.GetAbsCoord().GetCount();
        EXPECT_EQ(file.GetHeaderFrameCount(), frames);
        for (const std::int32_t code : {PRM_WIDTH, PRM_SPEED, PRM_LEVEL})
        {
            if (file.Load(code))
            {
                EXPECT_EQ(file.GetParameter(code).GetCount(), frames) << code;
            }
        }
    }
    // The speed has no corrupt marks: the ride ends where its file ended, or earlier, and the stop box names the
    // frames it dropped after the last that every such parameter kept.
    ASSERT_GT(recorded, 0u) << "the save question came with the section";
    EXPECT_LE(frames, speeds);
    std::vector<wxString> stopBoxes;
    for (const VShownDialog& dialog : recorder.GetDialogs())
        if (dialog.title == L"Предупреждение" && dialog.message.StartsWith(L"Записан файл: "))
            stopBoxes.push_back(dialog.message);
    ASSERT_EQ(stopBoxes.size(), 1u);
    // The frames measured are those of the same ride with room, below.
    const wxString stopBox = stopBoxes[0];
    if (frames < recorded)
    {
        EXPECT_TRUE(stopBoxes[0].EndsWith(L"\nПоездка сохранена до кадра " + std::to_wstring(frames) +
                                          L": отброшено последних кадров " + std::to_wstring(recorded - frames) +
                                          L" из " + std::to_wstring(recorded)))
            << stopBoxes[0];
    }
    else
    {
        EXPECT_FALSE(stopBoxes[0].Contains(L"Поездка сохранена до кадра")) << stopBoxes[0];
    }
    EXPECT_TRUE(window.GetRideControl().GetDirectory().ListTempSections(false).empty());

    // With room again the next ride of the process keeps every frame: the same ride measures what the first one
    // measured, and no frame of the first file that is not marked corrupt holds anything else.
    ::umount2(root.c_str(), MNT_DETACH);
    log.Reset();
    ASSERT_TRUE(window.PrepareRide(FileRide("after-full-disk.inm", RideFrameCount)));
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    EXPECT_FALSE(log.HasStart(L"Не удалось записать файл "));
    EXPECT_TRUE(log.HasStart(L"Записан файл: "));
    ASSERT_EQ(RideFiles().size(), 1u);
    {
        VDataSet file;
        VDataSet reference;
        ASSERT_TRUE(file.Open(platform::ToWide(full), VFileOpenMode::Read));
        ASSERT_TRUE(reference.Open(platform::ToWide(RideFiles().front()), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD) && reference.Load(PRM_ABS_COORD));
        ASSERT_GE(reference.GetAbsCoord().GetCount(), frames);
        const std::uint64_t measured = reference.GetAbsCoord().GetCount();
        EXPECT_TRUE(stopBox.Contains(L"[" + std::to_wstring(frames) + L" кадров]\nКадров измерено: " +
                                     std::to_wstring(measured) + L", записано: " + std::to_wstring(frames) +
                                     L", потеряно: " + std::to_wstring(measured - frames)))
            << stopBox;
        for (std::uint64_t i = 0; i < frames; ++i)
            ASSERT_EQ(file.GetAbsCoord().GetItem(i), reference.GetAbsCoord().GetItem(i)) << i;
        std::vector<std::int32_t> codes(dataset_codes::FloatMapCodes.begin(), dataset_codes::FloatMapCodes.end());
        codes.push_back(PRM_SPEED);
        codes.insert(codes.end(), dataset_codes::DoubleCodes.begin(), dataset_codes::DoubleCodes.end());
        codes.insert(codes.end(), dataset_codes::UlongCodes.begin(), dataset_codes::UlongCodes.end());
        std::size_t compared = 0;
        for (const std::int32_t code : codes)
        {
            if (!file.HasBlock(code))
                continue;
            ++compared;
            // The import time is the clock of the run, which the second ride cannot repeat (and leaves out when the
            // whole ride came within one second): each frame holds a time of the first ride.
            if (code == PRM_LOCAL_TIME)
            {
                ASSERT_TRUE(file.Load(code));
                const VUlongParameter& times = file.GetUlongParameter(code);
                ASSERT_EQ(times.GetCount(), frames);
                std::uint64_t outside = 0;
                for (std::uint64_t i = 0; i < frames; ++i)
                    outside += times.GetItem(i) < started || times.GetItem(i) > finished ? 1 : 0;
                EXPECT_EQ(outside, 0u);
                continue;
            }
            EXPECT_EQ(UnmeasuredFrames(file, reference, code), std::vector<std::string>{})
                << WStringToUtf8(GetParameterDisplayName(code));
        }
        EXPECT_GT(compared, 1u);
    }
    fs::remove(full);
    RemoveRideFiles();
}

// The disk of the ride directory runs full mid-ride and gets room again: the operator is told at once of the stop
// and of the recording that goes on, the ride file holds every frame up to the stop and every frame from the one the
// section took after the disk grew, with the gap between, and the stop box gives the frames measured, written and
// lost as they were.
TEST_F(MainFrame, ARideWhoseDiskFillsAndFreesRecordsOnAfterTheGapAndCountsItsFramesTrue)
{
    const fs::path root = platform::ToPath(VDirectory::Instance().GetTempDir().GetFullName());
    SmallFileSystem disk(1024 * 1024, root);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    // Sent while the disk is full: it runs full after some hundred frames.
    constexpr std::size_t SentFull = 2500;
    VKespMainFrame& window = Open();
    VLogCapture log;
    VTestMeasuringComputer computer(Frames(), std::vector<VSessionPlan>{}, 0);
    computer.Allow(SentFull);
    auto description = Describe(SourceNetwork);
    description->settings.Sensor.value = L"127.0.0.1";
    description->settings.SensorPort.value = computer.Port();
    VModalDialogRecorder recorder(wxID_YES);
    const auto shown = [&](const wchar_t* start)
    {
        std::vector<wxString> messages;
        for (const VShownDialog& dialog : recorder.GetDialogs())
            if (dialog.message.StartsWith(start))
                messages.push_back(dialog.message);
        return messages;
    };
    ASSERT_TRUE(window.PrepareRide(description));
    ASSERT_TRUE(
        WaitFor([&] { return computer.FramesSent() == SentFull && !shown(L"Не удалось записать файл ").empty(); }));
    EXPECT_TRUE(shown(L"Запись поездки продолжена").empty());
    ASSERT_TRUE(disk.Resize(64 * 1024 * 1024));
    computer.Allow(RideFrameCount);
    const double lastPath = static_cast<double>(RideFrameCount - 1) * ride.GetStep();
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return computer.FramesSent() == RideFrameCount && window.GetRideControl().distance.Get() == lastPath &&
                   window.GetRideControl().queueLength.Get() == 0 && !shown(L"Запись поездки продолжена").empty();
        }));
    wxCommandEvent stop(wxEVT_MENU, VKespMainFrame::IdStopRide);
    window.ProcessWindowEvent(stop);
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    PumpEvents();
    EXPECT_EQ(shown(L"Не удалось записать файл ").size(), 1u) << "once, not per key or frame";
    const std::vector<wxString> resumed = shown(L"Запись поездки продолжена");
    ASSERT_EQ(resumed.size(), 1u);

    // The frames of the file by their place in the stream: from the first on, then after one gap to the last.
    ASSERT_EQ(RideFiles().size(), 1u);
    std::vector<std::uint64_t> held;
    {
        VDataSet file;
        ASSERT_TRUE(file.Open(platform::ToWide(RideFiles().front()), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD)) << WStringToUtf8(file.GetLastError());
        const std::uint64_t count = file.GetAbsCoord().GetCount();
        EXPECT_EQ(file.GetHeaderFrameCount(), count);
        ASSERT_GT(count, 0u);
        const double first = file.GetAbsCoord().GetItem(0);
        for (std::uint64_t i = 0; i < count; ++i)
            held.push_back(
                static_cast<std::uint64_t>(std::llround((file.GetAbsCoord().GetItem(i) - first) / ride.GetStep())));
    }
    std::size_t gap = 1;
    while (gap < held.size() && held[gap] == held[gap - 1] + 1)
        ++gap;
    ASSERT_LT(gap, held.size()) << "a gap where the disk was full";
    const std::uint64_t before = gap;
    const std::uint64_t after = held[gap];
    EXPECT_EQ(held.front(), 0u) << "from the first frame";
    EXPECT_LE(after, SentFull) << "every frame sent after the disk grew is in the ride";
    EXPECT_EQ(held.back(), RideFrameCount - 1);
    EXPECT_EQ(held.size() - gap, RideFrameCount - after) << "one gap only, then every frame";
    const std::uint64_t written = held.size();
    EXPECT_TRUE(resumed[0].Contains(L"потеряно " + std::to_wstring(after - before) + L")")) << resumed[0];

    std::vector<wxString> stopBoxes;
    for (const VShownDialog& dialog : recorder.GetDialogs())
        if (dialog.title == L"Предупреждение" && dialog.message.StartsWith(L"Записан файл: "))
            stopBoxes.push_back(dialog.message);
    ASSERT_EQ(stopBoxes.size(), 1u);
    EXPECT_TRUE(stopBoxes[0].EndsWith(L"[" + std::to_wstring(written) + L" кадров]\nКадров измерено: " +
                                      std::to_wstring(RideFrameCount) + L", записано: " + std::to_wstring(written) +
                                      L", потеряно: " + std::to_wstring(RideFrameCount - written)))
        << stopBoxes[0];
    EXPECT_TRUE(window.GetRideControl().GetDirectory().ListTempSections(false).empty());
    RemoveRideFiles();
}

TEST_F(MainFrame, ARideThatEndsBeforeItsBindingPointWritesTheHeldFrames)
{
    VKespMainFrame& window = Open();
    VLogCapture log;
    auto description = FileRide("unbound.inm", 400);
    // The section waits for an operator's mark, which this ride never gives.
    description->settings.StartFromButton.value = true;
    VModalDialogRecorder recorder(wxID_YES);
    ASSERT_TRUE(window.PrepareRide(description));
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    EXPECT_TRUE(log.HasStart(L"RideControl: Участок номер 0 завершён без точки привязки: "));
    EXPECT_TRUE(log.HasStart(L"Записан файл: "));
    EXPECT_EQ(RideFiles().size(), 1u);
    RemoveRideFiles();
}

// The rides folder on a small disk of its own runs full at the stop: no signal ends the program, the operator is
// told, nothing is left under the ride's name, and the next start writes the one file of the ride with every
// frame once there is room.
TEST_F(MainFrame, ARidesFolderThatRunsFullAtTheStopKeepsTheRideForTheNextStart)
{
    SmallFileSystem disk(96 * 1024, rides);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    // The run whose folder the kept section is moved to once it has ended, as the next start finds it.
    const pid_t ended = EndedRun();
    ASSERT_GT(ended, 0);
    const VRideDirectory leftover(VRideDirectory::PrivateRoot(), static_cast<std::uint32_t>(ended));
    std::uintmax_t recorded = 0;
    {
        VKespMainFrame& window = Open();
        VLogCapture log;
        VModalDialogRecorder recorder(wxID_YES);
        ASSERT_TRUE(window.PrepareRide(FileRide("full-rides.inm", RideFrameCount)));
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        PumpEvents();
        std::vector<wxString> failures;
        for (const VShownDialog& dialog : recorder.GetDialogs())
            if (dialog.message.StartsWith(L"Сбой при записи файла: "))
                failures.push_back(dialog.message);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_TRUE(failures[0].Contains(L"Файл поездки записан не полностью и удалён")) << failures[0];
        EXPECT_TRUE(RideFiles().empty()) << "no file that holds less than its header says";
        const VRideDirectory& directory = window.GetRideControl().GetDirectory();
        ASSERT_EQ(directory.ListTempSections(true).size(), 1u) << "the section keeps its frames";
        recorded = fs::file_size(directory.TempFilePath(directory.ListTempSections(true).front(), L"absCoord")) /
                   sizeof(double);
        fs::create_directories(leftover.TempSectionFolder(0).parent_path());
        fs::rename(directory.TempSectionFolder(directory.ListTempSections(true).front()),
                   leftover.TempSectionFolder(0));
        frame->Destroy();
        PumpEvents();
        frame = nullptr;
    }

    disk.Unmount();
    VModalDialogRecorder recorder(wxID_YES);
    VLogCapture log;
    Open();
    const std::vector<fs::path> files = RideFiles();
    ASSERT_EQ(files.size(), 1u);
    VDataSet file;
    ASSERT_TRUE(file.Open(platform::ToWide(files[0]), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_ABS_COORD));
    EXPECT_GT(recorded, 0u);
    EXPECT_EQ(file.GetHeaderFrameCount(), recorded);
    EXPECT_EQ(file.GetAbsCoord().GetCount(), recorded);
    EXPECT_TRUE(leftover.ListTempSections(false).empty());
    RemoveRideFiles();
}

// The program ends (a signal) while the stop asks whether to save the ride: the end cancels the box, which is no
// answer of the operator. The sections stay for the next start and the log says so; the next start offers them and
// writes the one file of the ride with every frame.
TEST_F(MainFrame, AStopQuestionThatTheEndOfTheProgramCancelsKeepsTheRideForTheNextStart)
{
    // The run whose folder the kept section is moved to once it has ended, as the next start finds it.
    const pid_t ended = EndedRun();
    ASSERT_GT(ended, 0);
    const VRideDirectory leftover(VRideDirectory::PrivateRoot(), static_cast<std::uint32_t>(ended));
    std::uintmax_t recorded = 0;
    {
        VKespMainFrame& window = Open();
        VLogCapture log;
        // The end of the program cancels every open box (VProgramTermination).
        VModalDialogRecorder recorder(
            [](wxDialog* dialog)
            {
                const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
                return int(box != nullptr && box->GetMessage() == L"Сохранить результаты измерений?" ? wxID_CANCEL
                                                                                                     : wxID_YES);
            });
        ASSERT_TRUE(window.PrepareRide(FileRide("cancelled-stop.inm", RideFrameCount)));
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        PumpEvents();
        EXPECT_TRUE(log.HasStart(L"Данные поездки сохранены до следующего запуска программы"));
        EXPECT_FALSE(log.HasStart(L"Записан файл: "));
        EXPECT_TRUE(RideFiles().empty());
        const VRideDirectory& directory = window.GetRideControl().GetDirectory();
        ASSERT_EQ(directory.ListTempSections(true).size(), 1u) << "the section keeps its frames";
        const std::uint64_t section = directory.ListTempSections(true).front();
        recorded = fs::file_size(directory.TempFilePath(section, L"absCoord")) / sizeof(double);
        fs::create_directories(leftover.TempSectionFolder(0).parent_path());
        fs::rename(directory.TempSectionFolder(section), leftover.TempSectionFolder(0));
        frame->Destroy();
        PumpEvents();
        frame = nullptr;
    }

    VModalDialogRecorder recorder(wxID_YES);
    Open();
    ASSERT_FALSE(recorder.GetDialogs().empty());
    EXPECT_TRUE(recorder.GetDialogs().front().message.StartsWith(L"Найдены данные поездки, не записанные"));
    const std::vector<fs::path> files = RideFiles();
    ASSERT_EQ(files.size(), 1u);
    VDataSet file;
    ASSERT_TRUE(file.Open(platform::ToWide(files[0]), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_ABS_COORD));
    EXPECT_GT(recorded, 0u);
    EXPECT_EQ(file.GetAbsCoord().GetCount(), recorded);
    EXPECT_TRUE(leftover.ListTempSections(false).empty());
    RemoveRideFiles();
}

// The end of the program comes while the stop question is on the display: the toolkit's box is cancelled as a
// signal cancels it, the sections stay for the next start and the log says so, and the window closes. The end is
// undone after the test, for the next test of the process.
TEST_F(MainFrame, TheEndOfTheProgramWhileTheStopQuestionIsShownKeepsTheRideAndClosesTheWindow)
{
    const VRequestedEnd end;
    VProgramTermination& termination = VProgramTermination::Instance();
    VKespMainFrame& window = Open();
    // As the program's start says once its window is up: the end closes it.
    termination.WindowBuilt();
    VLogCapture log;
    const VRideDirectory directory = window.GetRideControl().GetDirectory();
    const wxWeakRef<VKespMainFrame> watched(&window);
    wxTimer signal;
    signal.Bind(wxEVT_TIMER,
                [&](wxTimerEvent&)
                {
                    if (ShowsWindowTitled(::getpid(), "ВОПРОС"))
                        termination.Request();
                });
    VModalDialogRecorder recorder(
        [&](wxDialog* dialog)
        {
            const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
            if (box == nullptr || box->GetMessage() != L"Сохранить результаты измерений?")
                return int(wxID_YES);
            signal.Start(50);
            return int(wxID_NONE);
        });
    ASSERT_TRUE(window.PrepareRide(FileRide("signal-stop.inm", RideFrameCount)));
    ASSERT_TRUE(WaitFor([&] { return !watched; })) << "the window is gone";
    frame = nullptr;
    signal.Stop();
    EXPECT_TRUE(log.HasStart(L"Данные поездки сохранены до следующего запуска программы"));
    EXPECT_FALSE(log.HasStart(L"Записан файл: "));
    EXPECT_TRUE(RideFiles().empty());
    EXPECT_EQ(directory.ListTempSections(true).size(), 1u) << "the section keeps its frames";
}

// A ride that cannot start shows its one box: the ride timer, which goes on ticking while the box is open, opens
// no second one inside it.
TEST_F(MainFrame, ARideThatCannotStartShowsOneBoxAndTheTimerWaitsForIt)
{
    VKespMainFrame& window = Open();
    auto description = FileRide("cannot-start.inm", 100);
    fs::remove(platform::ToPath(description->source.file.GetFullName()));
    std::vector<wxString> shown;
    bool inside = false;
    VModalDialogRecorder recorder(
        [&](wxDialog* dialog)
        {
            const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
            shown.push_back(box ? box->GetMessage() : dialog->GetTitle());
            if (!inside && shown.back().StartsWith(L"Не удалось запустить поездку"))
            {
                inside = true;
                for (int tick = 0; tick < 5; ++tick)
                    window.RideTick();
                inside = false;
            }
            return wxID_OK;
        });
    EXPECT_FALSE(window.PrepareRide(description));
    PumpEvents();
    EXPECT_EQ(shown, std::vector<wxString>{L"Не удалось запустить поездку:\nНе удалось запустить приём кадров"});
    EXPECT_FALSE(window.IsRideActive());
}

// A start refused because the folder of the ride's results (the fallback folder of its files) is full names its
// reason in its box and leaves nothing behind: no section that the next ride's stop would report, no output folder.
TEST_F(MainFrame, ARideStartRefusedByAFullResultsFolderNamesItsReasonAndLeavesNothingBehind)
{
    const fs::path spooler = platform::ToPath(VDirectory::Instance().GetSpoolerDir().GetFullName());
    fs::create_directories(spooler);
    VKespMainFrame& window = Open();
    const VRideDirectory& directory = window.GetRideControl().GetDirectory();
    {
        SmallFileSystem disk(64 * 1024, spooler);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.SkipReason();
        {
            // Every page of the disk taken.
            std::ofstream filler(disk.Path() / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                ;
        }
        VModalDialogRecorder recorder(wxID_OK);
        EXPECT_FALSE(window.PrepareRide(FileRide("refused.inm", 400)));
        PumpEvents();
        std::vector<wxString> shown;
        for (const VShownDialog& dialog : recorder.GetDialogs())
            shown.push_back(dialog.message);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].StartsWith(L"Не удалось запустить поездку:\n")) << shown[0];
        EXPECT_GT(shown[0].length(), wxString(L"Не удалось запустить поездку:\n").length()) << "the reason";
        EXPECT_TRUE(shown[0].Contains(platform::ToWide(spooler))) << "the reason names the full folder: " << shown[0];
        // In the operator's words, over the main window.
        EXPECT_TRUE(shown[0].Contains(L"Недостаточно места на диске")) << shown[0];
        EXPECT_FALSE(shown[0].Contains(L".cpp:")) << "no source place: " << shown[0];
        EXPECT_EQ(recorder.GetDialogs()[0].parent, &window);
        EXPECT_TRUE(directory.ListTempSections(false).empty()) << "no section of the refused start";
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(disk.Path()))
            if (entry.path().filename() != "filler")
                left.push_back(entry.path());
        EXPECT_EQ(left, std::vector<fs::path>{}) << "no output folder of the refused start";
    }
    // The next ride stops with its own file alone.
    VModalDialogRecorder recorder(wxID_YES);
    ASSERT_TRUE(window.PrepareRide(FileRide("after-refused.inm", 400)));
    ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
    PumpEvents();
    for (const VShownDialog& dialog : recorder.GetDialogs())
        EXPECT_FALSE(dialog.message.StartsWith(L"Сбой при записи файла")) << dialog.message;
    EXPECT_EQ(RideFiles().size(), 1u);
    RemoveRideFiles();
}
