// The helper queries on a database of the suite's schema, one new database per test: a way whose kilometres 3
// (1200 m) and 7 (900 m) are non-standard.

#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dbfunc/VNstKmCacheDeferral.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBDatabaseUser.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBService.h"
#include "baselib/folders/tests/TempFolder.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/lexical_cast.hpp>

#include <clocale>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

namespace
{
const std::wstring kWay = L"601";
// The way kWay with its non-standard kilometres 3 and 7.
const std::vector<const char*> Kilometres{
    "insert into adm_direction (id, code, name, start_date) values (501, '11', 'Проба', '1970-01-01')",
    "insert into adm_way (id, adm_direction_id, code, start_date) values (601, 501, '1', '1970-01-01')",
    "insert into tpl_nst_km_period (id, adm_way_id, start_date) values (701, 601, '1970-01-01')",
    "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (701, 3, 0, 1200, 1200)",
    "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (701, 7, 0, 900, 900)"};

class HelperQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        settings = VTestDbSettings::FromEnvironment();
        SetServiceAdminAccount({settings.user, settings.password});
        scratch = std::make_unique<VScratchDatabase>(
            "helper-queries", VScratchCharset::Utf8,
            std::vector<std::string>{TG_SQL_DIR "/create.sql", TG_SQL_DIR "/insert.sql"});
        db = boost::shared_ptr<VIBDatabase>(new VIBDatabase());
        Connect(*db, settings.user, settings.password);
        db->StartTransaction(transaction);
        for (const char* sql : Kilometres)
            db->ExecuteImmediate(transaction, sql);
    }

    void TearDown() override
    {
        db.reset();
        scratch.reset();
        std::setlocale(LC_CTYPE, "C");
    }

    void Connect(VIBDatabase& database, const std::string& user, const std::string& password)
    {
        database.Connect(settings.server.c_str(), scratch->Path().c_str(), user.c_str(), password.c_str(),
                         VConnectLogging::Quiet);
    }

    // The texts of a query's rows, fields ended by ";", as a second connection sees them.
    std::wstring Committed(const char* sql)
    {
        VIBDatabase other;
        Connect(other, settings.user, settings.password);
        VIBTransaction read;
        other.StartTransaction(read);
        VIBDataHandlerParameter rows;
        other.ExecuteQuery(read, sql, rows);
        other.Commit(read);
        std::wstring text;
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
            for (size_t column = 0; column < rows.GetColumnCount(); ++column)
                text += (rows.GetField(row, column).IsNull() ? L"NULL" : ReadText(rows, row, column)) + L";";
        return text;
    }

    void DropUser(const std::string& user)
    {
        try
        {
            VIBDatabase admin;
            Connect(admin, settings.user, settings.password);
            VIBTransaction drop;
            admin.StartTransaction(drop);
            admin.ExecuteImmediate(drop, ("drop user " + user).c_str());
            admin.Commit(drop);
        }
        catch (...)
        {
            ADD_FAILURE() << "the user " << user << " could not be dropped";
        }
    }

    VTestDbSettings settings;
    std::unique_ptr<VScratchDatabase> scratch;
    boost::shared_ptr<VIBDatabase> db;
    VIBTransaction transaction;
};
} // namespace

TEST_F(HelperQueries, CoordinatesGoThroughTheDatabaseProcedures)
{
    const struct
    {
        VWayCoord way;
        double absolute;
    } cases[] = {
        {{1, 0}, 1000}, {{3, 1100}, 4100}, {{5, 250.5f}, 5450.5}, {{7, 899}, 8099}, {{8, 10}, 8110},
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(GetAbsCoordFast(db, transaction, kWay, c.way), c.absolute) << c.way.km;
        const VWayCoord back = GetRealCoordFast(db, transaction, kWay, c.absolute);
        EXPECT_EQ(back.km, c.way.km) << c.absolute;
        EXPECT_FLOAT_EQ(back.m, c.way.m) << c.absolute;
    }
    // The way id is a value, never SQL: spliced into the text, this one would name the way.
    EXPECT_ANY_THROW(GetAbsCoordFast(db, transaction, L"(select max(id) from adm_way)", {5, 0}));
    EXPECT_ANY_THROW(GetRealCoordFast(db, transaction, L"(select max(id) from adm_way)", 5000));
}

