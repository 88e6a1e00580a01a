// A way's period made once, on the server and in a file of the embedded engine: by two programs that import one
// road's package at once, and in a database of the last release, which lacks the unique key of some period tables
// and holds two periods of one way and start there, brought up by the import and imported into, or kept from being
// brought up by another program.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsPeriodKeysFixture.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/FreshProcess.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/WaysLook.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "uilib/common/tests/WxTestApp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
const std::string ReleaseScripts = TG_RELEASE_SQL_DIR;

// Rails brace rows of way "100 - 1", a kilometre each from km 1.
std::vector<VGorsRow> Braces(int kilometres)
{
    return GorsKilometreRows(1, kilometres + 1, {"type", "0"});
}

// The periods of way 11 in the rails brace table and the rows of each: "period|rows".
const char PeriodsOfWay11[] = "select count(*) from apr_rails_brace_period p where p.adm_way_id = 11";
const char RowsOutsideTheFirstPeriod[] =
    "select count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = r.apr_rails_brace_period_id "
    "where p.adm_way_id = 11 and p.id <> (select min(id) from apr_rails_brace_period where adm_way_id = 11)";
} // namespace

TEST_P(GorsPeriodKeys, TwoProgramsImportingOneRoadAtOnceGiveTheWayOnePeriod)
{
    WithoutTheEngineLoaded(
        [this]
        {
            if (GetParam() == VDatabaseKind::Server)
            {
                UseCurrent();
                Exec("delete from apr_rails_brace_period");
            }
            else
            {
                // The engine is loaded in the programs alone, each its own, as two programs of the suite load it.
                file = (local.Path() / "Первая база.fdb").string();
                folder = root.Path() / "пакет ГОРС";
                std::filesystem::create_directories(folder);
                context.folder = platform::ToWide(folder);
                const auto made = RunProgramsAtOnce(1,
                                                    [this](int)
                                                    {
                                                        CreateEmbeddedDatabase(file, settings.user, TG_SQL_DIR);
                                                        {
                                                            VPassportDbTest::database = Connect();
                                                            Use(VPassportDbTest::database);
                                                            VPassportDbTest::database->Disconnect();
                                                        }
                                                        fb_shutdown(0, fb_shutrsn_app_stopped);
                                                        return 0;
                                                    });
                ASSERT_EQ(made, std::vector<int>{0});
            }
            // Enough rows that each program's transaction, begun before either commits, is open when the other makes
            // the period.
            WriteGorsRows(folder, "SCR", Braces(2000));
            const std::vector<int> codes =
                RunProgramsAtOnce(2,
                                  [this](int)
                                  {
                                      // The program's own context: the forked copy of the test's, over a connection of
                                      // its own.
                                      const auto own = Connect();
                                      context.database = own;
                                      VImportCounter progress;
                                      RunGorsImporter(context, progress, GorsRailsBraceImporter());
                                      own->Disconnect();
                                      if (GetParam() == VDatabaseKind::Embedded)
                                          fb_shutdown(0, fb_shutrsn_app_stopped);
                                      return 0;
                                  });
            EXPECT_EQ(codes, (std::vector<int>{0, 0}));
            if (GetParam() == VDatabaseKind::Embedded)
            {
                ShutDownTheEngineAtExit();
                database = Connect();
            }
            EXPECT_EQ(Rows(PeriodsOfWay11), std::vector<std::string>{"1"});
            EXPECT_EQ(Rows(RowsOutsideTheFirstPeriod), std::vector<std::string>{"0"});
            // The rows of one program at least, whole.
            const std::string rows = Rows("select count(*) from apr_rails_brace").at(0);
            EXPECT_TRUE(rows == "2000" || rows == "4000") << rows;
        });
}

