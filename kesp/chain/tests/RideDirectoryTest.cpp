// The ride directory on disk: its private folder, the listing and removal of sections, the folders that a process
// which died left behind, the zero-line files and the key files read in place.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RemovalRace.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/BaseNameClaim.h"
#include "calclib/profile/VZeroLine.h"
#include "kesp/chain/VMemoryMappedContainer.h"
#include "kesp/chain/VRideDirectory.h"
#include "kesp/chain/VTempStorage.h"
#include "kesp/chain/WriteRideFile.h"

namespace fs = std::filesystem;

namespace
{
// The id of a process that has ended.
std::uint32_t DeadProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<std::uint32_t>(child);
}

// A finalized section of the directory with one frame.
// A section of one frame on a way of the given direction code and way.
void WriteSection(const VRideDirectory& dir, const std::wstring& direction = L"12345", const std::wstring& way = L"1")
{
    VAprinfo aprinfo;
    aprinfo.dirCode = direction;
    aprinfo.wayName = way;
    VTempStorage storage(dir);
    storage.OpenSection(aprinfo, VSectionOpening());
    storage.WriteFrame(VKespParameter());
}

unsigned Mode(const fs::path& path)
{
    struct stat status
    {
    };
    EXPECT_EQ(lstat(path.c_str(), &status), 0);
    return status.st_mode & 0777;
}
} // namespace

TEST(RideDirectory, LivesInAFolderOfTheUserAlone)
{
    TempFolder temp;
    const fs::path root = temp.Path() / "temp";
    fs::create_directory(root);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const VRideDirectory dir(root, 4120);
    EXPECT_EQ(Mode(root), 0700u);
    EXPECT_EQ(dir.TempSectionFolder(1), root / "kesp.4120.1");
    EXPECT_EQ(dir.TempFilePath(1, L"absCoord"), root / "kesp.4120.1" / "absCoord.tmp");

    const VRideDirectory created(temp.Path() / "new" / "temp", 1);
    EXPECT_EQ(Mode(temp.Path() / "new" / "temp"), 0700u);

    // A link in place of the folder is refused: its target could be anybody's.
    fs::create_directory_symlink(root, temp.Path() / "link");
    EXPECT_THROW(VRideDirectory(temp.Path() / "link", 1), fs::filesystem_error);

    EXPECT_EQ(Mode(VRideDirectory::OfProcess().Root()), 0700u);
    EXPECT_EQ(VRideDirectory::OfProcess().ProcessId(), static_cast<std::uint32_t>(getpid()));
}

TEST(RideDirectory, ListsTheSectionsOfItsProcessAndRemovesThemWhole)
{
    TempFolder temp;
    const VRideDirectory dir(temp.Path() / "temp", 4120);
    const VRideDirectory other(temp.Path() / "temp", 4121);
    for (std::uint64_t index : {0, 2, 5})
        fs::create_directories(dir.TempSectionFolder(index) / "graph");
    fs::create_directories(dir.TempSectionFolder(1000));
    fs::create_directories(other.TempSectionFolder(1));
    for (std::uint64_t index : {2, 5, 1000})
        std::ofstream(dir.TempFilePath(index, FINALIZED_KEY)).flush();
    EXPECT_EQ(dir.ListTempSections(false), (std::vector<std::uint64_t>{0, 2, 5}));
    EXPECT_EQ(dir.ListTempSections(true), (std::vector<std::uint64_t>{2, 5}));

    fs::create_directories(dir.TempSectionFolder(2) / "ppr");
    std::ofstream(dir.TempSectionFolder(2) / "ppr" / "frame.bin") << "ppr";
    std::ofstream(dir.TempSectionFolder(2) / "graph" / "sheet.png") << "png";
    std::ofstream(dir.TempSectionFolder(2) / ".hidden") << "x";
    std::ofstream(dir.TempFilePath(2, L"absCoord")) << "12345678";
    dir.RemoveTempSection(2);
    EXPECT_FALSE(fs::exists(dir.TempSectionFolder(2)));
    EXPECT_EQ(dir.ListTempSections(false), (std::vector<std::uint64_t>{0, 5}));
    EXPECT_TRUE(fs::exists(other.TempSectionFolder(1)));
    dir.RemoveTempSection(3); // nothing there: nothing happens
}

