// The record of a way's change, which the rides decoded before it are checked against, on a database of today's
// scripts and on one of the last release's brought up before an import, on the server and in a first-run file of the
// embedded engine: the kilometre starts cleared and computed again change no way, every real edit still does, a
// period or a row moved to another way, or a row moved to a period of another way, changes both.

#include "brenk/passport/WayChangeRecords.h"
#include "brenk/ekasui/EkasuiImportStructure.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"
#include "brenk/passport/tests/VDatabaseKind.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/make_shared.hpp>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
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
    {
        std::istringstream lines(text);
        std::string line;
        std::string words;
        for (std::string part; std::getline(lines, part);)
        {
            std::istringstream partWords(part.substr(0, part.find("--")));
            for (std::string word; partWords >> word;)
                words += (words.empty() ? "" : " ") + word;
        }
        spaced.push_back(words);
    }
    return spaced;
}
} // namespace

class WayChangeRecords : public EkasuiDbTest, public ::testing::WithParamInterface<VParam>
{
protected:
    void SetUp() override
    {
        settings = VTestDbSettings::FromEnvironment();
        const std::string scripts =
            std::get<1>(GetParam()) == VScripts::Today ? std::string(TG_SQL_DIR) : TG_EKASUI_RELEASE_SQL_DIR;
        const auto connected = boost::make_shared<VIBDatabase>();
        if (std::get<0>(GetParam()) == VDatabaseKind::Server)
        {
            scratch = std::make_unique<VScratchDatabase>("учёт изменений путей", VScratchCharset::Utf8,
                                                         Lines{scripts + "/create.sql", scripts + "/insert.sql"});
            connected->Connect(settings.server.c_str(), scratch->Path().c_str(), settings.user.c_str(),
                               settings.password.c_str(), VConnectLogging::Quiet);
        }
        else
        {
            ShutDownTheEngineAtExit();
            const std::string file = (local.Path() / "База учёта.fdb").string();
            CreateEmbeddedDatabase(file, settings.user, scripts);
            connected->ConnectEmbedded(file.c_str(), settings.user.c_str(), settings.password.c_str(),
                                       VConnectLogging::Quiet);
        }
        UseTestDatabase(connected, "учёт изменений");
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
        CloseTestDatabase();
        scratch.reset();
        today.reset();
    }

    bool LastRelease() const { return std::get<1>(GetParam()) == VScripts::LastRelease; }

    // The tests' connection goes to a server database of today's scripts, to compare with.
    void UseTodaysDatabase()
    {
        const auto fresh = boost::make_shared<VIBDatabase>();
        today = std::make_unique<VScratchDatabase>(
            "учёт изменений сегодня", VScratchCharset::Utf8,
            Lines{std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
        fresh->Connect(settings.server.c_str(), today->Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                       VConnectLogging::Quiet);
        UseTestDatabase(fresh, "учёт изменений сегодня");
    }

    // Another program's connection to the database under test.
    void ConnectAnother(VIBDatabase& other)
    {
        if (std::get<0>(GetParam()) == VDatabaseKind::Server)
            other.Connect(settings.server.c_str(), database->GetPath().c_str(), settings.user.c_str(),
                          settings.password.c_str(), VConnectLogging::Quiet);
        else
            other.ConnectEmbedded(database->GetPath().c_str(), settings.user.c_str(), settings.password.c_str(),
                                  VConnectLogging::Quiet);
    }

    VTestDbSettings settings;
    std::unique_ptr<VScratchDatabase> scratch;
    // A database of today's scripts to compare with.
    std::unique_ptr<VScratchDatabase> today;
    TempFolder local;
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
    const std::wstring told = BringUpWayChangeRecords(*database);
    EXPECT_NE(told.find(L"триггеры учёта изменений путей (72)"), std::wstring::npos) << WStringToString(told);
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
        VIBDatabase other;
        ConnectAnother(other);
        VIBTransaction work;
        other.StartTransaction(work);
        other.ExecuteImmediate(work, statement);
        meanwhile();
        other.Commit(work);
    };
    holding("alter trigger wc_tpl_nst_km position 10",
            [&]
            {
                const std::wstring told = BringUpWayChangeRecords(*database);
                EXPECT_NE(told.find(L"не обновлены"), std::wstring::npos) << WStringToString(told);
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
                const std::wstring told = BringUpWayChangeRecords(*database);
                EXPECT_TRUE(told.starts_with(L"Структура БД обновлена")) << WStringToString(told);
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
    const Lines todays = Spaced(Rows(TriggersQuery));
    // The other program's bring-up: today's source of every trigger of the way's change.
    const Lines alters = Rows("select 'alter trigger ' || trim(rdb$trigger_name) || ' ' || cast(rdb$trigger_source "
                              "as varchar(4000)) from rdb$triggers where rdb$trigger_name starting with 'WC_'");
    CloseTestDatabase();
    UseTestDatabase(tested, "учёт изменений");
    ASSERT_FALSE(BringUpEkasuiImportStructure(*database).empty());

    VIBDatabase other;
    ConnectAnother(other);
    VIBDatabase look;
    ConnectAnother(look);
    VIBTransaction work;
    other.StartTransaction(work);
    for (const std::string& alter : alters)
        other.ExecuteImmediate(work, alter.c_str());
    // The bring-up has read the triggers of the last release once its transaction that changes them is open.
    const std::string bringingUp = "select count(*) from mon$transactions where mon$read_only = 0 and "
                                   "mon$attachment_id = " +
                                   std::to_string(QueryInteger(*database, "select current_connection from "
                                                                          "rdb$database"));
    std::wstring told;
    std::jthread bringing(
        [&]
        {
            try
            {
                told = BringUpWayChangeRecords(*database);
            }
            catch (...)
            {
                told = L"thrown";
            }
        });
    const bool waits = WaitFor([&] { return QueryInteger(look, bringingUp) == 1; }, std::chrono::seconds(4));
    other.Commit(work);
    bringing.join();
    EXPECT_TRUE(waits);
    EXPECT_EQ(WStringToString(told),
              "Триггеры учёта изменений путей обновлены другой программой во время этого импорта");
    EXPECT_EQ(Spaced(Rows(TriggersQuery)), todays);
    EXPECT_EQ(BringUpWayChangeRecords(*database), L"");
}
