// The main window of the on-board program as the program opens it, on the test display, connected to a suite
// database on the real server that holds the test passport: its start-up, its geometry file and whole rides from the
// loopback measuring computer and from an .inm file, run from the start to a written ride file, with the lists
// filled as the results arrive. Every wait has a time limit.

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sys/mount.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/make_shared.hpp>

#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetCodes.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/kmscore/tests/XlsxSheetReader.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/reports/VRideInfoRecord.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/sheets/SheetStageFactory.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/acquisition/tests/VTestMeasuringComputer.h"
#include "kesp/acquisition/tests/VTestUdpListener.h"
#include "kesp/chain/VTempSection.h"
#include "kesp/control/VKespRideControl.h"
#include "kesp/ui/VKespApp.h"
#include "kesp/ui/VKespKmList.h"
#include "kesp/ui/VKespLimExportDialog.h"
#include "kesp/ui/VKespListCtrl.h"
#include "kesp/ui/VKespMainFrame.h"
#include "kesp/ui/VKespOvrList.h"
#include "kesp/ui/VKespStartRideDialog.h"
#include "kesp/ui/VKespZazorList.h"
#include "kesp/ui/VPrintQueue.h"
#include "uilib/common/PaneLayout.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/common/tests/FirstRunProgram.h"
#include "uilib/common/tests/ProcessWindows.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/program/VProgramTermination.h"
#include <wx/radiobox.h>
#include <wx/treectrl.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
constexpr std::uint64_t RideFrameCount = 4000;

// The profile folder of this test process, set before the folder layout is first used.
const fs::path& Profile()
{
    static const fs::path path = []
    {
        std::random_device random;
        const fs::path folder = fs::temp_directory_path() / ("tg-kesp-gui-" + std::to_string(random()));
        fs::create_directories(folder);
        ::setenv("HOME", folder.c_str(), 1);
        return folder;
    }();
    return path;
}

// A ride's window waits with its events running; a whole ride on a loaded machine takes its time.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 90s)
{
    return PumpEventsUntil(condition, limit);
}

// The suite database with the test passport (direction 12345, way 1, km 2 to 11), built once per process.
class PassportDatabase
{
public:
    static PassportDatabase& Instance()
    {
        static PassportDatabase database;
        return database;
    }
    const std::string& Path() const { return scratch->Path(); }
    VTestDbSettings settings = VTestDbSettings::FromEnvironment();

private:
    PassportDatabase()
    {
        SetServiceAdminAccount({settings.user, settings.password});
        scratch = std::make_unique<VScratchDatabase>("kesp-main-window", VScratchCharset::Utf8,
                                                     std::vector<std::string>{std::string(TG_SQL_DIR) + "/create.sql",
                                                                              std::string(TG_SQL_DIR) + "/insert.sql",
                                                                              std::string(TG_PASSPORT_SQL)});
    }
    std::unique_ptr<VScratchDatabase> scratch;
};

// The id of a run that has ended: a process that is gone.
pid_t EndedRun()
{
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    if (ended > 0)
        ::waitpid(ended, nullptr, 0);
    return ended;
}

class MainFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        Profile();
        EnsureWxStarted();
        config = platform::ToPath(VDirectory::Instance().GetConfigDir().GetFullName());
        rides = Profile() / "rides";
        fs::create_directories(config);
        fs::create_directories(rides);
        const PassportDatabase& db = PassportDatabase::Instance();
        WriteTestDescriptions(config / ".databases", "Database=Тестовая;" + db.settings.server + ";" + db.Path() + ";" +
                                                         rides.string() + ";2147483647;2147483647\n");
        std::ofstream(config / ".realtime")
            << "Maximized=0\nWindowWidth=1200\nWindowHeight=800\nControlMessages=1\nControlPort=0\n"
            << "CoordServerAddress=127.0.0.1\nCoordServerPort=0\nBroadcastAddress=127.0.0.1\nBroadcastPort="
            << broadcasts.GetPort() << "\nDatabaseUser=" << db.settings.user
            << "\nDatabasePassword=" << db.settings.password << "\n";
    }
    void TearDown() override
    {
        if (frame != nullptr)
        {
            frame->Destroy();
            PumpEvents();
        }
    }

    VKespMainFrame& Open()
    {
        frame = CreateKespMainFrame();
        frame->Show();
        PumpEvents();
        return *frame;
    }

    // The route of the ride: the test passport's way over its kilometres, bound at the start of the section.
    std::shared_ptr<VKespRideDescr> Describe(std::int32_t kind)
    {
        auto description = std::make_shared<VKespRideDescr>();
        description->settings = GetKespConfig();
        description->settings.SensorCoord.value = false;
        description->settings.StartFromButton.value = false;
        description->sourceKind = kind;
        description->rideTime = VDateTime(2024, 3, 1, 10, 0, 0, 0);
        description->kmDirection = 1;
        description->startPosition = VWayCoord(2, 0);
        VRideSection section(std::make_shared<VDirWay>(), std::make_shared<VWayPoint>(), std::make_shared<VWayPoint>());
        section.dirWay->directionCode = L"12345";
        section.dirWay->wayNumber = L"1";
        section.dirWay->wayRange = VWaySection(VWayCoord(2, 0), VWayCoord(11, 0));
        section.start->kind = PointWayStart;
        section.start->position = VWayCoord(2, 0);
        section.end->kind = PointWayEnd;
        section.end->position = VWayCoord(11, 0);
        section.database = *GetKespConfig().database;
        description->route.push_back(section);
        return description;
    }

    std::vector<VFrameBytes> Frames() const { return RideFrames(ride, 0, RideFrameCount, 9); }

    // A ride replayed from an .inm file of the first frames of the test ride.
    std::shared_ptr<VKespRideDescr> FileRide(const char* name, std::uint64_t frames)
    {
        auto description = Describe(SourceInmFast);
        const fs::path inm = Profile() / name;
        WriteInmFile(inm, RideFrames(ride, 0, frames, 9));
        description->source.file = VFileName(platform::ToWide(inm));
        EXPECT_TRUE(DescribeInmSource(description->source));
        return description;
    }

    // The section of a ride over the loopback measuring computer, in the folder of a run that has ended, as a run
    // killed mid-ride leaves it (never finalised).
    void LeaveSectionOfAKilledRun()
    {
        const pid_t crashed = EndedRun();
        ASSERT_GT(crashed, 0);
        const VRideDirectory leftover(VRideDirectory::PrivateRoot(), static_cast<std::uint32_t>(crashed));
        VKespMainFrame& window = Open();
        VTestMeasuringComputer computer(Frames(), std::vector<VSessionPlan>{}, 0);
        auto description = Describe(SourceNetwork);
        description->settings.Sensor.value = L"127.0.0.1";
        description->settings.SensorPort.value = computer.Port();
        VModalDialogRecorder recorder(wxID_NO);
        ASSERT_TRUE(window.PrepareRide(description));
        const VRideDirectory& directory = window.GetRideControl().GetDirectory();
        // The frames past the defects of the tests (within the first 600 m) in the section's files, not only sent:
        // on a loaded machine the ride writes its first frames long after the computer has sent them all, and a
        // section of its first metres holds no overstep. The last few hundred frames stay in the first stages of
        // the chain while the ride runs.
        const std::uint64_t past = static_cast<std::uint64_t>(750 / ride.GetStep());
        ASSERT_LT(past, RideFrameCount);
        ASSERT_TRUE(WaitFor(
            [&]
            {
                const std::optional<VSectionFrames> frames = directory.ReadSectionFrames(0);
                return frames && frames->kept >= past;
            }));
        fs::copy(directory.TempSectionFolder(0), leftover.TempSectionFolder(0), fs::copy_options::recursive);
        window.GetRideControl().RequestStop();
        ASSERT_TRUE(WaitFor([&] { return !window.IsRideActive(); }));
        frame->Destroy();
        PumpEvents();
        frame = nullptr;
    }

    // The files of the spooler folder, where the results of every run go.
    static std::set<fs::path> Spooled()
    {
        const fs::path spooler = platform::ToPath(VDirectory::Instance().GetSpoolerDir().GetFullName());
        std::set<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(spooler))
            if (entry.is_regular_file())
                files.insert(entry.path());
        return files;
    }

    // The files a step added to a listing.
    static std::vector<fs::path> Added(const std::set<fs::path>& before, const std::set<fs::path>& after)
    {
        std::vector<fs::path> files;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(files));
        return files;
    }

    // The oversteps of the recovered ride file and the tables, pages and sheets among the recovered files (those a
    // start added to the spooler folder) equal those of a re-decoding of the file.
    void ExpectTheResultsOfARedecoding(const fs::path& file, const std::vector<fs::path>& recovered)
    {
        // The oversteps are in the file, as those of a finished ride.
        VDataSet stored;
        ASSERT_TRUE(stored.Open(platform::ToWide(file), VFileOpenMode::Read));
        ASSERT_TRUE(stored.Load(PRM_OVRS3)) << WStringToUtf8(stored.GetLastError());
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kms;
        std::vector<VPicture> images;
        std::wstring folder, imageFolder;
        // The re-decoding of a copy of the file, so that the recovered one stays as the start left it.
        const fs::path copy = Profile() / "recovered-copy.c4f";
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        const std::set<fs::path> beforeRedecoding = Spooled();
        {
            VDataSet again;
            ASSERT_TRUE(again.Open(platform::ToWide(copy), VFileOpenMode::Read));
            ASSERT_TRUE(RedecodeRide(true, false, false, again, again.GetFileAprinfo(), nullptr, 0, UINT64_MAX,
                                     oversteps, kms, images, folder, imageFolder, MakeSheetStageFactory()));
        }
        fs::remove(copy);
        EXPECT_EQ(stored.GetOverstepCorrectionList().GetEntries().size(), oversteps.size())
            << "the file holds the oversteps of its frames";
        EXPECT_FALSE(oversteps.empty());

        const std::vector<fs::path> redecoded = Added(beforeRedecoding, Spooled());

        // The files of each run by what follows its base name.
        const auto outputs = [](const std::vector<fs::path>& files, const std::string& ending)
        {
            std::vector<fs::path> found;
            for (const fs::path& path : files)
                if (path.filename().string().ends_with(ending))
                    found.push_back(path);
            return found;
        };
        for (const char* table : {"_oversteps.xlsx", "_km.xlsx"})
        {
            SCOPED_TRACE(table);
            ASSERT_EQ(outputs(recovered, table).size(), 1u);
            ASSERT_EQ(outputs(redecoded, table).size(), 1u);
            EXPECT_EQ(ReadFirstSheet(outputs(recovered, table).front().string()),
                      ReadFirstSheet(outputs(redecoded, table).front().string()));
        }
        // The pages name their run's base name: the rest is the same.
        const std::string pageEnding = "_kmresult.html";
        ASSERT_EQ(outputs(recovered, pageEnding).size(), 1u);
        ASSERT_EQ(outputs(redecoded, pageEnding).size(), 1u);
        const fs::path recoveredPage = outputs(recovered, pageEnding).front();
        const fs::path redecodedPage = outputs(redecoded, pageEnding).front();
        const auto base = [&](const fs::path& page)
        {
            const std::string name = page.filename().string();
            return name.substr(0, name.size() - pageEnding.size());
        };
        std::string text = ReadFileBytes(recoveredPage);
        for (std::size_t at = text.find(base(recoveredPage)); at != std::string::npos;
             at = text.find(base(recoveredPage), at + base(redecodedPage).size()))
            text.replace(at, base(recoveredPage).size(), base(redecodedPage));
        EXPECT_EQ(text, ReadFileBytes(redecodedPage));
        EXPECT_EQ(outputs(recovered, ".pdf").size(), outputs(redecoded, ".pdf").size()) << "the sheets";
        EXPECT_FALSE(outputs(recovered, ".pdf").empty());
        EXPECT_TRUE(outputs(recovered, ".part").empty());
    }

    void RemoveRideFiles() const
    {
        for (const fs::path& file : RideFiles())
            fs::remove(file);
    }

    std::wstring Status(int field) const { return frame->GetStatusBar()->GetStatusText(field).ToStdWstring(); }

    std::vector<fs::path> RideFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(rides))
            if (entry.path().extension() == ".c4f")
                files.push_back(entry.path());
        return files;
    }

    fs::path config;
    fs::path rides;
    VTestUdpListener broadcasts;
    testkit::VSyntheticRide ride;
    VKespMainFrame* frame = nullptr;
};

