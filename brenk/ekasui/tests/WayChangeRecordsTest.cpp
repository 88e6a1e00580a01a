// The record of a way's change, which the rides decoded before it are checked against, on a database of today's
// scripts and on one of the last release's brought up before an import, on the server and in a first-run file of the
// embedded engine: the kilometre starts cleared and computed again change no way, every real edit still does, a
// period or a row moved to another way, or a row moved to a period of another way, changes both, the lower id first.

#include "brenk/passport/WayChangeRecords.h"
#include "brenk/ekasui/EkasuiImportStructure.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"
#include "brenk/passport/tests/VDatabaseKind.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

enum class VScripts
{
    Today,
    LastRelease,
};

using VParam = std::tuple<VDatabaseKind, VScripts>;

std::string ParamName(const ::testing::TestParamInfo<VParam>& info)
{
    return std::string(std::get<0>(info.param) == VDatabaseKind::Server ? "server" : "embedded") +
           (std::get<1>(info.param) == VScripts::Today ? "_today" : "_lastRelease");
}

// The ways whose change is recorded after the mark the tests set.
const char ChangedWays[] = "select adm_way_id from srv_way_change where date_comp > '2020-01-01 00:00:00' order by 1";

// The triggers of the way's change with their sources, comments left out and every run of blanks one space.
const char TriggersQuery[] = "select trim(rdb$trigger_name) || ': ' || cast(rdb$trigger_source as varchar(4000)) from "
                             "rdb$triggers where rdb$trigger_name starting with 'WC_' order by 1";

Lines Spaced(const Lines& texts)
{
    Lines spaced;
    for (const std::string& text : texts)
        spaced.push_back(SpacedTriggerSource(text));
    return spaced;
}
} // namespace

class WayChangeRecords : public EkasuiDbTest, public ::testing::WithParamInterface<VParam>
{
protected:
    void SetUp() override
    {
        SetUpOfKind(std::get<0>(GetParam()), LastRelease() ? TG_EKASUI_RELEASE_SQL_DIR : TG_SQL_DIR);
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, "12000", 0, 2, "1");
        Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date, end_date) values (10, 1, '2000-01-01', "
             "'2100-01-01')");
        for (const char* km : {"12, 1, 1051, 1050", "15, 1, 981, 980", "18, 1, 1101, 1100"})
            Exec(std::string("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (10, ") +
                 km + ")");
        Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (20, 1, '2000-01-01')");
        // The periods of the other way that rows are moved to.
        Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date, end_date) values (11, 2, '2001-01-01', "
             "'2100-01-01')");
        Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (21, 2, '2001-01-01')");
        Exec("insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1) values (20, 10, 0, "
             "11, 0, 80)");
        // Rows that name their way themselves.
        Exec("insert into apr_crv_points (adm_way_id, ptype, km, m) values (1, 'R', 10, 100)");
        Exec("insert into apr_lineclass (adm_way_id, start_km, start_m, end_km, end_m) values (1, 10, 0, 11, 0)");
        Exec("insert into apr_testrun (adm_way_id, start_km, start_m, end_km, end_m, start_date) values (1, 10, 0, 11, "
             "0, '2000-01-01')");
    }
    void TearDown() override
    {
        EkasuiDbTest::TearDown();
        today.reset();
    }

    bool LastRelease() const { return std::get<1>(GetParam()) == VScripts::LastRelease; }

    // The tests' connection goes to a server database of today's scripts, to compare with.
    void UseTodaysDatabase()
    {
        const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
        const auto fresh = boost::make_shared<VIBDatabase>();
        today = std::make_unique<VScratchDatabase>(
            "учёт изменений сегодня", VScratchCharset::Utf8,
            Lines{std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
        fresh->Connect(settings.server.c_str(), today->Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                       VConnectLogging::Quiet);
        UseTestDatabase(fresh, "учёт изменений сегодня");
        // The importers' context lets the tested connection go with the test's.
        context.database = database;
    }

    // A database of today's scripts to compare with.
    std::unique_ptr<VScratchDatabase> today;
};

INSTANTIATE_TEST_SUITE_P(Kinds, WayChangeRecords,
                         ::testing::Combine(::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded),
                                            ::testing::Values(VScripts::Today, VScripts::LastRelease)),
                         ParamName);

