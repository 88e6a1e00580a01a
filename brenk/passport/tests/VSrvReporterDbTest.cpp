// The audit writer on the real server with the suite's schema: the rows read back from SRV_REPORT.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <ibase.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <locale>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

namespace
{
constexpr std::int32_t ImportNumber = -5;

// The columns of the rows of the import, in the order written, each as text ("NULL" for a null).
using VRows = std::vector<std::vector<std::string>>;

class SrvReporterDb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        const auto settings = VTestDbSettings::FromEnvironment();
        SetServiceAdminAccount({settings.user, settings.password});
        Suite() = std::make_unique<VScratchDatabase>(
            "srvreport", VScratchCharset::Utf8,
            std::vector<std::string>{std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
    }
    static void TearDownTestSuite() { Suite().reset(); }
    static std::unique_ptr<VScratchDatabase>& Suite()
    {
        static std::unique_ptr<VScratchDatabase> database;
        return database;
    }

    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        const auto settings = VTestDbSettings::FromEnvironment();
        db = boost::make_shared<VIBDatabase>();
        db->Connect(settings.server.c_str(), Suite()->Path().c_str(), settings.user.c_str(),
                    settings.password.c_str(), VConnectLogging::Quiet);
        FillWays();
        db->StartTransaction(transaction);
    }
    void FillWays()
    {
        Exec("delete from srv_report");
        Exec("delete from adm_way");
        Exec("delete from adm_direction");
        Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (901, 'Д''01', 'Северное', 0)");
        Exec("insert into adm_way (id, adm_direction_id, code) values (9011, 901, '2П')");
    }
    void TearDown() override
    {
        if (transaction.handle != 0)
            db->Rollback(transaction);
        db->Disconnect();
    }

    void Exec(const std::string& sql)
    {
        VIBTransaction own;
        db->StartTransaction(own);
        db->ExecuteImmediate(own, sql.c_str());
        db->Commit(own);
    }

    // The rows written so far in the test's transaction.
    VRows Rows()
    {
        VIBDataHandlerParameter result;
        db->ExecuteQuery(transaction,
                         "select adm_way_id, import_num, description, type_bug, code_bug, version_bd, sql_string, "
                         "entity, km, m, rowstamp, update_mode from srv_report order by id",
                         result);
        VRows rows;
        for (std::size_t row = 0; row < result.GetRowCount(); ++row)
        {
            rows.emplace_back();
            for (std::size_t column = 0; column < result.GetColumnCount(); ++column)
            {
                const VIBField& field = result.GetField(row, column);
                rows.back().push_back(field.IsNull() ? "NULL"
                                                     : WStringToUtf8(field.GetText(std::locale::classic())));
            }
        }
        return rows;
    }

    boost::shared_ptr<VIBDatabase> db;
    VIBTransaction transaction;
    VWayTable ways;
};

enum class VConnectionKind
{
    Server,
    Embedded,
};

void PrintTo(VConnectionKind kind, std::ostream* out)
{
    *out << (kind == VConnectionKind::Server ? "server" : "embedded");
}

// The same over both kinds of database: the suite's database on the server, and the first-run database, a file of
// the user's own (its path with Cyrillic and spaces) opened through the embedded engine.
class SrvReporterKinds : public SrvReporterDb, public ::testing::WithParamInterface<VConnectionKind>
{
protected:
    void SetUp() override
    {
        SrvReporterDb::SetUp();
        if (HasFatalFailure() || GetParam() == VConnectionKind::Server)
            return;
        // The engine's threads must end before the process does.
        static const bool registered = std::atexit([] { fb_shutdown(0, fb_shutrsn_app_stopped); }) == 0;
        (void)registered;
        db->Rollback(transaction);
        db->Disconnect();
        const auto settings = VTestDbSettings::FromEnvironment();
        const std::string path = (folder.Path() / "первый запуск.fdb").string();
        CreateEmbeddedDatabase(path, settings.user, TG_SQL_DIR);
        db->ConnectEmbedded(path.c_str(), settings.user.c_str(), settings.password.c_str(), VConnectLogging::Quiet);
        FillWays();
        db->StartTransaction(transaction);
    }

    TempFolder folder;
};
} // namespace

