/*
 * Checks how a folder of log files becomes groups of logs with records, using files written by the
 * program's own log writer or spelled out as plain text. The folder tests fill a temporary folder,
 * call LoadFolder and read the outcome through GetGroup, whose index is the program's place in the
 * order admin, brenk, export, repair, report, kesp. Filter then derives each log's shown list from
 * its records. FindShownPosition answers from those lists, so its results hold only until the next
 * Filter call.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "ostif/VLogData.h"
#include "ostif/tests/LogFolderFixture.h"

namespace fs = std::filesystem;

namespace
{
// The 16 milliseconds need a leading zero in the file, so lost padding would show up as something
// other than .016 when read back.
const VDateTime Stamp(2024, 2, 29, 13, 14, 15, 16);

// Keeps the group's order, so comparing the names checks the sorting along with the choice of
// files.
std::vector<std::wstring> Names(const VLogData::Group& group)
{
    std::vector<std::wstring> names;
    for (const auto& log : group)
        names.push_back(log->name);
    return names;
}

} // namespace

TEST(LogData, ReadsBackWhatTheProgramLogWrote)
{
    TempFolder folder;
    const VDateTime later(2024, 3, 1, 0, 0, 0, 999);
    WriteProgramLog(folder.Path() / "admin[20240229.131415.77].log",
                    {
                        {L"Программа запущена", LogLevelInfo, Stamp},
                        {L"первая строка\n\nвторая строка  \n   третья", LogLevelError, Stamp},
                        {L"warn", LogLevelWarn, later},
                        {L"debug", LogLevelDebug, later},
                        {L"select * from T where A = 'б'", LogLevelSql, later},
                        {L" ", LogLevelInfo, later},
                        {L"после пустой", LogLevelInfo, later},
                    });
    // The writer starts the file with the byte-order mark and ends lines with CR LF.
    const std::string bytes = ReadFileBytes(folder.Path() / "admin[20240229.131415.77].log");
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    ASSERT_NE(bytes.find("\r\n"), std::string::npos);

    VLogData data;
    data.LoadFolder(folder.Wide(), nullptr);
    ASSERT_EQ(data.GetGroup(0).size(), 1u);
    const VLogData::Log& log = *data.GetGroup(0)[0];
    // The file name splits at its brackets: the part before them is the key, the part inside them
    // the name.
    EXPECT_EQ(log.key, L"admin");
    EXPECT_EQ(log.name, L"20240229.131415.77");
    struct Expected
    {
        std::wstring text;
        int level;
    };
    // A text of several lines comes back joined with a space and CR LF. The second text loses its
    // blank line and the blanks at the end of a line, but keeps the indent of its last line. A
    // text of one blank comes back empty and still counts as a record, so the one after it has
    // index 6.
    const std::vector<Expected> expected = {
        {L"Программа запущена", 3},
        {L"первая строка \r\nвторая строка \r\n   третья", 1},
        {L"warn", 2},
        {L"debug", 4},
        {L"select * from T where A = 'б'", 100},
        {L"", 3},
        {L"после пустой", 3},
    };
    // Fatal on a mismatch, because the loop below indexes the records by positions of the expected
    // list.
    ASSERT_EQ(log.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.records[i]->text, expected[i].text);
        EXPECT_EQ(log.records[i]->level, expected[i].level);
        EXPECT_EQ(log.records[i]->index, static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(log.records[0]->time.FormatIso(VTimeKind::Milliseconds), L"2024-02-29 13:14:15.016");
    EXPECT_EQ(log.records[2]->time.FormatIso(VTimeKind::Milliseconds), L"2024-03-01 00:00:00.999");
}

TEST(LogData, LineEndsDoNotChangeTheRecords)
{
    TempFolder folder;
    folder.Write("brenk[lf].log", "2024-01-02 03:04:05.006 [  3| info]  a\n2024-01-02 03:04:05.006 [  3| info>  b\n");
    folder.Write("brenk[crlf].log",
                 "2024-01-02 03:04:05.006 [  3| info]  a\r\n2024-01-02 03:04:05.006 [  3| info>  b\r\n");
    VLogData data;
    data.LoadFolder(folder.Wide(), nullptr);
    ASSERT_EQ(data.GetGroup(1).size(), 2u);
    for (const auto& log : data.GetGroup(1))
    {
        // Two lines, one record: the ">" in place of "]" marks the second line as a continuation
        // of the first. The joint is a space and CR LF even for the file whose own lines end in a
        // bare LF.
        ASSERT_EQ(log->records.size(), 1u);
        EXPECT_EQ(log->records[0]->text, L"a \r\nb");
    }
}

TEST(LogData, FolderIsReadByFileNameRules)
{
    TempFolder folder;
    const std::string line = "2024-01-02 03:04:05.006 [  3| info]  x\r\n";
    for (const char* name : {"admin[A].log", "admin[B].log", "sub/admin[A].log", "sub/deeper/admin[C].log",
                             "ADMIN[x].log", "brenk[x].LOG", "brenk[y].log.bak", "lock", "unknown[x].log",
                             "report[first][second].log", "repair]x[y.log", "repair[open.log", "kesp.log"})
    {
        // For a name without a subfolder the parent is the temporary folder itself, which
        // create_directories accepts as already existing.
        fs::create_directories((folder.Path() / name).parent_path());
        folder.Write(name, line);
    }
    // An empty file still becomes a log, one without records.
    folder.Write("export[empty].log", "");

    VLogData data;
    data.LoadFolder(folder.Wide(), nullptr);
    // Descending path order: the subfolder's "s" sorts after the files' "a".
    EXPECT_EQ(Names(data.GetGroup(0)), (std::vector<std::wstring>{L"C", L"A", L"B", L"A"}));
    // Neither brenk file qualifies: the extension is compared with its case, and ".log" has to be
    // the last one.
    EXPECT_TRUE(data.GetGroup(1).empty());
    EXPECT_EQ(Names(data.GetGroup(2)), std::vector<std::wstring>{L"empty"});
    EXPECT_TRUE(data.GetGroup(2)[0]->records.empty());
    // A name needs an opening bracket with a closing one after it; "repair]x[y" and "repair[open"
    // both fail this and are left out.
    EXPECT_TRUE(data.GetGroup(3).empty());
    // Only the first pair of brackets gives the name; the second pair is ignored.
    EXPECT_EQ(Names(data.GetGroup(4)), std::vector<std::wstring>{L"first"});
    // Without brackets the whole stem serves as both key and name.
    ASSERT_EQ(Names(data.GetGroup(5)), std::vector<std::wstring>{L"kesp"});
    EXPECT_EQ(data.GetGroup(5)[0]->key, L"kesp");
    EXPECT_EQ(data.GetGroup(5)[0]->records.size(), 1u);
    // Four logs of admin and one each of export, report and kesp; the other seven of the fourteen
    // files leave no log at all, not even outside the groups.
    EXPECT_EQ(data.GetAllLogs().size(), 7u);
}

TEST(LogData, MissingFolderGivesNoLogs)
{
    TempFolder folder;
    VLogData data;
    data.LoadFolder(platform::ToWide(folder.Path() / "none"), nullptr);
    EXPECT_TRUE(data.GetAllLogs().empty());
}

TEST(LogData, UnreadableFolderIsSkippedAndUnreadableFileIsALogThatSaysSo)
{
    TempFolder folder;
    const std::string line = "2024-01-02 03:04:05.006 [  3| info]  x\r\n";
    fs::create_directories(folder.Path() / "closed");
    folder.Write("closed/admin[hidden].log", line);
    folder.Write("admin[locked].log", line);
    folder.Write("admin[open].log", line);
    // The permissions go last, since the files inside have to be written first.
    fs::permissions(folder.Path() / "closed", fs::perms::none);
    fs::permissions(folder.Path() / "admin[locked].log", fs::perms::none);
    VLogCapture capture;
    // The capture's file must stay writable for the unprivileged user.
    fs::permissions(VLogCapture::LogPath(), fs::perms::all, fs::perm_options::add);

    VLogData data;
    {
        // Permission bits do not hold back root, so the load alone runs as the unprivileged user;
        // the scope ends before the permissions are changed again.
        AsNobody nobody;
        data.LoadFolder(folder.Wide(), nullptr);
    }
    // Removing a directory's contents needs access to the directory itself, while a file without
    // permissions can be deleted through its parent. So only "closed" has to be opened again.
    fs::permissions(folder.Path() / "closed", fs::perms::owner_all);
    EXPECT_EQ(Names(data.GetGroup(0)), (std::vector<std::wstring>{L"open", L"locked"}));
    EXPECT_EQ(data.GetAllLogs().size(), 2u);
    // In descending order "open" comes before "locked", which puts the locked log at position 1.
    const VLogData::Log& locked = *data.GetGroup(0)[1];
    EXPECT_TRUE(locked.records.empty());
    EXPECT_EQ(locked.readError,
              L"Не удалось прочитать файл журнала " + platform::ToWide(folder.Path() / "admin[locked].log"));
    EXPECT_TRUE(data.GetGroup(0)[0]->readError.empty());
    EXPECT_EQ(data.GetGroup(0)[0]->records.size(), 1u);
    const std::vector<std::string> warnings = capture.Texts(LogLevelWarn);
    // One warning for the folder and one for the file, in this order. The folder leaves no other
    // trace, while the file also keeps its message in readError.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("closed"), std::string::npos);
    EXPECT_EQ(warnings[1], WStringToUtf8(locked.readError));
}

TEST(LogData, FilterAndShownPositions)
{
    TempFolder folder;
    WriteProgramLog(folder.Path() / "repair[run].log", {
                                                           {L"e", LogLevelError, Stamp},
                                                           {L"w", LogLevelWarn, Stamp},
                                                           {L"i", LogLevelInfo, Stamp},
                                                           {L"d", LogLevelDebug, Stamp},
                                                           {L"s", LogLevelSql, Stamp},
                                                           {L"e2", LogLevelError, Stamp},
                                                       });
    // The second log has the same key and name. In descending path order "repair" comes before
    // "old", so the log with six records is element 0 and is looked at first by the lookups below.
    fs::create_directories(folder.Path() / "old");
    WriteProgramLog(folder.Path() / "old" / "repair[run].log", {{L"only", LogLevelInfo, Stamp}});
    VLogData data;
    data.LoadFolder(folder.Wide(), nullptr);
    ASSERT_EQ(data.GetGroup(3).size(), 2u);
    const VLogData::Log& log = *data.GetGroup(3)[0];
    ASSERT_EQ(log.records.size(), 6u);

    data.Filter(false, false, false, false, false);
    EXPECT_TRUE(log.shown.empty());
    data.Filter(true, true, true, true, true);
    // The lists hold pointers, so equality means that shown refers to the very same records in the
    // same order.
    EXPECT_EQ(log.shown, log.records);
    // Errors, debug and sql remain, that is the records 0, 3, 4 and 5. Record 5 therefore stands
    // at position 3 and record 4 at position 2, while the hidden record 1 gives -1.
    data.Filter(true, false, false, true, true);
    ASSERT_EQ(log.shown.size(), 4u);
    EXPECT_EQ(log.shown[3]->text, L"e2");

    EXPECT_EQ(data.FindShownPosition(L"repair", L"run", 5), 3);
    EXPECT_EQ(data.FindShownPosition(L"repair", L"run", 4), 2);
    EXPECT_EQ(data.FindShownPosition(L"repair", L"run", 1), -1);
    EXPECT_EQ(data.FindShownPosition(L"repair", L"run", 0), 0);
    // With only info shown the newer log of the name lacks index 0; the older one has it.
    data.Filter(false, false, true, false, false);
    EXPECT_EQ(data.FindShownPosition(L"repair", L"run", 0), 0);
    EXPECT_EQ(data.GetGroup(3)[1]->shown.size(), 1u);
    // Record 2 is the info record of the newer log and the only one shown there, hence position 0.
    EXPECT_EQ(data.FindShownPosition(L"repair", L"run", 2), 0);
    EXPECT_EQ(data.FindShownPosition(L"repair", L"other", 0), -1);
    EXPECT_EQ(data.FindShownPosition(L"nothing", L"run", 0), -1);
}

TEST(LogData, ProgramKeysAndLevelTexts)
{
    EXPECT_EQ(VLogData::GetProgramIndex(L"admin"), 0);
    EXPECT_EQ(VLogData::GetProgramIndex(L"kesp"), 5);
    // Keys are matched with their case, which is why the file "ADMIN[x].log" above belongs to no
    // group.
    EXPECT_EQ(VLogData::GetProgramIndex(L"Admin"), -1);
    EXPECT_EQ(VLogData::GetProgramIndex(L""), -1);
    EXPECT_EQ(GetLogLevelText(2), L"warning");
    // Level 100 is valid for sql records but has no text of its own, so it gets the same dash as
    // the unknown level 0.
    EXPECT_EQ(GetLogLevelText(100), L"-");
    EXPECT_EQ(GetLogLevelText(0), L"-");
}