TEST_F(HelperQueries, FirstValueIsTheOnlyFieldOfTheResultOrEmpty)
{
    const struct
    {
        std::string sql;
        std::vector<VIBField> params;
        std::wstring expected;
    } cases[] = {
        {"select 0 from rdb$database", {}, L"0"},
        {"select cast(null as integer) from rdb$database", {}, L""},
        {"select 1 from rdb$database union all select 2 from rdb$database", {}, L""},
        {"select 1, 2 from rdb$database", {}, L""},
        {"select 1 from rdb$database where 1 = 0", {}, L""},
        {"select name from adm_direction where code = '11'", {}, L"Проба"},
        {"select cast(? as varchar(40)) from rdb$database", {MakeTextParam(L"x' or '1'='1")}, L"x' or '1'='1"},
        {"select count(*) from adm_way where code = ?", {MakeTextParam(L"1' or '1'='1")}, L"0"},
        {"select name from adm_direction where code = ?", {MakeTextParam(L"11")}, L"Проба"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(QueryFirstValue(db, transaction, c.sql, c.params), c.expected) << c.sql;
        EXPECT_EQ(QueryFirstValueW(db, transaction, StringToWString(c.sql), c.params), c.expected) << c.sql;
    }
}

TEST_F(HelperQueries, NonStandardKilometreStartsAreClearedAndRecomputedAndCommitted)
{
    const char* starts = "select km, abs_start from tpl_nst_km order by km";
    ClearNstKmAbsStart(db, transaction);
    EXPECT_EQ(Committed(starts), L"3;NULL;7;NULL;");
    RecalcNstKmAbsStart(db, transaction);
    EXPECT_EQ(Committed(starts), L"3;3000;7;7200;");
    // The transaction goes on after both.
    EXPECT_DOUBLE_EQ(GetAbsCoordFast(db, transaction, kWay, {8, 10}), 8110);
}

// A clear of the kilometres' starts that the database refuses (a trigger, as another program holding a kilometre
// would) is taken back alone: the work of the transaction before it is committed all the same, the starts stay, the
// refusal reaches the caller and the transaction goes on. On the server and on the embedded engine.
TEST_F(HelperQueries, ARefusedClearOfTheStartsCommitsWhatCameBeforeIt)
{
    const TempFolder folder;
    const std::string embeddedPath = (folder.Path() / "начала километров.fdb").string();
    CreateEmbeddedDatabase(embeddedPath, "TG_APPLICATION", TG_SQL_DIR);
    const auto embedded = boost::shared_ptr<VIBDatabase>(new VIBDatabase());
    embedded->ConnectEmbedded(embeddedPath.c_str(), "TG_APPLICATION", "", VConnectLogging::Quiet);
    db->Commit(transaction);
    for (const auto& [kind, database] : {std::pair{"server", db}, std::pair{"embedded", embedded}})
    {
        VIBTransaction work;
        database->StartTransaction(work);
        if (database == embedded)
            for (const char* sql : Kilometres)
                database->ExecuteImmediate(work, sql);
        database->ExecuteImmediate(work, "create exception tg_clear_refused 'начала не очищаются'");
        database->ExecuteImmediate(work, "create trigger tg_refuse_clear for tpl_nst_km before update as begin if "
                                         "(new.abs_start is null) then exception tg_clear_refused; end");
        database->Commit(work);
        database->StartTransaction(work);
        database->ExecuteImmediate(work, "delete from srv_options");
        StoreDefaultKmLength(database, work, MakeInt32Param(1300));
        EXPECT_THROW(ClearNstKmAbsStart(database, work), std::exception) << kind;
        VIBDatabase other;
        if (database == embedded)
            other.ConnectEmbedded(embeddedPath.c_str(), "TG_APPLICATION", "", VConnectLogging::Quiet);
        else
            Connect(other, settings.user, settings.password);
        VIBTransaction read;
        other.StartTransaction(read);
        VIBDataHandlerParameter rows;
        other.ExecuteQuery(read,
                           "select (select list(default_km_length) from srv_options), (select list(cast(abs_start as integer)) from "
                           "(select abs_start from tpl_nst_km order by km)) from rdb$database",
                           rows);
        EXPECT_EQ(ReadText(rows, 0, 0) + L" " + ReadText(rows, 0, 1), L"1300 3000,7200") << kind;
        other.Commit(read);
        other.Disconnect();
        EXPECT_EQ(QueryFirstValue(database, work, "select count(*) from srv_options"), L"1") << kind;
        database->Rollback(work);
    }
    embedded->Disconnect();
}

// The default kilometre length, stored as the EKASUI import gives it (text) and as the GORS import does (a number),
// over a settings table without a row, with one, with two that another program made and with one whose length is
// empty: the rows there take it, none is added beside them, one is made where there is none; stored twice it stays
// one row. On the server and on the embedded engine.
TEST_F(HelperQueries, TheDefaultKilometreLengthUpdatesTheSettingsRowsOrMakesOne)
{
    struct Case
    {
        std::vector<const char*> before;
        VIBField length;
        std::wstring stored;
    };
    const std::vector<Case> cases{
        {{}, MakeTextParam(L"1000"), L"1000;"},
        {{}, MakeInt32Param(1200), L"1200;"},
        {{"insert into srv_options (default_km_length) values (900)"}, MakeTextParam(L"1000"), L"1000;"},
        {{"insert into srv_options (default_km_length) values (900)",
          "insert into srv_options (default_km_length) values (800)"},
         MakeInt32Param(1200),
         L"1200;1200;"},
        {{"insert into srv_options (default_km_length) values (null)"}, MakeTextParam(L"1000"), L"1000;"},
    };
    const TempFolder folder;
    const std::string embeddedPath = (folder.Path() / "настройки базы.fdb").string();
    CreateEmbeddedDatabase(embeddedPath, "TG_APPLICATION", TG_SQL_DIR);
    const auto embedded = boost::shared_ptr<VIBDatabase>(new VIBDatabase());
    embedded->ConnectEmbedded(embeddedPath.c_str(), "TG_APPLICATION", "", VConnectLogging::Quiet);
    for (const auto& [kind, database] : {std::pair{"server", db}, std::pair{"embedded", embedded}})
        for (const Case& c : cases)
        {
            VIBTransaction store;
            database->StartTransaction(store);
            database->ExecuteImmediate(store, "delete from srv_options");
            for (const char* sql : c.before)
                database->ExecuteImmediate(store, sql);
            StoreDefaultKmLength(database, store, c.length);
            StoreDefaultKmLength(database, store, c.length);
            VIBDataHandlerParameter rows;
            database->ExecuteQuery(store, "select default_km_length from srv_options order by id", rows);
            std::wstring stored;
            for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
                stored += ReadText(rows, row, 0) + L";";
            EXPECT_EQ(stored, c.stored) << kind << ", rows before: " << c.before.size();
            database->Rollback(store);
        }
    embedded->Disconnect();
}

TEST_F(HelperQueries, DeferredKilometreStartsWaitForTheWritersRecomputationAndTheDeferralEndsWithIt)
{
    const std::string deferral =
        "select coalesce(rdb$get_context('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED'), '-') from rdb$database";
    const auto text = [&](const std::string& sql) { return QueryFirstValue(db, transaction, sql); };
    const std::string starts = "select list(km || ':' || coalesce(cast(abs_start as integer), -1), ' ') from "
                               "(select km, abs_start from tpl_nst_km order by km)";
    {
        VNstKmCacheDeferral cache(*db, transaction);
        EXPECT_EQ(text(deferral), L"1");
        db->ExecuteImmediate(transaction, "update tpl_nst_km set abs_start = null");
        db->ExecuteImmediate(transaction, "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) "
                                          "values (701, 5, 0, 1100, 1100)");
        // Left to the writer: the trigger neither fills the new row nor mends the others.
        EXPECT_EQ(text(starts), L"3:-1 5:-1 7:-1");
        {
            // A writer inside keeps the deferral it found.
            VNstKmCacheDeferral inner(*db, transaction);
        }
        EXPECT_EQ(text(deferral), L"1");
        cache.Recompute(601);
        EXPECT_EQ(text(starts), L"3:3000 5:5200 7:7300");
    }
    EXPECT_EQ(text(deferral), L"-");
    // Without the deferral the trigger keeps the cache again.
    db->ExecuteImmediate(transaction, "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) "
                                      "values (701, 9, 0, 1000, 1000)");
    EXPECT_EQ(text("select cast(abs_start as integer) from tpl_nst_km where km = 9"), L"9200");
}

TEST_F(HelperQueries, ADatabaseWithoutTheOnePassRecomputationFillsTheEmptyStartsRowByRow)
{
    EXPECT_TRUE(HasOnePassKmCacheRecompute(*db, transaction));
    db->ExecuteImmediate(transaction, "drop procedure recalc_nst_km_abs_start");
    db->CommitRetaining(transaction);
    EXPECT_FALSE(HasOnePassKmCacheRecompute(*db, transaction));
    const char* starts = "select km, abs_start from tpl_nst_km order by km";
    ClearNstKmAbsStart(db, transaction);
    RecalcNstKmAbsStart(db, transaction);
    EXPECT_EQ(Committed(starts), L"3;3000;7;7200;");
}

// The clear of the starts and their computation, with the one-pass procedure and without it, each cost the round
// trips of one statement run directly and the commit (counted in the same test).
TEST_F(HelperQueries, TheStartsAreClearedAndComputedInOneStatementAndTheCommit)
{
    const auto requests = [this](const std::function<void()>& work)
    {
        const std::uint64_t before = db->Requests();
        work();
        return db->Requests() - before;
    };
    // The reference, run just before each in the same state of the transaction.
    const auto reference = [&]
    {
        return requests(
            [this]
            {
                db->ExecuteImmediate(transaction, "update tpl_nst_km set len = len");
                db->CommitRetaining(transaction);
            });
    };
    db->CommitRetaining(transaction);
    for (const bool procedure : {true, false})
    {
        SCOPED_TRACE(procedure ? "with the procedure" : "without it");
        if (!procedure)
        {
            db->ExecuteImmediate(transaction, "drop procedure recalc_nst_km_abs_start");
            db->CommitRetaining(transaction);
        }
        const std::uint64_t clearing = reference();
        EXPECT_EQ(requests([this] { ClearNstKmAbsStart(db, transaction); }), clearing);
        EXPECT_EQ(Committed("select km, abs_start from tpl_nst_km order by km"), L"3;NULL;7;NULL;");
        const std::uint64_t computing = reference();
        EXPECT_EQ(requests([this] { RecalcNstKmAbsStart(db, transaction); }), computing);
        EXPECT_EQ(Committed("select km, abs_start from tpl_nst_km order by km"), L"3;3000;7;7200;");
    }
}

// A computation of the starts that the database refuses (a trigger, as another program's rule would) is told with
// the database's own refusal, its code and its message, with the one-pass procedure and without it.
TEST_F(HelperQueries, ARefusedComputationOfTheStartsIsToldWithTheDatabasesOwnRefusal)
{
    db->ExecuteImmediate(transaction, "create exception tg_compute_refused 'начала не считаются'");
    db->ExecuteImmediate(transaction, "create trigger tg_refuse_compute for tpl_nst_km before update as begin if "
                                      "(new.abs_start is not null) then exception tg_compute_refused; end");
    db->CommitRetaining(transaction);
    ClearNstKmAbsStart(db, transaction);
    for (const bool procedure : {true, false})
    {
        SCOPED_TRACE(procedure ? "with the procedure" : "without it");
        if (!procedure)
        {
            db->ExecuteImmediate(transaction, "drop procedure recalc_nst_km_abs_start");
            db->CommitRetaining(transaction);
        }
        try
        {
            RecalcNstKmAbsStart(db, transaction);
            ADD_FAILURE() << "the computation was not refused";
        }
        catch (const VIBException& error)
        {
            EXPECT_EQ(error.GetCode(), isc_except) << error.std::runtime_error::what();
            EXPECT_EQ(WStringToUtf8(error.GetFullText()).find("Execute statement"), std::string::npos)
                << WStringToUtf8(error.GetFullText());
            EXPECT_NE(WStringToUtf8(error.GetFullText()).find("начала не считаются"), std::string::npos)
                << WStringToUtf8(error.GetFullText());
        }
        EXPECT_EQ(Committed("select km, abs_start from tpl_nst_km order by km"), L"3;NULL;7;NULL;");
    }
}

TEST_F(HelperQueries, HighestEkasuiVersion)
{
    db->Commit(transaction);
    VIBDatabase closed;
    EXPECT_EQ(GetMaxEkasuiVersion(closed), L"");
    EXPECT_EQ(GetMaxEkasuiVersion(*db), L"");
    db->StartTransaction(transaction);
    for (const char* version : {"2023.1", "2024.9", "2024.10"})
        db->ExecuteImmediate(
            transaction,
            (std::string("insert into srv_ekasui (entity, ekasui_ver) values ('way', '") + version + "')").c_str());
    db->Commit(transaction);
    EXPECT_EQ(GetMaxEkasuiVersion(*db), L"2024.9");
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}

TEST_F(HelperQueries, IndexStatisticsAreRecomputedAndTheApplicationUserComesBack)
{
    db->Commit(transaction);
    const wchar_t* selectivity =
        L"select cast(rdb$statistics * 1000 as integer) from rdb$indices where rdb$index_name = 'IDX_NON_STD_KM_KM'";
    auto statistics = [&]
    {
        db->StartTransaction(transaction);
        const std::wstring text = QueryFirstValueW(db, transaction, selectivity);
        db->Commit(transaction);
        return text;
    };
    EXPECT_EQ(statistics(), L"0");

    std::random_device random;
    std::ostringstream name;
    name << "TG_A" << std::hex << std::uppercase << random();
    const std::string user = name.str();
    const std::string password = "Ap7";
    AddDatabaseUser(StringToWString(user), StringToWString(password));
    // The user goes however the test ends.
    struct AtExit
    {
        std::function<void()> action;
        ~AtExit() { action(); }
    } dropUser{[&] { DropUser(user); }};
    // The application user works in the suite's databases in the administrator role.
    {
        VIBTransaction grant;
        db->StartTransaction(grant);
        db->ExecuteImmediate(grant, ("grant rdb$admin to " + user).c_str());
        db->Commit(grant);
    }

    VIBTransaction open;
    db->StartTransaction(open);
    VLogCapture log;
    UpdateIndexStatistics(db, user, password);
    EXPECT_TRUE(log.Has(3, L"Подтверждение транзакции"));
    for (const std::string& line : log.Lines())
        EXPECT_FALSE(Contains(line, settings.password) || Contains(line, "Ap7")) << line;
    ASSERT_TRUE(db->IsConnected());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    EXPECT_EQ(db->GetServer(), settings.server == "localhost" ? "127.0.0.1" : settings.server);
    EXPECT_EQ(db->GetPath(), scratch->Path());
    // Two kilometre rows of one period: each key value stands for half of them.
    EXPECT_EQ(statistics(), L"500");
    db->StartTransaction(transaction);
    EXPECT_EQ(QueryFirstValue(db, transaction, "select current_user || ' ' || current_role from rdb$database"),
              StringToWString(user + " RDB$ADMIN"));
    db->Commit(transaction);

    // An account without the administrator's rights in place of the administrator: the recomputation is refused,
    // the error goes on, and the connection is the application user's again.
    const std::string plain = user + "P";
    AddDatabaseUser(StringToWString(plain), L"Bp8");
    const AtExit dropPlain{[&] { DropUser(plain); }};
    const VServiceAccount admin = GetServiceAdminAccount();
    SetServiceAdminAccount({plain, "Bp8"});
    EXPECT_ANY_THROW(UpdateIndexStatistics(db, user, password));
    SetServiceAdminAccount(admin);
    ASSERT_TRUE(db->IsConnected());
    db->StartTransaction(transaction);
    EXPECT_EQ(QueryFirstValue(db, transaction, "select current_user from rdb$database"), StringToWString(user));
    db->Commit(transaction);
    db->Disconnect();
}