TEST_F(SrvReporterDb, WritesEveryColumnAsABoundValue)
{
    VSrvReporter reporter(true, ImportNumber, "import", db, transaction, &ways);
    reporter.SetVersion(L"2024-01-15");
    const std::wstring hostile = L"Путь 'Д''01'); delete from srv_report; --";
    EXPECT_TRUE(reporter.Report(VSrvKind::Warning, srv_code::DirectionUnknown, hostile, L"Д'01", L"2П",
                                "insert into x values ('Д''01')", L"1234567890123"));
    EXPECT_TRUE(reporter.ReportInfo(std::wstring(1200, L'ж')));
    EXPECT_EQ(Rows(), (VRows{{"9011", "-5", WStringToUtf8(hostile), "W", "-27", "2024-01-15",
                              "insert into x values ('Д''01')", "import", "NULL", "NULL", "1234567890123", "1"},
                             {"NULL", "-5", WStringToUtf8(std::wstring(998, L'ж')), "I", "-1", "2024-01-15", "NULL",
                              "import", "NULL", "NULL", "NULL", "1"}}));
    // The way found is kept: a second row asks the table, not the database.
    EXPECT_EQ(ways, (VWayTable{{L"Д'01 - 2П", 9011}}));
}

TEST_F(SrvReporterDb, FindsWaysAndLogsWhatItCannotUse)
{
    VSrvReporter reporter(false, ImportNumber, "cat", db, transaction, &ways);
    struct Case
    {
        const char* name;
        std::wstring direction;
        std::wstring way;
        std::wstring rowstamp;
        const char* wayId;
        const char* rowstampColumn;
        const char* logged;
    };
    const Case cases[] = {
        {"an empty way code asks nothing", L"Д'01", L"", L"", "NULL", "NULL", nullptr},
        {"an unknown way", L"Д'01", L"9", L"", "NULL", "NULL", "VSrvReporter: не удалось определить AdmWay.Id"},
        {"a rowstamp that is no number", L"", L"", L"12a", "NULL", "NULL",
         "VSrvReporter: ROWSTAMP не является целым числом: 12a"},
        {"a known way", L"Д'01", L"2П", L"-7", "9011", "-7", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VLogCapture log;
        ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InvalidValue, L"x", c.direction, c.way, "", c.rowstamp));
        const auto row = Rows().back();
        EXPECT_EQ(row[0], c.wayId);
        EXPECT_EQ(row[10], c.rowstampColumn);
        EXPECT_EQ(row[11], "0");
        const auto errors = log.Texts(LogLevelError);
        EXPECT_EQ(errors, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }
    EXPECT_EQ(ways, (VWayTable{{L"Д'01 - 2П", 9011}}));
    VSrvReporter withoutTable(false, ImportNumber, "cat", db, transaction, nullptr);
    VLogCapture log;
    ASSERT_TRUE(withoutTable.Report(VSrvKind::Error, -7, L"x", L"Д'01", L"2П"));
    EXPECT_EQ(Rows().back()[0], "NULL");
    EXPECT_TRUE(log.Has(LogLevelError, L"VSrvReporter.Report(): список направлений-путей не инициализирован!"));
}

TEST_F(SrvReporterDb, ReadsTheCodeAndTextOfARefusedInsert)
{
    VSrvReporter reporter(false, ImportNumber, "speed", db, transaction, &ways);
    struct Case
    {
        std::wstring text;
        const char* code;
        std::wstring description;
    };
    const std::wstring prefix = L"IB error: exception ";
    const Case cases[] = {
        {prefix + L"12 -5_WRONG_VALUE Wrong value At procedure 'X' line: 1", "-5", L"Wrong value"},
        {prefix + L"12 -5_WRONG_VALUE Wrong value", "-5", L"Wrong value"},
        {prefix + L"12 E_WRONG_VALUE Wrong value", "-32767", prefix + L"12 E_WRONG_VALUE Wrong value"},
        {prefix + L"12", "-32767", prefix + L"12"},
        {L"violation of FOREIGN KEY constraint", "-32766", L"violation of FOREIGN KEY constraint"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.text));
        ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InsertRefused, c.text));
        const auto row = Rows().back();
        EXPECT_EQ(row[4], c.code);
        EXPECT_EQ(row[2], WStringToUtf8(c.description));
    }
}

TEST_F(SrvReporterDb, PositionsGoWithRefusedInsertsAndReportAtKm)
{
    VSrvReporter reporter(false, ImportNumber, "speed", db, transaction, &ways);
    ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InsertRefused, L"before any position"));
    reporter.SetRowPosition(12, 345);
    ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InsertRefused, L"set"));
    ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InvalidValue, L"other code"));
    ASSERT_TRUE(reporter.ReportAtKm(VSrvKind::Warning, srv_code::InvalidValue, 7, 8, L"at km"));
    ASSERT_TRUE(reporter.ReportAtKm(VSrvKind::Error, 9, 10, L"refused at km"));
    // The one-row positions leave the position set before.
    ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InsertRefused, L"set before"));
    reporter.SetRowPosition(13, 345);
    ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InsertRefused, L"set again"));
    std::vector<std::pair<std::string, std::string>> positions;
    for (const auto& row : Rows())
        positions.emplace_back(row[8], row[9]);
    EXPECT_EQ(
        positions,
        (std::vector<std::pair<std::string, std::string>>{
            {"NULL", "NULL"}, {"12", "345"}, {"NULL", "NULL"}, {"7", "8"}, {"9", "10"}, {"12", "345"}, {"13", "345"}}));
}

