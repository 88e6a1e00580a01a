// Re-decoding of synthetic ride files: what a run writes, in which order it takes the frames, what it stores back
// into the ride file and what it hands to the repair estimate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/HomeOfItsOwn.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RemovalRace.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/profiler/Profiler.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "baselib/time/tests/WaitFor.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/correction/UnevaluatedRides.h"
#include "calclib/correction/VRunMark.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/detectors/VKespMessageData.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/reports/VRideResultPages.h"
#include "calclib/situation/VSituation.h"
#include "calclib/situation/tests/SituationTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// The runs of this program make their output folders, image folders and locks in a home of its own: the sweep of
// killed runs' folders that each run makes meets no run of the test programs beside it, nor they the folders that a
// test here leaves for it or gives to another user.
testing::Environment* const programHome = testing::AddGlobalTestEnvironment(new VHomeOfItsOwn("redecode-home-"));

fs::path NativePath(const std::wstring& path)
{
    return platform::ToPath(path);
}
std::wstring WidePath(const fs::path& path)
{
    return StringToWString(path.string());
}

// An image folder made and held as a run makes and holds its own: made while the lock file of the image folders in
// the temporary folder is held shared, then locked itself, until the holder goes. The runs beside this one (other
// test programs of the same user) clear the folders of killed runs, those whose lock no one holds, and so leave it
// alone while a test makes what it holds.
class VHeldImageFolder
{
public:
    explicit VHeldImageFolder(const fs::path& folder)
    {
        const int making =
            ::open((folder.parent_path() / "recalc.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        EXPECT_GE(making, 0) << std::strerror(errno);
        EXPECT_EQ(flock(making, LOCK_SH), 0) << std::strerror(errno);
        fs::create_directories(folder);
        handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(handle, 0) << std::strerror(errno);
        EXPECT_EQ(flock(handle, LOCK_SH), 0) << std::strerror(errno);
        if (making >= 0)
            ::close(making);
    }
    ~VHeldImageFolder()
    {
        if (handle >= 0)
            ::close(handle);
    }
    VHeldImageFolder(const VHeldImageFolder&) = delete;
    VHeldImageFolder& operator=(const VHeldImageFolder&) = delete;

private:
    int handle = -1;
};
} // namespace

namespace
{
// A sheet stage that notes the kilometres in the order they arrive and, like the real one, leaves a page image
// per name in the graph folder of the image folder when it has one. A failing one leaves its pages at the first
// kilometre and throws.
class VPageStage : public VQueuedDataProcessor<VKESPKmDataPtr, VRawData>
{
public:
    VPageStage(const VSheetStageSetup& setup, std::vector<std::int32_t>& kms, std::vector<std::wstring> names,
               bool failing)
        : setup(setup), kms(kms), names(std::move(names)), failing(failing)
    {
    }
    void Put(const VKESPKmDataPtr& km) override
    {
        kms.push_back(km->km);
        if (!failing)
            return;
        Flush();
        throw std::runtime_error("sheet");
    }
    void Flush() override
    {
        if (setup.imageFolder.empty())
            return;
        const fs::path graph = NativePath(setup.imageFolder) / "graph";
        fs::create_directories(graph);
        for (const std::wstring& name : names)
            std::ofstream(graph / NativePath(name)) << "png";
    }

private:
    VSheetStageSetup setup;
    std::vector<std::int32_t>& kms;
    std::vector<std::wstring> names;
    bool failing;
};

class RedecodeRideTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseDefaultOptions();
        // The synthetic ride records the standard gauge channel only.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        ride.SetStep(1);
        ride.AddDefect({PRM_WIDTH, 2600, 8, 22});
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }
    void TearDown() override
    {
        VDetectOptions::Instance().SetDefaults();
        for (const std::wstring& output : outputs)
        {
            std::error_code error;
            fs::remove_all(NativePath(output), error);
        }
    }

    // The output folders are named to the second: each test has a way of its own, so that the tests, which run
    // side by side, never share one.
    static std::wstring Way() { return Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name()); }

    struct VResult
    {
        bool ok = false;
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kms;
        std::vector<VPicture> images;
        std::wstring outputFolder;
        std::wstring imageFolder;
        std::vector<std::int32_t> sheetKms;
    };

    VResult Run(bool save, bool repair, bool reverse, std::vector<std::wstring> pages = {}, std::int32_t direction = 1,
                VProgressInterface* progress = nullptr)
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read)) << data.GetLastError();
        data.SetMoveDirection(direction);
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        VResult result;
        RunOn(data, aprinfo, result, save, repair, reverse, pages, false, progress);
        return result;
    }

    // The run over a data set and a passport of the test's own, into a result that outlives an exception.
    void RunOn(VDataSet& data, VAprinfo& aprinfo, VResult& result, bool save, bool repair, bool reverse = false,
               std::vector<std::wstring> pages = {}, bool failingSheets = false, VProgressInterface* progress = nullptr)
    {
        aprinfo.wayName = Way();
        const VSheetStageFactory factory = [&](const VSheetStageSetup& setup)
        { return std::make_unique<VPageStage>(setup, result.sheetKms, pages, failingSheets); };
        const auto keep = [&]
        {
            if (!result.outputFolder.empty())
                outputs.push_back(result.outputFolder);
        };
        try
        {
            result.ok = RedecodeRide(save, repair, reverse, data, aprinfo, progress, 0, UINT64_MAX, result.oversteps,
                                     result.kms, result.images, result.outputFolder, result.imageFolder, factory);
        }
        catch (...)
        {
            keep();
            throw;
        }
        keep();
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    fs::path path;
    std::vector<std::wstring> outputs;
};
} // namespace