// A section that another program clears while it is removed (random files and folders of a seed go under the
// removal's feet) goes whole, and nothing is told as failed. Eight seeds at least, and more until a removal was begun
// and made while a removal of the section ran.
TEST(RideDirectory, ASectionClearedMeanwhileIsRemovedWithoutAFailureTold)
{
    TempFolder temp;
    const VRideDirectory dir(temp.Path() / "temp", 4120);
    const auto raceOfSeed = [&](unsigned seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fs::create_directories(dir.TempSectionFolder(4));
        const VRaceTree made = MakeRaceTree(dir.TempSectionFolder(4), seed, 160, {".tmp", ".png"});
        VLogCapture log;
        VRaceRemover remover(made, seed);
        const bool met = remover.MetWhile([&] { dir.RemoveTempSection(4); });
        remover.Stop();
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>());
        EXPECT_FALSE(fs::exists(dir.TempSectionFolder(4)));
        return met;
    };
    const VRaces races = RaceSeeds(8, raceOfSeed);
    EXPECT_TRUE(races.met) << "no removal met a removal of the section in " << races.seeds << " seeds";
}

// A section's frame counts that the system refuses to read (a folder at the file's name) are told and taken as
// none, as those of a section of an older run without the file are, which is not told.
TEST(RideDirectory, FrameCountsThatCannotBeReadAreTold)
{
    TempFolder temp;
    const VRideDirectory dir(temp.Path() / "temp", 4120);
    fs::create_directories(dir.TempSectionFolder(0));
    VLogCapture log;
    EXPECT_FALSE(dir.ReadSectionFrames(0));
    EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>());
    fs::create_directories(dir.TempFilePath(0, FRAME_COUNTS_KEY));
    EXPECT_FALSE(dir.ReadSectionFrames(0));
    EXPECT_TRUE(log.HasStart(L"Не удалось прочитать файл ")) << testing::PrintToString(log.Lines());
}

// A section that goes takes the claim of its file's name with it: the one kept for its writer in this process and the
// one a killed run left; a claim that a live claimer holds stays, and so does the file the claim made way for.
TEST(RideDirectory, ASectionThatGoesTakesTheClaimOfItsFilesNameWithItUnlessALiveClaimerHoldsIt)
{
    enum class Claimer
    {
        Kept,
        Killed,
        Live,
        Written
    };
    struct Case
    {
        Claimer claimer;
        bool stays;
    };
    const Case cases[] = {{Claimer::Kept, false}, {Claimer::Killed, false}, {Claimer::Live, true},
                          {Claimer::Written, true}};
    TempFolder temp;
    const VRideDirectory dir(temp.Path() / "temp", 4120);
    const fs::path files = temp.Path() / "файлы поездок";
    fs::create_directories(files);
    std::uint64_t index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.claimer));
        VBaseNameClaim claim = ClaimFreeName(
            platform::ToWide(files), static_cast<std::int64_t>(index),
            [](std::int64_t n) { return L"поездка " + std::to_wstring(n); }, L".c4f", true);
        const fs::path claimFile = claim.hold.Path();
        ASSERT_FALSE(claimFile.empty());
        const fs::path named = files / platform::ToPath(claim.baseName + L".c4f");
        std::optional<VClaimHold> live;
        if (c.claimer == Claimer::Kept)
            KeepClaimForWriter(std::move(claim.hold));
        else if (c.claimer == Claimer::Live)
            live.emplace(std::move(claim.hold));
        else
        {
            // Killed before its writer came: the empty claim file stays without its lock. Written: the file took the
            // claim's place.
            claim.hold = VClaimHold();
            if (c.claimer == Claimer::Killed)
                std::ofstream(claimFile).flush();
            else
                std::ofstream(named) << "c4f";
        }
        fs::create_directories(dir.TempSectionFolder(index));
        VSectionDescr descr;
        descr.index = index;
        descr.fileClaim = platform::ToWide(claimFile);
        dir.WriteSectionDescr(descr);
        dir.RemoveTempSection(index);
        EXPECT_FALSE(fs::exists(dir.TempSectionFolder(index)));
        EXPECT_EQ(fs::exists(claimFile), c.claimer == Claimer::Live);
        EXPECT_EQ(fs::exists(named), c.claimer == Claimer::Written);
        ++index;
    }
}

