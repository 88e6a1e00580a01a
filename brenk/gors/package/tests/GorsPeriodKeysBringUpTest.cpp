// A database of the last release, which lacks the unique key of some period tables and holds two periods of one way
// and start there, on the server and in a file of the embedded engine: brought up by the import and imported into,
// kept from being brought up by another program or by the user's own tables, brought up by two programs at once, and
// written by two programs at once before any import brought it up.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsPeriodKeysFixture.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::string ReleaseScripts = TG_RELEASE_SQL_DIR;
} // namespace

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
    // The table of the ways that an import keeps until its end, which the run's hold used, and which no row is left in.
    EXPECT_NE(context.Summary().find(L"Структура БД обновлена: создана таблица путей, сохраняемых импортом"),
              std::wstring::npos)
        << WStringToUtf8(context.Summary());
    EXPECT_EQ(Rows("select count(*) from srv_way_hold"), std::vector<std::string>{"0"});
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
    EXPECT_EQ(both.find(L"таблица путей", first.size()), std::wstring::npos) << WStringToUtf8(both);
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
