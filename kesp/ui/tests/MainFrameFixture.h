#pragma once

// The main window of the on-board program as its tests open it: on the test display, connected to a suite database
// on the real server that holds the test passport, in a profile folder of the test process, with the loopback
// measuring computer as its source. Every wait has a time limit.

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
#include "baselib/folders/tests/TemporaryScratch.h"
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

inline constexpr std::uint64_t RideFrameCount = 4000;

// The profile folder of this test process, set before the folder layout is first used.
inline const fs::path& Profile()
{
    static const fs::path path = []
    {
        const fs::path folder = TemporaryScratchPath("tg-kesp-gui-", RandomScratchRest());
        fs::create_directories(folder);
        ::setenv("HOME", folder.c_str(), 1);
        return folder;
    }();
    return path;
}

// A ride's window waits with its events running; a whole ride on a loaded machine takes its time.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 90s)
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
inline pid_t EndedRun()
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
    // The sections that the test's windows left in their folders go with the test, so that the next test of the
    // process starts as in a process of its own: a window's stop writes every section of its folder.
    void TearDown() override
    {
        DestroyMadeWindow(frame);
        for (const VRideDirectory& directory : directories)
            for (const std::uint64_t section : directory.ListTempSections(false))
                fs::remove_all(directory.TempSectionFolder(section));
    }

    VKespMainFrame& Open()
    {
        frame = CreateKespMainFrame();
        frame->Show();
        PumpEvents();
        directories.push_back(frame->GetRideControl().GetDirectory());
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
    std::vector<VRideDirectory> directories;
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

inline std::size_t ResultRows(VKespMainFrame& frame)
{
    std::size_t rows = static_cast<std::size_t>(frame.GetKmList()->GetItemCount());
    for (int id = VKespMainFrame::IdOvrMain; id <= VKespMainFrame::IdOvrExpressAdd; ++id)
        rows += static_cast<std::size_t>(frame.GetOvrList(id)->GetItemCount());
    return rows;
}