TEST_F(SrvReporterDb, ARowCarriesThePositionAsItWasSet)
{
    VSrvReporter reporter(false, ImportNumber, "speed", db, transaction, &ways);
    {
        // An importer's variables that change after the position is set, then go out of scope before the row.
        std::int32_t km = 21;
        std::int32_t m = 500;
        reporter.SetRowPosition(km, m);
        km = 22;
        m = 0;
    }
    ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InsertRefused, L"after the scope"));
    const auto row = Rows().back();
    EXPECT_EQ(row[8], "21");
    EXPECT_EQ(row[9], "500");
    EXPECT_EQ(row[3], "E");
}

TEST_F(SrvReporterDb, EveryKindIsStoredAsItsLetter)
{
    VSrvReporter reporter(false, ImportNumber, "import", db, transaction, &ways);
    const std::pair<VSrvKind, const char*> kinds[] = {
        {VSrvKind::Error, "E"}, {VSrvKind::Warning, "W"}, {VSrvKind::Information, "I"}, {VSrvKind::Debug, "D"}};
    for (const auto& [kind, letter] : kinds)
    {
        SCOPED_TRACE(letter);
        ASSERT_TRUE(reporter.Report(kind, srv_code::Detail, L"x"));
        EXPECT_EQ(Rows().back()[3], letter);
    }
}

TEST_F(SrvReporterDb, AFailingRowIsLoggedNotThrown)
{
    // A way table entry of a way that is no longer there: the insert breaks the foreign key.
    ways[L"Д'01 - 3П"] = 123456;
    VSrvReporter reporter(false, ImportNumber, "way", db, transaction, &ways);
    VLogCapture log;
    EXPECT_FALSE(reporter.Report(VSrvKind::Error, -7, L"x", L"Д'01", L"3П"));
    // The access layer logs the failed execution with its values; the writer adds its own line.
    const auto errors = log.Texts(LogLevelError);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().rfind("VSrvReporter.Report(): ", 0), 0u) << errors.back();
    EXPECT_NE(errors.back().find("FOREIGN KEY"), std::string::npos) << errors.back();
    // The writer goes on with the next row.
    EXPECT_TRUE(reporter.ReportInfo(L"итог"));
    EXPECT_EQ(Rows().size(), 1u);

    db->Commit(transaction);
    log.Reset();
    EXPECT_FALSE(reporter.ReportInfo(L"after the commit"));
    EXPECT_TRUE(log.Has(LogLevelError, L"VSrvReporter.Report(): транзакция неактивна"));
}

// A way that the import's transaction noted held by another program goes without its key in the rows of that
// transaction alone: after a step commit, retained or begun again, the way's rows carry its key again.
TEST_P(SrvReporterKinds, AWayNotedHeldHasItsKeyAgainAfterAStepCommit)
{
    for (const bool retaining : {true, false})
    {
        SCOPED_TRACE(retaining ? "committed retaining" : "committed and begun again");
        VSrvReporter reporter(false, ImportNumber, "cat", db, transaction, &ways);
        // The note that the import's take makes of a way that another program holds.
        NoteWayHeld(*db, transaction, 9011);
        ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InvalidValue, L"x", L"Д'01", L"2П"));
        EXPECT_EQ(Rows().back()[0], "NULL");
        EXPECT_EQ(Rows().back()[2], "Путь Д'01 - 2П: x");
        if (retaining)
            db->CommitRetaining(transaction);
        else
        {
            db->Commit(transaction);
            db->StartTransaction(transaction);
        }
        ASSERT_TRUE(reporter.Report(VSrvKind::Error, srv_code::InvalidValue, L"y", L"Д'01", L"2П"));
        EXPECT_EQ(Rows().back()[0], "9011");
        EXPECT_EQ(Rows().back()[2], "y");
    }
}

