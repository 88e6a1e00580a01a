// A run of many commit steps on the real server: a refused row that a later step brings still keeps the metres of
// the stored row it was to replace, the program log at the editor's level gets no line of a row's values, and a
// period made ahead that a run broken after its first step left empty is the next run's own.

#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
class GorsCommitSteps : public GorsDbTest
{
protected:
    void SetUp() override
    {
        GorsDbTest::SetUp();
        AddWay(1, "100", 0, 11, "1");
        Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    }
    void TearDown() override
    {
        context.commitCadence = 10000;
        GorsDbTest::TearDown();
    }

    std::string LastInfo() { return Audit().back(); }

    // The category import of the package's rows in commit steps of the cadence over the stored row km 1 - 5 (id 77)
    // while the server refuses the commit of a transaction that holds the row of the start kilometre and category;
    // the rows left (start, end, category) and the audit rows, the last of them the run's break.
    std::vector<std::string> RunRefusingACommit(const std::vector<VGorsRow>& rows, std::uint16_t cadence,
                                                const std::string& startKm, const std::string& category)
    {
        Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (77, 5, 1, 0, 5, 0, 3)");
        Exec("create exception e_gors_test_commit 'refused'");
        Exec("create trigger t_gors_test_commit on transaction commit as begin if (exists(select 1 from apr_waycat "
             "where start_km = " + startKm + " and enu_waycat_id = " + category +
             ")) then exception e_gors_test_commit; end");
        WriteGorsRows(folder, "CAT", rows);
        context.commitCadence = cadence;
        --context.importNumber;
        Run(GorsWayCategoryImporter());
        const std::vector<std::string> left = Rows("select start_km, end_km, enu_waycat_id from apr_waycat order by 1");
        audit = Audit();
        Exec("drop trigger t_gors_test_commit");
        Exec("drop exception e_gors_test_commit");
        EXPECT_FALSE(audit.empty());
        EXPECT_NE(audit.empty() ? std::string::npos : audit.back().find("Импорт прерван ошибкой"), std::string::npos);
        EXPECT_NE(WStringToUtf8(context.Summary()).find("Импорт прерван ошибкой"), std::string::npos);
        return left;
    }

    std::vector<std::string> audit;
};

VGorsRow Category(const std::string& startKm, const std::string& startM, const std::string& endKm,
                  const std::string& endM, const std::string& category)
{
    return {{"up_nom", "100"}, {"put_nom", "1"}, {"begin_km", startKm}, {"begin_m", startM},
            {"end_km", endKm}, {"end_m", endM},  {"cat", category}};
}
} // namespace

TEST_F(GorsCommitSteps, ARefusedRowOfALaterStepKeepsTheMetresOfTheStoredRowItWasToReplace)
{
    // The stored row km 1 - 5 (id 77) that the package cuts anew; one of its parts refused, by the category's check
    // or by the database (an end before its start), in a commit step after the step of an accepted part.
    struct Case
    {
        const char* name;
        std::vector<VGorsRow> rows;
        std::vector<std::string> after;
        const char* count;
        const char* keptBy;
    };
    // Two rows elsewhere on the way fill a commit step after an accepted part, so that the refused part comes in
    // a later step.
    const VGorsRow fill[] = {Category("10", "0", "11", "0", "4"), Category("11", "0", "12", "0", "4")};
    const std::string filled[] = {"10|0|11|0|4", "11|0|12|0|4"};
    const Case cases[] = {
        {"check, at the stored row's end",
         {Category("1", "0", "3", "0", "4"), fill[0], fill[1], Category("3", "0", "5", "0", "x")},
         {"1|0|3|0|4", "3|0|5|0|3", filled[0], filled[1]},
         "3 из 4",
         "проверки"},
        {"database, at the stored row's end",
         {Category("1", "0", "3", "0", "4"), fill[0], fill[1], Category("5", "0", "3", "0", "4")},
         {"1|0|3|0|4", "3|0|5|0|3", filled[0], filled[1]},
         "3 из 4",
         "базы данных"},
        {"check, in the middle",
         {Category("1", "0", "2", "0", "4"), fill[0], fill[1], Category("2", "0", "3", "0", "x"),
          Category("3", "0", "5", "0", "4")},
         {"1|0|2|0|4", "2|0|3|0|3", "3|0|5|0|4", filled[0], filled[1]},
         "4 из 5",
         "проверки"},
        {"database, in the middle",
         {Category("1", "0", "2", "0", "4"), fill[0], fill[1], Category("3", "0", "2", "0", "4"),
          Category("3", "0", "5", "0", "4")},
         {"1|0|2|0|4", "2|0|3|0|3", "3|0|5|0|4", filled[0], filled[1]},
         "4 из 5",
         "базы данных"},
    };
    // A commit step of three rows (the first one's, and every one after it).
    context.commitCadence = 1;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from apr_waycat");
        Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (77, 5, 1, 0, 5, 0, 3)");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", test.rows);
        --context.importNumber;
        Run(GorsWayCategoryImporter());
        EXPECT_EQ(Rows("select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat order by 1, 2"),
                  test.after);
        EXPECT_EQ(Rows("select count(*) from apr_waycat where id = 77 and enu_waycat_id = 3"),
                  std::vector<std::string>{"1"});
        EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: " + std::string(test.count) +
                                  ", не заменено из-за отказа " + test.keptBy + ": 1 (прежние данные сохранены)");
    }
}