TEST_P(GorsPeriodKeys, ADatabaseOfTheLastReleaseWithTwoPeriodsOfAWayIsBroughtUpAndImports)
{
    UseRelease();
    // As two imports of the last release at once left them: two periods of one start, the way's rows split.
    Exec("insert into apr_rails_brace_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    Exec("insert into apr_rails_brace_period (id, adm_way_id, start_date) values (6, 11, '2000-01-01')");
    Exec("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
         "enu_brace_type_id) values (5, 10, 0, 11, 0, 7)");
    Exec("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
         "enu_brace_type_id) values (6, 12, 0, 13, 0, 7)");
    WriteGorsRows(folder, "SCR", Braces(3));
    // The rows stored stay beside the package's, so that the rows of both periods show.
    context.clearData = false;
    const auto& importers = GorsImporters();
    std::vector<bool> checked(importers.size(), false);
    checked[std::find(importers.begin(), importers.end(), &GorsRailsBraceImporter()) - importers.begin()] = true;
    {
        VModalDialogRecorder boxes;
        ASSERT_TRUE(RunGorsImport(nullptr, context, checked, [] { return true; }));
    }
    EXPECT_NE(context.Summary().find(L"Структура БД дополнена ключами периодов"), std::wstring::npos)
        << WStringToUtf8(context.Summary());
    EXPECT_NE(context.Summary().find(L"Структура БД обновлена: триггеры учёта изменений путей (73)"),
              std::wstring::npos)
        << WStringToUtf8(context.Summary());
    EXPECT_EQ(Rows("select id from apr_rails_brace_period where adm_way_id = 11"), std::vector<std::string>{"5"});
    EXPECT_EQ(Rows("select start_km, enu_brace_type_id from apr_rails_brace where apr_rails_brace_period_id = 5 "
                   "order by start_km"),
              (std::vector<std::string>{"1|15", "2|15", "3|15", "10|7", "12|7"}));
    // The key holds now, in every table that lacked it; a second import finds nothing to bring up, keys nor triggers.
    EXPECT_THROW(Exec("insert into apr_rails_brace_period (adm_way_id, start_date) values (11, '2000-01-01')"),
                 std::exception);
    EXPECT_EQ(
        Rows("select count(*) from rdb$relations r where trim(r.rdb$relation_name) like '%\\_PERIOD' escape '\\' and "
             "coalesce(r.rdb$system_flag, 0) = 0 and not exists (select 1 from rdb$relation_constraints c "
             "where c.rdb$relation_name = r.rdb$relation_name and c.rdb$constraint_type = 'UNIQUE')"),
        std::vector<std::string>{"0"});
    const std::wstring first = context.Summary();
    {
        VModalDialogRecorder boxes;
        ASSERT_TRUE(RunGorsImport(nullptr, context, checked, [] { return true; }));
    }
    const std::wstring both = context.Summary();
    EXPECT_EQ(both.find(L"ключами периодов", first.size()), std::wstring::npos) << WStringToUtf8(both);
    EXPECT_EQ(both.find(L"триггеры", first.size()), std::wstring::npos) << WStringToUtf8(both);
}

// A database of the last release while another program holds a trigger of the ways' changes uncommitted: the server
// refuses the bring-up, and the run's box tells it as an import not whole, never as a plain success; the stored
// summary keeps the refusal's line.
TEST_P(GorsPeriodKeys, ABringUpThatAnotherProgramKeepsOffIsToldAsAnImportNotWhole)
{
    UseRelease();
    WriteGorsRows(folder, "SCR", Braces(1));
    const auto& importers = GorsImporters();
    std::vector<bool> checked(importers.size(), false);
    checked[std::find(importers.begin(), importers.end(), &GorsRailsBraceImporter()) - importers.begin()] = true;
    const boost::shared_ptr<VIBDatabase> other = Connect();
    VIBTransaction holding;
    other->StartTransaction(holding);
    other->ExecuteImmediate(holding, "alter trigger wc_tpl_nst_km position 10");
    std::vector<VShownDialog> shown;
    {
        VModalDialogRecorder boxes;
        EXPECT_TRUE(RunGorsImport(nullptr, context, checked, [] { return true; }));
        shown = boxes.GetDialogs();
    }
    other->Rollback(holding);
    other->Disconnect();
    const std::string refused = "Триггеры учёта изменений путей прежнего выпуска";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, wxString(L"Импорт выполнен не полностью"));
    EXPECT_NE(shown[0].message.utf8_string().find(refused), std::string::npos) << shown[0].message.utf8_string();
    const std::vector<std::string> summary =
        Rows("select description from srv_report where import_num = " + std::to_string(context.importNumber) +
             " and description starting with 'Импортировано:'");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find(refused), std::string::npos) << summary[0];
    // The run's rows are stored all the same.
    EXPECT_EQ(Rows("select count(*) from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                   "r.apr_rails_brace_period_id where p.adm_way_id = 11"),
              std::vector<std::string>{"1"});
}