// A held row of a way that the transaction notes held after the row was written, before it is sent, goes without the
// way's key, its codes in its text, as a row written after the note does; the rows of the other ways keep their keys.
// A row sent alone, a few rows sent together, and rows past a full block.
TEST_P(SrvReporterKinds, AHeldRowOfAWayNotedHeldBeforeItIsSentGoesWithoutTheKey)
{
    Exec("insert into adm_way (id, adm_direction_id, code) values (9012, 901, '3П')");
    for (const int rows : {1, 3, 70})
    {
        SCOPED_TRACE(rows);
        VSrvReporter reporter(false, ImportNumber, "cat", db, transaction, &ways);
        reporter.HoldRows();
        for (int i = 0; i < rows; ++i)
            reporter.Report(VSrvKind::Error, srv_code::InvalidValue, L"x" + std::to_wstring(i), L"Д'01",
                            i % 3 == 2 ? L"3П" : L"2П");
        // The note that the import's take of the way makes, as the rows still wait.
        NoteWayHeld(*db, transaction, 9011);
        reporter.SendHeld();
        const VRows stored = Rows();
        ASSERT_EQ(stored.size(), static_cast<std::size_t>(rows));
        // The rows of the full blocks went before the note, with their keys; fewer than a few dozen waited.
        const int sentBefore = static_cast<int>(
            std::find_if(stored.begin(), stored.end(), [](const auto& row) { return row[0] == "NULL"; }) -
            stored.begin());
        EXPECT_EQ(sentBefore > 0, rows > 3) << sentBefore;
        EXPECT_LT(rows - sentBefore, 64);
        for (int i = 0; i < rows; ++i)
        {
            SCOPED_TRACE(i);
            const bool other = i % 3 == 2;
            const bool keyless = !other && i >= sentBefore;
            EXPECT_EQ(stored[i][0], keyless ? "NULL" : other ? "9012" : "9011");
            EXPECT_EQ(stored[i][2], (keyless ? "Путь Д'01 - 2П: x" : "x") + std::to_string(i));
        }
        db->Rollback(transaction);
        db->StartTransaction(transaction);
    }
}

// Rows held and sent together are stored as the same rows written one by one, in the same test: every value, the
// entity and position set between rows, the order, and a refused row (a way gone) logged and left out while the rows
// around it go in; a few rows are not in the transaction before they are sent. Many rows cost a few requests, a row
// alone no more than written at once.
TEST_P(SrvReporterKinds, HeldRowsAreStoredAsTheRowsWrittenOneByOne)
{
    ways[L"Д'01 - 3П"] = 123456;
    const auto write = [](VSrvReporter& reporter, int rows, bool refused)
    {
        for (int i = 0; i < rows; ++i)
        {
            reporter.SetEntity(i % 3 == 0 ? "km" : "nakl");
            reporter.SetRowPosition(i, i * 10);
            if (refused && i == rows / 2)
                reporter.Report(VSrvKind::Error, -7, L"refused", L"Д'01", L"3П");
            switch (i % 4)
            {
            case 0:
                reporter.Report(VSrvKind::Error, srv_code::FileMissing, L"Файл " + std::to_wstring(i) + L".xml");
                break;
            case 1:
                reporter.ReportAtKm(VSrvKind::Warning, srv_code::InvalidValue, i, 1, L"at km", L"Д'01", L"2П",
                                    "insert into x values ('Д''01')", L"77");
                break;
            case 2:
                reporter.Report(VSrvKind::Error, srv_code::InsertRefused,
                                L"IB error: exception 12 -5_WRONG_VALUE Wrong value At procedure 'X'");
                break;
            default:
                reporter.ReportInfo(std::wstring(1200, L'ж'));
            }
        }
    };
    struct Case
    {
        int rows;
        bool refused;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{70, false}, Case{70, true}})
    {
        SCOPED_TRACE(std::to_string(c.rows) + (c.refused ? " with a refused row" : ""));
        std::uint64_t before = db->Requests();
        {
            VSrvReporter reporter(true, ImportNumber, "import", db, transaction, &ways);
            write(reporter, c.rows, c.refused);
        }
        const std::uint64_t alone = db->Requests() - before;
        const VRows reference = Rows();
        ASSERT_EQ(reference.size(), static_cast<std::size_t>(c.rows));
        db->Rollback(transaction);
        db->StartTransaction(transaction);

        VLogCapture log;
        VSrvReporter reporter(true, ImportNumber, "import", db, transaction, &ways);
        reporter.HoldRows();
        before = db->Requests();
        write(reporter, c.rows, c.refused);
        std::uint64_t held = db->Requests() - before;
        // A full block of rows goes as it fills.
        if (c.rows <= 2)
        {
            EXPECT_TRUE(Rows().empty());
        }
        before = db->Requests();
        reporter.SendHeld();
        held += db->Requests() - before;
        EXPECT_EQ(Rows(), reference);
        const auto errors = log.Texts(LogLevelError);
        const bool told = !errors.empty() && errors.back().rfind("VSrvReporter.Report(): ", 0) == 0 &&
                          errors.back().find("FOREIGN KEY") != std::string::npos;
        EXPECT_EQ(told, c.refused);
        // The refused row's line names it: it comes after the lines of the rows written meanwhile.
        EXPECT_EQ(told && errors.back().find("'refused'") != std::string::npos, c.refused) << errors.back();
        if (c.rows == 1)
        {
            EXPECT_LE(held, alone);
        }
        if (c.rows > 2 && !c.refused)
        {
            EXPECT_LE(held * 4, alone) << held << " " << alone;
        }
        db->Rollback(transaction);
        db->StartTransaction(transaction);
    }
}