TEST_F(RedecodeRideTest, ARunWritesItsFilesUnderTheBaseNameAndLeavesTheRideFileAlone)
{
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"APPEND_VPS_TO_FILENAME").SetValue(L"Да"));
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"VPS").SetValue(L"ЦНИИ4"));
    const std::string before = ReadFileBytes(path);
    VLogCapture log;
    const VResult result = Run(false, false, false);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(log.Has(3, L"Сохранение отступлений не производилось"));
    EXPECT_EQ(ReadFileBytes(path), before);

    const fs::path output = NativePath(result.outputFolder);
    EXPECT_TRUE(result.outputFolder.starts_with(VDirectory::Instance().GetSpoolerDir().GetFullName()));
    EXPECT_TRUE(std::regex_match(output.filename().string(), std::regex(R"(\d{4}\.\d\d\.\d\d \d\d\.\d\d\.\d\d .+-.+)")))
        << output;
    // Every file of the run starts with the base name: the car, the direction code, the way and the start time.
    std::vector<std::wstring> suffixes;
    std::wstring base;
    for (const auto& entry : fs::directory_iterator(output))
    {
        const std::wstring name = WidePath(entry.path().filename());
        if (name.ends_with(L"_aprinfo.html"))
            base = name.substr(0, name.size() - std::wstring(L"_aprinfo.html").size());
    }
    ASSERT_FALSE(base.empty());
    EXPECT_TRUE(std::regex_match(WStringToUtf8(base), std::regex(R"(ЦНИИ4_.+_.+_[0-9a-z]+)"))) << WStringToUtf8(base);
    for (const wchar_t* suffix : {L"_aprinfo.html", L"_options.log", L"_switches.csv", L"_plan.csv", L"_level.csv",
                                  L"_km.xlsx", L"_oversteps.xlsx", L"_control.xlsx", L"_kmresult.html"})
        EXPECT_TRUE(fs::exists(output / NativePath(base + suffix))) << WStringToUtf8(base + suffix);
    // Without save mode the image folder stays the caller's, and the caller gets the kilometre scores alone.
    EXPECT_TRUE(result.imageFolder.empty());
    EXPECT_EQ(result.kms.size(), ride.GetKilometres().size());
    EXPECT_TRUE(result.oversteps.empty());
}

// Runs of one way started within one second share the output folder, which is named to the second; each keeps
// files of its own.
TEST_F(RedecodeRideTest, RunsOfOneWayWithinASecondKeepTheirOwnFiles)
{
    std::set<fs::path> reports;
    for (int i = 0; i < 3; ++i)
    {
        const VResult result = Run(false, false, false);
        ASSERT_TRUE(result.ok);
        for (const auto& entry : fs::directory_iterator(NativePath(result.outputFolder)))
            if (entry.path().filename().string().ends_with("_km.xlsx"))
                reports.insert(entry.path());
    }
    EXPECT_EQ(reports.size(), 3u);
}

// A progress that holds its run where the run is about to make its output folder, until the pipe lets it go.
class VStartTogether : public VQuietProgress
{
public:
    VStartTogether(int ready, int go) : ready(ready), go(go) {}
    void SetMessage(unsigned, const std::wstring& text) override
    {
        char byte = 1;
        if (text == L"Инициализация расшифровщика" && ::write(ready, &byte, 1) == 1)
            while (::read(go, &byte, 1) < 0 && errno == EINTR)
                ;
    }

private:
    int ready;
    int go;
};

// Runs of one way in processes of their own let go at once at the start of a second, which their names all start
// from: each claims a base name of its own, and the files of every run are there, whole.
TEST_F(RedecodeRideTest, RunsStartedAtOnceInProcessesOfTheirOwnKeepTheirOwnFiles)
{
    constexpr int Runs = 4;
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < Runs; ++i)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            VStartTogether progress(ready[1], go[0]);
            _exit(Run(false, false, false, {}, 1, &progress).ok ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    ::fcntl(ready[0], F_SETFL, O_NONBLOCK);
    int waiting = 0;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            char byte = 0;
            waiting += ::read(ready[0], &byte, 1) == 1;
            return waiting == Runs;
        }));
    const std::int64_t second = VDateTime::Now().ToTimeT();
    ASSERT_TRUE(WaitFor([&] { return VDateTime::Now().ToTimeT() != second; }, std::chrono::seconds(5)));
    ASSERT_EQ(::write(go[1], std::string(Runs, 'g').data(), Runs), Runs);
    for (const pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const int end : {ready[0], ready[1], go[0], go[1]})
        ::close(end);

    std::map<std::string, std::set<std::string>> suffixesOfBase;
    const std::string way = WStringToUtf8(Way());
    for (const auto& folder : fs::directory_iterator(NativePath(VDirectory::Instance().GetSpoolerDir().GetFullName())))
        if (folder.path().filename().string().ends_with("-" + way))
        {
            outputs.push_back(WidePath(folder.path()));
            for (const auto& file : fs::directory_iterator(folder.path()))
            {
                const std::string name = file.path().filename().string();
                for (const char* suffix : {"_aprinfo.html", "_options.log", "_km.xlsx", "_oversteps.xlsx"})
                    if (name.ends_with(suffix) && fs::file_size(file.path()) > 0)
                        suffixesOfBase[name.substr(0, name.size() - std::strlen(suffix))].insert(suffix);
            }
        }
    EXPECT_EQ(suffixesOfBase.size(), static_cast<std::size_t>(Runs));
    for (const auto& [base, suffixes] : suffixesOfBase)
        EXPECT_EQ(suffixes.size(), 4u) << base;
}

// A progress cancelled (by its window, or the program asked to end) once the run has gone through some of the frames.
class VCancelAfter : public VQuietProgress
{
public:
    explicit VCancelAfter(unsigned frame) : frame(frame) {}
    void SetPosition(unsigned bar, unsigned value) override { cancelled = cancelled || (bar == 1 && value >= frame); }
    bool IsCancelled() override { return cancelled; }

private:
    unsigned frame;
    bool cancelled = false;
};

