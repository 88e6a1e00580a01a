/*
 * Checks how VFileName splits a path into folders and a name, cleans and joins them again, and how
 * it and the free functions beside it query, list, remove and trash real files. The path tests
 * work on text alone. The file system tests build what they need in a TempFolder, call the code
 * with the wide form of that path and then look at the disk through std::filesystem. Some of them
 * change state of the whole process, such as the effective user, the locale or XDG_DATA_HOME, so
 * they must not run beside other tests in threads of one process.
 */
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RemovalRace.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/platform/tests/VScopedVariable.h"
#include "baselib/strlib/Strings.h"

namespace fs = std::filesystem;

namespace
{
// Moves the last write time back from now, which is what the age filters look at. The file must
// exist already: this overload of last_write_time throws otherwise.
void SetAge(const fs::path& path, std::chrono::hours age)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// Folder entries come in no defined order, so the names are sorted before a comparison. An
// expected list must therefore be in code order too: "admin(2).log" stands before "admin[1].log"
// because '(' is less than '['.
std::vector<std::wstring> Names(const std::vector<VFileName>& files)
{
    std::vector<std::wstring> names;
    for (const VFileName& file : files)
        names.push_back(file.GetName());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(FileName, NamePartsAreSanitisedButADriveKeepsItsColon)
{
    // A colon survives only in the leading drive part. The path splits into "C:", "x:y" and
    // "a:b?c.c4f", and the last two are cleaned to "x_y" and "a_b_c.c4f".
    VFileName file(L"C:\\x:y\\a:b?c.c4f");
    EXPECT_EQ(file.GetName(), L"a_b_c.c4f");
    ASSERT_EQ(file.GetFolders().size(), 2u);
    EXPECT_EQ(file.GetFolders()[0], L"C:");
    EXPECT_EQ(file.GetFolders()[1], L"x_y");
    // Nine forbidden characters become nine underscores, one for one, so the length of a name
    // stays the same.
    EXPECT_EQ(VFileName::SanitizeName(L":*?\"<>|/\\ok"), L"_________ok");
    // SetName does not split its text: a slash in it is cleaned like any other forbidden
    // character, and the folders stay as they were.
    file.SetName(L"in/out");
    EXPECT_EQ(file.GetName(), L"in_out");
    EXPECT_EQ(file.GetFullName(), L"C:/x_y/in_out");
}

TEST(FileName, PathsSplitAtBothSeparatorsAndKeepEmptyComponents)
{
    struct Case
    {
        std::wstring path;
        std::vector<std::wstring> folders;
        std::wstring name;
        std::wstring fullName;
    };
    // A leading separator gives an empty first folder and a network path gives two, which is how
    // joining with "/" restores "/" and "//". A trailing separator leaves the name empty.
    const std::vector<Case> cases = {
        {L"/home/op/a.c4f", {L"", L"home", L"op"}, L"a.c4f", L"/home/op/a.c4f"},
        {L"C:\\data\\a.c4f", {L"C:", L"data"}, L"a.c4f", L"C:/data/a.c4f"},
        {L"C:/data\\a.c4f", {L"C:", L"data"}, L"a.c4f", L"C:/data/a.c4f"},
        {L"\\\\server\\share\\", {L"", L"", L"server", L"share"}, L"", L"//server/share/"},
        {L"a.c4f", {}, L"a.c4f", L"a.c4f"},
        {L"/a.c4f", {L""}, L"a.c4f", L"/a.c4f"},
    };
    for (const Case& c : cases)
    {
        // Narrows character by character, which loses nothing only while the paths of the table
        // are plain ASCII.
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        const VFileName file(c.path);
        EXPECT_EQ(file.GetFolders(), c.folders);
        EXPECT_EQ(file.GetName(), c.name);
        EXPECT_EQ(file.GetFullName(), c.fullName);
    }
    // A trailing separator makes no difference to the folder: both setters give the folders "C:"
    // and "data". The object still counts as empty, since it has a folder but no name.
    VFileName withSlash(L"", L"");
    withSlash.SetFolder(L"C:\\data\\");
    VFileName without(L"", L"");
    without.SetFolderText(L"C:\\data");
    EXPECT_EQ(withSlash, without);
    EXPECT_EQ(without.GetPath(), L"C:/data/");
    EXPECT_TRUE(without.IsEmpty());
}

TEST(FileName, FolderConstructorsAppendTheFolderName)
{
    // Without a trailing slash "rides" is the name of this object, not one of its folders. The
    // constructor below has to append it to the folders, or the file would land in "/srv".
    const VFileName folder(L"/srv/rides");
    const VFileName file(folder, L"a?.c4f");
    EXPECT_EQ(file.GetFullName(), L"/srv/rides/a_.c4f");
    EXPECT_EQ(VFileName(L"/srv/rides/", L"b.c4f").GetFullName(), L"/srv/rides/b.c4f");
    // Here the name of the folder object is empty, and no empty folder may come of it: the result
    // is "/srv/c", not "/srv//c".
    EXPECT_EQ(VFileName(VFileName(L"/srv/"), L"c").GetFullName(), L"/srv/c");
    // Folders decide before names: by name alone "b" would come after "a", yet "/a/b" sorts first
    // because its folders are a prefix of the other's.
    EXPECT_TRUE(VFileName(L"/a/b") < VFileName(L"/a/c/a"));
    EXPECT_TRUE(VFileName(L"/a/x") < VFileName(L"/a/y"));
    // An equal path is not less than itself, which std::sort and the ordered containers require of
    // the operator.
    EXPECT_FALSE(VFileName(L"/a/y") < VFileName(L"/a/y"));
}

// A base name and an extension: the name is cleaned, and a dot in the base name is no extension.
TEST(FileName, TheBaseNameAndExtensionConstructorKeepsTheWholeBaseName)
{
    // Setting the extension through SetExtension would cut this base name at its dot and leave
    // "ВЛ.c4f", so the constructor has to append instead.
    EXPECT_EQ(VFileName(L"/srv/rides", L"ВЛ.4_10101_1_rp2x", L".c4f").GetFullName(),
              L"/srv/rides/ВЛ.4_10101_1_rp2x.c4f");
    EXPECT_EQ(VFileName(L"/srv/rides/", L"a:b*c", L".csv").GetFullName(), L"/srv/rides/a_b_c.csv");
    EXPECT_EQ(VFileName(L"/srv", L"z", L".zl").GetFolders(), VFileName(L"/srv", L"q").GetFolders());
}

TEST(FileName, ExtensionsAreComparedWithoutCase)
{
    EXPECT_TRUE(VFileName(L"RIDE.C4F").IsC4F());
    // Only the text from the last dot counts, so ".bak" decides here. In the next line "c4f" has
    // no dot and hence no extension at all.
    EXPECT_FALSE(VFileName(L"ride.c4f.bak").IsC4F());
    EXPECT_FALSE(VFileName(L"c4f").IsC4F());
    EXPECT_TRUE(VFileName(L"/x/st.S4f").IsS4F());
    EXPECT_TRUE(VFileName(L"m.inm").IsInm());
    // The trailing slash makes "dir.c4f" a folder and leaves the name empty, so there is no
    // extension to compare.
    EXPECT_FALSE(VFileName(L"dir.c4f/").IsC4F());
}

TEST(FileName, ExtensionAndBaseName)
{
    VFileName file(L"a.b.c4f");
    // Replaces from the last dot on: "a.b.c4f" keeps "a.b". A name without a dot, as "abc" below,
    // gets the extension appended.
    file.SetExtension(L".s4f");
    EXPECT_EQ(file.GetName(), L"a.b.s4f");
    VFileName plain(L"abc");
    plain.SetExtension(L".s4f");
    EXPECT_EQ(plain.GetName(), L"abc.s4f");
    EXPECT_EQ(VFileName(L"C:\\data\\ride.c4f").GetBaseName(), L"ride");
    EXPECT_EQ(VFileName(L"/data/ride.c4f").GetFullNameWithoutExtension(), L"/data/ride");
    EXPECT_EQ(VFileName(L"C:\\dir.x\\ride").GetFullNameWithoutExtension(), L"C:/dir");
}

TEST(FileName, NameBuilders)
{
    // Zero and negative numbers give an empty text, not "0". The digits run from 0 to z, so 35 is
    // the last number of one digit and 36 is written "10".
    EXPECT_EQ(ToBase36String(0), L"");
    EXPECT_EQ(ToBase36String(-5), L"");
    EXPECT_EQ(ToBase36String(35), L"z");
    EXPECT_EQ(FormatBase36(36), L"10");
    // The number does not fit in 32 bits, so a narrower type anywhere on the way would change the
    // text.
    EXPECT_EQ(FormatBase36(112394521950), L"1fmsso66");
    EXPECT_EQ(FormatPartFileName(L"Тележка", L"a", L"b", 36, L"c4f"), L"Тележка_a_b_10.c4f");
    // An empty first part goes together with its underscore, so the name does not begin with "_".
    EXPECT_EQ(FormatPartFileName(L"", L"a", L"b", 35, L"c4f"), L"a_b_z.c4f");

    const std::wstring stamped = MakeStampedFileName(L"admin", L"log");
    const std::wregex stampForm(L"admin\\[(\\d{8})\\.(\\d{6})\\.(\\d+)\\]\\.log");
    std::wsmatch match;
    ASSERT_TRUE(std::regex_match(stamped, match, stampForm)) << std::string(stamped.begin(), stamped.end());
    // The third group is the id of this process, which keeps the names of two programs apart when
    // the digits before it are the same.
    EXPECT_EQ(match[3].str(), std::to_wstring(::getpid()));

    // The colon of "ride:1" is cleaned to an underscore, so the result can serve as a file name.
    const std::wstring work = FormatWorkName(L"ride:1", L"way");
    EXPECT_TRUE(std::regex_match(work, std::wregex(L"\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d ride_1-way")));
}

TEST(FileName, FileSystemQueries)
{
    TempFolder temp;
    const fs::path file = temp.Write("ride.c4f", "12345");
    const VFileName name(platform::ToWide(file));
    EXPECT_TRUE(name.Exists());
    EXPECT_EQ(name.GetFileSize(), 5);
    FileTimes times;
    ASSERT_TRUE(name.GetFileTimes(&times));
    EXPECT_EQ(times.size, 5);
    // The time is in seconds since the epoch, as std::time gives it. The minute of tolerance
    // leaves room for a slow run.
    EXPECT_NEAR(static_cast<double>(times.lastWriteTime), static_cast<double>(std::time(nullptr)), 60);
    EXPECT_GE(times.creationTime, 0);
    EXPECT_THROW(name.GetFileTimes(nullptr), std::runtime_error);

    const VFileName folder(temp.Wide() + L"/a/b/c");
    EXPECT_FALSE(folder.Exists());
    // Neither "a" nor "b" exists yet, so this also shows that missing parents are made.
    EXPECT_TRUE(folder.CreateFolder());
    EXPECT_TRUE(folder.Exists());
    // A folder has times but no size: the size is -1 while GetFileTimes still succeeds.
    EXPECT_EQ(folder.GetFileSize(), -1);
    ASSERT_TRUE(folder.GetFileTimes(&times));
    EXPECT_EQ(times.size, -1);

    const VFileName missing(temp.Wide() + L"/none");
    EXPECT_EQ(missing.GetFileSize(), -1);
    // The structure still holds the folder's times from the call above, so the -1 values show that
    // a failed query resets it and leaves no stale times behind.
    EXPECT_FALSE(missing.GetFileTimes(&times));
    EXPECT_EQ(times.lastWriteTime, -1);
    EXPECT_EQ(times.creationTime, -1);
    EXPECT_EQ(times.size, -1);

    EXPECT_TRUE(name.Remove());
    // Nothing left to remove is an answer of false, not an error. A folder that still holds
    // something, as "a" with "b/c" in it below, throws instead.
    EXPECT_FALSE(name.Remove());
    EXPECT_FALSE(name.Exists());
    EXPECT_THROW(VFileName(temp.Wide() + L"/a").Remove(), fs::filesystem_error);
}

TEST(FileName, ListingMatchesTheMaskOnRegularFilesOnly)
{
    TempFolder temp;
    for (const char* name : {"admin[1].log", "admin.log.txt", "repair.log", "Admin.log", "admin(2).log"})
        temp.Write(name, "x");
    // A folder whose own name fits the mask, with a fitting file inside: neither may be listed, as
    // only regular files count and the listing does not go into subfolders.
    fs::create_directories(temp.Path() / "admin.dir.log");
    temp.Write("admin.dir.log/admin-inner.log", "x");
    const std::vector<std::wstring> expected = {L"admin(2).log", L"admin[1].log"};
    // The brackets and parentheses in the names are matched as plain characters. "Admin.log" is
    // left out because the case differs, "admin.log.txt" because the mask must fit the whole name.
    EXPECT_EQ(Names(ListFolderFiles(temp.Wide(), L"admin*.log")), expected);
    EXPECT_EQ(Names(ListFolderFiles(temp.Wide(), L"*.txt")), std::vector<std::wstring>{L"admin.log.txt"});

    // The link leads to a folder with fitting files, so an empty result means that the listing
    // does not follow a link given as its folder.
    fs::create_directory_symlink(temp.Path(), temp.Path() / "link");
    EXPECT_TRUE(ListFolderFiles(temp.Wide() + L"/link", L"*").empty());
    EXPECT_TRUE(ListFolderFiles(temp.Wide() + L"/missing", L"*").empty());
    EXPECT_TRUE(ListFolderFilesFiltered(temp.Wide() + L"/missing", L"*", 1).empty());
    // A path through a file does not exist either: no status error.
    EXPECT_TRUE(ListFolderFilesFiltered(temp.Wide() + L"/repair.log/x", L"*", 1).empty());

    // 49 hours is just over the two days that the filter allows, so this file drops out while
    // "admin(2).log", written a moment ago, stays.
    SetAge(temp.Path() / "admin[1].log", std::chrono::hours(49));
    EXPECT_EQ(Names(ListFolderFilesFiltered(temp.Wide(), L"admin*.log", 2)),
              std::vector<std::wstring>{L"admin(2).log"});
}

// A folder that the system refuses to read is told in the log with its name, and its callers go on with what was read
// (nothing here) where the listing used to throw; one that can be read is listed whole. As root, the listing is made
// as the user "nobody", whom the folder's rights keep out.
TEST(FileName, AFolderThatCannotBeReadIsToldAndListsWhatWasRead)
{
    TempFolder temp;
    const fs::path folder = temp.Path() / "журнал без права чтения";
    fs::create_directories(folder);
    temp.Write("журнал без права чтения/admin.log", "x");
    // Write and enter, but no read: the folder can be passed through, yet its entries cannot be
    // listed.
    fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
    const bool root = !LacksRoot();
    VLogCapture log;
    // The log opens its file at its first line, which "nobody" could not open.
    WriteLog(LogLevelInfo, L"Перечисление папки без права чтения");
    std::vector<VFileName> listed;
    if (root)
    {
        // Root reads a folder whatever its rights are, so the refusal needs another effective
        // user. The real and saved ids stay root's, which lets the call below switch back.
        ASSERT_EQ(::seteuid(65534), 0);
    }
    EXPECT_NO_THROW(listed = ListFolderFiles(platform::ToWide(folder), L"*.log"));
    if (root)
    {
        ASSERT_EQ(::seteuid(0), 0);
    }
    // Given back before the checks, since the second listing needs to read the folder and a failed
    // ASSERT would leave the test early.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(listed.empty());
    const std::vector<std::string> told = log.Texts(LogLevelError);
    ASSERT_FALSE(told.empty()) << testing::PrintToString(log.Lines());
    EXPECT_TRUE(
        told[0].starts_with(WStringToUtf8(L"Не все файлы папки " + platform::ToWide(folder) + L" перечислены:")))
        << told[0];
    EXPECT_EQ(Names(ListFolderFiles(platform::ToWide(folder), L"*.log")), std::vector<std::wstring>{L"admin.log"});
    // The log still holds just the errors of the first listing: one that could read its folder
    // adds none.
    EXPECT_EQ(log.Texts(LogLevelError), told);
}

// Another program removes logs of the folder while the recent ones are listed (an old log of its own that it lets go,
// random files and whole folders of a seeded tree under the listing's feet): a log gone meanwhile is no log of the
// folder, where the listing met its date's error and threw.
TEST(FileName, ALogRemovedWhileTheRecentOnesAreListedIsLeftOut)
{
    // Eight seeds at least, and more until a removal was begun and made while a listing ran.
    const auto raceOfSeed = [](unsigned seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempFolder temp;
        const fs::path folder = temp.Path() / "журналы программ";
        fs::create_directories(folder);
        const VRaceTree made = MakeRaceTree(folder, seed, 240, {".log"});
        VRaceRemover remover(made, seed);
        std::vector<VFileName> listed;
        const bool met = remover.MetWhile(
            [&] { EXPECT_NO_THROW(listed = ListFolderFilesFiltered(platform::ToWide(folder), L"*.log", 2)); });
        remover.Stop();
        // Which logs survive depends on the timing of the removals, so the list itself cannot be
        // foretold. What must hold is that the files lie directly in the folder and that the
        // listing did not throw.
        for (const VFileName& file : listed)
            EXPECT_EQ(platform::ToPath(file.GetFullName()).parent_path(), folder);
        return met;
    };
    const VRaces races = RaceSeeds(8, raceOfSeed);
    // A race in which no removal met a listing proves nothing, so it counts as a failure and not
    // as a pass.
    EXPECT_TRUE(races.met) << "no removal met a listing in " << races.seeds << " seeds";
}

TEST(FileName, RemoveOldLogsTakesOnlyOutdatedLogsOfThePrefix)
{
    TempFolder temp;
    // Apart from the first, these files miss one condition each: too recent, another prefix, not a
    // log. RemoveOldLogs takes no age, so 31 and 29 days stand on both sides of its own limit.
    const auto oldAdmin = temp.Write("admin[20240101.000000.1].log", "x");
    const auto recentAdmin = temp.Write("admin[20240201.000000.2].log", "x");
    const auto oldRepair = temp.Write("repair[20240101.000000.3].log", "x");
    const auto oldText = temp.Write("admin-notes.txt", "x");
    for (const auto& path : {oldAdmin, oldRepair, oldText})
        SetAge(path, std::chrono::hours(31 * 24));
    SetAge(recentAdmin, std::chrono::hours(29 * 24));

    const std::vector<std::wstring> removed = RemoveOldLogs(VFileName(temp.Wide()), L"admin");
    ASSERT_EQ(removed.size(), 1u);
    // The caller gets full paths back, not bare names.
    EXPECT_EQ(removed[0], platform::ToWide(oldAdmin));
    EXPECT_FALSE(fs::exists(oldAdmin));
    EXPECT_TRUE(fs::exists(recentAdmin));
    EXPECT_TRUE(fs::exists(oldRepair));
    EXPECT_TRUE(fs::exists(oldText));
}

namespace
{
// The user's data folder, where the trash is, at the folder while it lives; as it was after, for the tests that
// come after in the process.
struct VTrashHome : VScopedVariable
{
    // The freedesktop.org trash lies in "Trash" below this variable's folder. Without the change
    // the tests would fill the real trash of whoever runs them.
    explicit VTrashHome(const std::string& folder) : VScopedVariable("XDG_DATA_HOME", folder) {}
};
} // namespace

TEST(FileName, RecycleBinMovesTheFileIntoTheUserTrash)
{
    TempFolder temp;
    const std::string trashHome = (temp.Path() / "data").string();
    const VTrashHome home(trashHome);
    const fs::path trash = temp.Path() / "data" / "Trash";

    const fs::path first = temp.Write("ride 1.c4f", "first");
    ASSERT_TRUE(VFileName(platform::ToWide(first)).MoveToRecycleBin());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(ReadFileBytes(trash / "files" / "ride 1.c4f"), "first");
    const std::string info = ReadFileBytes(trash / "info" / "ride 1.c4f.trashinfo");
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // prefix. It ends at "DeletionDate=" because the date depends on the clock.
    EXPECT_EQ(
        info.rfind("[Trash Info]\nPath=" + PercentEncodePath(temp.Path().string()) + "/ride%201.c4f\nDeletionDate=", 0),
        0u)
        << info;

    // A second file of the same name is kept beside the first, not over it.
    const fs::path second = temp.Write("ride 1.c4f", "second");
    ASSERT_TRUE(VFileName(platform::ToWide(second)).MoveToRecycleBin());
    EXPECT_EQ(ReadFileBytes(trash / "files" / "ride 1.c4f"), "first");
    // The number goes after the whole name, extension included, and the info file takes the same
    // name, so that file and info still belong together.
    EXPECT_EQ(ReadFileBytes(trash / "files" / "ride 1.c4f.2"), "second");
    EXPECT_TRUE(fs::exists(trash / "info" / "ride 1.c4f.2.trashinfo"));

    EXPECT_FALSE(VFileName(temp.Wide() + L"/missing.c4f").MoveToRecycleBin());
    // An info file left here would describe a file that the trash does not hold.
    EXPECT_FALSE(fs::exists(trash / "info" / "missing.c4f.trashinfo"));
}

TEST(FileName, RecycleBinFallsBackToRemovalWithoutATrash)
{
    TempFolder temp;
    // A plain file where the trash folder would be: no trash can be made there.
    temp.Write("blocked", "");
    const std::string trashHome = (temp.Path() / "blocked").string();
    const VTrashHome home(trashHome);
    const fs::path file = temp.Write("ride.c4f", "data");
    // Removal for good still counts as success: the caller gets true and cannot tell from it that
    // the file is not in the trash.
    EXPECT_TRUE(VFileName(platform::ToWide(file)).MoveToRecycleBin());
    EXPECT_FALSE(fs::exists(file));
}

TEST(FileName, CyrillicNamesReachTheFileSystemUnderTheCLocale)
{
    // In the "C" locale the C library's own conversions cannot be relied on for Cyrillic, so the
    // names must reach the disk by a conversion that does not ask the locale.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    TempFolder temp;
    const fs::path folder = temp.Path() / "журнал";
    fs::create_directories(folder);
    temp.Write("журнал/отчёт.log", "12345");

    const VFileName file(temp.Wide() + L"/журнал/отчёт.log");
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.GetFileSize(), 5);
    EXPECT_EQ(Names(ListFolderFiles(temp.Wide() + L"/журнал", L"*.log")), std::vector<std::wstring>{L"отчёт.log"});
    EXPECT_TRUE(VFileName(temp.Wide() + L"/новая/папка").CreateFolder());
    EXPECT_TRUE(fs::is_directory(temp.Path() / "новая" / "папка"));
}

// Programs that make one folder at once (two runs of one second) are told apart: exactly one made it, so that only
// that one takes it away with what the others wrote there.
TEST(FileName, OfProgramsThatMakeOneFolderAtOnceOneMadeIt)
{
    TempFolder temp;
    // The parent "вывод" is missing as well, so the programs race for both levels, while only the
    // last one decides who made the folder.
    const std::wstring folder = temp.Wide() + L"/вывод/2027.01.02 08.00.00 1-1";
    constexpr int programs = 6;
    const std::vector<int> codes = RunProgramsAtOnce(programs,
                                                     [&](int)
                                                     {
                                                         bool made = false;
                                                         const bool there = CreateFolders(folder, made);
                                                         // The exit code carries the answer out of the
                                                         // program: 2 when the folder is not there, 1 when
                                                         // this program made it, 0 when it found it made.
                                                         return !there ? 2 : made ? 1 : 0;
                                                     });
    int makers = 0;
    for (const int code : codes)
    {
        ASSERT_TRUE(code == 0 || code == 1) << code;
        // With 2 ruled out above, the sum of the codes is the number of makers.
        makers += code;
    }
    EXPECT_EQ(makers, 1);
    // Starts as true so that the check below shows the call setting it to false. The trailing
    // slash must still mean the same folder.
    bool made = true;
    EXPECT_TRUE(CreateFolders(folder + L"/", made));
    EXPECT_FALSE(made);
}