// The user's own tables are the user's: one named as a period table is, with rows of one way and start, never
// merged nor keyed; one that refers to a period with a unique key of its own that the move would break keeps the
// bring-up from merging at all (the periods of the tables before it too, told as none), every row where it was,
// until the user settles it.
TEST_P(GorsPeriodKeys, TheBringUpNeverMergesAUsersRows)
{
    UseRelease();
    Exec("create table usr_check_period (id integer not null primary key, adm_way_id bigint not null, start_date "
         "date, note varchar(20))");
    Exec("create table usr_point_mark (apr_point_to_object_period_id bigint not null references "
         "apr_point_to_object_period (id) on delete cascade, code integer not null, unique "
         "(apr_point_to_object_period_id, code))");
    for (const char* sql :
         {"insert into usr_check_period values (1, 11, '2000-01-01', 'первая')",
          "insert into usr_check_period values (2, 11, '2000-01-01', 'вторая')",
          "insert into apr_rails_brace_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')",
          "insert into apr_rails_brace_period (id, adm_way_id, start_date) values (6, 11, '2000-01-01')",
          "insert into apr_point_to_object_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')",
          "insert into apr_point_to_object_period (id, adm_way_id, start_date) values (6, 11, '2000-01-01')",
          "insert into usr_point_mark values (5, 1)", "insert into usr_point_mark values (6, 1)",
          "insert into usr_point_mark values (6, 2)"})
        Exec(sql);
    const char braces[] = "select id from apr_rails_brace_period order by id";
    const char points[] = "select id from apr_point_to_object_period order by id";
    const char marks[] = "select apr_point_to_object_period_id, code from usr_point_mark order by 1, 2";
    const std::wstring refused = BringUpPeriodKeys(*database);
    EXPECT_NE(refused.find(L"не дополнена"), std::wstring::npos) << WStringToUtf8(refused);
    EXPECT_NE(refused.find(L"Объединено повторных периодов: 0"), std::wstring::npos) << WStringToUtf8(refused);
    EXPECT_EQ(Rows(braces), (std::vector<std::string>{"5", "6"}));
    EXPECT_EQ(Rows(points), (std::vector<std::string>{"5", "6"}));
    EXPECT_EQ(Rows(marks), (std::vector<std::string>{"5|1", "6|1", "6|2"}));
    // Settled by the user, the merge goes: the marks of the period gone move to the first.
    Exec("delete from usr_point_mark where apr_point_to_object_period_id = 6 and code = 1");
    const std::wstring done = BringUpPeriodKeys(*database);
    EXPECT_NE(done.find(L"дополнена ключами"), std::wstring::npos) << WStringToUtf8(done);
    EXPECT_NE(done.find(L"повторных периодов пути: 2"), std::wstring::npos) << WStringToUtf8(done);
    EXPECT_EQ(Rows(braces), std::vector<std::string>{"5"});
    EXPECT_EQ(Rows(points), std::vector<std::string>{"5"});
    EXPECT_EQ(Rows(marks), (std::vector<std::string>{"5|1", "5|2"}));
    EXPECT_EQ(Rows("select id, note from usr_check_period order by id"),
              (std::vector<std::string>{"1|первая", "2|вторая"}));
    EXPECT_EQ(Rows("select count(*) from rdb$relation_constraints where rdb$relation_name = 'USR_CHECK_PERIOD' and "
                   "rdb$constraint_type = 'UNIQUE'"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(BringUpPeriodKeys(*database), L"");
}

// Two programs that bring one database of the last release up at once: whichever adds the keys, each tells them
// added, and the keys hold.
TEST_P(GorsPeriodKeys, TwoProgramsBringingADatabaseUpAtOnceTellItDone)
{
    WithoutTheEngineLoaded(
        [this]
        {
            if (GetParam() == VDatabaseKind::Server)
            {
                UseRelease();
            }
            else
            {
                // Made in a program of its own, so that the engine is loaded in the programs alone.
                file = (local.Path() / "Прежняя база.fdb").string();
                const auto made = RunProgramsAtOnce(1,
                                                    [this](int)
                                                    {
                                                        CreateEmbeddedDatabase(file, settings.user, ReleaseScripts);
                                                        fb_shutdown(0, fb_shutrsn_app_stopped);
                                                        return 0;
                                                    });
                ASSERT_EQ(made, std::vector<int>{0});
            }
            const std::vector<int> codes = RunProgramsAtOnce(
                2,
                [this](int)
                {
                    const auto own = Connect();
                    const std::wstring told = BringUpPeriodKeys(*own);
                    own->Disconnect();
                    if (GetParam() == VDatabaseKind::Embedded)
                        fb_shutdown(0, fb_shutrsn_app_stopped);
                    // 0: told added, 1: told nothing (the other had added them before), 2: told not added.
                    if (told.find(L"не дополнена") != std::wstring::npos)
                        std::fprintf(stderr, "%s\n", WStringToUtf8(told).c_str());
                    return told.empty() ? 1 : told.find(L"не дополнена") == std::wstring::npos ? 0 : 2;
                });
            std::vector<int> sorted = codes;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_TRUE(sorted == (std::vector<int>{0, 0}) || sorted == (std::vector<int>{0, 1}))
                << codes[0] << codes[1];
            if (GetParam() == VDatabaseKind::Embedded)
                ShutDownTheEngineAtExit();
            database = Connect();
            EXPECT_EQ(BringUpPeriodKeys(*database), L"");
        });
}

// The merge keeps the end that the users' rows show: of the period with rows under it, the latest of them, or the
// latest of all when none has rows.
TEST_P(GorsPeriodKeys, TheMergeKeepsTheEndOfThePeriodWithRows)
{
    struct Case
    {
        const char* name;
        // The ends of periods 5 and 6 (both from 2000-01-01), and which of them has a row under it.
        const char* firstEnd;
        const char* secondEnd;
        std::vector<int> withRows;
        const char* end;
    };
    const std::vector<Case> cases{
        {"the open twin has the rows", "2005-12-31", "9999-12-31", {6}, "9999-12-31"},
        {"the ended one has the rows", "9999-12-31", "2005-12-31", {6}, "2005-12-31"},
        {"both have rows", "2005-12-31", "9999-12-31", {5, 6}, "9999-12-31"},
        {"neither has rows", "9999-12-31", "2005-12-31", {}, "9999-12-31"},
    };
    UseRelease();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec(std::string("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (5, 11, "
                         "'2000-01-01', '") +
             test.firstEnd + "')");
        Exec(std::string("insert into apr_rails_brace_period (id, adm_way_id, start_date, end_date) values (6, 11, "
                         "'2000-01-01', '") +
             test.secondEnd + "')");
        for (const int period : test.withRows)
            Exec("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, end_m, "
                 "enu_brace_type_id) values (" +
                 std::to_string(period) + ", " + std::to_string(period) + ", 0, 20, 0, 7)");
        EXPECT_NE(BringUpPeriodKeys(*database).find(L"повторных периодов пути: 1"), std::wstring::npos);
        EXPECT_EQ(Rows("select id, cast(end_date as varchar(10)) from apr_rails_brace_period"),
                  std::vector<std::string>{std::string("5|") + test.end});
        EXPECT_EQ(Rows("select count(*) from apr_rails_brace where apr_rails_brace_period_id = 5"),
                  std::vector<std::string>{std::to_string(test.withRows.size())});
        // The table as the last release made it again, for the next case.
        Exec("delete from apr_rails_brace_period");
        Exec("alter table apr_rails_brace_period drop constraint UNQ_APR_RAILS_BRACE_PERIOD");
    }
}

// An insert takes as made meanwhile only the refusal of the key it relies on; another key's refusal is its error.
TEST_P(GorsPeriodKeys, OnlyTheGuardedKeyTellsARowMadeMeanwhile)
{
    UseRelease();
    Exec("create table usr_two_keys (a integer not null, b integer not null, constraint usr_key_of_a unique (a), "
         "constraint usr_key_of_b unique (b))");
    Exec("insert into usr_two_keys values (1, 1)");
    const VGuardedKey keyOfA{"usr_two_keys", {"A"}};
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    const auto insert = [&](const char* sql)
    { return [&, sql] { database->ExecuteSqlWithParams(transaction, sql, {}); }; };
    EXPECT_FALSE(InsertUnlessMadeMeanwhile(*database, transaction, keyOfA,
                                           insert("insert into usr_two_keys values "
                                                  "(1, 2)"),
                                           L"Строка"));
    try
    {
        InsertUnlessMadeMeanwhile(*database, transaction, keyOfA, insert("insert into usr_two_keys values (2, 1)"),
                                  L"Строка");
        ADD_FAILURE() << "another key's refusal taken as made meanwhile";
    }
    catch (const VIBException& error)
    {
        EXPECT_NE(error.GetFullText().find(L"USR_KEY_OF_B"), std::wstring::npos) << WStringToUtf8(error.GetFullText());
    }
    EXPECT_TRUE(InsertUnlessMadeMeanwhile(*database, transaction, keyOfA,
                                          insert("insert into usr_two_keys values (2, 2)"), L"Строка"));
    // Another program's insert while this transaction holds its rows, waiting for them or after their commit: the
    // same, the key told by the engine.
    const auto other = Connect();
    VIBTransaction held;
    other->StartTransaction(held);
    bool madeMeanwhile = false;
    std::wstring refusal;
    VTestThread racing(
        [&]
        {
            const auto insertHeld = [&](const char* sql)
            { return [&, sql] { other->ExecuteSqlWithParams(held, sql, {}); }; };
            madeMeanwhile = !InsertUnlessMadeMeanwhile(*other, held, keyOfA,
                                                       insertHeld("insert into usr_two_keys values (2, 3)"), L"Строка");
            try
            {
                InsertUnlessMadeMeanwhile(*other, held, keyOfA, insertHeld("insert into usr_two_keys values (3, 2)"),
                                          L"Строка");
            }
            catch (const VIBException& error)
            {
                refusal = error.GetFullText();
            }
        });
    database->Commit(transaction);
    racing.Join();
    other->Rollback(held);
    other->Disconnect();
    EXPECT_TRUE(madeMeanwhile);
    EXPECT_NE(refusal.find(L"USR_KEY_OF_B"), std::wstring::npos) << WStringToUtf8(refusal);
    EXPECT_EQ(Rows("select a, b from usr_two_keys order by a"), (std::vector<std::string>{"1|1", "2|2"}));
    Exec("drop table usr_two_keys");
}

// Two writers of one way's current period at once that would choose different starts, which no key of the way and
// start holds apart, on a database of the last release that no import brought up: the editor's load that sees its
// own unsaved end of the way's period makes one from the day after it, another program's import one from 1970. The
// second's transaction, begun before the first commits, waits for the way and is refused: one current period.
TEST_P(GorsPeriodKeys, TwoWritersChoosingDifferentStartsAtOnceGiveTheWayOneCurrentPeriod)
{
    UseRelease();
    const VPeriodTable table = PeriodTableOf("APR_RAILS_BRACE");
    VIBTransaction first;
    database->StartTransaction(first);
    database->ExecuteSqlWithParams(first,
                                   "insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (11, "
                                   "'2000-01-01', current_date - 10)",
                                   {});
    const VPeriodLookup made = FindCurrentPeriod(*database, first, context.ways, table, L"100", L"1");
    ASSERT_EQ(made.answer, VPeriodAnswer::Found);
    const auto other = Connect();
    VIBTransaction second;
    other->StartTransaction(second);
    VPeriodLookup raced;
    VTestThread racing([&] { raced = FindCurrentPeriod(*other, second, context.ways, table, L"100", L"1"); });
    database->Commit(first);
    racing.Join();
    other->Commit(second);
    other->Disconnect();
    EXPECT_EQ(raced.answer, VPeriodAnswer::Failed);
    EXPECT_EQ(Rows("select id, cast(current_date - start_date as integer), cast(end_date as varchar(10)) from "
                   "apr_rails_brace_period "
                   "where current_date between start_date and end_date"),
              std::vector<std::string>{std::to_string(made.id) + "|9|9999-12-31"});
    // The next import finds the period.
    VIBTransaction again;
    database->StartTransaction(again);
    const VPeriodLookup found = FindCurrentPeriod(*database, again, context.ways, table, L"100", L"1");
    database->Commit(again);
    EXPECT_EQ(found.answer, VPeriodAnswer::Found);
    EXPECT_EQ(found.id, made.id);
}

// An import's transaction begun before another program changed and committed the way's row (the editor's or admin's
// edit of the way) still makes the way's period: only a period of the table made meanwhile refuses the way.
TEST_P(GorsPeriodKeys, AWayChangedMeanwhileByAnotherProgramStillGetsItsPeriod)
{
    struct Case
    {
        const char* name;
        // What the other program commits after the import's transaction began.
        std::function<void(VIBDatabase&, VIBTransaction&)> change;
        VPeriodAnswer answer;
    };
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    const auto sql = [](const char* text)
    { return [text](VIBDatabase& other, VIBTransaction& changing) { other.ExecuteSql(changing, text); }; };
    const auto period = [this](VIBDatabase& other, VIBTransaction& changing)
    {
        ASSERT_EQ(
            FindCurrentPeriod(other, changing, context.ways, PeriodTableOf("APR_RAILS_BRACE"), L"100", L"1").answer,
            VPeriodAnswer::Found);
    };
    const std::vector<Case> cases{
        {"the way's EKASUI id set", sql("update adm_way set ekasui_id = 'E-11' where id = 11"), VPeriodAnswer::Found},
        {"the way's end set", sql("update adm_way set end_date = '2999-12-31' where id = 11"), VPeriodAnswer::Found},
        {"the way renamed", sql("update adm_way set code = '1а' where id = 11"), VPeriodAnswer::Found},
        {"the way's period made", period, VPeriodAnswer::Failed},
    };
    UseRelease();
    const auto other = Connect();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VIBTransaction import;
        database->StartTransaction(import);
        VIBTransaction changing;
        other->StartTransaction(changing);
        test.change(*other, changing);
        other->Commit(changing);
        EXPECT_EQ(FindCurrentPeriod(*database, import, context.ways, braces, L"100", L"1").answer, test.answer);
        database->Commit(import);
        EXPECT_EQ(Rows(PeriodsOfWay11), std::vector<std::string>{"1"});
        Exec("delete from apr_rails_brace_period");
        Exec("update adm_way set code = '1' where id = 11");
    }
    other->Disconnect();
}