// A run cancelled amid its frames stores nothing into the ride file and leaves no document of its own, also in the
// folder of a run of the same way and second, whose files stay.
TEST_F(RedecodeRideTest, ACancelledRunLeavesTheRideFileAsItWasAndNoDocumentOfItsOwn)
{
    const std::string before = ReadFileBytes(path);
    const VResult whole = Run(false, false, false);
    ASSERT_TRUE(whole.ok);
    // The output folders of the test's way and what they hold; the tests beside write folders of their own.
    const auto listing = []
    {
        std::set<fs::path> files;
        for (const auto& folder :
             fs::directory_iterator(NativePath(VDirectory::Instance().GetSpoolerDir().GetFullName())))
            if (WidePath(folder.path().filename()).ends_with(L"-" + Way()))
            {
                files.insert(folder.path());
                for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
                    files.insert(entry.path());
            }
        return files;
    };
    const std::set<fs::path> kept = listing();
    VCancelAfter progress(static_cast<unsigned>(ride.GetFrameCount() / 2));
    VLogCapture log;
    const VResult cut = Run(true, false, false, {}, 1, &progress);
    EXPECT_FALSE(cut.ok);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_TRUE(cut.outputFolder.empty());
    EXPECT_TRUE(cut.imageFolder.empty());
    EXPECT_TRUE(cut.oversteps.empty());
    EXPECT_EQ(ReadFileBytes(path), before) << "nothing stored into the ride file";
    EXPECT_EQ(listing(), kept) << "the other run's files, and none of the cancelled one";
    EXPECT_TRUE(log.HasStart(L"Перешифровка файла " + platform::ToWide(path) + L" прервана"));
}

TEST_F(RedecodeRideTest, TheFramesRunInTheDirectionOfTheRideUnlessReversed)
{
    struct Case
    {
        std::int32_t direction;
        bool reverse;
        bool ascending;
    };
    for (const Case& c : std::vector<Case>{{1, false, true}, {-1, false, false}, {1, true, false}, {-1, true, true}})
    {
        SCOPED_TRACE(std::to_string(c.direction) + (c.reverse ? " reversed" : ""));
        const VResult result = Run(false, false, c.reverse, {}, c.direction);
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(result.sheetKms.size(), ride.GetKilometres().size());
        EXPECT_EQ(std::is_sorted(result.sheetKms.begin(), result.sheetKms.end()), c.ascending);
        EXPECT_EQ(std::is_sorted(result.sheetKms.rbegin(), result.sheetKms.rend()), !c.ascending);
    }
}

TEST_F(RedecodeRideTest, SaveModeStoresOverstepsTapeImagesZeroLinesAndAHistoryLine)
{
    VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").SetValue(L"Да");
    VLogCapture log;
    const VResult result = Run(true, false, false, {L"X_101_2.tmp", L"G_101_1.tmp", L"Q_102_3.tmp", L"G_102.tmp"});
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.oversteps.empty());
    EXPECT_EQ(result.kms.size(), ride.GetKilometres().size());
    // The temporary image folder is gone again.
    EXPECT_NE(result.imageFolder.find(L"recalc."), std::wstring::npos);
    EXPECT_FALSE(fs::exists(NativePath(result.imageFolder)));
    const std::wstring unknownLetter = WidePath(NativePath(result.imageFolder) / "graph" / "Q_102_3.tmp");
    EXPECT_TRUE(log.Has(1, L"Файл " + unknownLetter + L": некорректный префикс типа ленты"));
    EXPECT_TRUE(log.Has(3, L"Добавлено изображений путеизмерительной ленты: 3"));

    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_OVRS3)) << data.GetLastError();
    EXPECT_EQ(data.GetOverstepCorrectionList().GetEntries().size(), result.oversteps.size());
    ASSERT_TRUE(data.Load(PRM_TRACKMEASURE)) << data.GetLastError();
    // By letter, then by image number; the unknown letter keeps type 0, the name of two parts is no tape image.
    const VPictureList& pictures = data.GetTrackMeasureList();
    ASSERT_EQ(pictures.GetCount(), 3U);
    EXPECT_EQ(pictures.GetItem(0).type, 3);
    EXPECT_EQ(pictures.GetItem(0).index, 1);
    EXPECT_EQ(pictures.GetItem(0).dpp, 101U);
    EXPECT_EQ(pictures.GetItem(1).type, 0);
    EXPECT_EQ(pictures.GetItem(2).type, 4);
    EXPECT_EQ(pictures.GetItem(2).comment, L"image/png");
    ASSERT_TRUE(data.Load(PRM_ZEROLINE_LEVEL)) << data.GetLastError();
    ASSERT_TRUE(data.Load(PRM_ZEROLINE_PLAN)) << data.GetLastError();
    ASSERT_TRUE(data.Load(PRM_HISTORY));
    const VHistory& history = data.GetHistory();
    ASSERT_GT(history.GetCount(), 0U);
    EXPECT_TRUE(
        history.GetItem(history.GetCount() - 1).text.starts_with(L"Перешифровка отступлений программой Vornek "));
}

TEST_F(RedecodeRideTest, AFailedSaveGivesFalseAfterEveryOtherStep)
{
    // Another reader holds the ride file, so the save cannot take it for writing.
    VDataSet reader;
    ASSERT_TRUE(reader.Open(platform::ToWide(path), VFileOpenMode::Read));
    const std::string before = ReadFileBytes(path);
    VLogCapture log;
    const VResult result = Run(true, false, false);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(log.Has(1, L"Не удалось открыть файл для записи (" + platform::ToWide(path) + L")"));
    EXPECT_FALSE(result.oversteps.empty());
    EXPECT_EQ(result.sheetKms.size(), ride.GetKilometres().size());
    EXPECT_EQ(ReadFileBytes(path), before);
    // The tables and the workbooks are written all the same.
    std::size_t written = 0;
    for (const auto& entry : fs::directory_iterator(NativePath(result.outputFolder)))
        for (const char* suffix : {"_switches.csv", "_plan.csv", "_level.csv", "_km.xlsx", "_oversteps.xlsx"})
            written += entry.path().string().ends_with(suffix) ? 1 : 0;
    EXPECT_EQ(written, 5U);
}