// Held rows of a way cost as many requests as the same rows given to a statement batch all at once, the fewest blocks
// that hold them: the writer hands the batch whole blocks, never a short one between them. Each run once before it is
// counted, for the statements that a first run prepares and the way's look.
TEST_P(SrvReporterKinds, HeldRowsOfAWayGoInTheFewestBlocks)
{
    constexpr int Count = 1000;
    VSrvReporter reporter(false, ImportNumber, "cat", db, transaction, &ways);
    reporter.HoldRows();
    const auto held = [&]
    {
        const std::uint64_t before = db->Requests();
        for (int i = 0; i < Count; ++i)
            reporter.Report(VSrvKind::Error, srv_code::InvalidValue, L"x" + std::to_wstring(i), L"Д'01", L"2П");
        reporter.SendHeld();
        return db->Requests() - before;
    };
    VIBStatementBatch batch(*db, transaction,
                            VIBStatementBatch::VDone([](std::size_t, const std::exception_ptr& refusal)
                                                     { EXPECT_FALSE(refusal); }));
    const auto batched = [&]
    {
        const std::uint64_t before = db->Requests();
        for (int i = 0; i < Count; ++i)
            batch.Add("insert into srv_report (adm_way_id, import_num, description, type_bug, code_bug, version_bd, "
                      "sql_string, entity, km, m, rowstamp, update_mode) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {MakeInt64Param(9011), MakeInt32Param(ImportNumber), MakeTextParam(L"y" + std::to_wstring(i)),
                       MakeTextParam(L"E"), MakeInt32Param(srv_code::InvalidValue), MakeTextParam(L""),
                       MakeNullTextParam(), MakeTextParam(L"cat"), MakeNullTextParam(), MakeNullTextParam(),
                       MakeNullTextParam(), MakeInt32Param(0)});
        batch.Flush();
        return db->Requests() - before;
    };
    held();
    batched();
    const std::uint64_t reporterRequests = held();
    const std::uint64_t fewest = batched();
    const VRows stored = Rows();
    ASSERT_EQ(stored.size(), 4u * Count);
    EXPECT_EQ(stored[3 * Count - 1][2], "x999");
    EXPECT_EQ(stored[3 * Count - 1][0], "9011");
    EXPECT_EQ(reporterRequests, fewest);
}

// Every writer of an import given its count of refused rows counts its rows that the database refuses, written at
// once or held and sent together, with the first refusal's words; the rows around them are stored.
TEST_P(SrvReporterKinds, RefusedRowsAreCountedForTheImportAcrossItsWriters)
{
    ways[L"Д'01 - 3П"] = 123456;
    for (const bool hold : {false, true})
    {
        SCOPED_TRACE(hold ? "held" : "at once");
        VSrvRefused refused;
        for (const char* entity : {"km", "nakl"})
        {
            VSrvReporter reporter(false, ImportNumber, entity, db, transaction, &ways, &refused);
            if (hold)
                reporter.HoldRows();
            EXPECT_EQ(reporter.Refused(), &refused);
            reporter.ReportInfo(L"до");
            reporter.Report(VSrvKind::Error, -7, L"refused", L"Д'01", L"3П");
            reporter.ReportInfo(L"после");
        }
        EXPECT_EQ(refused.rows, 2u);
        EXPECT_NE(WStringToUtf8(refused.first).find("FOREIGN KEY"), std::string::npos) << WStringToUtf8(refused.first);
        EXPECT_EQ(Rows().size(), 4u);
        db->Rollback(transaction);
        db->StartTransaction(transaction);
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SrvReporterKinds,
                         ::testing::Values(VConnectionKind::Server, VConnectionKind::Embedded));