// What an import or the editor does to the passport, and the ways whose rides must be told that it changed.
TEST_P(WayChangeRecords, TheWaysThatAnEditChangesAreRecordedAndTheCachedStartsChangeNone)
{
    // A database of the last release is brought up as an import brings it up; today's has nothing to bring up.
    EXPECT_EQ(BringUpWayChangeRecords(*database).empty(), !LastRelease());
    struct Case
    {
        const char* change;
        Lines statements;
        Lines changed;
    };
    const std::vector<Case> cases = {
        {"the starts cleared", {"update tpl_nst_km set abs_start = null"}, {}},
        {"the starts cleared and computed again as an import does", {}, {}},
        {"a way's starts computed again",
         {"update tpl_nst_km set abs_start = null where km = 15", "execute procedure recalc_nst_km_abs_start(1)"},
         {}},
        {"a length changed", {"update tpl_nst_km set len = 1030, end_m = 1031 where km = 12"}, {"1"}},
        {"a source id changed with the start",
         {"update tpl_nst_km set bpd_id = 7, abs_start = 1 where km = 15"},
         {"1"}},
        {"a kilometre added",
         {"insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (10, 20, "
          "1, 1001, 1000)"},
         {"1"}},
        {"a kilometre deleted", {"delete from tpl_nst_km where km = 18"}, {"1"}},
        {"a kilometre period moved to another way",
         {"update tpl_nst_km_period set adm_way_id = 2 where id = 10"},
         {"1", "2"}},
        {"a kilometre moved to a period of another way",
         {"update tpl_nst_km set tpl_nst_km_period_id = 11 where km = 15"},
         {"1", "2"}},
        {"a speed period moved to another way",
         {"update apr_speed_period set adm_way_id = 2 where id = 20"},
         {"1", "2"}},
        {"a speed moved to a period of another way", {"update apr_speed set apr_speed_period_id = 21"}, {"1", "2"}},
        {"a period's end changed", {"update apr_speed_period set end_date = '2030-01-01' where id = 20"}, {"1"}},
        {"a curve point moved to another way", {"update apr_crv_points set adm_way_id = 2"}, {"1", "2"}},
        {"a line class moved to another way", {"update apr_lineclass set adm_way_id = 2"}, {"1", "2"}},
        {"a test run moved to another way", {"update apr_testrun set adm_way_id = 2"}, {"1", "2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Exec("update srv_way_change set date_comp = '2020-01-01 00:00:00'");
        if (c.statements.empty())
        {
            ClearKmStarts(database);
            RecalculateKmStarts(database);
            EXPECT_EQ(Rows("select count(*) from tpl_nst_km where abs_start is null"), Lines{"0"});
        }
        for (const std::string& statement : c.statements)
            Exec(statement);
        EXPECT_EQ(Rows(ChangedWays), c.changed);
        // Put back for the next case.
        for (const char* back :
             {"update tpl_nst_km_period set adm_way_id = 1 where id = 10",
              "update tpl_nst_km set tpl_nst_km_period_id = 10",
              "update apr_speed_period set adm_way_id = 1 where id = 20",
              "update apr_speed set apr_speed_period_id = 20", "update apr_crv_points set adm_way_id = 1",
              "update apr_lineclass set adm_way_id = 1", "update apr_testrun set adm_way_id = 1"})
            Exec(back);
    }
}

// Brought up, a database of the last release records as one of today's scripts does, and the next import finds
// nothing to do and tells nothing; a trigger that the user changed is left as the user made it. A GORS import brings
// it up first, on kilometres without the road column; an EKASUI import adds the column, and the kilometres' trigger
// is brought up again to compare it.
TEST_P(WayChangeRecords, ALastReleasesTriggersAreBroughtUpOnceAndAUsersOwnIsLeftAlone)
{
    if (!LastRelease())
        GTEST_SKIP() << "today's scripts have nothing to bring up";
    const std::string users = "DECLARE VARIABLE way_id BIGINT; BEGIN way_id = COALESCE(new.adm_way_id, "
                              "old.adm_way_id); IF (way_id > 0) THEN UPDATE OR INSERT INTO srv_way_change "
                              "(adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP) MATCHING (adm_way_id); END";
    const std::string usersSource = "select cast(rdb$trigger_source as varchar(4000)) from rdb$triggers where "
                                    "rdb$trigger_name = 'WC_APR_WAYCAT_PERIOD'";
    Exec("alter trigger wc_apr_waycat_period as " + users);
    const Lines release = Spaced(Rows(TriggersQuery));
    const VLogCapture log;
    bool todays = false;
    const std::wstring told = BringUpWayChangeRecords(*database, &todays);
    EXPECT_NE(told.find(L"триггеры учёта изменений путей (72)"), std::wstring::npos) << WStringToString(told);
    // The user's own trigger left as it is leaves nothing to bring up.
    EXPECT_TRUE(todays);
    const Lines gors = Spaced(Rows(TriggersQuery));
    EXPECT_NE(gors, release);
    EXPECT_EQ(BringUpWayChangeRecords(*database), L"");
    EXPECT_EQ(Spaced(Rows(TriggersQuery)), gors);

    ASSERT_FALSE(BringUpEkasuiImportStructure(*database).empty());
    EXPECT_NE(BringUpWayChangeRecords(*database).find(L"(1)"), std::wstring::npos);
    EXPECT_EQ(BringUpWayChangeRecords(*database), L"");
    Exec("update srv_way_change set date_comp = '2020-01-01 00:00:00'");
    Exec("update tpl_nst_km set abs_start = 1, ekasui_road_id = (select min(id) from adm_road) where km = 15");
    EXPECT_EQ(Rows(ChangedWays), Lines{"1"});
    EXPECT_EQ(Rows(usersSource), Lines{"as " + users});
    const Lines ekasui = Spaced(Rows(TriggersQuery));
    // The user's own trigger is told once in the program run's log, not at every import.
    const std::string usersLine = "Триггер WC_APR_WAYCAT_PERIOD не совпадает с триггером прежнего выпуска (изменён или "
                                  "создан пользователем) и оставлен как есть";
    const Lines infos = log.Texts(LogLevelInfo);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), usersLine), 1);

    // Today's scripts make the same triggers, the user's aside.
    UseTodaysDatabase();
    Exec("alter trigger wc_apr_waycat_period as " + users);
    EXPECT_EQ(Spaced(Rows(TriggersQuery)), ekasui);
}