// The editor's unsaved period holds no other program's work on the way outside its tables, on a way with rows and on
// one without any yet: a ride of the way registered (kesp, repair, admin) and admin's edit of the way go on at once
// while the user has not saved.
TEST_P(GorsPeriodKeys, AnUnsavedPeriodHoldsNoRideNorEditOfTheWay)
{
    UseRelease();
    const auto other = Connect();
    for (const bool wayHasRows : {true, false})
    {
        SCOPED_TRACE(wayHasRows ? "a way with rows" : "a way without rows");
        if (wayHasRows)
            Exec("insert into apr_curve_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', "
                 "'2001-01-01')");
        VIBTransaction editor;
        database->StartTransaction(editor);
        ASSERT_EQ(
            FindCurrentPeriod(*database, editor, context.ways, PeriodTableOf("APR_RAILS_BRACE"), L"100", L"1").answer,
            VPeriodAnswer::Found);
        std::atomic<bool> done = false;
        std::string failure;
        VTestThread working(
            [&]
            {
                // A work that waits for the editor's rows is refused at once.
                VIBTransaction work;
                other->StartTransactionWaitingAtMost(work, 1);
                try
                {
                    other->ExecuteSql(work, "insert into msr_trail (adm_way_id, filename) values (11, 'ride.c4f')");
                    other->ExecuteSql(work, "update adm_way set ekasui_id = 'E-11' where id = 11");
                    other->Commit(work);
                }
                catch (const std::exception& error)
                {
                    failure = error.what();
                    other->Rollback(work);
                }
                done = true;
            });
        EXPECT_TRUE(WaitFor([&] { return done.load(); }, std::chrono::seconds(30)));
        working.Join();
        EXPECT_EQ(failure, "");
        database->Commit(editor);
        EXPECT_EQ(Rows("select count(*) from msr_trail where adm_way_id = 11"), std::vector<std::string>{"1"});
        EXPECT_EQ(Rows(PeriodsOfWay11), std::vector<std::string>{"1"});
        Exec("delete from msr_trail");
        Exec("delete from apr_rails_brace_period");
        Exec("delete from apr_curve_period");
        Exec("delete from srv_way_change");
    }
    other->Disconnect();
}

