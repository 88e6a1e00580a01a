/*
 * Tests how an option set reads and writes its text and how it shares its file with other
 * programs. A set built on a path lays the file's values over the defaults of its table, remembers
 * the path, and writes on Save and again when it is destroyed; several tests use inner braces to
 * bring that last write about before they look at the file. The file tests each work in a folder
 * of their own and check bytes, inode numbers or what another set reads back. The text tests use
 * sets without a file name.
 */
#include "baselib/folders/tests/TemporaryScratch.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"

#include "baselib/strlib/WholeFiles.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Gives each test an empty folder named after it, so tests running side by side do not meet in one
// place.
class OptionFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = TemporaryScratchPath("options-",
                                      "-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was broken off never reached TearDown, so leftovers are removed before the
        // folder is made.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // Sets local to the test body are destroyed before this runs, so their last save comes before
    // the folder is removed.
    void TearDown() override { fs::remove_all(folder); }

    std::wstring PathOf(const std::string& name) const { return StringToWString((folder / name).string()); }

    // The stream is a temporary and closes with the statement, so the bytes can be read as soon as
    // this returns.
    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    // Raises an error when there is no content to return, so a missing file fails the test and is
    // not taken for an empty one.
    std::string ReadFile(const std::string& name) const { return ReadWholeFile((folder / name).string()).value(); }

    // Tells a replaced file from one left alone: a new file put in the old one's place brings
    // another inode number, even if the text is the same.
    static ino_t InodeOf(const fs::path& path)
    {
        // The word struct is needed because stat also names the function called below.
        struct stat status
        {
        };
        ::stat(path.c_str(), &status);
        return status.st_ino;
    }

    fs::path folder;
};

// Reads the text over the report table's defaults, so options the text does not name keep them.
// The result is a plain VOptionSet without a file name, and nothing is written when it goes.
VOptionSet ReadReportText(const std::string& text)
{
    VOptionSet set = VBuildReportOptions();
    std::istringstream input(text);
    input >> set;
    return set;
}
} // namespace

TEST_F(OptionFiles, MissingFileKeepsDefaultsAndAppearsOnSave)
{
    const std::wstring path = PathOf(".reportoptions");
    {
        VBuildReportOptions options(path);
        EXPECT_EQ(path, options.GetFileName());
        EXPECT_EQ(L"Определяется ОС", options.GetVar(L"OPEN_MODE").GetValue());
        // Building the set must not create the file; the closing brace after this line does.
        EXPECT_FALSE(fs::exists(folder / ".reportoptions"));
    }
    EXPECT_EQ(VBuildReportOptions().GetText(VLineEnd::CrLf), ReadFile(".reportoptions"));
}

TEST_F(OptionFiles, StartUpCopyRewritesTheFileInTableForm)
{
    WriteFile(".exportoptions", "UNKNOWN_KEY=1\r\n// x\r\nFTP_USER=operator\r\n");
    VExportOptions singleton;
    {
        const VExportOptions fromFile(PathOf(".exportoptions"));
        // Assignment hands over the values, the file name and the unknown line. The source then
        // writes the file at the brace, while the target has not saved anything yet.
        singleton = fromFile;
    }
    EXPECT_EQ(PathOf(".exportoptions"), singleton.GetFileName());
    EXPECT_EQ(L"operator", singleton.GetVar(L"FTP_USER").GetValue());
    const std::string written = ReadFile(".exportoptions");
    EXPECT_EQ(singleton.GetText(VLineEnd::CrLf), written);
    // The unknown line is 15 bytes long, so in a file of 1000 bytes it must be found at 985: it
    // has moved from the first line to the very end and occurs nowhere earlier.
    EXPECT_EQ(written.size() - std::string("UNKNOWN_KEY=1\r\n").size(), written.find("UNKNOWN_KEY=1\r\n"))
        << "another release's option is kept after the table's";
    // The file lacked the SDMI section: the switches are written with their defaults.
    EXPECT_NE(std::string::npos, written.find("\r\nSDMI_KAPS_RA_RAILGAP=Да\r\n"));
}