TEST_F(GorsCommitSteps, TheLogAtTheEditorsLevelHoldsNoStatementOfARowsValues)
{
    // The editor's level; the package of 2,000 rows in one step, then again, then with every category changed.
    const int level = VProgramLog::Instance().GetLevel();
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    for (const char* category : {"4", "4", "2"})
    {
        SCOPED_TRACE(std::string("category ") + category);
        std::vector<VGorsRow> rows;
        for (int km = 1; km <= 2000; ++km)
            rows.push_back(Category(std::to_string(km), "0", std::to_string(km + 1), "0", category));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", rows);
        --context.importNumber;
        VLogCapture log;
        Run(GorsWayCategoryImporter());
        EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: 2000 из 2000");
        const std::vector<std::string> lines = log.Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("values(5, ") != std::string::npos ||
                                           line.find("where id = 1") != std::string::npos;
                                }),
                  0);
    }
    VProgramLog::Instance().SetLevel(level);
}

TEST_F(GorsCommitSteps, TheStoredRowsKeptNameTheFirstRefusedRowWhateverTheCommitStep)
{
    // The stored row km 1 - 5 (id 77) that the package cuts anew, two of its parts refused, one by the database (an
    // end before its start), one by the category's check: the audit names what refused the first of them, in one
    // commit step and in steps that learn of the database's refusal after the check's (it comes later).
    struct Case
    {
        const char* name;
        std::vector<VGorsRow> rows;
        const char* keptBy;
    };
    const VGorsRow byDatabase = Category("3", "0", "2", "0", "4");
    const VGorsRow byCheck = Category("2", "0", "3", "0", "x");
    // Two rows elsewhere on the way between the refused ones, so that a small step has ended at the second.
    const VGorsRow fill[] = {Category("10", "0", "11", "0", "4"), Category("11", "0", "12", "0", "4")};
    const VGorsRow first = Category("1", "0", "2", "0", "4");
    const VGorsRow last = Category("3", "0", "5", "0", "4");
    const Case cases[] = {
        {"database first", {first, byDatabase, fill[0], fill[1], byCheck, last}, "базы данных"},
        {"check first", {first, byCheck, fill[0], fill[1], byDatabase, last}, "проверки"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", test.rows);
        std::vector<std::string> firstAudit;
        std::vector<std::string> firstRows;
        for (const std::uint16_t cadence : {10000, 3, 1})
        {
            SCOPED_TRACE(cadence);
            Exec("delete from apr_waycat");
            Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
                 "values (77, 5, 1, 0, 5, 0, 3)");
            context.commitCadence = cadence;
            --context.importNumber;
            Run(GorsWayCategoryImporter());
            EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: 4 из 6, не заменено из-за отказа " +
                                      std::string(test.keptBy) + ": 1 (прежние данные сохранены)");
            std::vector<std::string> audit = Audit();
            std::sort(audit.begin(), audit.end());
            const std::vector<std::string> left =
                Rows("select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat order by 1, 2");
            if (firstAudit.empty())
            {
                firstAudit = audit;
                firstRows = left;
            }
            EXPECT_EQ(audit, firstAudit);
            EXPECT_EQ(left, firstRows);
        }
    }
}