// Another program that takes no lock (a release before, a query of the user's own) commits a period of the way of
// another start after the import's transaction began, on a way without rows before, alone or after an edit of the
// way: the import sees it as made meanwhile and makes none, so that the way keeps one current period.
TEST_P(GorsPeriodKeys, APeriodMadeWithoutTheLockMeanwhileIsSeen)
{
    UseRelease();
    const auto other = Connect();
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    for (const bool edited : {false, true})
    {
        SCOPED_TRACE(edited ? "after an edit of the way" : "alone");
        VIBTransaction import;
        database->StartTransaction(import);
        VIBTransaction changing;
        other->StartTransaction(changing);
        if (edited)
            other->ExecuteSql(changing, "update adm_way set ekasui_id = 'E-11' where id = 11");
        other->ExecuteSql(changing, "insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values "
                                    "(11, '2010-01-01', '9999-12-31')");
        other->Commit(changing);
        EXPECT_EQ(FindCurrentPeriod(*database, import, context.ways, braces, L"100", L"1").answer,
                  VPeriodAnswer::Failed);
        database->Commit(import);
        EXPECT_EQ(Rows("select cast(start_date as varchar(10)) from apr_rails_brace_period where adm_way_id = 11"),
                  std::vector<std::string>{"2010-01-01"});
        Exec("delete from apr_rails_brace_period");
        Exec("delete from srv_way_change");
    }
    other->Disconnect();
}

// The periods of one train type made meanwhile by another program refuse the import of that type alone: the import
// of another type makes its own, after an edit of the way too.
TEST_P(GorsPeriodKeys, APeriodOfAnotherTrainTypeMadeMeanwhileRefusesNothing)
{
    struct Case
    {
        const char* name;
        const char* otherType;
        VPeriodAnswer answer;
        std::vector<std::string> periods;
    };
    const std::vector<Case> cases{
        {"another type", "___SPEED_LASTOCHKA___", VPeriodAnswer::Found, {"4|1970-01-01", "6|1970-01-01"}},
        {"the same type", "___SPEED_SAPSAN___", VPeriodAnswer::Failed, {"4|1970-01-01"}},
    };
    UseRelease();
    const auto other = Connect();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VIBTransaction import;
        database->StartTransaction(import);
        VIBTransaction changing;
        other->StartTransaction(changing);
        other->ExecuteSql(changing, "update adm_way set ekasui_id = 'E-11' where id = 11");
        ASSERT_EQ(FindCurrentPeriod(*other, changing, context.ways, PeriodTableOf(test.otherType), L"100", L"1").answer,
                  VPeriodAnswer::Found);
        other->Commit(changing);
        EXPECT_EQ(FindCurrentPeriod(*database, import, context.ways, PeriodTableOf("___SPEED_SAPSAN___"), L"100", L"1")
                      .answer,
                  test.answer);
        database->Commit(import);
        EXPECT_EQ(Rows("select enu_type_train_id, cast(start_date as varchar(10)) from apr_speed_tr_period where "
                       "adm_way_id = 11 order by 1"),
                  test.periods);
        Exec("delete from apr_speed_tr_period");
        Exec("delete from srv_way_change");
    }
    other->Disconnect();
}

// Another program that takes no lock commits the first periods of a way in two kinds after the import's transaction
// began: the import refuses each of those kinds, whatever kind it took the way for in between (a kind of no such
// period, which makes the way's own row), so that the way keeps one current period of each kind; in a transaction
// that holds as many notes as the server keeps too, and for a way of more rows of changes than a statement lists
// (rows that a third program committed before the import began, which the other one, begun before them, cannot see:
// its write makes a row of its own).
TEST_P(GorsPeriodKeys, AWayWrittenMeanwhileIsRefusedInEachKindMadeMeanwhileAfterATakeOfAnother)
{
    struct Case
    {
        int notes;
        int changeRows;
    };
    UseRelease();
    const auto other = Connect();
    // A block that runs its body the number of times.
    const auto times = [](int count, const std::string& body)
    {
        return "execute block as declare i integer = 0; declare n integer; begin while (i < " + std::to_string(count) +
               ") do begin " + body + " i = i + 1; end end";
    };
    for (const Case test : {Case{0, 0}, Case{1000, 0}, Case{0, 2000}})
    {
        SCOPED_TRACE(std::to_string(test.notes) + " notes before, " + std::to_string(test.changeRows) +
                     " rows of changes");
        VIBTransaction changing;
        other->StartTransaction(changing);
        if (test.changeRows > 0)
            Exec(times(test.changeRows, "insert into srv_way_change (adm_way_id) values (11);"));
        VIBTransaction import;
        database->StartTransaction(import);
        if (test.notes > 0)
            database->ExecuteSql(
                import, times(test.notes, "n = rdb$set_context('USER_TRANSACTION', 'NOTE_' || i, 1);").c_str());
        other->ExecuteSql(changing, "insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values "
                                    "(11, '2010-01-01', '9999-12-31')");
        other->ExecuteSql(changing, "insert into apr_speed_tr_period (adm_way_id, start_date, end_date, "
                                    "enu_type_train_id) values (11, '2010-01-01', '9999-12-31', 4)");
        other->Commit(changing);
        const auto find = [&](const char* table)
        { return FindCurrentPeriod(*database, import, context.ways, PeriodTableOf(table), L"100", L"1").answer; };
        EXPECT_EQ(find("APR_RAILS_BRACE"), VPeriodAnswer::Failed);
        EXPECT_EQ(find("___SPEED_LASTOCHKA___"), VPeriodAnswer::Found);
        EXPECT_EQ(find("___SPEED_SAPSAN___"), VPeriodAnswer::Failed);
        EXPECT_EQ(find("APR_RAILS_BRACE"), VPeriodAnswer::Failed);
        database->Commit(import);
        EXPECT_EQ(Rows("select cast(start_date as varchar(10)) from apr_rails_brace_period where adm_way_id = 11"),
                  std::vector<std::string>{"2010-01-01"});
        EXPECT_EQ(Rows("select enu_type_train_id, cast(start_date as varchar(10)) from apr_speed_tr_period where "
                       "adm_way_id = 11 order by 1"),
                  (std::vector<std::string>{"4|2010-01-01", "6|1970-01-01"}));
        Exec("delete from apr_rails_brace_period");
        Exec("delete from apr_speed_tr_period");
        Exec("delete from srv_way_change");
    }
    other->Disconnect();
}