// A measured channel whose block the ride holds but that cannot be read (damaged, or cut short by a copy): the run
// fails with the block's text in the log before it evaluates a frame, and a save stores nothing, rather than the
// ride being scored as if it had no such channel.
TEST_F(RedecodeRideTest, AChannelWhoseBlockIsLostFailsTheRunWithTheBlocksText)
{
    const std::string whole = ReadFileBytes(path);
    for (std::int32_t code : {PRM_WIDTH, PRM_CURV})
    {
        SCOPED_TRACE(code);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
        testkit::DamageBlock(path, code, testkit::VDamage::Checksum);
        std::wstring lost;
        {
            VDataSet data;
            ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
            ASSERT_FALSE(data.Load(code));
            lost = data.GetLastError();
        }
        const std::string before = ReadFileBytes(path);
        VLogCapture log;
        const VResult result = Run(true, false, false);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(log.Has(1, lost)) << WStringToUtf8(lost);
        EXPECT_TRUE(result.kms.empty());
        EXPECT_TRUE(result.oversteps.empty());
        EXPECT_EQ(ReadFileBytes(path), before);
    }
}

TEST_F(RedecodeRideTest, TheRepairEstimateGetsEveryKilometreAndTheGeometryImages)
{
    const VResult result = Run(false, true, false, {L"X_101_2.tmp", L"G_102_4.tmp", L"G_101_1.tmp"});
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.outputFolder.ends_with(L"(ФПО)"));
    ASSERT_EQ(result.kms.size(), ride.GetKilometres().size());
    EXPECT_EQ(result.kms.front()->km, ride.GetKilometres().front().km);
    std::size_t inKms = 0;
    for (const VKESPKmDataPtr& km : result.kms)
        inKms += km->GetOverstepCount();
    EXPECT_EQ(result.oversteps.size(), inKms);
    ASSERT_EQ(result.images.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(result.images[i].type, 3);
        EXPECT_EQ(result.images[i].data.size(), 3U);
    }
    EXPECT_EQ(result.images[0].index, 1);
    EXPECT_EQ(result.images[1].dpp, 102U);
    // The caller owns the image folder of a repair estimate.
    EXPECT_TRUE(fs::is_directory(NativePath(result.imageFolder)));
    RemoveRecalcFolder(result.imageFolder);
    EXPECT_FALSE(fs::exists(NativePath(result.imageFolder)));
}

// A save under SAVE_POLICY_C4F "Нет" makes no tape images and leaves those an earlier save stored.
TEST_F(RedecodeRideTest, SavingWithoutTapeImagesKeepsThoseTheRideHas)
{
    VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").SetValue(L"Да");
    ASSERT_TRUE(Run(true, false, false, {L"G_101_1.tmp", L"X_101_2.tmp"}).ok);
    VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").SetValue(L"Нет");
    const VResult result = Run(true, false, false, {L"G_101_5.tmp"});
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.imageFolder.empty());

    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_TRACKMEASURE)) << data.GetLastError();
    const VPictureList& pictures = data.GetTrackMeasureList();
    ASSERT_EQ(pictures.GetCount(), 2U);
    EXPECT_EQ(pictures.GetItem(0).index, 1);
    EXPECT_EQ(pictures.GetItem(1).type, 4);
}

// A data set that holds the oversteps of the last decoding saves only those of the new one.
TEST_F(RedecodeRideTest, OverstepsLoadedBeforeAreReplacedByTheNewDecoding)
{
    const VResult first = Run(true, false, false);
    ASSERT_TRUE(first.ok);
    ASSERT_FALSE(first.oversteps.empty());
    VResult second;
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(data.Load(PRM_OVRS3)) << data.GetLastError();
        ASSERT_EQ(data.GetOverstepCorrectionList().GetCount(), first.oversteps.size());
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        RunOn(data, aprinfo, second, true, false);
        ASSERT_TRUE(second.ok);
    }
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_OVRS3)) << data.GetLastError();
    EXPECT_EQ(data.GetOverstepCorrectionList().GetCount(), second.oversteps.size());
    EXPECT_EQ(second.oversteps.size(), first.oversteps.size());
}

// With the passport of the ride file, as the admin program's choice "Файл данных" gives it, special speeds make the
// jaggy channels load and the accelerations of their irregularities count (here those across the curves' ends).
TEST_F(RedecodeRideTest, TheRideFilesPassportWithSpecialSpeedsBringsTheJaggyChannels)
{
    VDetectOptions::Instance().GetVar(L"APPLY_PLAN_PROFILE_OVERSTEPS").SetValue(L"Да");
    ride.AddCategorySpeed({0, ride.GetLength(), 4, 200});
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.GetFileAprinfo().HasSpecialSpeeds());
    ASSERT_FALSE(data.GetAprinfo().isLoaded);
    VResult result;
    RunOn(data, data.GetFileAprinfo(), result, false, true);
    ASSERT_TRUE(result.ok);
    // The ride has no gradient for the profile's pair.
    EXPECT_TRUE(data.IsLoaded(PRM_JAGGY_PLAN));
    EXPECT_TRUE(data.IsLoaded(PRM_JAGGY_ACCELERATION_HORIZONTAL));
    EXPECT_TRUE(std::any_of(result.oversteps.begin(), result.oversteps.end(),
                            [](const VBasicOverstepPtr& o)
                            { return o->GetTypeCode() == ACCELERATION_HORIZONTAL_TYPE; }));
}