TEST_F(OptionFiles, UnchangedSetLeavesItsFileAlone)
{
    const std::wstring path = PathOf(".calcoptions");
    VCalcOptions options(path);
    options.Save();
    const ino_t first = InodeOf(folder / ".calcoptions");
    // Nothing has changed since the last write, so the file must not even be replaced by an equal
    // one.
    options.Save();
    EXPECT_EQ(first, InodeOf(folder / ".calcoptions"));
    options.GetVar(L"MIN_CURVE_LENGTH").SetValue(L"40");
    options.Save();
    // A real change puts a new file in the old one's place, hence the new number.
    EXPECT_NE(first, InodeOf(folder / ".calcoptions"));
    EXPECT_EQ(L"40", VCalcOptions(path).GetVar(L"MIN_CURVE_LENGTH").GetValue());
}

// Two programs with the options of one file, each changing an option of its own: each save, and each set's save when
// it goes, keeps the other's change; a set that changed nothing writes back none of its stale values.
TEST_F(OptionFiles, TwoSetsOfOneFileKeepEachOthersChanges)
{
    const std::wstring path = PathOf(".calcoptions");
    {
        VCalcOptions first(path);
        VCalcOptions second(path);
        // Holds the values from before both changes and is never saved by name; its part in the
        // test is the save at its end.
        const VCalcOptions unchanged(path);
        first.GetVar(L"MIN_CURVE_LENGTH").SetValue(L"40");
        first.Save();
        second.GetVar(L"MAX_PLAN_OFFSET").SetValue(L"7");
        // This set read the file before the first one saved and still holds the old
        // MIN_CURVE_LENGTH, so its save has to add its own change to what the file holds now.
        second.Save();
        const VCalcOptions read(path);
        EXPECT_EQ(L"40", read.GetVar(L"MIN_CURVE_LENGTH").GetValue());
        EXPECT_EQ(L"7", read.GetVar(L"MAX_PLAN_OFFSET").GetValue());
    }
    // At the brace the sets go in reverse order, the one built first last of all. Reading again
    // afterwards shows that none of them put an old value back.
    const VCalcOptions read(path);
    EXPECT_EQ(L"40", read.GetVar(L"MIN_CURVE_LENGTH").GetValue()) << "the sets' ends kept the first's change";
    EXPECT_EQ(L"7", read.GetVar(L"MAX_PLAN_OFFSET").GetValue());
}

// Another release's options in the file (a newer program sharing it), with their comment lines: a save of this
// release's set keeps them as they were, also when they came to the file after the set read it.
TEST_F(OptionFiles, ASaveKeepsTheOptionsOfAnotherRelease)
{
    const std::wstring path = PathOf(".calcoptions");
    const std::string older = "// Новое : Параметр новой версии\r\nNEW_RELEASE_KEY=5\r\n";
    WriteFile(".calcoptions", VCalcOptions().GetText(VLineEnd::CrLf) + older);
    VCalcOptions set(path);
    const std::string later = "LATER_KEY=Да, с пробелом\r\n";
    // Added behind the set's back: the set can keep this line only by reading the file again as it
    // saves.
    WriteFile(".calcoptions", ReadFile(".calcoptions") + later);
    set.GetVar(L"MIN_CURVE_LENGTH").SetValue(L"40");
    set.Save();
    const std::string written = ReadFile(".calcoptions");
    // Searching for both pieces as one text checks their order and the comment line as well as the
    // two values.
    EXPECT_NE(std::string::npos, written.find(older + later)) << written;
    EXPECT_EQ(L"40", VCalcOptions(path).GetVar(L"MIN_CURVE_LENGTH").GetValue());
}

// An option file the system refuses to read (a folder at its name refuses every read, as a damaged disk does part
// way) is told as not read and never written over by the set's values.
TEST_F(OptionFiles, AFileThatCannotBeReadIsToldAndNeverWrittenOver)
{
    const std::wstring path = PathOf(".calcoptions");
    // The folder is not empty, so it cannot simply be replaced by a file either.
    fs::create_directories(folder / ".calcoptions" / "внутри");
    VCalcOptions set(path);
    set.GetVar(L"MIN_CURVE_LENGTH").SetValue(L"40");
    try
    {
        set.Save();
        // Records the failure without leaving the test, so the check of the inner folder still
        // runs.
        ADD_FAILURE() << "saved";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(std::string::npos, std::string(error.what()).find(
                                         WStringToString(L"Не удалось прочитать файл конфигурации " + path)))
            << error.what();
    }
    EXPECT_TRUE(fs::is_directory(folder / ".calcoptions" / "внутри"));
}