TEST_F(GorsCommitSteps, ManyCommitStepsCommitWhatOneStepCommits)
{
    // Stored rows that the package replaces and rows that a check or the database refuses, spread over the
    // package (apart from the stored rows, whose keeping depends on the steps): run as one commit step, then as
    // steps of four rows, each sent while the next one is read. The audit rows are the same, a step's refusals by
    // the database told at its end.
    std::vector<VGorsRow> rows;
    for (int km = 1; km <= 60; ++km)
    {
        const std::string from = std::to_string(km);
        const std::string to = std::to_string(km + 1);
        if (km % 17 == 0)
            rows.push_back(Category(from, "0", to, "0", "x"));
        else if (km % 23 == 0)
            rows.push_back(Category(to, "0", from, "0", "4"));
        else
        {
            rows.push_back(Category(from, "0", from, "500", std::to_string(km % 5 + 1)));
            rows.push_back(Category(from, "500", to, "0", "4"));
        }
    }
    WriteGorsRows(folder, "CAT", rows);
    std::vector<std::string> results[2];
    std::vector<std::string> audits[2];
    const std::uint16_t cadences[2] = {10000, 3};
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        Exec("delete from apr_waycat");
        Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (77, 5, 10, 0, 16, 0, 3)");
        Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (78, 5, 40, 0, 44, 0, 2)");
        context.commitCadence = cadences[run];
        --context.importNumber;
        Run(GorsWayCategoryImporter());
        results[run] = Rows("select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat order by 1, 2");
        audits[run] = Audit();
        std::sort(audits[run].begin(), audits[run].end());
    }
    EXPECT_EQ(results[1], results[0]);

    EXPECT_EQ(audits[1], audits[0]);
    // Two rows a kilometre but for the five refused ones; the stored rows replaced.
    EXPECT_EQ(results[0].size(), 110u);
}

TEST_F(GorsCommitSteps, ACommitRefusedWhileTheNextStepIsReadLeavesNothingOfTheRun)
{
    // The server refuses the commit of the first step, which it runs while the import reads the second one.
    std::vector<VGorsRow> rows;
    for (int km = 1; km <= 8; ++km)
        rows.push_back(Category(std::to_string(km), "0", std::to_string(km + 1), "0", km == 2 ? "5" : "4"));
    EXPECT_EQ(RunRefusingACommit(rows, 2, "2", "5"), std::vector<std::string>{"1|5|3"});
}

TEST_F(GorsCommitSteps, TheWarningOfARowHeldStaysWithItsCommittedStepWhenALaterStepBreaksTheRun)
{
    // The stored row's ends refused by the category's check, so that the accepted row inside it is held, in the
    // first commit step; the server refuses the commit of the second step.
    const std::vector<std::string> left = RunRefusingACommit(
        {Category("1", "0", "2", "0", "x"), Category("4", "0", "5", "0", "x"), Category("2", "0", "3", "0", "4"),
         Category("10", "0", "11", "0", "4"), Category("11", "0", "12", "0", "4"), Category("12", "0", "13", "0", "5")},
        1, "12", "5");
    // The first step committed, the held row in it; the second step's row gone back.
    EXPECT_EQ(left, (std::vector<std::string>{"1|5|3", "10|11|4", "11|12|4"}));
    EXPECT_EQ(std::count_if(audit.begin(), audit.end(),
                            [](const std::string& row)
                            { return row.find("сохранена для отказанной строки рядом") != std::string::npos; }),
              1);
}