// The marks of the switch points, frogs and fishplates that the operator set reach the marks page with the others.
TEST_F(RedecodeRideTest, SwitchMarksReachTheMarksPage)
{
    ride.AddOpMark({2600, {7, 8, 9, 10, 11, 12, 13, 14}});
    ride.Write(path);
    const VResult result = Run(false, false, false);
    ASSERT_TRUE(result.ok);
    std::string page;
    for (const auto& entry : fs::directory_iterator(NativePath(result.outputFolder)))
        if (entry.path().filename().string().ends_with("_marks.html"))
            page = ReadFileBytes(entry.path());
    for (const char* text :
         {"Стрелка левая (остряк)", "Стрелка правая (остряк)", "Стрелка левая (остряк, ппр)",
          "Стрелка правая (остряк, ппр)", "Стрелка левая (крестовина, ппр)", "Стрелка правая (крестовина, ппр)",
          "Накладка левая (ппр)", "Накладка правая (ппр)", "Км. столб"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
}

// The temporary image folder goes when the run throws, in repair-estimate mode as in save mode.
TEST_F(RedecodeRideTest, TheImageFolderGoesWhenTheRunThrows)
{
    VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").SetValue(L"Да");
    for (const bool repair : {true, false})
    {
        SCOPED_TRACE(repair ? "repair estimate" : "save");
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        VResult result;
        EXPECT_THROW(RunOn(data, aprinfo, result, !repair, repair, false, {L"G_101_1.tmp"}, true), std::runtime_error);
        ASSERT_EQ(result.sheetKms.size(), 1U);
        EXPECT_NE(result.imageFolder.find(L"recalc."), std::wstring::npos);
        EXPECT_FALSE(fs::exists(NativePath(result.imageFolder)));
    }
}

namespace
{
// The effective user of a process run as root becomes "nobody" while it lives.
class VAsNobody
{
public:
    VAsNobody() { EXPECT_EQ(::seteuid(65534), 0); }
    ~VAsNobody() { EXPECT_EQ(::seteuid(0), 0); }
    VAsNobody(const VAsNobody&) = delete;
    VAsNobody& operator=(const VAsNobody&) = delete;
};

// A folder given to "nobody" while it lives, its owner's again afterwards, however the test ends; its mode stays, so
// that no other user may write in it meanwhile.
class VGivenToNobody
{
public:
    explicit VGivenToNobody(fs::path given) : folder(std::move(given))
    {
        struct stat facts
        {
        };
        EXPECT_EQ(::stat(folder.c_str(), &facts), 0) << std::strerror(errno);
        owner = facts.st_uid;
        EXPECT_EQ(::chown(folder.c_str(), 65534, static_cast<gid_t>(-1)), 0) << std::strerror(errno);
    }
    ~VGivenToNobody() { EXPECT_EQ(::chown(folder.c_str(), owner, static_cast<gid_t>(-1)), 0) << std::strerror(errno); }
    VGivenToNobody(const VGivenToNobody&) = delete;
    VGivenToNobody& operator=(const VGivenToNobody&) = delete;

private:
    fs::path folder;
    uid_t owner = 0;
};
} // namespace

// A temporary folder that cannot be written ends the run with the error of the image folder it cannot make, where
// the output folder can be made. The folders belong to the test's user; as "nobody" it cannot write them, but for the
// spooler folder of the program's own home, which is given to "nobody" for the run.
TEST_F(RedecodeRideTest, AnImageFolderThatCannotBeMadeIsAnError)
{
    if (LacksRoot())
        GTEST_SKIP() << "only a test run as root can take another user's rights";
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    const std::wstring temp = VDirectory::Instance().GetTempDir().GetFullName();
    // The output folder is made in the spooler folder.
    const VGivenToNobody spooler(NativePath(VDirectory::Instance().GetSpoolerDir().GetFullName()));
    VResult result;
    try
    {
        const VAsNobody nobody;
        RunOn(data, aprinfo, result, false, true);
        ADD_FAILURE() << "no error";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), L"Не удалось создать папку");
        EXPECT_TRUE(error.GetDetails().starts_with(temp + L"/recalc.")) << WStringToUtf8(error.GetDetails());
    }
    EXPECT_FALSE(result.outputFolder.empty());
    EXPECT_TRUE(result.imageFolder.empty());
}

TEST(TapeImages, OnlyNamesOfThreePartsAreTapeImagesInLetterAndNumberOrder)
{
    TempFolder folder;
    const fs::path graph = folder.Path() / "graph" / "deeper";
    fs::create_directories(graph);
    for (const char* name : {"G_12_3.tmp", "G_12.tmp", "G_12_3_4.tmp", "X_5_1", "G_11_10.tmp", "G_x_1.tmp"})
        std::ofstream(graph / name) << "x";
    const auto images = ReadTapeImages(platform::ToWide(folder.Path()));
    ASSERT_EQ(images.size(), 3U);
    EXPECT_EQ(images[0].letter, L"G");
    EXPECT_EQ(images[0].km, 12);
    EXPECT_EQ(images[0].number, 3);
    EXPECT_EQ(images[1].number, 10);
    EXPECT_EQ(images[2].letter, L"X");
    EXPECT_EQ(TapeImageType(L"E"), 5);
    EXPECT_EQ(TapeImageType(L"Q"), 0);
}

// A ride whose every frame is corrupt in all six geometry channels gives the trash filter nothing to pass: no
// kilometre is evaluated, the run says so instead of reporting success, and a save leaves the ride file as it was.
TEST_F(RedecodeRideTest, ARideOfCorruptFramesOnlyEvaluatesNothingAndSaysSo)
{
    for (const std::int32_t code : {PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_WIDTH, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_LEVEL})
        ride.AddCorrupt({code, ride.GetStart(), ride.GetStart() + ride.GetLength()});
    ride.Write(path);
    const std::string before = ReadFileBytes(path);
    struct Case
    {
        const char* what;
        bool save;
        bool repair;
    };
    for (const Case& c : {Case{"re-decoding", false, false}, Case{"save", true, false}, Case{"repair", false, true}})
    {
        SCOPED_TRACE(c.what);
        VLogCapture log;
        const VResult result = Run(c.save, c.repair, false);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.kms.empty());
        EXPECT_TRUE(result.sheetKms.empty());
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        EXPECT_EQ(std::ranges::count_if(errors, [](const std::string& text)
                                        { return text.starts_with("Ни один километр не оценен: в кадрах "); }),
                  1)
            << testing::PrintToString(errors);
        EXPECT_EQ(ReadFileBytes(path), before);
        RemoveRecalcFolder(result.imageFolder);
    }
}