// Every unique key of the suite's schema that an insert guards, the period tables' and the directions' and ways', a
// user's unique index and a user's key of a quoted Cyrillic name: a duplicate that it refuses is made meanwhile,
// whatever words the message tells it in.
TEST_P(GorsPeriodKeys, EveryGuardedKeyOfTheSchemaTellsARowMadeMeanwhile)
{
    UseCurrent();
    Exec("create table usr_marks (adm_way_id bigint not null, start_date date not null)");
    Exec("create unique index usr_mark_of_way on usr_marks (adm_way_id, start_date)");
    Exec("create table usr_notes (adm_way_id bigint not null, start_date date not null, constraint \"ключ заметок\" "
         "unique (adm_way_id, start_date))");
    // Each key: its table and columns, and the row that it holds once.
    std::vector<std::pair<VGuardedKey, std::string>> keys{
        {{"adm_direction", {"code"}},
         "insert into adm_direction (id, code, name) select max(id) + 1, '900', 'Н' from adm_direction"},
        {{"adm_way", {"adm_direction_id", "code"}},
         "insert into adm_way (id, adm_direction_id, code) select max(id) + 1, 1, '9' from adm_way"},
        {{"usr_marks", {"adm_way_id", "start_date"}}, "insert into usr_marks values (11, '2000-01-01')"},
        {{"usr_notes", {"start_date", "ADM_WAY_ID"}}, "insert into usr_notes values (11, '2000-01-01')"},
    };
    for (const std::string& row :
         Rows("select trim(c.rdb$relation_name), list(trim(s.rdb$field_name)) from rdb$relation_constraints c join "
              "rdb$index_segments s on s.rdb$index_name = c.rdb$index_name where c.rdb$constraint_type = 'UNIQUE' and "
              "trim(c.rdb$relation_name) like '%\\_PERIOD' escape '\\' group by 1"))
    {
        const std::string table = row.substr(0, row.find('|'));
        const bool train = row.find("ENU_TYPE_TRAIN_ID") != std::string::npos;
        VGuardedKey key{table, {"adm_way_id", "start_date"}};
        if (train)
            key.columns.emplace_back("enu_type_train_id");
        keys.push_back({key, "insert into " + table + " (adm_way_id, start_date" +
                                 (train ? ", enu_type_train_id" : "") + ") values (11, '2000-01-01'" +
                                 (train ? ", 4" : "") + ")"});
    }
    ASSERT_GT(keys.size(), 20u);
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    for (const auto& entry : keys)
    {
        const VGuardedKey& key = entry.first;
        const std::string& sql = entry.second;
        SCOPED_TRACE(key.table);
        const auto insert = [&] { database->ExecuteSql(transaction, sql.c_str()); };
        try
        {
            EXPECT_TRUE(InsertUnlessMadeMeanwhile(*database, transaction, key, insert, L"Строка"));
            EXPECT_FALSE(InsertUnlessMadeMeanwhile(*database, transaction, key, insert, L"Строка"));
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << error.what();
        }
    }
    database->Rollback(transaction);
    Exec("drop table usr_marks");
    Exec("drop table usr_notes");
}

// An insert that its table's trigger cannot complete, since another program wrote the way's rows after this
// transaction began, was made by no one: its error goes on, so that the way is told busy, not its row made meanwhile.
TEST_P(GorsPeriodKeys, AConflictInATriggerIsNoRowMadeMeanwhile)
{
    UseRelease();
    Exec("insert into apr_curve_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', '2001-01-01')");
    VIBTransaction import;
    database->StartTransaction(import);
    Exec("insert into apr_curve_period (adm_way_id, start_date, end_date) values (11, '2001-01-02', '2002-01-01')");
    const auto insert = [&]
    {
        database->ExecuteSql(import,
                             "insert into apr_rails_brace_period (adm_way_id, start_date) values (11, '2000-01-01')");
    };
    EXPECT_THROW(InsertUnlessMadeMeanwhile(*database, import, {"apr_rails_brace_period", {"adm_way_id", "start_date"}},
                                           insert, L"Период"),
                 VIBException);
    database->Rollback(import);
    EXPECT_EQ(Rows(PeriodsOfWay11), std::vector<std::string>{"0"});
}