// A run broken after its first commit step leaves the period made ahead for a way that its rows never reached, empty;
// the next run takes it as the way's current period, the user's rows beside it kept, and makes none beside it.
TEST_F(GorsCommitSteps, APeriodThatABrokenRunLeftEmptyIsTheNextRunsOwn)
{
    AddWay(1, "100", 0, 12, "2");
    std::vector<VGorsRow> rows = GorsKilometreRows(1, 7, {"type", "0"});
    for (auto& [name, value] : rows.back())
        if (name == "put_nom")
            value = "2";
    WriteGorsRows(folder, "SCR", rows);
    Exec("create exception e_gors_test_commit 'refused'");
    Exec("create trigger t_gors_test_commit on transaction commit as begin if (exists(select 1 from apr_rails_brace "
         "where start_km = 6)) then exception e_gors_test_commit; end");
    context.commitCadence = 1;
    --context.importNumber;
    Run(GorsRailsBraceImporter());
    Exec("drop trigger t_gors_test_commit");
    Exec("drop exception e_gors_test_commit");
    EXPECT_EQ(Rows("select count(*) from apr_rails_brace where start_km = 6"), std::vector<std::string>{"0"});
    const char periodsOfWay12[] = "select id from apr_rails_brace_period where adm_way_id = 12";
    const std::vector<std::string> empty = Rows(periodsOfWay12);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(Rows("select count(*) from apr_rails_brace where apr_rails_brace_period_id = " + empty[0]),
              std::vector<std::string>{"0"});
    Exec("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
         "enu_brace_type_id) values (" +
         empty[0] + ", 30, 0, 31, 0, 7)");
    context.clearData = false;
    --context.importNumber;
    Run(GorsRailsBraceImporter());
    EXPECT_EQ(Rows(periodsOfWay12), empty);
    EXPECT_EQ(
        Rows("select start_km from apr_rails_brace where apr_rails_brace_period_id = " + empty[0] + " order by 1"),
        (std::vector<std::string>{"6", "30"}));
}

TEST_F(GorsCommitSteps, AConnectionEndedByTheServerWhileAStepIsSentBreaksTheRunAndLeavesNothingOfIt)
{
    // The import over a connection of its own; the rows of its first step, which the batch's sender sends, wait at
    // the update of the stored row km 1 - 5 that the test holds locked, and the server ends the import's connection
    // meanwhile: a step of a few rows sent whole, and a step whose first block is on its way while the loop reads its
    // next rows.
    struct Case
    {
        const char* name;
        std::uint16_t cadence;
        int before;
    };
    for (const Case& sent : {Case{"a step sent whole", 1, 0}, Case{"a block of a step", 400, 150}})
    {
        SCOPED_TRACE(sent.name);
        Exec("delete from apr_waycat");
        Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (77, 5, 1, 0, 5, 0, 3)");
        std::vector<VGorsRow> rows;
        for (int i = 0; i < sent.before; ++i)
            rows.push_back(Category(std::to_string(100 + i), "0", std::to_string(101 + i), "0", "4"));
        for (const VGorsRow& row : {Category("1", "0", "3", "0", "4"), Category("10", "0", "11", "0", "4"),
                                    Category("11", "0", "12", "0", "4"), Category("12", "0", "13", "0", "4"),
                                    Category("20", "0", "21", "0", "4"), Category("21", "0", "22", "0", "4")})
            rows.push_back(row);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", rows);
        context.database = ConnectAnother();
        context.commitCadence = sent.cadence;
        const std::size_t told = context.Summary().size();
        --context.importNumber;
        VIBTransaction hold;
        database->StartTransaction(hold);
        database->ExecuteImmediate(hold, RowsLocked("apr_waycat", "id = 77").c_str());
        VTestThread import([this] { Run(GorsWayCategoryImporter()); });
        const bool waited = WaitFor([this] { return AnotherConnectionRuns("update apr_waycat"); });
        Exec("delete from mon$attachments where mon$attachment_id <> current_connection and mon$system_flag = 0");
        database->Rollback(hold);
        import.Join();
        context.database->Disconnect();
        ASSERT_TRUE(waited);
        EXPECT_EQ(Rows("select start_km, end_km, enu_waycat_id from apr_waycat order by 1"),
                  std::vector<std::string>{"1|5|3"});
        const std::string summary = WStringToUtf8(context.Summary().substr(told));
        EXPECT_NE(summary.find("Импорт прерван ошибкой"), std::string::npos) << summary;
        EXPECT_TRUE(progress->Finished());
    }
}