// The profiler's table, which the report builder feeds, is not reported after a run for users, nor kept.
TEST_F(RedecodeRideTest, ARunForUsersReportsNoProfile)
{
    Profiler::Instance().Add("Формирование ведомости: форма", std::chrono::seconds(1));
    VLogCapture log;
    ASSERT_TRUE(Run(false, false, false).ok);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Profiler report"), std::string::npos) << line;
    std::vector<std::string> left;
    ENABLE_PROFILER::Mutable().SetValue(true);
    ReportProfile([&](const std::string& text) { left.push_back(text); });
    ENABLE_PROFILER::Mutable().SetValue(false);
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
}

// What a run leaves of another one: the folders of a killed run are cleared of the broken documents it made and of
// its tape images; what was there before it (the user's own empty file) stays, and a folder with a run still at work
// (its lock on the folder held, its process alive) is left as it is, though a killed run's mark lies there too.
TEST_F(RedecodeRideTest, ARunClearsWhatKilledRunsLeftAndLeavesRunsAtWork)
{
    VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").SetValue(L"Да");
    const fs::path spooler = NativePath(VDirectory::Instance().GetSpoolerDir().GetFullName());
    const fs::path temp = NativePath(VDirectory::Instance().GetTempDir().GetFullName());
    const std::string way = WStringToUtf8(Way());
    const fs::path killed = spooler / ("2000.01.01 00.00.00 1-" + way + " убит");
    const fs::path working = spooler / ("2000.01.01 00.00.00 1-" + way + " идёт");
    // The run at work holds its folder and its mark, as a run does.
    fs::create_directories(working);
    const int live = ::open(working.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_SH | LOCK_NB), 0);
    std::ofstream(working / (".run." + std::to_string(getpid()))) << getpid() << "\n";
    const auto now = fs::file_time_type::clock::now();
    for (const fs::path& run : {killed, working})
    {
        fs::create_directories(run / "Графики");
        std::ofstream(run / "заметка.txt");
        fs::last_write_time(run / "заметка.txt", now - std::chrono::hours(1));
        std::ofstream(run / "лента_ГРК.pdf.part") << "%PDF-1.5";
        std::ofstream(run / "Графики" / "км 1.pdf");
        std::ofstream(run / "Графики" / "км 2.pdf") << "%PDF-1.5 whole";
        // A ride on board writes its pages under their own names: one cut short lacks its foot.
        std::ofstream(run / "поездка_kmresult.html") << "<!DOCTYPE html>\n<table><tbody><tr><td>1</td></tr>\n";
        std::ofstream(run / "поездка_marks.html")
            << "<!DOCTYPE html>\n<table><tbody></tbody></table>\n</body>\n</html>\n";
        // The killed run's mark, made before its documents; written last, so that the folder is a killed run's only
        // once it holds them all.
        std::ofstream(run / ".run.1") << "1\n";
        fs::last_write_time(run / ".run.1", now - std::chrono::minutes(1));
    }
    // Tape images of killed runs: of a process that has ended, of one whose id a process that lives (this one's
    // parent) has now, and of an earlier process of this one's id; and those of a run at work, which holds its
    // folder's lock, as a run does.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const std::vector<fs::path> deadImages = {temp / ("recalc." + std::to_string(ended) + ".0"),
                                              temp / ("recalc." + std::to_string(getppid()) + ".3"),
                                              temp / ("recalc." + std::to_string(getpid()) + ".9")};
    const fs::path liveImages = temp / ("recalc." + std::to_string(getppid()) + ".7");
    std::vector<fs::path> images = deadImages;
    images.push_back(liveImages);
    // The killed runs' folders are held while they are made, the run at work's until the test ends.
    std::optional<VHeldImageFolder> liveHeld;
    liveHeld.emplace(liveImages);
    {
        std::vector<std::unique_ptr<VHeldImageFolder>> made;
        for (const fs::path& folder : deadImages)
            made.push_back(std::make_unique<VHeldImageFolder>(folder));
        for (const fs::path& folder : images)
        {
            fs::create_directories(folder / "graph");
            std::ofstream(folder / "graph" / "G_1_0.tmp") << "image";
        }
    }

    ASSERT_TRUE(Run(true, false, false).ok);
    EXPECT_FALSE(fs::exists(killed / "лента_ГРК.pdf.part"));
    EXPECT_FALSE(fs::exists(killed / "Графики" / "км 1.pdf"));
    EXPECT_TRUE(fs::exists(killed / "Графики" / "км 2.pdf"));
    EXPECT_TRUE(fs::exists(killed / "заметка.txt"));
    EXPECT_FALSE(fs::exists(killed / "поездка_kmresult.html"));
    EXPECT_TRUE(fs::exists(killed / "поездка_marks.html"));
    EXPECT_FALSE(fs::exists(killed / ".run.1"));
    for (const char* file : {".run.1", "заметка.txt", "лента_ГРК.pdf.part", "Графики/км 1.pdf", "Графики/км 2.pdf",
                             "поездка_kmresult.html", "поездка_marks.html"})
        EXPECT_TRUE(fs::exists(working / file)) << file;
    for (const fs::path& folder : deadImages)
        EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_TRUE(fs::exists(liveImages / "graph" / "G_1_0.tmp"));
    // The run's own folder keeps no mark once it has ended.
    for (const fs::directory_entry& entry : fs::directory_iterator(NativePath(outputs.back())))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".run")) << entry.path();
    ::close(live);
    liveHeld.reset();
    // Unlocked, the folders are the next run's to clear as well: the test leaves none of them for a later run.
    for (const fs::path& folder : {killed, working, liveImages})
        EXPECT_EQ(WStringToUtf8(RemoveTree(folder)), "");
}