// The editor's unsaved edit of a way (its transaction holds the way's record of changes through the trigger) holds
// an import that makes the way's period a moment once: the import waits once, refuses the way with the reason, keeps
// its stored rows and imports the other ways; every later period of the way in the same work is refused without a
// wait. The ways' stored rows are of periods that have ended.
TEST_P(GorsPeriodKeys, AWayHeldByTheEditorsUnsavedEditIsRefusedAfterOneShortWait)
{
    UseCurrent();
    VLogCapture log;
    std::int64_t afterTheRun = 0;
    const VHeldRun run = RunBracesOfTwoWaysWhileTheEditorHoldsOne(
        "1970-01-01", "2000-01-01", 50, Braces(3),
        [&]
        {
            // Another period of the way in the same work: refused at once, with the reason.
            afterTheRun = RecordWaits(*database);
            VIBTransaction again;
            database->StartTransaction(again);
            for (const char* table : {"APR_RAILS_BRACE", "APR_CROSSTIE", "APR_WAYCAT"})
                EXPECT_EQ(FindCurrentPeriod(*database, again, context.ways, PeriodTableOf(table), L"100", L"1").answer,
                          VPeriodAnswer::Failed)
                    << table;
            database->Rollback(again);
            afterTheRun = RecordWaits(*database) - afterTheRun;
        });
    EXPECT_TRUE(run.endedWhileHeld);
    EXPECT_EQ(run.waits, 1);
    EXPECT_EQ(afterTheRun, 1);
    EXPECT_EQ(Rows("select p.adm_way_id, r.start_km from apr_rails_brace r join apr_rails_brace_period p on p.id = "
                   "r.apr_rails_brace_period_id order by 1, 2"),
              (std::vector<std::string>{"11|50", "12|1", "12|2", "12|3", "12|50"}));
    std::size_t told = 0;
    for (const std::string& text : log.Texts(LogLevelWarn))
        told += text.find("путь занят другой программой") != std::string::npos &&
                text.find("100 - 1") != std::string::npos;
    EXPECT_EQ(told, 4u);
}

// A way's periods that the transaction removed itself are no other program's: the way held by another program is
// told busy, not its periods made meanwhile.
TEST_P(GorsPeriodKeys, AWayHeldAfterItsOwnPeriodsWereRemovedIsToldBusy)
{
    UseCurrent();
    Exec("insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (11, '1970-01-01', "
         "'9999-12-31')");
    // The way without a record of changes: the import's removal and the editor's period make each their own.
    Exec("delete from srv_way_change");
    const VPeriodKind braces{"APR_RAILS_BRACE_PERIOD", std::nullopt};
    VIBTransaction import;
    database->StartTransactionWaitingAtMost(import, 1);
    database->ExecuteSql(import, "delete from apr_rails_brace_period where adm_way_id = 11");
    const auto editor = Connect();
    VIBTransaction unsaved;
    editor->StartTransaction(unsaved);
    ASSERT_TRUE(LockWayForItsPeriods(*editor, unsaved, braces, 11, L"Период"));
    std::wstring refusal;
    EXPECT_FALSE(LockWayForItsPeriods(*database, import, braces, 11, L"Период", &refusal));
    EXPECT_NE(refusal.find(L"путь занят другой программой"), std::wstring::npos) << WStringToUtf8(refusal);
    editor->Rollback(unsaved);
    editor->Disconnect();
    database->Rollback(import);
}

// A way refused while another program held it is refused so for the rest of the import's step only: the step, in
// which the import wrote other ways' rows, committed retaining its transaction or beginning it again, and the other
// program done with the way, the import takes the way for its next period.
TEST_P(GorsPeriodKeys, AWayRefusedInAStepIsTakenInTheNextOnceTheOtherProgramLetItGo)
{
    UseCurrent();
    InsertWay(1, "100", 0, 12, "2");
    // The way's record of changes, which the editor's edit holds.
    Exec("insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (11, '1970-01-01', "
         "'2000-01-01')");
    const VPeriodKind braces{"APR_RAILS_BRACE_PERIOD", std::nullopt};
    for (const auto& [retaining, start] : {std::pair{true, L"2000-01-01"}, std::pair{false, L"2001-01-01"}})
    {
        VIBTransaction unsaved;
        VIBTransaction import;
        const auto editor = HoldWayElevenInTheEditor(unsaved, &import);
        EXPECT_FALSE(TakeWayForImport(*database, import, braces, 11, L"Период")) << retaining;
        database->ExecuteSqlWithParams(import,
                                       "insert into apr_crosstie_period (adm_way_id, start_date, end_date) values (12, "
                                       "cast(? as date), '9999-12-31')",
                                       {MakeTextParam(start)});
        editor->Rollback(unsaved);
        editor->Disconnect();
        if (retaining)
            database->CommitRetaining(import);
        else
        {
            database->Commit(import);
            database->StartTransaction(import);
        }
        std::wstring refusal;
        EXPECT_TRUE(TakeWayForImport(*database, import, braces, 11, L"Период", &refusal))
            << retaining << " " << WStringToUtf8(refusal);
        database->Rollback(import);
    }
}

