#include "baselib/log/tests/VLogCapture.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void Log(const std::wstring& text, int level)
{
    VProgramLog::Instance().Write(VLogRecord(text, level));
}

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
    VLogCapture before;
    Log(L"до", LogLevelWarn);
    VLogCapture log;
    EXPECT_TRUE(log.Texts().empty());
    Log(L"после", LogLevelWarn);
    Log(L"первая\nвторая", LogLevelError);
    EXPECT_EQ(log.Texts(), (std::vector<std::wstring>{L"после", L"первая", L"вторая"}));
    EXPECT_TRUE(log.Has(L"после"));
    EXPECT_FALSE(log.Has(L"до"));
    EXPECT_TRUE(before.Has(L"до"));
    EXPECT_TRUE(log.HasStart(L"перв"));
    EXPECT_FALSE(log.HasStart(L"вто2"));
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[2].substr(23), " [  1|error>  вторая");

    log.Reset();
    EXPECT_TRUE(log.Lines().empty());
    Log(L"снова", LogLevelInfo);
    EXPECT_EQ(log.Texts(), std::vector<std::wstring>{L"снова"});
}

TEST_F(LogCaptureTest, LevelsAreSeenWhateverTheThreshold)
{
    VProgramLog::Instance().SetLevel(LogLevelInfo);
    VLogCapture log;
    Log(L"отладка", LogLevelDebug);
    Log(L"select 1", LogLevelSql);
    Log(L"сведения", LogLevelInfo);
    // The pane's view hides what lies above the threshold ...
    EXPECT_EQ(log.Texts(), std::vector<std::wstring>{L"сведения"});
    EXPECT_FALSE(log.Has(L"отладка"));
    // ... a level asked for by name is seen all the same.
    EXPECT_TRUE(log.Has(LogLevelDebug, L"отладка"));
    EXPECT_FALSE(log.Has(LogLevelInfo, L"отладка"));
    EXPECT_EQ(log.Texts(LogLevelSql), std::vector<std::string>{"select 1"});
    EXPECT_EQ(log.Texts(LogLevelDebug), std::vector<std::string>{"отладка"});
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    EXPECT_TRUE(log.Has(L"отладка"));
}

TEST_F(LogCaptureTest, ANewCaptureTakesTheLogBackFromAnotherFile)
{
    TempFolder temp;
    VProgramLog::Instance().Open(temp.Wide() + L"/other.log", VProgramLog::Instance().GetLevel());
    VLogCapture log;
    Log(L"сюда", LogLevelWarn);
    EXPECT_TRUE(log.Has(L"сюда"));
}