// The clearings of what killed runs left, while another program clears the same (a second run's sweep, a run at work
// ending its own files): random files and folders of a seed, Cyrillic names with spaces among them, go under their
// feet. Each takes what went as cleared: it throws nothing, tells no failure, and leaves nothing it was to clear.
TEST_F(RedecodeRideTest, ClearingsOfKilledRunsTakeWhatGoesMeanwhileAsCleared)
{
    // The output folders of this test's own: the runs of the tests beside this one clear the suite's spooler too.
    const TempFolder spooler;
    const fs::path temp = NativePath(VDirectory::Instance().GetTempDir().GetFullName());
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    struct Case
    {
        const char* what;
        fs::path tree;
        std::function<void(const fs::path& tree)> clear;
        // Whether a file of the tree left after the clearing is one it was to clear.
        std::function<bool(const fs::path& file)> cleared;
        // The warnings about the tree: a killed run's output folder is told as cleared.
        std::size_t warnings;
    };
    const auto any = [](const fs::path&) { return true; };
    const std::vector<Case> cases = {
        {"a killed run's output folder", spooler.Path() / ("2000.01.01 00.00.00 1-" + WStringToUtf8(Way()) + " убит"),
         [](const fs::path& tree)
         {
             std::ofstream(tree / ".run.1") << "1\n";
             fs::last_write_time(tree / ".run.1", fs::file_time_type::clock::now() - std::chrono::minutes(1));
             ClearKilledRuns(WidePath(tree.parent_path()));
         },
         [](const fs::path& file) { return file.extension() == ".part" || fs::file_size(file) == 0; }, 1},
        {"a run's image folder", temp / ("recalc." + std::to_string(getpid()) + ".77"),
         [](const fs::path& tree) { RemoveRecalcFolder(WidePath(tree)); }, any, 0},
        {"a killed run's image folder", temp / ("recalc." + std::to_string(ended) + ".0"),
         [](const fs::path& tree)
         {
             // A test beside this one that makes its image folder at the instant holds the sweep off, and one that
             // sweeps at the instant takes the folder itself: the run is started again until the folder is gone.
             std::error_code unknown;
             for (int start = 0; start < 1000 && fs::exists(tree, unknown); ++start)
                 RemoveRecalcFolder(MakeRecalcFolderName());
         },
         any, 0},
    };
    // Each clearing races eight seeds at least, and more until a removal was begun and made while it ran.
    for (const Case& c : cases)
    {
        const auto raceOfSeed = [&](unsigned seed)
        {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            VRaceTree made;
            {
                // The image folders in the temporary folder are held while they are made.
                std::optional<VHeldImageFolder> making;
                if (c.tree.parent_path() == temp)
                    making.emplace(c.tree);
                fs::create_directories(c.tree);
                made = MakeRaceTree(c.tree, seed);
            }
            VLogCapture log;
            VRaceRemover remover(made, seed);
            const bool met = remover.MetWhile([&] { c.clear(c.tree); });
            remover.Stop();
            // The runs of the tests beside this one clear the same folders: only what is told of this tree counts.
            const auto told = [&](int level)
            {
                std::vector<std::string> texts = log.Texts(level);
                std::erase_if(texts, [&](const std::string& text)
                              { return text.find(c.tree.filename().string()) == std::string::npos; });
                return texts;
            };
            EXPECT_EQ(told(LogLevelError), std::vector<std::string>());
            EXPECT_EQ(told(LogLevelWarn).size(), c.warnings) << testing::PrintToString(told(LogLevelWarn));
            std::wstring notes;
            for (const VWalkedEntry& entry : TreeEntries(c.tree, notes))
                EXPECT_FALSE(S_ISREG(entry.facts.st_mode) && c.cleared(entry.path)) << entry.path;
            EXPECT_EQ(WStringToUtf8(RemoveTree(c.tree) + notes), "");
            return met;
        };
        const VRaces races = RaceSeeds(8, raceOfSeed);
        EXPECT_TRUE(races.met) << "no removal met " << c.what << " in " << races.seeds << " seeds";
    }
}

// A run that an error ends, here a page it cannot put in place (a folder stands at its name), leaves its folder
// marked as a killed run does: the next run clears the page's temporary file, which no one else would.
TEST_F(RedecodeRideTest, WhatARunEndedByAnErrorLeftHalfWrittenIsClearedByTheNext)
{
    const fs::path spooler = NativePath(VDirectory::Instance().GetSpoolerDir().GetFullName());
    const fs::path failed = spooler / ("2000.01.01 00.00.00 1-" + WStringToUtf8(Way()) + " сбой");
    fs::create_directories(failed / "поездка_marks.html");
    // The folder held as a run at work holds it until the next run: the runs beside this one (other test programs of
    // the same user) clear the spooler's killed runs too, and would take the file first.
    const int held = ::open(failed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_SH | LOCK_NB), 0);
    VKespMessageData mark;
    mark.kind = MESSAGE_MARK;
    mark.text = L"Пикет";
    // The ride's passport, which a run installs before its pages.
    VAprinfo passport;
    ride.FillAprinfo(passport);
    VSituation::Install(passport);
    EXPECT_ANY_THROW({
        const VRunMark run(platform::ToWide(failed));
        WriteRideResultPage(mark, platform::ToWide(failed), L"поездка", nullptr, VPageWriting::Whole);
        WriteRideResultPages(platform::ToWide(failed), L"поездка", VPageWriting::Whole);
    });
    ASSERT_TRUE(fs::exists(TemporaryPathOf(failed / "поездка_marks.html")));
    ::close(held);

    ASSERT_TRUE(Run(false, false, false).ok);
    EXPECT_FALSE(fs::exists(TemporaryPathOf(failed / "поездка_marks.html")));
    for (const fs::directory_entry& entry : fs::directory_iterator(failed))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".run")) << entry.path();
    fs::remove_all(failed);
}