// Another program at work on the kilometres and their triggers while an import starts: a change of the trigger not
// yet committed (another program bringing it up, the user altering it) makes the server refuse the bring-up, which
// tells so, and the import's steps go on with the records as the last release keeps them; the next import brings the
// trigger up, even while another program's edit of a kilometre is not yet committed.
TEST_P(WayChangeRecords, AnotherProgramAtWorkOnTheKilometresNeverStopsTheImport)
{
    if (!LastRelease())
        GTEST_SKIP() << "today's scripts have nothing to bring up";
    const Lines release = Rows(TriggersQuery);
    const auto holding = [this](const char* statement, const std::function<void()>& meanwhile)
    {
        const boost::shared_ptr<VIBDatabase> other = ConnectAnother();
        VIBTransaction work;
        other->StartTransaction(work);
        other->ExecuteImmediate(work, statement);
        meanwhile();
        other->Commit(work);
    };
    holding("alter trigger wc_tpl_nst_km position 10",
            [&]
            {
                bool todays = true;
                const std::wstring told = BringUpWayChangeRecords(*database, &todays);
                EXPECT_NE(told.find(L"не обновлены"), std::wstring::npos) << WStringToString(told);
                // What a kilometre command reads to stay off.
                EXPECT_FALSE(todays);
                EXPECT_EQ(Rows(TriggersQuery), release);
                Exec("update srv_way_change set date_comp = '2020-01-01 00:00:00'");
                ClearKmStarts(database);
                RecalculateKmStarts(database);
                EXPECT_EQ(Rows("select count(*) from tpl_nst_km where abs_start is null"), Lines{"0"});
                EXPECT_EQ(Rows(ChangedWays), Lines{"1"});
            });
    holding("update tpl_nst_km set bpd_id = 5 where km = 18",
            [&]
            {
                bool todays = false;
                const std::wstring told = BringUpWayChangeRecords(*database, &todays);
                EXPECT_TRUE(told.starts_with(L"Структура БД обновлена")) << WStringToString(told);
                EXPECT_TRUE(todays);
            });
    EXPECT_NE(Rows(TriggersQuery), release);
    Exec("update srv_way_change set date_comp = '2020-01-01 00:00:00'");
    ClearKmStarts(database);
    RecalculateKmStarts(database);
    EXPECT_EQ(Rows(ChangedWays), Lines{});
}