TEST(RideDirectory, TheFoldersOfAProcessThatDiedAreFoundForWriting)
{
    TempFolder temp;
    const fs::path root = temp.Path() / "temp";
    const std::uint32_t dead = DeadProcess();
    const VRideDirectory deadDir(root, dead);
    WriteSection(deadDir);
    // A process that dies during a ride finalizes nothing: its first section loses the marker.
    fs::remove(deadDir.TempFilePath(0, FINALIZED_KEY));
    WriteSection(deadDir);
    WriteSection(VRideDirectory(root, static_cast<std::uint32_t>(getpid())));
    WriteSection(VRideDirectory(root, static_cast<std::uint32_t>(getppid())));
    fs::create_directories(root / "kesp.x.1");
    fs::create_directories(root / "kesp.99999999999.1");

    const std::vector<VRideDirectory> leftovers = ListLeftoverRideDirectories(root);
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(leftovers[0].ProcessId(), dead);
    EXPECT_EQ(leftovers[0].ListTempSections(false), (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(leftovers[0].ListTempSections(true), std::vector<std::uint64_t>{1});
    VU32FileContainer frames;
    EXPECT_TRUE(frames.Open(leftovers[0].TempFilePath(0, L"dpp")));
    EXPECT_EQ(frames.Count(), 1u);
}

// A restart of the computer after a cut of power gives the program the process id of the run that was cut: that
// run's sections are set aside when the new run takes its directory, found as a dead run's, and the new run's
// own sections begin empty, so that its stop neither writes nor removes them.
TEST(RideDirectory, TheSectionsOfAnEarlierRunOfTheSameProcessIdAreFoundForWriting)
{
    TempFolder temp;
    const fs::path root = temp.Path() / "поездки и участки";
    const VRideDirectory earlier(root, static_cast<std::uint32_t>(getpid()));
    WriteSection(earlier);
    WriteSection(earlier);
    fs::remove(earlier.TempFilePath(1, FINALIZED_KEY));

    const VRideDirectory own = VRideDirectory::OfProcess(root);
    EXPECT_EQ(own.ProcessId(), static_cast<std::uint32_t>(getpid()));
    EXPECT_EQ(own.ListTempSections(false), std::vector<std::uint64_t>{});
    const std::vector<VRideDirectory> leftovers = ListLeftoverRideDirectories(root);
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(leftovers[0].ListTempSections(false), (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(leftovers[0].ListTempSections(true), std::vector<std::uint64_t>{0});
    VU32FileContainer frames;
    EXPECT_TRUE(frames.Open(leftovers[0].TempFilePath(1, L"dpp")));
    EXPECT_EQ(frames.Count(), 1u);
    // Taken once for the life of the process: the sections of its rides stay its own.
    WriteSection(own);
    EXPECT_EQ(VRideDirectory::OfProcess(root).ListTempSections(false), std::vector<std::uint64_t>{0});
}

// Whether a run goes on is told by the lock it holds, not by its process id: a run killed whose id another process
// now has is a dead run's, one that lives is not, and while one start writes a dead run's sections a second start
// at once does not take them too.
TEST(RideDirectory, ARunIsDeadOnceItsLockIsFreeWhoeverHasItsProcessId)
{
    TempFolder temp;
    const fs::path root = temp.Path() / "поездки и участки";
    fs::create_directories(root);
    // A killed run whose id the test's parent now has.
    const auto other = static_cast<std::uint32_t>(getppid());
    WriteSection(VRideDirectory(root, other));
    std::ofstream(root / ("kesp." + std::to_string(other) + ".lock"));
    // A run that lives, in a child, until it is killed; a program it started (a document viewer) outlives it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        WriteSection(VRideDirectory::OfProcess(root));
        pid_t helper = 0;
        char seconds[] = "300";
        char* helperArgs[] = {const_cast<char*>("sleep"), seconds, nullptr};
        posix_spawnp(&helper, "sleep", nullptr, nullptr, helperArgs, environ);
        (void)!write(ready[1], &helper, sizeof helper);
        pause();
        _exit(0);
    }
    pid_t helper = 0;
    ASSERT_EQ(read(ready[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    ASSERT_GT(helper, 0);
    const auto processes = [](const std::vector<VRideDirectory>& directories)
    {
        std::vector<std::uint32_t> found;
        for (const VRideDirectory& directory : directories)
            found.push_back(directory.ProcessId());
        return found;
    };
    {
        const std::vector<VRideDirectory> first = ListLeftoverRideDirectories(root);
        EXPECT_EQ(processes(first), std::vector<std::uint32_t>{other}) << "the child runs";
        EXPECT_EQ(processes(ListLeftoverRideDirectories(root)), std::vector<std::uint32_t>{})
            << "what the first start holds";
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::vector<std::uint32_t> dead{other, static_cast<std::uint32_t>(child)};
    std::sort(dead.begin(), dead.end());
    EXPECT_EQ(processes(ListLeftoverRideDirectories(root)), dead) << "the lock goes with the run, not its helper";
    kill(helper, SIGKILL);
    close(ready[0]);
    close(ready[1]);
}

// A run that starts while another start writes the sections an earlier run of its process id left (a restart of
// the computer gave it that id) leaves those sections to that start, and a start after both does not take the
// sections of its ride, which goes on, for a dead run's.
TEST(RideDirectory, ARunWhoseIdsLeftoversAnotherStartWritesKeepsItsOwnSectionsApart)
{
    TempFolder temp;
    const fs::path root = temp.Path() / "поездки и участки";
    const VRideDirectory earlier(root, static_cast<std::uint32_t>(getpid()));
    WriteSection(earlier);
    std::ofstream(root / ("kesp." + std::to_string(getpid()) + ".lock"));
    // The number of sections a start in another process would offer for writing: the leftovers of the first start
    // while it lives, until the test lets it end.
    const auto start = [&root](int report, int end)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            const std::vector<VRideDirectory> leftovers = ListLeftoverRideDirectories(root);
            char count = 0;
            for (const VRideDirectory& directory : leftovers)
                count = static_cast<char>(count + directory.ListTempSections(false).size());
            (void)!write(report, &count, 1);
            char byte = 0;
            if (end >= 0)
                (void)!read(end, &byte, 1);
            _exit(0);
        }
        return child;
    };
    int report[2], end[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(end), 0);
    const pid_t writing = start(report[1], end[0]);
    char count = 0;
    ASSERT_EQ(read(report[0], &count, 1), 1);
    EXPECT_EQ(count, 1) << "the earlier run's section, which the first start writes";

    const VRideDirectory own = VRideDirectory::OfProcess(root);
    EXPECT_EQ(earlier.ListTempSections(false), std::vector<std::uint64_t>{0}) << "what the first start writes stays";
    EXPECT_EQ(own.ListTempSections(false), std::vector<std::uint64_t>{});
    WriteSection(own);
    (void)!write(end[1], "x", 1);
    waitpid(writing, nullptr, 0);

    const pid_t later = start(report[1], -1);
    ASSERT_EQ(read(report[0], &count, 1), 1);
    waitpid(later, nullptr, 0);
    EXPECT_EQ(count, 1) << "the earlier run's section alone, not the section of the ride that goes on";
    EXPECT_EQ(own.ListTempSections(false), std::vector<std::uint64_t>{0});
    for (int handle : {report[0], report[1], end[0], end[1]})
        close(handle);
}

TEST(RideDirectory, ZeroLineFilesHoldTheNumberAndValueOfEveryPoint)
{
    TempFolder temp;
    VZeroLine line(VPointList{{100, 0}, {150, 20.5}, {200, 20.5}, {250, 0}});
    line.SetTag(150, 7);
    line.SetTag(200, 9);
    const fs::path path = temp.Path() / "zeroLinePlan.tmp";
    WriteZeroLineFile(path, line);
    EXPECT_EQ(fs::file_size(path), 4 * 16u);
    const VPointList points = ReadZeroLineFile(path);
    ASSERT_EQ(points.size(), 4u);
    const std::vector<std::pair<double, double>> expected = {{0, 0}, {7, 20.5}, {9, 20.5}, {0, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(points[i].x, expected[i].first);
        EXPECT_EQ(points[i].y, expected[i].second);
    }

    WriteZeroLineFile(path, VZeroLine(VPointList{}));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_TRUE(ReadZeroLineFile(path).empty());
    EXPECT_TRUE(ReadZeroLineFile(temp.Path() / "missing.tmp").empty());
    // A file the system opens but refuses to read (a folder named like it) gives no points and is told.
    fs::create_directory(temp.Path() / "folder.tmp");
    VLogCapture log;
    EXPECT_TRUE(ReadZeroLineFile(temp.Path() / "folder.tmp").empty());
    EXPECT_EQ(log.Texts(LogLevelError),
              std::vector<std::string>{"Не удалось прочитать файл " + (temp.Path() / "folder.tmp").string()});
    EXPECT_THROW(WriteZeroLineFile(temp.Path() / "missing" / "zeroLineLevel.tmp", line), fs::filesystem_error);
}

TEST(RideDirectory, KeyFilesAreReadInPlace)
{
    TempFolder temp;
    struct Case
    {
        const char* name;
        std::string bytes;
        bool opens;
        std::size_t count;
        bool constant;
    };
    const std::string one("\x01\x00\x00\x00", 4);
    const std::string two("\x02\x00\x00\x00", 4);
    const std::vector<Case> cases = {
        {"no file", "", false, 0, true},
        {"empty file", "", false, 0, true},
        {"one element and a short tail", one + "\x05\x06", true, 1, true},
        {"equal elements", one + one + one, true, 3, true},
        {"unequal elements", one + two, true, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = temp.Path() / "key.tmp";
        fs::remove(path);
        if (std::string(c.name) != "no file")
            temp.Write("key.tmp", c.bytes);
        VU32FileContainer file;
        EXPECT_EQ(file.Open(path), c.opens);
        EXPECT_EQ(file.Count(), c.count);
        EXPECT_EQ(file.IsConstant(), c.constant);
        if (c.opens)
        {
            EXPECT_EQ(file[0], 1u);
        }
        file.Close();
        EXPECT_EQ(file.Data(), nullptr);
    }

    temp.Write("equal.tmp", one + one);
    VU32FileContainer equal;
    ASSERT_TRUE(equal.Open(temp.Path() / "equal.tmp"));
    WRITE_ZEROS::Mutable().SetValue(1);
    EXPECT_FALSE(equal.IsConstant());
    WRITE_ZEROS::Mutable().SetValue(0);
    EXPECT_TRUE(equal.IsConstant());

    const VKeyFileContainers containers = MakeKeyFileContainers();
    EXPECT_EQ(containers.doubles->Count(), 0u);
    EXPECT_EQ(containers.bytes->Data(), nullptr);
}

// A section whose file cannot be written keeps its data for a later write and lets the claim of its file's name go,
// the one kept for its writer in this process too: the name is not held until the program ends.
// A section's description or identifiers that the system refuses to read (a folder at the name refuses every read, as
// a damaged disk does part way) or that are not of their form are told, never taken for an empty description: a ride
// file written from one would lose its folder, claim and time.
TEST(RideDirectory, ASectionFileThatCannotBeReadIsToldNotTakenAsEmpty)
{
    struct Case
    {
        const char* name;
        const wchar_t* file;
        std::function<void(const fs::path&)> spoil;
        std::string told;
    };
    const Case cases[] = {
        {"description refused", L"descr", [](const fs::path& p) { fs::create_directories(p / "внутри"); },
         "Не удалось прочитать файл "},
        {"identifiers refused", L"ids", [](const fs::path& p) { fs::create_directories(p / "внутри"); },
         "Не удалось прочитать файл "},
        {"description of another form", L"descr", [](const fs::path& p) { std::ofstream(p) << "Database=x"; },
         "Файл "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const VRideDirectory dir(temp.Path() / "temp", static_cast<std::uint32_t>(getpid()));
        WriteSection(dir);
        dir.WriteSectionIds(VClientInfo{L"машина", L"guid", L"1"}, 0);
        const fs::path file = dir.TempFilePath(0, c.file);
        fs::remove(file);
        c.spoil(file);
        const auto read = [&]
        { return std::wstring(c.file) == L"ids" ? dir.ReadSectionIds(0).workstationId : dir.ReadSectionDescr(0).road; };
        try
        {
            read();
            ADD_FAILURE() << "read as empty";
        }
        catch (const fs::filesystem_error& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.told + file.string()), std::string::npos) << error.what();
        }
        EXPECT_TRUE(fs::exists(file));
    }
}

TEST(RideDirectory, ASectionWhoseWritingFailsLetsTheClaimOfItsNameGo)
{
    TempFolder temp;
    const VRideDirectory dir(temp.Path() / "temp", static_cast<std::uint32_t>(getpid()));
    WriteSection(dir);
    const fs::path files = temp.Path() / "файлы поездок";
    fs::create_directories(files);
    VBaseNameClaim claim = ClaimFreeName(
        platform::ToWide(files), 0, [](std::int64_t n) { return L"поездка " + std::to_wstring(n); }, L".c4f", true);
    const fs::path claimFile = claim.hold.Path();
    ASSERT_FALSE(claimFile.empty());
    KeepClaimForWriter(std::move(claim.hold));
    VSectionDescr descr = dir.ReadSectionDescr(0);
    descr.fileClaim = platform::ToWide(claimFile);
    dir.WriteSectionDescr(descr);
    // A folder below a plain file can never be made, whoever runs the test.
    const fs::path blocked = temp.Path() / "обычный файл";
    std::ofstream(blocked) << "x";
    const std::wstring nowhere = platform::ToWide(blocked / "папка");
    const std::vector<VWrittenRideFile> written = WriteRideFiles(dir, nowhere, nowhere);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_FALSE(written[0].written);
    EXPECT_EQ(dir.ListTempSections(true), std::vector<std::uint64_t>{0});
    EXPECT_FALSE(fs::exists(claimFile));
    // The name is free for the next claimer in this process.
    const VBaseNameClaim next = ClaimFreeName(
        platform::ToWide(files), 0, [](std::int64_t n) { return L"поездка " + std::to_wstring(n); }, L".c4f", true);
    EXPECT_EQ(next.baseName, L"поездка 0");
}

// A section that names no way, as a former release left it for a way that its passport database did not know: no
// file is made for it, the write says what it lacks, and the section keeps its data.
TEST(RideDirectory, ASectionThatNamesNoWayIsToldAndKept)
{
    TempFolder temp;
    const VRideDirectory dir(temp.Path() / "temp", static_cast<std::uint32_t>(getpid()));
    WriteSection(dir, L"", L"");
    const fs::path files = temp.Path() / "файлы поездок";
    fs::create_directories(files);
    const std::vector<VWrittenRideFile> written = WriteRideFiles(dir, platform::ToWide(files), platform::ToWide(files));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_FALSE(written[0].written);
    EXPECT_EQ(written[0].text, L"Для участка не указаны направление и путь. Файл не может быть сохранён");
    EXPECT_TRUE(fs::is_empty(files)) << "no file and no claim of a name";
    EXPECT_EQ(dir.ListTempSections(true), std::vector<std::uint64_t>{0});
}