// A program that reads its own file again when another changes it (as one watching the file does) has read the file:
// what it read is not its own change, and its save keeps a change the other made since.
TEST_F(OptionFiles, ASetThatReadsItsFileAgainKeepsAChangeMadeSince)
{
    const std::wstring path = PathOf(".calcoptions");
    VCalcOptions watching(path);
    VCalcOptions other(path);
    other.GetVar(L"MIN_CURVE_LENGTH").SetValue(L"40");
    other.Save();
    // Now the set holds 40 by reading and not by a change of its own. If Load counted it as a
    // change, the save below would put 40 back over the other program's 50.
    watching.Load(path);
    ASSERT_EQ(L"40", watching.GetVar(L"MIN_CURVE_LENGTH").GetValue());
    other.GetVar(L"MIN_CURVE_LENGTH").SetValue(L"50");
    other.Save();
    watching.Save();
    EXPECT_EQ(L"50", VCalcOptions(path).GetVar(L"MIN_CURVE_LENGTH").GetValue());
}

// A program stopped while it holds the file's lock (a debugger, a stalled disk) keeps another's save waiting no longer
// than the lock's wait: the save then goes unguarded, as before there was a lock, and keeps its change.
TEST_F(OptionFiles, ASaveBesideAHolderThatNeverLetsGoEndsAndKeepsItsChange)
{
    const std::wstring path = PathOf(".calcoptions");
    VCalcOptions set(path);
    // Creates the file, since the open below does not.
    set.Save();
    const int holder = ::open(WStringToString(path).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // A flock lock belongs to the opened file and not to the process, so a second opening in this
    // same process has to wait for it; that lets one test play both programs.
    ASSERT_EQ(0, ::flock(holder, LOCK_EX));
    set.GetVar(L"MIN_CURVE_LENGTH").SetValue(L"40");
    // Returns while the lock is still held: the holder is closed only after this call.
    set.Save();
    ::close(holder);
    EXPECT_EQ(L"40", VCalcOptions(path).GetVar(L"MIN_CURVE_LENGTH").GetValue());
}

// A full disk is told as a full disk, naming the file; the old file stays.
TEST_F(OptionFiles, AWriteOnAFullDiskSaysTheDiskIsFull)
{
    SmallFileSystem disk(4096);
    // Where such a disk cannot be mounted, the test is skipped and not failed.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const std::wstring path = StringToWString((disk.Path() / ".calcoptions").string());
    std::ofstream(disk.Path() / ".calcoptions") << "old";
    {
        // Every page of the disk taken.
        std::ofstream filler(disk.Path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes blocks of 4096 bytes until the stream reports failure, which leaves no page for a
        // new option file.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    try
    {
        VCalcOptions().Save(path);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        // The error text also carries a location; with that removed, the whole message can be
        // compared and not just its beginning.
        const std::wstring text = WithoutLocation(StringToWString(error.what()));
        EXPECT_EQ(text, L"Недостаточно места на диске для файла конфигурации " + path);
    }
    std::ifstream old(disk.Path() / ".calcoptions");
    // The old content must be whole, so the write may not have emptied the file before it ran out
    // of space.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
}

TEST_F(OptionFiles, FailedWriteRaisesAndKeepsTheOldFile)
{
    // A plain file where the path needs a folder makes the write fail for every user, whatever
    // their rights.
    WriteFile("blocker", "not a folder");
    const std::wstring path = PathOf("blocker/.calcoptions");
    const VCalcOptions options;
    try
    {
        options.Save(path);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        // Position 0 means the message begins with this text; what follows it is left open.
        EXPECT_EQ(0u,
                  std::string(error.what()).find(WStringToString(L"Не удалось записать файл конфигурации " + path)));
    }
    EXPECT_EQ("not a folder", ReadFile("blocker"));
    // A set that cannot write its file while it is destroyed reports it in the log, never by an exception.
    EXPECT_NO_THROW({ VCalcOptions unwritable(path); });
    // The old file stays whole when the new one cannot take its place.
    fs::create_directories(folder / "taken" / "inside");
    // A file cannot take the place of a folder, so this fails at the last step, when the new file
    // is to replace the old.
    EXPECT_THROW(options.Save(PathOf("taken")), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(folder / "taken" / "inside"));
    fs::create_directory(folder / "old");
    WriteFile("old/.calcoptions", "MIN_CURVE_LENGTH=40\r\n");
    fs::permissions(folder / "old", fs::perms::owner_read | fs::perms::owner_exec);
    // Some users, root above all, can write in spite of the permission bits; the case is checked
    // only where the folder really refuses.
    if (::access((folder / "old").c_str(), W_OK) != 0)
    {
        EXPECT_THROW(options.Save(PathOf("old/.calcoptions")), std::runtime_error);
        EXPECT_EQ("MIN_CURVE_LENGTH=40\r\n", ReadFile("old/.calcoptions"));
    }
    // Given back so that TearDown can remove the folder with its contents.
    fs::permissions(folder / "old", fs::perms::owner_all);
    // No temporary file is left behind by the failed writes.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        entries += entry.path().extension() == ".tmp";
    EXPECT_EQ(0u, entries);
}

TEST_F(OptionFiles, SetWithoutFileWritesNothing)
{
    const fs::path before = fs::current_path();
    // The empty folder becomes the current one, so a file written under a relative name would show
    // up in it.
    fs::current_path(folder);
    {
        VDetectOptions defaults;
        defaults.Save();
        VOptionSet plain = VDetectOptions();
    }
    // Put back before the check and before TearDown removes the folder.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(OptionText, ReadsEveryLineFormThatEditorsProduce)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::wstring expectedSaveFolder;
    };
    // A value runs from the first = to the line end, so a=b stays whole, and of two lines with one
    // key the later wins. The six bytes of the CP1251 case are not valid UTF-8, and the text is
    // then read in that code page.
    const std::vector<Case> cases = {
        {"CR LF", "// c\r\nSAVE_FOLDER=/home/op/отчёты\r\n", L"/home/op/отчёты"},
        {"LF", "// c\nSAVE_FOLDER=/home/op/отчёты\n", L"/home/op/отчёты"},
        {"byte-order mark", "\xEF\xBB\xBF// c\r\nSAVE_FOLDER=/home/op/отчёты\r\n", L"/home/op/отчёты"},
        {"CP1251", "// c\r\nSAVE_FOLDER=/home/op/\xEE\xF2\xF7\xB8\xF2\xFB\r\n", L"/home/op/отчёты"},
        {"no comment lines", "SAVE_FOLDER=a\nSAVE_FOLDER=b", L"b"},
        {"value holding =", "// c\r\nSAVE_FOLDER=a=b\r\n", L"a=b"},
        {"empty value", "// c\r\nSAVE_FOLDER=\r\n", L""},
        {"last line without line end", "// c\r\nSAVE_FOLDER=x", L"x"},
        {"blank lines", "\r\n// c\r\n\r\nSAVE_FOLDER=x\r\n\r\n", L"x"},
        {"trailing comment line", "// c\r\nSAVE_FOLDER=x\r\n// d", L"x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expectedSaveFolder, ReadReportText(c.text).GetVar(L"SAVE_FOLDER").GetValue());
    }
}

TEST(OptionText, LeavesOutLinesItCannotUse)
{
    struct Case
    {
        const char* name;
        std::string line;
    };
    // The key must match exactly: a space before the = counts as part of it, and letter case
    // matters. The byte 98 is neither valid UTF-8 on its own nor assigned in CP1251.
    const std::vector<Case> cases = {
        {"no =", "SAVE_FOLDER"}, {"space before =", "SAVE_FOLDER =x"}, {"other letter case", "save_folder=x"},
        {"no key", "=x"},        {"unknown key", "SAVE_FOLDERS=x"},    {"bytes of no code page", "SAVE_FOLDER=\x98"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The bad line stands between two good ones: kept shows that it changed nothing, and after
        // shows that reading went on past it.
        const VOptionSet set =
            ReadReportText("// c\nSAVE_FOLDER=kept\n// c\n" + c.line + "\n// c\nOPEN_COMMAND=after\n");
        EXPECT_EQ(L"kept", set.GetVar(L"SAVE_FOLDER").GetValue());
        EXPECT_EQ(L"after", set.GetVar(L"OPEN_COMMAND").GetValue());
    }
}

TEST(OptionText, ChoiceInOtherLetterCaseGivesTheDefault)
{
    const VOptionSet set = ReadReportText("// c\r\nSAVE_MODE=в произвольную папку\r\nOPEN_MODE=В Microsoft Word\r\n");
    // A text that is no exact choice is replaced by the option's default without an error, and the
    // line after it is still read.
    EXPECT_EQ(L"В пользовательскую папку", set.GetVar(L"SAVE_MODE").GetValue());
    EXPECT_EQ(L"В Microsoft Word", set.GetVar(L"OPEN_MODE").GetValue());
}

TEST(OptionText, MemoryFormHasLineFeedsAlone)
{
    std::ostringstream output;
    VBuildReportOptions options;
    options.GetVar(L"OPEN_COMMAND").SetValue(L"viewer %f");
    output << options;
    std::string expected = options.GetText(VLineEnd::CrLf);
    // Takes out the CR of each pair and leaves the LF: in "a\r\nb" the pair is found at 1 and the
    // text becomes "a\nb". The loop ends when no pair is left.
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;)
        expected.erase(at, 1);
    EXPECT_EQ(expected, output.str());
    std::ostringstream single;
    single << options.GetVar(L"OPEN_COMMAND");
    EXPECT_EQ("// Ведомости : Произвольная команда\nOPEN_COMMAND=viewer %f\n", single.str());
    EXPECT_EQ(L"viewer %f", ReadReportText(output.str()).GetVar(L"OPEN_COMMAND").GetValue());
}

TEST(OptionSet, KeyAddedTwiceIsWrittenTwiceAndFoundLast)
{
    VOptionSet set;
    // AddVar does not refuse a key that is already there. Lookup gives the later option while the
    // text keeps both, and a reader of that text, where the later line wins, also ends with
    // second.
    set.AddVar(VOptionVar(VOptionKind::Text, L"K", L"first", L"s", L"t"));
    set.AddVar(VOptionVar(VOptionKind::Text, L"K", L"second", L"s", L"t"));
    EXPECT_EQ(2u, set.GetVarCount());
    EXPECT_EQ(L"second", set.GetVar(L"K").GetValue());
    EXPECT_EQ("// s : t\nK=first\n// s : t\nK=second\n", set.GetText(VLineEnd::Lf));
    // With two options the valid indices are 0 and 1; the count itself is already out of range.
    EXPECT_THROW(set.GetVarAt(2), std::out_of_range);
}

TEST(OptionSet, MissingKeyRaisesTheLookupErrors)
{
    const VCalcOptions options;
    try
    {
        options.GetVar(L"NO_SUCH_KEY");
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(0u,
                  std::string(error.what()).find(WStringToString(L"Переменная NO_SUCH_KEY отсутствует в списке. ")));
    }
    try
    {
        // A lookup by hash has no key text to show, so its message names none.
        options.GetVarByHash(OptionHash(L"NO_SUCH_KEY"));
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(0u, std::string(error.what()).find(WStringToString(L"Переменная отсутствует в списке. ")));
    }
    // Asks about a key without raising an error, unlike the lookups above.
    EXPECT_FALSE(options.HasVar(L"NO_SUCH_KEY"));
}

TEST(OptionSet, ExpandsKeysInAnyLetterCase)
{
    VBuildReportOptions options;
    // The single % at the end opens no key and stays in the text.
    EXPECT_EQ(L"[В пользовательскую папку|В пользовательскую папку] 100%",
              options.ExpandVariables(L"[%save_mode%|%SAVE_MODE%] 100%"));
    // The value names its own key and another one. The own key stays as text, so the expansion
    // ends, while the other is replaced by its value PNG.
    options.GetVar(L"OPEN_COMMAND").SetValue(L"%OPEN_COMMAND% и %CHART_IMAGE_FORMAT%");
    EXPECT_EQ(L"%OPEN_COMMAND% и PNG", options.ExpandVariables(L"%Open_Command%"));
}

TEST(OptionSet, ResetsToDefaultsAndCopiesWithTheFileName)
{
    VDetectOptions options;
    options.GetVar(L"INSTRUCTION").SetValue(L"ЦП-617");
    options.GetVar(L"VPS").SetValue(L"ЭРА");
    // The copy is a plain VOptionSet, yet it can still be reset below, because each option brings
    // its default along.
    VOptionSet copy = options;
    EXPECT_EQ(L"ЦП-617", copy.GetVar(L"INSTRUCTION").GetValue());
    copy.ResetToDefaults();
    EXPECT_EQ(L"ЦДИ-436/р", copy.GetVar(L"INSTRUCTION").GetValue());
    EXPECT_EQ(L"", copy.GetVar(L"VPS").GetValue());
    EXPECT_EQ(options.GetSections(), copy.GetSections());
    copy.ResetLoadStatus();
    EXPECT_EQ(L"Загрузка не производилась", copy.GetLoadStatus());
}