// Two programs bringing one database up at once (the kilometres with the road column, as the last release's EKASUI
// imports leave them): the one whose change of the triggers waits for the other's, once the other commits, tells that
// another program brought them up, and the records are today's.
TEST_P(WayChangeRecords, TwoProgramsBringingUpAtOnceLeaveTodaysRecords)
{
    if (!LastRelease())
        GTEST_SKIP() << "today's scripts have nothing to bring up";
    const boost::shared_ptr<VIBDatabase> tested = database;
    UseTodaysDatabase();
    const Lines todaysTriggers = Spaced(Rows(TriggersQuery));
    // The other program's bring-up: today's source of every trigger of the way's change.
    const Lines alters = Rows("select 'alter trigger ' || trim(rdb$trigger_name) || ' ' || cast(rdb$trigger_source "
                              "as varchar(4000)) from rdb$triggers where rdb$trigger_name starting with 'WC_'");
    CloseTestDatabase();
    UseTestDatabase(tested, "учёт изменений");
    ASSERT_FALSE(BringUpEkasuiImportStructure(*database).empty());

    const boost::shared_ptr<VIBDatabase> other = ConnectAnother();
    const boost::shared_ptr<VIBDatabase> look = ConnectAnother();
    VIBTransaction work;
    other->StartTransaction(work);
    for (const std::string& alter : alters)
        other->ExecuteImmediate(work, alter.c_str());
    // The bring-up has read the triggers of the last release once its transaction that changes them is open.
    const std::string bringingUp = "select count(*) from mon$transactions where mon$read_only = 0 and "
                                   "mon$attachment_id = " +
                                   std::to_string(QueryInteger(*database, "select current_connection from "
                                                                          "rdb$database"));
    std::wstring told;
    bool todays = false;
    VTestThread bringing(
        [&]
        {
            try
            {
                told = BringUpWayChangeRecords(*database, &todays);
            }
            catch (...)
            {
                told = L"thrown";
            }
        });
    const bool waits = WaitFor([&] { return QueryInteger(*look, bringingUp) == 1; }, std::chrono::seconds(4));
    other->Commit(work);
    bringing.Join();
    EXPECT_TRUE(waits);
    EXPECT_EQ(WStringToString(told),
              "Триггеры учёта изменений путей обновлены другой программой во время этого импорта");
    // The refused bring-up found nothing left to bring up: a kilometre command may run.
    EXPECT_TRUE(todays);
    EXPECT_EQ(Spaced(Rows(TriggersQuery)), todaysTriggers);
    EXPECT_EQ(BringUpWayChangeRecords(*database), L"");
}

