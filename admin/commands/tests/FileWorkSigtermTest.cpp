// The admin's work on one ride file or in memory under its progress window, each in a process of its own that SIGTERM
// reaches while the work is under way (its window held at its first look until the signal has come): the process
// ends within seconds, the work stops where it looked, and the ride files stay as they were, byte for byte. The child
// is this test program again, with the work and the folder named in its environment.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "admin/commands/PprFileCodes.h"
#include "admin/commands/PprMachineImport.h"
#include "admin/commands/RideCorrections.h"
#include "admin/commands/TrackAxisExport.h"
#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "baselib/time/tests/WaitFor.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/VVerifyFileList.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/tests/VSigtermChild.h"

namespace fs = std::filesystem;

namespace
{
const char WorkVariable[] = "TG_FILE_WORK_SIGTERM_WORK";
const char FolderVariable[] = "TG_FILE_WORK_SIGTERM_FOLDER";
constexpr std::uint64_t Frames = 4000;

// The work's window, held at its first look until the program's end has cancelled it, so that the signal reaches the
// work while it runs; the file "begun" in the folder says that the look has come.
class VHeldWindow : public VProgressWindow
{
public:
    explicit VHeldWindow(fs::path begun) : VProgressWindow(1, L"Работа над файлом", false), begun(std::move(begun)) {}

    void Update() override
    {
        VProgressWindow::Update();
        if (held)
            return;
        held = true;
        std::ofstream(begun).put('1');
        EXPECT_TRUE(WaitFor(
            [this]
            {
                VProgressWindow::Update();
                return IsCancelled();
            }));
    }

private:
    fs::path begun;
    bool held = false;
};

// A work over the rides of the folder, in the child.
struct VWork
{
    const char* name;
    std::function<void(const fs::path& folder, VProgressInterface& window)> run;
};

std::wstring Ride(const fs::path& folder, const char* name)
{
    return platform::ToWide(folder / name);
}

const std::vector<VWork>& Works()
{
    static const std::vector<VWork> works{
        {"PprFileCodes", [](const fs::path& folder, VProgressInterface& window)
         { EXPECT_FALSE(LoadPprFileCodes(Ride(folder, "source.c4f"), Ride(folder, "receiver.c4f"), &window)); }},
        {"TrackAxis",
         [](const fs::path& folder, VProgressInterface& window)
         {
             VDataSet ride;
             ride.Open(Ride(folder, "receiver.c4f"), VFileOpenMode::Read);
             LoadTrackAxisInputs(ride);
             EXPECT_THROW(MakeTrackAxisDocument(ride, VDateTime::Now(), &window), VTrackAxisStopped);
         }},
        {"PprMachine",
         [](const fs::path& folder, VProgressInterface& window)
         {
             // A machine that answers nothing: the import stops before it asks.
             VTestReplyServer machine(8, [](const VBytes&) { return VTestReply{{}, true, false}; });
             VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS").SetValue(L"127.0.0.1");
             VCalcOptions::Instance().GetVar(L"PPR_SERVER_PORT").SetValue(std::to_wstring(machine.Port()));
             EXPECT_FALSE(ImportPprData(VFileName(Ride(folder, "receiver.c4f")), window, std::chrono::seconds(5)));
             EXPECT_TRUE(machine.Requests().empty());
         }},
        // The loading for the gap corrections opens its own window: the signal has come when it begins (the held
        // window has seen it), and the loading stops at its first look, before the gaps are read.
        {"GapCorrections",
         [](const fs::path& folder, VProgressInterface& window)
         {
             window.Update();
             const VLogCapture log;
             EXPECT_FALSE(LoadRideDataWithProgress(nullptr, VFileName(Ride(folder, "receiver.c4f")), nullptr));
             EXPECT_EQ(log.Texts(LogLevelWarn),
                       std::vector<std::string>{WStringToUtf8(
                           ProgramEndOfWorkText(L"Загрузка данных для правки зазоров прервана", L"файл не изменён"))});
         }},
        {"Verification",
         [](const fs::path& folder, VProgressInterface& window)
         {
             auto ride = std::make_shared<VDataSet>();
             ride->Open(Ride(folder, "receiver.c4f"), VFileOpenMode::Read);
             VVerifyFileList tests;
             tests.Load(ride, nullptr);
             std::vector<bool> pending;
             for (std::uint64_t i = 0; i < tests.GetCount(); ++i)
                 pending.push_back(tests.GetItem(i).IsPending());
             ASSERT_NE(std::count(pending.begin(), pending.end(), true), 0);
             tests.CalculatePending(&window, true);
             for (std::uint64_t i = 0; i < tests.GetCount(); ++i)
                 EXPECT_EQ(tests.GetItem(i).IsPending(), pending[i]) << "test " << i << " is left to be calculated";
         }},
    };
    return works;
}

// The source of the codes and the receiver: test-kit rides of frames 1 m apart, the source with its PPR codes.
void WriteRides(const fs::path& folder)
{
    for (const char* name : {"source.c4f", "receiver.c4f"})
    {
        testkit::VSyntheticRide trip;
        trip.SetStep(1);
        trip.SetKilometres(100, {static_cast<double>(Frames - 1)});
        trip.Write(folder / name);
        VDataSet ride;
        ASSERT_TRUE(ride.Open(Ride(folder, name), VFileOpenMode::ReadWrite));
        for (std::int32_t code : {PRM_PPR_DPP, PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE})
        {
            ride.GetUlongParameter(code).Create(Frames, 0, 7);
            ride.MarkChanged(code);
        }
        // The receiver's altitude and stored oversteps, for the track axis.
        ASSERT_TRUE(ride.GetDoubleParameter(PRM_GPS_ALTITUDE).Create(Frames, 0, 100.0));
        ride.GetOverstepCorrectionList().AddDetected({MakeTestOverstep(300, 306, 30, 6)});
        ride.MarkChanged(PRM_GPS_ALTITUDE);
        ride.MarkChanged(PRM_OVRS3);
        ASSERT_TRUE(ride.Save(Ride(folder, name)));
    }
}
} // namespace