// The periods of ways before, on and after today, open, closed and without an end, from a seed: an import's lookup of
// each way's current period, alone and as a step looks at its ways together, finds the one that holds today (its first
// and last days included), tells two that hold it a conflict, and otherwise makes one open period from the day after
// the latest ended one or the latest start of a period without an end (which holds no day), 1970-01-01 without
// either, or where a period without an end begins that day (today), the day before the first of the days up to it
// that periods begin on one after the other: never refused by the table's key of the way and start, in a table of
// its own and in the train types' one beside another train type's periods.
TEST_P(GorsPeriodKeys, EveryStateOfAWaysPeriodsAroundTodayGivesItOneCurrentPeriod)
{
    // A period in days from today; an open one ends on 9999-12-31, an endless one has no end.
    struct VDays
    {
        int start;
        std::optional<int> end;
        bool endless = false;
    };
    // 1970-01-01.
    constexpr int Epoch = std::numeric_limits<int>::min();
    const std::vector<int> days{Epoch, -800, -400, -30, -2, -1, 0, 1, 2, 30};
    // Up to three periods of a way, each from one of the days to a later one or open, overlapping at times, of
    // starts of their own (the key's).
    const auto periodsOf = [&](std::mt19937& random)
    {
        std::vector<VDays> periods;
        for (int count = std::uniform_int_distribution<int>(0, 3)(random); count > 0; --count)
        {
            const std::size_t first = std::uniform_int_distribution<std::size_t>(0, days.size() - 1)(random);
            const std::size_t last = std::uniform_int_distribution<std::size_t>(first + 1, days.size())(random);
            periods.push_back({days[first], last == days.size() ? std::nullopt : std::optional<int>(days[last])});
            periods.back().endless = last == days.size() && random() % 2 == 0;
        }
        std::sort(periods.begin(), periods.end(), [](const VDays& a, const VDays& b) { return a.start < b.start; });
        periods.erase(std::unique(periods.begin(), periods.end(),
                                  [](const VDays& a, const VDays& b) { return a.start == b.start; }),
                      periods.end());
        return periods;
    };
    const auto date = [](std::optional<int> day)
    {
        return !day ? std::string("date '9999-12-31'")
                    : *day == Epoch ? std::string("date '1970-01-01'") : "current_date + " + std::to_string(*day);
    };
    UseCurrent();
    // The first row's numbers of the query in the transaction.
    const auto numbers = [this](VIBTransaction& transaction, const std::string& sql)
    {
        VIBDataHandlerParameter rows;
        database->QueryWithParams(transaction, sql.c_str(), {}, rows);
        std::vector<std::int64_t> values;
        for (std::size_t column = 0; column < rows.GetColumnCount(); ++column)
            values.push_back(rows.GetField(0, column).GetInt());
        return values;
    };
    const std::vector<std::int64_t> ways = NewWays(20, 4);
    for (const std::int64_t way : ways)
        context.ways[L"100 - " + std::to_wstring(way)] = way;
    const std::vector<VPeriodTable> tables{PeriodTableOf("APR_RAILS_BRACE"), PeriodTableOf("___SPEED_STRIJ___")};
    // The ways whose new period could not begin the day after: a period without an end begins then.
    int stepped = 0;
    for (unsigned seed = 1; seed <= 60; ++seed)
    {
        std::mt19937 random(seed);
        const VPeriodTable& table = tables[seed % tables.size()];
        const bool together = seed % 4 < 2;
        const std::string train = table.trainType ? ", enu_type_train_id" : "";
        const auto insert = [&](std::int64_t way, const VDays& period, const std::string& type)
        {
            Exec("insert into " + table.periodTable + " (adm_way_id, start_date, end_date" + train + ") values (" +
                 std::to_string(way) + ", " + date(period.start) + ", " +
                 (period.endless ? std::string("null") : date(period.end)) + type + ")");
        };
        std::vector<std::vector<VDays>> generated;
        for (const std::int64_t way : ways)
        {
            generated.push_back(periodsOf(random));
            // The first way's periods, at every seed, may as well be one that ended yesterday and one without an end
            // that begins today: the day after the one leaves no day after it.
            if (way == ways.front() && random() % 2 == 0)
                generated.back() = {{-30, -1}, {0, std::nullopt, true}};
            for (const VDays& period : generated.back())
                insert(way, period, table.trainType ? ", " + std::to_string(*table.trainType) : "");
            if (table.trainType)
                for (const VDays& period : periodsOf(random))
                    insert(way, period, ", 4");
        }
        VIBTransaction import;
        database->StartTransaction(import);
        VWaysLooked looked = LookAtWays(*database, import, ways);
        std::vector<VPeriodWay> asked;
        for (const std::int64_t way : ways)
            asked.push_back({L"100", std::to_wstring(way), way});
        const auto current = CurrentPeriodsOfWays(*database, import, table, asked);
        const auto made = together ? MakeNewPeriodsOfWays(*database, import, table, ways, looked)
                                   : std::unordered_map<std::int64_t, std::int64_t>();
        for (std::size_t i = 0; i < ways.size(); ++i)
        {
            const std::wstring code = std::to_wstring(ways[i]);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", way " + std::to_string(ways[i]) +
                         (together ? ", looked at together" : ", alone"));
            std::vector<std::int64_t> ids = current[i].value_or(std::vector<std::int64_t>());
            if (const auto found = made.find(ways[i]); found != made.end())
                ids = {found->second};
            const VPeriodLookup lookup =
                together ? FindCurrentPeriod(*database, import, context.ways, table, L"100", code, ids, &looked)
                         : FindCurrentPeriod(*database, import, context.ways, table, L"100", code);
            const auto holding = std::count_if(generated[i].begin(), generated[i].end(),
                                               [](const VDays& p) { return !p.endless && p.start <= 0 && (!p.end || *p.end >= 0); });
            if (holding > 1)
            {
                EXPECT_EQ(lookup.answer, VPeriodAnswer::Conflict);
                continue;
            }
            ASSERT_EQ(lookup.answer, VPeriodAnswer::Found);
            const std::string kind =
                table.trainType ? " and enu_type_train_id = " + std::to_string(*table.trainType) : "";
            const std::string count =
                "select count(*) from " + table.periodTable + " where adm_way_id = " + std::to_string(ways[i]) + kind;
            EXPECT_EQ(numbers(import, count + " and start_date <= current_date and current_date <= end_date"),
                      std::vector<std::int64_t>{1});
            EXPECT_EQ(numbers(import, count),
                      std::vector<std::int64_t>{static_cast<std::int64_t>(generated[i].size()) + (holding == 0)});
            if (holding == 1)
                continue;
            // Made: from the day after the latest ended period or the latest start of one without an end, or from
            // 1970-01-01, and open.
            std::optional<int> latest;
            for (const VDays& period : generated[i])
                if (const std::optional<int> day = period.endless ? std::optional<int>(period.start) : period.end;
                    day && *day < 0)
                    latest = std::max(latest.value_or(*day), *day);
            const std::vector<std::int64_t> stored =
                numbers(import, "select start_date - current_date, date '1970-01-01' - current_date, iif(end_date = "
                                "date '9999-12-31', 1, 0) from " +
                                    table.periodTable + " where id = " + std::to_string(lookup.id));
            int start = !latest ? stored[1] : (*latest == Epoch ? stored[1] : *latest) + 1;
            const auto begins = [&](int day)
            {
                return std::any_of(generated[i].begin(), generated[i].end(),
                                   [&](const VDays& p) { return (p.start == Epoch ? stored[1] : p.start) == day; });
            };
            stepped += begins(start);
            while (begins(start))
                --start;
            EXPECT_EQ(stored[0], start);
            EXPECT_EQ(stored[2], 1);
        }
        database->Rollback(import);
        Exec("delete from " + table.periodTable);
    }
    EXPECT_GT(stepped, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsPeriodKeys, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