// A database brought up by the earlier bring-up, whose bodies record the way a period or row leaves after the one it
// joins: each of those gets today's body, as a trigger of the last release does.
TEST_P(WayChangeRecords, TheEarlierBringUpsTriggersGetTodaysBodies)
{
    if (LastRelease())
        GTEST_SKIP() << "a database of today's scripts stands for one brought up earlier";
    const Lines todays = Spaced(Rows(TriggersQuery));
    const std::string record = "UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, "
                               "CURRENT_TIMESTAMP) MATCHING (adm_way_id); ";
    const std::string recordLeft = "IF (UPDATING AND old.apr_speed_period_id IS DISTINCT FROM new.apr_speed_period_id) "
                                   "THEN BEGIN SELECT p.adm_way_id FROM apr_speed_period p WHERE p.id = "
                                   "old.apr_speed_period_id INTO :way_id; IF (EXISTS (SELECT 1 FROM adm_way w WHERE "
                                   "w.id = :way_id)) THEN " +
                                   record + "END ";
    const std::string recordWay = "IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN " + record;
    const std::string earlierKm =
        "DECLARE VARIABLE way_id BIGINT; BEGIN IF (UPDATING AND new.id = old.id AND new.tpl_nst_km_period_id = "
        "old.tpl_nst_km_period_id AND new.km IS NOT DISTINCT FROM old.km AND new.start_m IS NOT DISTINCT FROM "
        "old.start_m AND new.end_m IS NOT DISTINCT FROM old.end_m AND new.len IS NOT DISTINCT FROM old.len AND "
        "new.rowstamp IS NOT DISTINCT FROM old.rowstamp AND new.bpd_id IS NOT DISTINCT FROM old.bpd_id AND "
        "new.ekasui_road_id IS NOT DISTINCT FROM old.ekasui_road_id) THEN EXIT; SELECT p.adm_way_id FROM "
        "tpl_nst_km_period p WHERE p.id = COALESCE(new.tpl_nst_km_period_id, old.tpl_nst_km_period_id) INTO :way_id; " +
        recordWay +
        "IF (UPDATING AND old.tpl_nst_km_period_id IS DISTINCT FROM new.tpl_nst_km_period_id) THEN BEGIN SELECT "
        "p.adm_way_id FROM tpl_nst_km_period p WHERE p.id = old.tpl_nst_km_period_id INTO :way_id; " +
        recordWay + "END END";
    Exec("alter trigger wc_tpl_nst_km as " + earlierKm);
    Exec("alter trigger wc_apr_speed_period as DECLARE VARIABLE way_id BIGINT; BEGIN way_id = COALESCE(new.adm_way_id, "
         "old.adm_way_id); " +
         recordWay +
         "IF (UPDATING AND old.adm_way_id IS DISTINCT FROM new.adm_way_id AND EXISTS (SELECT 1 FROM adm_way w WHERE "
         "w.id = old.adm_way_id)) THEN UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES "
         "(old.adm_way_id, CURRENT_TIMESTAMP) MATCHING (adm_way_id); END");
    Exec("alter trigger wc_apr_speed as DECLARE VARIABLE way_id BIGINT; BEGIN SELECT p.adm_way_id FROM "
         "apr_speed_period p WHERE p.id = COALESCE(new.apr_speed_period_id, old.apr_speed_period_id) INTO :way_id; " +
         recordWay + recordLeft + "END");
    ASSERT_NE(Spaced(Rows(TriggersQuery)), todays);
    const std::wstring told = BringUpWayChangeRecords(*database);
    EXPECT_NE(told.find(L"триггеры учёта изменений путей (3)"), std::wstring::npos) << WStringToString(told);
    EXPECT_EQ(Spaced(Rows(TriggersQuery)), todays);
}

// A take of a way for an import in a transaction that noted no way held asks nothing of the notes on the server: its
// requests are those of the look and the lock that it is made of, in the same test.
TEST_P(WayChangeRecords, ATakeWhereNoWayWasNotedHeldCostsItsLookAndLockAlone)
{
    BringUpWayChangeRecords(*database);
    const VPeriodKind speeds{"apr_speed_period", std::nullopt};
    const auto sent = [&](const std::function<void(VIBTransaction&)>& work)
    {
        VIBTransaction import;
        database->StartTransaction(import);
        const std::uint64_t before = database->Requests();
        work(import);
        const std::uint64_t requests = database->Requests() - before;
        database->Rollback(import);
        return requests;
    };
    const auto take = [&](VIBTransaction& import)
    { ASSERT_TRUE(TakeWayForImport(*database, import, speeds, 1, L"Период скоростей")); };
    // The statements prepared first.
    sent(take);
    const std::uint64_t lookAndLock = sent(
        [&](VIBTransaction& import)
        {
            ASSERT_FALSE(WayHeldByAnother(*database, import, 1, L"Период скоростей"));
            ASSERT_TRUE(LockWayForItsPeriods(*database, import, speeds, 1, L"Период скоростей"));
        });
    EXPECT_EQ(sent(take), lookAndLock);
}