// An overstep as a detector leaves it, restricting the speed.
class RestrictingOverstep : public VBasicOverstep
{
public:
    RestrictingOverstep()
    {
        kind = 1;
        wayCoord = VWayCoord(3, 250);
        coord = 1250;
        value = 1562;
        norma = 1520;
        length = 12;
        degree = 4;
        speeds = VSpeeds(120, 80);
        restrictionSpeeds = VSpeeds(60, 40);
    }
};

std::size_t ResultRows(VKespMainFrame& frame)
{
    std::size_t rows = static_cast<std::size_t>(frame.GetKmList()->GetItemCount());
    for (int id = VKespMainFrame::IdOvrMain; id <= VKespMainFrame::IdOvrExpressAdd; ++id)
        rows += static_cast<std::size_t>(frame.GetOvrList(id)->GetItemCount());
    return rows;
}

} // namespace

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

TEST_F(MainFrame, F2StartsARideFromTheStartRideDialogThatRunsToItsRideFile)
{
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
        for (const fs::path& file : RideFiles())
            fs::remove(file);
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
// signal cancels it, the sections stay for the next start and the log says so, and the window closes. The end stays
// asked for the rest of the process, which runs this test alone.
TEST_F(MainFrame, TheEndOfTheProgramWhileTheStopQuestionIsShownKeepsTheRideAndClosesTheWindow)
{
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
// spooler folder; the window closes. The end stays asked for the rest of the process, which runs this test alone.
TEST_F(MainFrame, TheEndOfTheProgramDuringTheRecoveredRidesEvaluationCancelsItAndLeavesTheFileWhole)
{
    // Its dialog hook before those of the recorders, which answer the boxes before it sees them.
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

// The evaluation of a recovered ride cancelled (its progress window's cancel, which the program's end also is): the
// ride stays marked as not evaluated, and the next start evaluates it again without a question, with the results
// of a re-decoding of the file; the start after that has nothing left to evaluate.
TEST_F(MainFrame, AStartAfterACancelledRecoveredEvaluationEvaluatesTheRideAgain)
{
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
// without a clean status dressed as an error, and a ride over the passport reads it from that database.
class KespFirstRun : public MainFrame
{
protected:
    void SetUp() override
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
    for (const char* wrong : {"Success!", "Отсутствует конфигурационный файл", "Не удалось подключиться", "|error]"})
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
}