// The child's work: the one named over the folder named, the program's end taken on SIGTERM.
TEST(FileWorkSigtermChild, RunsTheWorkNamed)
{
    if (!VSigtermChild::StartInChild())
        GTEST_SKIP() << "started by the SIGTERM test";
    const std::string name = std::getenv(WorkVariable);
    const fs::path folder = std::getenv(FolderVariable);
    VHeldWindow window(folder / "begun");
    for (const VWork& work : Works())
        if (work.name == name)
            try
            {
                work.run(folder, window);
            }
            catch (const VException& error)
            {
                ADD_FAILURE() << WStringToUtf8(error.GetFullText());
            }
}

TEST(FileWorkSigterm, ASignalWhileTheWorkRunsEndsTheProgramWithinSecondsAndLeavesTheRidesAsTheyWere)
{
    for (const VWork& work : Works())
    {
        SCOPED_TRACE(work.name);
        TempFolder folder;
        ASSERT_NO_FATAL_FAILURE(WriteRides(folder.Path()));
        const std::string source = ReadFileBytes(folder.Path() / "source.c4f");
        const std::string receiver = ReadFileBytes(folder.Path() / "receiver.c4f");
        VSigtermChild child("FileWorkSigtermChild.*", "", false,
                            {{WorkVariable, work.name}, {FolderVariable, folder.Path().string()}});
        ASSERT_NO_FATAL_FAILURE(child.SignalOnceBegun([&] { return fs::exists(folder.Path() / "begun"); }));
        EXPECT_EQ(ReadFileBytes(folder.Path() / "source.c4f"), source);
        EXPECT_EQ(ReadFileBytes(folder.Path() / "receiver.c4f"), receiver);
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            left.push_back(entry.path().filename());
        EXPECT_EQ(left.size(), 3u) << "the rides and the child's mark, nothing half written";
    }
}
