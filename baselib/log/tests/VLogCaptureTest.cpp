/*
 * Checks the capture against the real process log, and through it the lines WriteLog produces. The
 * tests share that one log and its file, so each relies on a new capture or a Reset to leave
 * earlier lines behind, and the fixture puts back the threshold that a test changes.
 */
#include "baselib/log/tests/VLogCapture.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Restores the log's threshold, which other tests of the process expect at its default.
class LogCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override { threshold = VProgramLog::Instance().GetLevel(); }
    void TearDown() override { VProgramLog::Instance().SetLevel(threshold); }

private:
    int threshold = LogLevelInfo;
};
} // namespace

TEST_F(LogCaptureTest, SeesOnlyWhatIsWrittenWhileItLives)
{
    // Two captures over the same file: the first one's offset lies before "до", the second one's
    // after it.
    VLogCapture before;
    WriteLog(LogLevelWarn, L"до");
    VLogCapture log;
    EXPECT_TRUE(log.Texts().empty());
    WriteLog(LogLevelWarn, L"после");
    // The line feed splits this message into two lines, so with "после" there are three.
    WriteLog(LogLevelError, L"первая\nвторая");
    EXPECT_EQ(log.Texts(), (std::vector<std::wstring>{L"после", L"первая", L"вторая"}));
    EXPECT_TRUE(log.Has(L"после"));
    EXPECT_FALSE(log.Has(L"до"));
    EXPECT_TRUE(before.Has(L"до"));
    EXPECT_TRUE(log.HasStart(L"перв"));
    EXPECT_FALSE(log.HasStart(L"вто2"));
    ASSERT_EQ(log.Lines().size(), 3u);
    // Cutting 23 characters drops the date and time, which vary from run to run. The '>' in place
    // of ']' marks a continuation line.
    EXPECT_EQ(log.Lines()[2].substr(23), " [  1|error>  вторая");

    log.Reset();
    EXPECT_TRUE(log.Lines().empty());
    WriteLog(LogLevelInfo, L"снова");
    EXPECT_EQ(log.Texts(), std::vector<std::wstring>{L"снова"});
}

TEST_F(LogCaptureTest, LevelsAreSeenWhateverTheThreshold)
{
    // Set explicitly so that debug (4) and SQL (100) both lie above the threshold (3).
    VProgramLog::Instance().SetLevel(LogLevelInfo);
    VLogCapture log;
    WriteLog(LogLevelDebug, L"отладка");
    WriteLog(LogLevelSql, L"select 1");
    WriteLog(LogLevelInfo, L"сведения");
    // The pane's view hides what lies above the threshold ...
    EXPECT_EQ(log.Texts(), std::vector<std::wstring>{L"сведения"});
    EXPECT_FALSE(log.Has(L"отладка"));
    // ... a level asked for by name is seen all the same.
    EXPECT_TRUE(log.Has(LogLevelDebug, L"отладка"));
    // The level must match exactly: a debug line is not found under info.
    EXPECT_FALSE(log.Has(LogLevelInfo, L"отладка"));
    EXPECT_EQ(log.Texts(LogLevelSql), std::vector<std::string>{"select 1"});
    EXPECT_EQ(log.Texts(LogLevelDebug), std::vector<std::string>{"отладка"});
    // Nothing is written again here: the debug line was in the file all along, and the raised
    // threshold alone brings it into view.
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    EXPECT_TRUE(log.Has(L"отладка"));
}

TEST_F(LogCaptureTest, ANewCaptureTakesTheLogBackFromAnotherFile)
{
    TempFolder temp;
    // Leads the log away from the capture file. Unless the constructor opened the capture file
    // again, the warning below would go to other.log and the capture would find nothing.
    VProgramLog::Instance().Open(temp.Wide() + L"/other.log", VProgramLog::Instance().GetLevel());
    VLogCapture log;
    WriteLog(LogLevelWarn, L"сюда");
    EXPECT_TRUE(log.Has(L"сюда"));
}

TEST_F(LogCaptureTest, WriteLogPutsOneMessageAtItsLevelIntoTheLogFile)
{
    struct Case
    {
        int level;
        const wchar_t* text;
        std::vector<std::string> lines;
    };
    // The levels are padded to three characters and the names to five, which SQL leaves blank. The
    // second line of a message repeats its level, and an empty text writes no line at all.
    const std::vector<Case> cases{
        {LogLevelError, L"Ошибка записи", {" [  1|error]  Ошибка записи"}},
        {LogLevelWarn, L"Путь «C:\\Мои данные»", {" [  2| warn]  Путь «C:\\Мои данные»"}},
        {LogLevelInfo, L"первая\nвторая", {" [  3| info]  первая", " [  3| info>  вторая"}},
        {LogLevelDebug, L"отладка", {" [  4|debug]  отладка"}},
        {LogLevelSql, L"select 1", {" [100|     ]  select 1"}},
        {LogLevelInfo, L"", {}},
    };
    VLogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.text));
        // One capture serves all the cases, so each must start past the lines of the one before.
        log.Reset();
        WriteLog(c.level, c.text);
        std::vector<std::string> lines;
        // Lines, unlike the threshold view, also returns the debug and SQL lines, so no case needs
        // the level changed.
        for (const std::string& line : log.Lines())
            lines.push_back(line.substr(23));
        EXPECT_EQ(lines, c.lines);
    }
}