// A period moved by hand from one way to another, as the editor moves it, beside an import that has taken the first of
// the two ways and takes the second next, in the order of their ids as the imports take ways: the move records the two
// ways in the same order, so that it waits for the import holding nothing of the second way, and the import takes
// that way at once. (A move that recorded the way it joins first would hold that way while it waits, and the import
// would refuse the way as held by another program.) Once the import commits, the move is refused, if at all, only as
// any edit of a way that an import changed meanwhile.
TEST_P(WayChangeRecords, AMoveBesideAnImportTakingBothWaysWaitsForItAndLeavesItBothWays)
{
    BringUpWayChangeRecords(*database);
    // The ways that each connection records, each as it begins to record it, committed at once for the test to see.
    Exec("create table test_recording (attachment bigint, way bigint)");
    Exec("create trigger test_recording for srv_way_change active before insert or update position 0 as begin in "
         "autonomous transaction do insert into test_recording (attachment, way) values (current_connection, "
         "new.adm_way_id); end");
    const boost::shared_ptr<VIBDatabase> importer = ConnectAnother();
    const boost::shared_ptr<VIBDatabase> hand = ConnectAnother();
    const VPeriodKind speeds{"apr_speed_period", std::nullopt};
    VIBTransaction import;
    importer->StartTransaction(import);
    ASSERT_TRUE(TakeWayForImport(*importer, import, speeds, 1, L"Период скоростей"));
    const std::string handRecordsWay1 =
        "select count(*) from rdb$database where exists (select 1 from test_recording where way = 1 and attachment = " +
        std::to_string(QueryInteger(*hand, "select current_connection from rdb$database")) + ")";
    std::wstring moveError;
    VTestThread moving(
        [&]
        {
            try
            {
                VIBTransaction move;
                hand->StartTransaction(move);
                hand->ExecuteImmediate(move, "update apr_speed_period set adm_way_id = 2 where id = 20");
                hand->Commit(move);
            }
            catch (...)
            {
                moveError = CurrentErrorText(VErrorText::FullText);
            }
        });
    const bool waiting = WaitFor([&] { return Rows(handRecordsWay1) == Lines{"1"}; }, std::chrono::seconds(20));
    std::wstring refusal;
    const bool taken = waiting && TakeWayForImport(*importer, import, speeds, 2, L"Период скоростей", &refusal);
    importer->Commit(import);
    moving.Join();
    EXPECT_TRUE(waiting) << "the move never began to record way 1";
    EXPECT_TRUE(taken) << WStringToString(refusal);
    EXPECT_TRUE(moveError.empty() || moveError.find(L"update conflicts with concurrent update") != std::wstring::npos)
        << WStringToString(moveError);
}

// Every shape of the triggers records the two ways of a move lower id first whichever way the move goes, a move within
// one way once, and an insert or a delete its one way: the order is seen through a test-only trigger on the records
// that numbers each way as it is recorded. The cases run in turn, each from where the one before left the row.
TEST_P(WayChangeRecords, EveryShapeRecordsTheLowerWayFirstWhicheverWayAMoveGoes)
{
    BringUpWayChangeRecords(*database);
    Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (22, 1, '2002-01-01')");
    Exec("create table test_recording (seq bigint generated by default as identity, way bigint)");
    Exec("create trigger test_recording for srv_way_change active before insert or update position 0 as begin insert "
         "into test_recording (way) values (new.adm_way_id); end");
    struct Case
    {
        const char* change;
        const char* statement;
        Lines recorded;
    };
    const std::vector<Case> cases = {
        {"a period moved up", "update apr_speed_period set adm_way_id = 2 where id = 20", {"1", "2"}},
        {"a period moved down", "update apr_speed_period set adm_way_id = 1 where id = 20", {"1", "2"}},
        {"a row moved up", "update apr_speed set apr_speed_period_id = 21", {"1", "2"}},
        {"a row moved down", "update apr_speed set apr_speed_period_id = 20", {"1", "2"}},
        {"a row moved within its way", "update apr_speed set apr_speed_period_id = 22", {"1"}},
        {"a kilometre moved up", "update tpl_nst_km set tpl_nst_km_period_id = 11 where km = 15", {"1", "2"}},
        {"a kilometre moved down", "update tpl_nst_km set tpl_nst_km_period_id = 10 where km = 15", {"1", "2"}},
        {"a curve point moved up", "update apr_crv_points set adm_way_id = 2", {"1", "2"}},
        {"a curve point moved down", "update apr_crv_points set adm_way_id = 1", {"1", "2"}},
        {"a curve point changed on its way", "update apr_crv_points set km = 11", {"1"}},
        {"a row added",
         "insert into apr_speed (apr_speed_period_id, start_km, start_m, speed1) values (21, 5, 0, 60)",
         {"2"}},
        {"a row deleted", "delete from apr_speed where apr_speed_period_id = 21", {"2"}},
        {"a period deleted with its row", "delete from apr_speed_period where id = 22", {"1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Exec("delete from test_recording");
        Exec(c.statement);
        EXPECT_EQ(Rows("select way from test_recording order by seq"), c.recorded);
    }
}
