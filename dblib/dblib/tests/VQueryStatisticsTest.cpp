#include "dblib/dblib/VQueryStatistics.h"

#include "baselib/threads/tests/VTestThread.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include <algorithm>
#include <clocale>
#include <numeric>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{
class QueryStatistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        VLogCapture flush;
        ReportQueryStatistics();
    }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};
} // namespace

// Statements that come slower and slower each make their text; once ten slower ones are kept, a faster one makes
// none, and the total counts them all.
TEST_F(QueryStatistics, OnlyAStatementThatIsKeptMakesItsText)
{
    auto& statistics = VQueryStatistics::Instance();
    const double before = statistics.GetTotal();
    int made = 0;
    for (int i = 25; i >= 1; --i)
        statistics.Add(i / 100.0,
                       [&made, i]
                       {
                           ++made;
                           return L"q" + std::to_wstring(i);
                       });
    EXPECT_EQ(made, 10);
    EXPECT_EQ(statistics.GetCount(), 10u);
    EXPECT_DOUBLE_EQ(statistics.GetTotal(), before + 3.25);
    VLogCapture log;
    ReportQueryStatistics();
    EXPECT_EQ(log.Texts(4).at(2), "[0.160 sec.] q16");
}

// Statements of distinct times in an order drawn from a seed, the slowest often coming late: the report names the
// ten slowest of them all, fastest first, each with its own text.
TEST_F(QueryStatistics, TheTenSlowestOfAnyOrderAreReportedWithTheirTexts)
{
    for (const unsigned seed : {1u, 7u, 2027u})
    {
        SCOPED_TRACE(seed);
        std::vector<int> times(200);
        std::iota(times.begin(), times.end(), 1);
        std::shuffle(times.begin(), times.end(), std::mt19937(seed));
        for (const int time : times)
            VQueryStatistics::Instance().Add(time / 1000.0, [time] { return L"q" + std::to_wstring(time); });
        VLogCapture log;
        ReportQueryStatistics();
        const auto lines = log.Texts(4);
        ASSERT_GE(lines.size(), 12u);
        for (int rank = 0; rank < 10; ++rank)
        {
            const int time = 191 + rank;
            EXPECT_EQ(lines.at(2 + rank), (boost::format("[%0.3f sec.] q%d") % (time / 1000.0) % time).str());
        }
    }
}

// The statement that a timer keeps among the slowest is reported with its secrets masked, traced or not.
TEST_F(QueryStatistics, TheTimersKeptTextIsMasked)
{
    {
        VQueryTimer timer("alter user sysdba password 'top''secret'", 0x2a);
    }
    VLogCapture log;
    ReportQueryStatistics();
    const auto lines = log.Texts(4);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[2].ends_with("] alter user sysdba password '***'")) << lines[2];
    for (const auto& line : lines)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(QueryStatistics, ReportNamesTheTenSlowestFastestFirst)
{
    auto& statistics = VQueryStatistics::Instance();
    const double before = statistics.GetTotal();
    for (int i = 1; i <= 25; ++i)
        statistics.Add(i / 100.0, L"q" + std::to_wstring(i));
    VLogCapture log;
    ReportQueryStatistics();
    const auto lines = log.Texts(4);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "Статистика времени выполнения запросов:");
    EXPECT_EQ(lines[1], "10 запросов с наибольшим временем выполнения:");
    EXPECT_EQ(lines[2], "[0.160 sec.] q16");
    EXPECT_EQ(lines[11], "[0.250 sec.] q25");
    EXPECT_EQ(lines[12],
              boost::str(boost::format("Суммарное время выполнения запросов: %0.3f sec.") % (before + 3.25)));
    EXPECT_EQ(statistics.GetCount(), 0u);

    log.Reset();
    ReportQueryStatistics();
    const auto empty = log.Texts(4);
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[1], "0 запросов с наибольшим временем выполнения:");
}

TEST_F(QueryStatistics, ThreadsOnTheirOwnConnectionsLoseNothing)
{
    auto& statistics = VQueryStatistics::Instance();
    const double before = statistics.GetTotal();
    constexpr int kThreads = 8;
    constexpr int kEach = 2000;
    std::vector<VTestThread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &statistics]
            {
                for (int i = 0; i < kEach; ++i)
                    statistics.Add(0.25, L"thread " + std::to_wstring(t));
            });
    for (VTestThread& thread : threads)
        thread.Join();
    EXPECT_EQ(statistics.GetCount(), 10u);
    EXPECT_DOUBLE_EQ(statistics.GetTotal() - before, 0.25 * kThreads * kEach);
    VLogCapture flush;
    ReportQueryStatistics();
}

TEST_F(QueryStatistics, TimerTracesTheMaskedTextAndItsDuration)
{
    VLogCapture log;
    {
        VQueryTimer timer("alter user sysdba password 'top''secret'", 0x2a);
    }
    const auto trace = log.Texts(100);
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], "alter user sysdba password '***' [0x2a]");
    // The duration in seconds with its milliseconds: a loaded machine may take a while even over an empty scope.
    EXPECT_TRUE(std::regex_match(trace[1], std::regex(R"(\[\d+\.\d{3} sec\.\])"))) << trace[1];
    EXPECT_EQ(VQueryStatistics::Instance().GetCount(), 1u);
}

TEST(SqlTrace, SecretsAreMasked)
{
    struct Case
    {
        std::wstring sql;
        std::wstring traced;
    };
    const std::vector<Case> cases = {
        {L"create user a password 'x1'", L"create user a password '***'"},
        {L"CREATE DATABASE 'h:/d.fdb' USER 'u' PASSWORD \"p\" PAGE_SIZE 8192",
         L"CREATE DATABASE 'h:/d.fdb' USER 'u' PASSWORD '***' PAGE_SIZE 8192"},
        {L"select user_password from users", L"select user_password from users"},
        // Mixed case; a p that starts no keyword before it; the keyword cut short by the end of the text.
        {L"alter user b PassWord 'y'", L"alter user b PassWord '***'"},
        {L"update p set pp = 1 where passwor = 'x'", L"update p set pp = 1 where passwor = 'x'"},
        {L"alter user c passwor", L"alter user c passwor"},
        {L"P", L"P"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskSqlSecrets(c.sql), c.traced);
}