namespace
{
// The result pages in the output folders of the test's way, by their own names and by their temporary ones.
std::vector<fs::path> ResultPages(const std::string& way, bool temporary)
{
    std::vector<fs::path> pages;
    std::error_code error;
    for (const auto& folder : fs::directory_iterator(NativePath(VDirectory::Instance().GetSpoolerDir().GetFullName())))
        if (folder.path().filename().string().ends_with("-" + way))
            for (const auto& entry : fs::recursive_directory_iterator(folder.path(), error))
                for (const VRideResultPage& page : RIDE_RESULT_PAGES)
                {
                    // A page's temporary name is its own with this process's ".<id>.part".
                    const fs::path named =
                        temporary ? entry.path().parent_path() / entry.path().stem().stem() : entry.path();
                    if ((!temporary || entry.path() == TemporaryPathOf(named)) &&
                        named.string().ends_with(WStringToUtf8(page.suffix)))
                        pages.push_back(entry.path());
                }
    return pages;
}

// Whether the page ends with its table's end and its foot, whatever line ends follow.
bool Closed(const fs::path& page)
{
    std::string text = ReadFileBytes(page);
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text.starts_with("<!DOCTYPE html>") && text.ends_with("</html>") &&
           text.find("</tbody></table>") != std::string::npos;
}
} // namespace

// A run killed while its pages grow, then the next run: no page is left half written under its own name, what the
// killed run wrote under the temporary names is cleared, and the new run's pages are whole.
TEST_F(RedecodeRideTest, ARunKilledAmidItsPagesLeavesNoHalfPageAndTheNextWritesThemWhole)
{
    ride.SetKilometres(1, std::vector<double>(30, 1000));
    ride.AddDefect({PRM_WIDTH, 12600, 8, 22});
    ride.Write(path);
    const std::string way = WStringToUtf8(Way());
    const pid_t child = fork();
    if (child == 0)
    {
        Run(false, false, false);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    bool ended = false;
    WaitFor(
        [&]
        {
            return (ended = waitpid(child, &status, WNOHANG) == child) || !ResultPages(way, true).empty() ||
                   !ResultPages(way, false).empty();
        },
        std::chrono::seconds(120));
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    for (const fs::path& page : ResultPages(way, false))
        EXPECT_TRUE(Closed(page)) << page << " half written under its own name";
    // The killed run as one of an earlier second, so that the next run does not write into its folder.
    const fs::path spooler = NativePath(VDirectory::Instance().GetSpoolerDir().GetFullName());
    for (const auto& folder : fs::directory_iterator(spooler))
        if (folder.path().filename().string().ends_with("-" + way))
            fs::rename(folder.path(),
                       spooler / ("2000.01.01 00.00.00 " + folder.path().filename().string().substr(20)));

    const VResult result = Run(false, false, false);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(ResultPages(way, true), std::vector<fs::path>{}) << "the killed run's temporaries cleared";
    std::size_t own = 0;
    for (const fs::path& page : ResultPages(way, false))
    {
        EXPECT_TRUE(Closed(page)) << page;
        own += page.parent_path() == NativePath(result.outputFolder);
    }
    EXPECT_GE(own, 3u) << "events, oversteps and kilometres";
    for (const auto& folder : fs::directory_iterator(spooler))
        if (folder.path().filename().string().starts_with("2000.01.01 00.00.00 ") &&
            folder.path().filename().string().ends_with("-" + way))
            fs::remove_all(folder.path());
}

// A progress that kills its run once the run has stored its results into the ride file, before its documents.
class VKillAfterStoring : public VQuietProgress
{
public:
    void SetMessage(unsigned, const std::wstring& text) override
    {
        storing = storing || text.starts_with(L"Запись в файл");
    }
    void SetPosition(unsigned bar, unsigned value) override
    {
        if (storing && bar == 1 && value == 0)
            _exit(9);
    }

private:
    bool storing = false;
};

// A recovered ride that kesp has still to evaluate loses its mark, which may name the file by another path, once a
// re-decoding has stored the results of the whole ride into the file and ended; a run that stores none, is cancelled
// or is killed before its documents are written leaves it.
TEST_F(RedecodeRideTest, ARunThatStoresTheWholeRidesResultsClearsTheRidesUnevaluatedMark)
{
    enum class VEnd
    {
        Finished,
        Cancelled,
        KilledAfterStoring,
    };
    struct VCase
    {
        const char* name;
        bool save;
        bool repair;
        VEnd end;
        bool marked;
    };
    const std::wstring markedPath = platform::ToWide(folder.Path() / "." / testkit::RideFileName);
    for (const VCase& test :
         {VCase{"stored", true, false, VEnd::Finished, false}, VCase{"not stored", false, false, VEnd::Finished, true},
          VCase{"repair estimate", false, true, VEnd::Finished, true},
          VCase{"cancelled", true, false, VEnd::Cancelled, true},
          VCase{"killed after storing", true, false, VEnd::KilledAfterStoring, true}})
    {
        SCOPED_TRACE(test.name);
        MarkUnevaluatedRide(UnevaluatedRidesRoot(), markedPath);
        if (test.end == VEnd::KilledAfterStoring)
        {
            const std::string before = ReadFileBytes(path);
            const pid_t child = fork();
            if (child == 0)
            {
                VKillAfterStoring kill;
                Run(test.save, test.repair, false, {}, 1, &kill);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
            EXPECT_FALSE(ReadFileBytes(path) == before) << "the results were stored";
        }
        else
        {
            VCancelAfter cancel(10);
            const VResult result =
                Run(test.save, test.repair, false, {}, 1, test.end == VEnd::Cancelled ? &cancel : nullptr);
            EXPECT_EQ(result.ok, test.end == VEnd::Finished);
            RemoveRecalcFolder(result.imageFolder);
        }
        const std::vector<std::wstring> rides = UnevaluatedRides(UnevaluatedRidesRoot());
        EXPECT_EQ(std::count(rides.begin(), rides.end(), markedPath), test.marked ? 1 : 0);
        UnmarkUnevaluatedRide(UnevaluatedRidesRoot(), markedPath);
    }
    // The killed run's output folder.
    for (const auto& output : fs::directory_iterator(NativePath(VDirectory::Instance().GetSpoolerDir().GetFullName())))
        if (output.path().filename().string().ends_with("-" + WStringToUtf8(Way())))
            outputs.push_back(WidePath(output.path()));
}
