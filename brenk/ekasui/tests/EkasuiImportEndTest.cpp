// The EKASUI driver when the program gets SIGTERM during a run, the request undone after the test for the next test of
// the process: also when the database then refuses to compute the kilometres' starts again at its end; and when the
// database refuses to store a version of the run (logged, the run going on), the work between its steps, or the audit
// of a package refused; the package's missing road made by another program while the driver asks whether to make
// it; a database of the last release whose bring-up another program keeps off, or that is brought up in part; and the
// transactions that a run on a database brought up already takes before its first step. On the suite's database on
// the server and on a first-run database of the embedded engine.
// And the driver when the disk of the database fills during the run: a first-run database of the embedded engine on
// a small disk of its own, mounted in a mount namespace of the test's own process (only root mounts it).

#include "brenk/ekasui/EkasuiImportDriver.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/EkasuiImportStructure.h"
#include "brenk/ekasui/EkasuiImporters.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/StructureLook.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VSrvReporter.h"
#include "brenk/passport/WayChangeRecords.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "brenk/testkit/EkasuiPackageTestData.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/program/VProgramTermination.h"
#include "uilib/program/tests/VRequestedEnd.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> Rows(VIBDatabase& database, const char* sql)
{
    VIBTransaction reading;
    database.StartTransaction(reading);
    VIBDataHandlerParameter result;
    database.ExecuteQuery(reading, sql, result);
    database.Commit(reading);
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < result.GetRowCount(); ++row)
        rows.push_back(WStringToUtf8(ReadText(result, row, 0)));
    return rows;
}

// A way of the direction 100 with a kilometre, whose start is not computed yet.
void AddAKilometre(VIBDatabase& database)
{
    ExecuteCommitted(
        database, "insert into adm_way (adm_direction_id, code) select id, '1' from adm_direction where code = '100'");
    ExecuteCommitted(database,
                     "insert into tpl_nst_km_period (adm_way_id, start_date) select id, '2000-01-01' from adm_way");
    ExecuteCommitted(database,
                     "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) select id, 3, 0, "
                     "1200, 1200 from tpl_nst_km_period");
}

// A way of the direction 100 with a kilometre, whose start the database refuses to compute again in this session
// (as when another program holds the kilometre): the trigger "tg_refuse_starts", which the test drops.
void RefuseTheStartsInThisSession(VIBDatabase& database)
{
    AddAKilometre(database);
    ExecuteCommitted(database, "create or alter exception tg_starts_refused 'пересчёт не выполняется'");
    ExecuteCommitted(database, "create or alter trigger tg_refuse_starts for tpl_nst_km before update as begin if "
                               "(new.abs_start is not null and rdb$get_context('USER_SESSION', 'tg_refuse_starts') = "
                               "'1') then exception tg_starts_refused; end");
    Rows(database, "select rdb$set_context('USER_SESSION', 'tg_refuse_starts', '1') from rdb$database");
}

// SIGTERM sent from an importer's step, which goes on once the run has asked its thread to stop, as it would at a
// later row.
void SignalAndWaitForTheStop(VRequestedEnd& end, VEkasuiImportContext& running)
{
    ASSERT_NO_FATAL_FAILURE(end.Signal());
    const auto asked = [&running]
    {
        try
        {
            running.StopIfAsked();
            return false;
        }
        catch (const VSimpleException&)
        {
            return true;
        }
    };
    EXPECT_TRUE(WaitFor(asked));
}

// An importer of the slot that writes an audit row, calls then, asks whether it is to stop as the importers do at
// each row, writes a second one and a summary line, and commits them.
VEkasuiImporter AuditingImporter(std::size_t slot, const wchar_t* line,
                                 const std::function<void(VEkasuiImportContext&)>& then)
{
    return {slot,
            L"ImportAuditing",
            L"way",
            L"Подготовка...",
            {L"Импорт: "},
            false,
            [line, then](VEkasuiImportContext& context, VIBTransaction& transaction)
            {
                context.Progress().Start(1);
                context.Progress().Advance(1);
                VSrvReporter reporter(context.updateMode, context.importNumber, "way", context.database, transaction,
                                      &context.ways);
                reporter.Report(VSrvKind::Error, -17, line, L"100", L"1");
                then(context);
                context.StopIfAsked();
                reporter.Report(VSrvKind::Error, -17, std::wstring(line) + L", конец", L"100", L"1");
                context.AppendSummary(line);
                context.database->Commit(transaction);
            }};
}

// What a run of the driver with every slot checked came to: the boxes that it showed, each answered Yes, and the text
// of what escaped it, empty when nothing did.
struct VDriverRun
{
    std::vector<VShownDialog> shown;
    std::string escaped;
};

VDriverRun RunTheDriver(wxWindow* parent, VEkasuiImportContext& context,
                        const std::vector<VEkasuiImporter>& importers = {})
{
    VDriverRun run;
    const VModalDialogRecorder boxes(wxID_YES);
    try
    {
        RunEkasuiImport(parent, context, std::vector<bool>(27, true), importers, [] { return true; });
    }
    catch (...)
    {
        run.escaped = WStringToUtf8(CurrentExceptionText(VErrorText::FullText));
    }
    run.shown = boxes.GetDialogs();
    return run;
}

// The package of one direction and its way in the folder "пакет ЕКАСУИ" under root, and the context of its run on the
// database as the application's user.
void OneWayPackage(const std::filesystem::path& root, const boost::shared_ptr<VIBDatabase>& database,
                   const VTestDbSettings& settings, VEkasuiImportContext& context)
{
    const std::filesystem::path folder = root / "пакет ЕКАСУИ";
    std::filesystem::create_directories(folder);
    WriteEkasuiRows(folder / "UP.xml", "UP",
                    {{{"UP_NOM", "100"}, {"NAME", "Главное"}, {"TYPE", "Направление"}, {"SITEID", "17"}}},
                    "2024-05-01T10:20:30");
    WriteEkasuiRows(folder / "WAY.XML", "WAY", {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}});
    context.folder = platform::ToWide(folder);
    context.packageName = L"bpd_17_2024-05-01";
    context.database = database;
    context.mainTransaction = std::make_shared<VIBTransaction>();
    context.applicationUser = settings.user;
    context.applicationPassword = settings.password;
}

// A disk of the database that its first-run database and the package's rows fit on, and less room left on it than a
// write needs (16 MB), more than the engine's reads and a transaction under way take.
constexpr std::size_t kDisk = 64u << 20;
constexpr std::size_t kLeft = 8u << 20;

bool Check(bool condition, const std::string& what)
{
    if (!condition)
        std::cerr << "failed: " << what << std::endl;
    return condition;
}

const std::vector<std::string> kSetUp{"delete from srv_report",
                                      "delete from srv_ekasui",
                                      "delete from adm_direction",
                                      "delete from adm_road",
                                      "delete from srv_options",
                                      "insert into srv_options (default_km_length) values (1000)",
                                      "insert into adm_road (code, name) values ('17', 'Московская')",
                                      "insert into adm_direction (code, name, enu_dir_type_id) values ('100', "
                                      "'Главное', 0)"};

class EkasuiImportEnd : public ::testing::TestWithParam<VDatabaseKind>
{
protected:
    // The test server's accounts, and the test's database of its kind.
    void SetUp() override
    {
        EnsureWxStarted();
        SetServiceAdminAccount({settings.user, settings.password});
        SetApplicationDbAccount({settings.user, settings.password});
        database = Connect();
    }
    boost::shared_ptr<VIBDatabase> Connect()
    {
        if (GetParam() == VDatabaseKind::Server)
        {
            for (const std::string& sql : kSetUp)
                VSuiteDatabase::Instance().Run({sql});
            return VSuiteDatabase::Instance().Connect();
        }
        return SetUpOver(ConnectFirstRunDatabase(root.Path(), TG_SQL_DIR));
    }
    // A database of the last release of the test's kind in place of the test's, set up as Connect sets up today's: on
    // the server a scratch database of the fixture's, else a first-run file of the embedded engine beside today's.
    void UseRelease()
    {
        database->Disconnect();
        if (GetParam() == VDatabaseKind::Embedded)
        {
            const std::filesystem::path folder = root.Path() / "прежний выпуск";
            std::filesystem::create_directories(folder);
            database = SetUpOver(ConnectFirstRunDatabase(folder, TG_EKASUI_RELEASE_SQL_DIR));
            return;
        }
        release.emplace("ЕКАСУИ прежнего выпуска", VScratchCharset::Utf8,
                        std::vector<std::string>{std::string(TG_EKASUI_RELEASE_SQL_DIR) + "/create.sql",
                                                 std::string(TG_EKASUI_RELEASE_SQL_DIR) + "/insert.sql"});
        const auto connected = boost::make_shared<VIBDatabase>();
        connected->Connect(settings.server.c_str(), release->Path().c_str(), settings.user.c_str(),
                           settings.password.c_str(), VConnectLogging::Quiet);
        database = SetUpOver(connected);
    }
    static boost::shared_ptr<VIBDatabase> SetUpOver(const boost::shared_ptr<VIBDatabase>& database)
    {
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        for (const std::string& sql : kSetUp)
            database->ExecuteImmediate(transaction, sql.c_str());
        database->Commit(transaction);
        return database;
    }
    // Another program's connection to the database that Connect made.
    static boost::shared_ptr<VIBDatabase> Another(const VIBDatabase& database)
    {
        const auto other = boost::make_shared<VIBDatabase>();
        ConnectLike(*other, database);
        return other;
    }
    // A statement on the test's database in a transaction of its own, committed.
    void Exec(const std::string& sql) { ExecuteCommitted(*database, sql); }

    TempFolder root;
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    // The server's database of the last release (UseRelease), dropped after the test's connection is gone.
    std::optional<VScratchDatabase> release;
    boost::shared_ptr<VIBDatabase> database;
};
} // namespace

// The signal comes while the second importer's step runs: the first step stays, the second ends at its next row with
// what it had not committed rolled back, the third does not run, the summary is stored and names the second as the
// step the run reached, and the package's version is not stored: an update takes only the rows changed after the
// stored version, so a stamp over a run cut short would lose the rest for good.
TEST_P(EkasuiImportEnd, ARunCutShortBySigtermIsStoredAsEndedEarlyAndKeepsTheDoneStepsButNotThePackagesVersion)
{
    VEkasuiImportContext context;
    OneWayPackage(root.Path(), database, settings, context);
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
    frame->Show();

    // The signal as the system sends it, taken by the program's end on the GUI thread while the first importer's
    // step waits; the main window's close is left to the test.
    VRequestedEnd end;
    VProgramTermination::Instance().Take([] {});
    const auto signal = [&end](VEkasuiImportContext& running) { SignalAndWaitForTheStop(end, running); };
    const auto nothing = [](VEkasuiImportContext&) {};
    {
        const VModalDialogRecorder boxes(wxID_YES);
        EXPECT_TRUE(RunEkasuiImport(frame, context, std::vector<bool>(27, true),
                                    {AuditingImporter(14, L"первый", nothing), AuditingImporter(15, L"второй", signal),
                                     AuditingImporter(16, L"третий", nothing)},
                                    [] { return true; }));
    }
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
    EXPECT_EQ(Rows(*database, "select description from srv_report where entity = 'way' order by id"),
              (std::vector<std::string>{"первый", "первый, конец", "Импорт остановлен: программа завершает работу"}));
    const std::vector<std::string> summary =
        Rows(*database, "select description from srv_report where description starting with 'Импортировано:'");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].find("Импорт выполнен за"), std::string::npos) << summary[0];
    EXPECT_NE(summary[0].find("первый"), std::string::npos) << summary[0];
    EXPECT_EQ(summary[0].find("третий"), std::string::npos) << summary[0];
    EXPECT_NE(summary[0].find("Импорт прерван на шаге «" + WStringToUtf8(EkasuiEntityTitles().at(15)) + "» через "),
              std::string::npos)
        << summary[0];
    EXPECT_NE(summary[0].find(": этот шаг и следующие не выполнены"), std::string::npos) << summary[0];
    EXPECT_EQ(Rows(*database, "select entity || ' ' || ekasui_ver from srv_ekasui"), std::vector<std::string>{});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    frame->Destroy();
    database->Disconnect();
}

// A run cut short by the signal, whose kilometres' starts the database then refuses to compute again at the end (as
// when another program holds a kilometre): the refusal is told after the summary, and the main window's edit, which
// the import was allowed to commit at its end, is committed all the same, so that the window sees the new data.
TEST_P(EkasuiImportEnd, ARefusedComputationOfTheStartsAtTheEndOfARunCutShortStillCommitsTheMainWindowsEdit)
{
    RefuseTheStartsInThisSession(*database);
    VEkasuiImportContext context;
    OneWayPackage(root.Path(), database, settings, context);
    database->StartTransaction(*context.mainTransaction);
    database->ExecuteImmediate(*context.mainTransaction, "insert into adm_road (code, name) values ('18', 'Правка')");
    VRequestedEnd end;
    VProgramTermination::Instance().Take([] {});
    const auto signal = [&end](VEkasuiImportContext& running) { SignalAndWaitForTheStop(end, running); };
    std::vector<VShownDialog> shown;
    {
        const VModalDialogRecorder boxes(wxID_YES);
        EXPECT_TRUE(RunEkasuiImport(nullptr, context, std::vector<bool>(27, true),
                                    {AuditingImporter(15, L"второй", signal)}, [] { return true; }));
        shown = boxes.GetDialogs();
    }
    Exec("drop trigger tg_refuse_starts");
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
    EXPECT_EQ(Rows(*database, "select count(*) from srv_report where description starting with 'Импортировано:'"),
              std::vector<std::string>{"1"});
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().message.utf8_string().find("пересчёт не выполняется"), std::string::npos)
        << shown.back().message.utf8_string();
    EXPECT_EQ(Rows(*database, "select count(*) from adm_road where code = '18'"), std::vector<std::string>{"1"});
    if (context.mainTransaction->handle != 0)
        database->Rollback(*context.mainTransaction);
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    database->Disconnect();
}

// The commit of the summary refused (a trigger, in this session alone) after a run cut short by the signal in its
// first step, before the administrative structure's step computes the kilometres' starts: the summary is told as not
// stored, and the starts that the run cleared before its steps are computed again all the same.
TEST_P(EkasuiImportEnd, ARefusedSummaryOfARunCutShortLeavesTheKilometresStartsRight)
{
    AddAKilometre(*database);
    RecalculateKmStarts(database);
    ASSERT_EQ(Rows(*database, "select count(*) from tpl_nst_km where abs_start is null"),
              std::vector<std::string>{"0"});
    Exec("create or alter exception tg_summary_refused 'итог не сохраняется'");
    Exec("create or alter trigger tg_refuse_summary on transaction commit as begin if (rdb$get_context('USER_SESSION', "
         "'tg_refuse_summary') = '1' and exists (select 1 from srv_report where rdb$record_version = "
         "current_transaction and description starting with 'Импортировано:')) then exception tg_summary_refused; "
         "end");
    Rows(*database, "select rdb$set_context('USER_SESSION', 'tg_refuse_summary', '1') from rdb$database");
    VEkasuiImportContext context;
    OneWayPackage(root.Path(), database, settings, context);
    VRequestedEnd end;
    VProgramTermination::Instance().Take([] {});
    const auto signal = [&end](VEkasuiImportContext& running) { SignalAndWaitForTheStop(end, running); };
    const auto [shown, escaped] = RunTheDriver(nullptr, context, {AuditingImporter(0, L"первый", signal)});
    Rows(*database, "select rdb$set_context('USER_SESSION', 'tg_refuse_summary', null) from rdb$database");
    Exec("drop trigger tg_refuse_summary");
    EXPECT_EQ(escaped, "");
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().message.utf8_string().find("итог не сохраняется"), std::string::npos)
        << shown.back().message.utf8_string();
    EXPECT_EQ(Rows(*database, "select count(*) from srv_report where description starting with 'Импортировано:'"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Rows(*database, "select count(*) from tpl_nst_km where abs_start is null"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    database->Disconnect();
}

// The database refuses to store one version of the run: an importer's (the insulated joints') or the package's
// own. The refusal is logged and goes no further: the rows are committed, the summary is stored and told as of an
// import done, and the other version is stored. The refusal is a trigger that refuses only in the session of the
// import's connection.
TEST_P(EkasuiImportEnd, AVersionThatTheDatabaseRefusesIsLoggedAndTheRunsDataIsCommitted)
{
    struct Case
    {
        const char* refused;
        const char* stored;
    };
    for (const Case& test : {Case{"", "iso up"}, Case{"iso", "up"}, Case{"up", "iso"}})
    {
        SCOPED_TRACE(std::string("refused: ") + test.refused);
        for (const char* table : {"srv_report", "srv_ekasui", "apr_insulated_joint"})
            Exec(std::string("delete from ") + table);
        Exec("create or alter exception tg_version_refused 'версия не сохраняется'");
        Exec("create or alter trigger tg_refuse_version for srv_ekasui before insert or update as begin if (new.entity "
             "= rdb$get_context('USER_SESSION', 'tg_refuse_version')) then exception tg_version_refused; end");
        Rows(*database, ("select rdb$set_context('USER_SESSION', 'tg_refuse_version', '" + std::string(test.refused) +
                         "') from rdb$database")
                            .c_str());
        VEkasuiImportContext context;
        OneWayPackage(root.Path(), database, settings, context);
        WriteEkasuiRows(
            platform::ToPath(context.folder) / "ISO.xml", "ISO",
            EkasuiStampedRows(
                {{{"SITEID", "17"}, {"UP_NOM", "100"}, {"PUT_NOM", "1"}, {"ISOID", "401"}, {"KM", "3"}, {"M", "40"}}}),
            "2024-01-15T00:00:00");
        std::vector<VShownDialog> shown;
        const VLogCapture log;
        {
            const VModalDialogRecorder boxes(wxID_YES);
            EXPECT_TRUE(RunEkasuiImport(nullptr, context, std::vector<bool>(27, true), {InsulatedJointImporter},
                                        [] { return true; }));
            shown = boxes.GetDialogs();
        }
        Exec("drop trigger tg_refuse_version");
        const std::vector<std::string> summary =
            Rows(*database, "select description from srv_report where description starting with 'Импортировано:'");
        ASSERT_EQ(summary.size(), 1u);
        EXPECT_EQ(summary[0].find("версия не сохраняется"), std::string::npos) << summary[0];
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().title, wxString(L"Результаты импорта"));
        EXPECT_EQ(Rows(*database, "select count(*) from apr_insulated_joint"), std::vector<std::string>{"1"});
        EXPECT_EQ(Rows(*database, "select list(entity, ' ') from (select entity from srv_ekasui order by entity)"),
                  std::vector<std::string>{test.stored});
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        const auto refusals = std::count_if(errors.begin(), errors.end(),
                                            [](const std::string& line) {
                                                return line.starts_with("SetEkasuiVersion: ") &&
                                                       line.find("версия не сохраняется") != std::string::npos;
                                            });
        EXPECT_EQ(refusals, *test.refused == '\0' ? 0 : 1);
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    }
    database->Disconnect();
}

// The database refuses the work between the steps, the kilometres' starts computed after the administrative
// structure: the refusal is shown, the run goes on to its end, and its summary is told and stored; the starts stay
// empty, for the next run to compute.
TEST_P(EkasuiImportEnd, ARefusalBetweenTheStepsIsShownAndTheRunGoesOnToItsSummary)
{
    RefuseTheStartsInThisSession(*database);
    VEkasuiImportContext context;
    OneWayPackage(root.Path(), database, settings, context);
    const auto [shown, escaped] =
        RunTheDriver(nullptr, context, {AuditingImporter(14, L"первый", [](VEkasuiImportContext&) {})});
    Exec("drop trigger tg_refuse_starts");
    EXPECT_EQ(escaped, "");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].message.utf8_string().find("пересчёт не выполняется"), std::string::npos)
        << shown[0].message.utf8_string();
    EXPECT_EQ(shown[1].title, wxString(L"Результаты импорта"));
    EXPECT_NE(shown[1].message.utf8_string().find("первый"), std::string::npos);
    EXPECT_EQ(Rows(*database, "select count(*) from srv_report where description starting with 'Импортировано:'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Rows(*database, "select coalesce(abs_start, -1) from tpl_nst_km"), std::vector<std::string>{"-1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    database->Disconnect();
}

// The audit rows of the files that the package lacks, which wait in the driver's transaction for the commit on its way
// to the summary, outlive a worker after them that breaks off with an error, and one that the program's end (SIGTERM)
// stops: the worker's own rows are rolled back, the missing files' rows are stored with the summary.
TEST_P(EkasuiImportEnd, TheMissingFilesRowsOutliveALaterWorkerThatBreaksOffOrIsStopped)
{
    for (const bool stopped : {false, true})
    {
        Exec("delete from srv_report");
        VEkasuiImportContext context;
        OneWayPackage(root.Path(), database, settings, context);
        // The signal taken by the program's end on the GUI thread, the main window's close left to the test.
        std::optional<VRequestedEnd> end;
        if (stopped)
        {
            end.emplace();
            VProgramTermination::Instance().Take([] {});
        }
        auto* frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        frame->Show();
        const auto fault = [&end](VEkasuiImportContext& running)
        {
            if (!end)
                throw std::runtime_error("отказ импортёра");
            SignalAndWaitForTheStop(*end, running);
        };
        const auto [shown, escaped] = RunTheDriver(
            frame, context, {ChamferedJointImporter, AuditingImporter(14, L"сломан", fault), LongRailImporter});
        frame->Destroy();
        EXPECT_EQ(escaped, "");
        EXPECT_EQ(Rows(*database, "select entity from srv_report where code_bug = -2 order by id"),
                  (stopped ? std::vector<std::string>{"upsext"} : std::vector<std::string>{"upsext", "nakl_lr"}))
            << "stopped: " << stopped;
        EXPECT_EQ(Rows(*database, "select count(*) from srv_report where description starting with 'сломан'"),
                  std::vector<std::string>{"0"});
        EXPECT_EQ(Rows(*database, "select count(*) from srv_report where description starting with 'Импортировано:'"),
                  std::vector<std::string>{"1"});
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    }
    database->Disconnect();
}

// A package that the checks refuse (its UP.xml missing) keeps the audit rows that tell why; the database refuses their
// commit: that is told, and nothing escapes the driver.
TEST_P(EkasuiImportEnd, ARefusedCommitOfARefusedPackagesAuditIsTold)
{
    Exec("create or alter exception tg_audit_refused 'аудит не сохраняется'");
    Exec("create or alter trigger tg_refuse_audit on transaction commit as begin if (rdb$get_context('USER_SESSION', "
         "'tg_refuse_audit') = '1' and exists (select 1 from srv_report where rdb$record_version = "
         "current_transaction)) then exception tg_audit_refused; end");
    Rows(*database, "select rdb$set_context('USER_SESSION', 'tg_refuse_audit', '1') from rdb$database");
    VEkasuiImportContext context;
    OneWayPackage(root.Path(), database, settings, context);
    std::filesystem::remove(platform::ToPath(context.folder) / "UP.xml");
    const auto [shown, escaped] = RunTheDriver(nullptr, context);
    Rows(*database, "select rdb$set_context('USER_SESSION', 'tg_refuse_audit', null) from rdb$database");
    Exec("drop trigger tg_refuse_audit");
    EXPECT_EQ(escaped, "");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, wxString(L"Импорт выполнен не полностью"));
    const std::string told = shown.back().message.utf8_string();
    EXPECT_NE(told.find("Окончание импорта не сохранено в базе: "), std::string::npos) << told;
    EXPECT_NE(told.find("аудит не сохраняется"), std::string::npos) << told;
    EXPECT_EQ(Rows(*database, "select count(*) from srv_report"), std::vector<std::string>{"0"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    database->Disconnect();
}

// The database refuses what the import does before its run: the check of a package from a ZIP (the package's missing
// road, which the user lets it make), or what the import stores once the package is checked (the kilometre length of
// the package). The box of an import not done whole tells the refusal under the entries of the ZIP that were not
// unpacked, which the summary held and nothing else would show; nothing escapes the driver and nothing of the package
// is stored.
TEST_P(EkasuiImportEnd, ARefusalBeforeTheRunIsToldWithTheEntriesOfItsZipNotUnpacked)
{
    struct Case
    {
        const char* name;
        // The table whose writes the trigger refuses, and the writes.
        const char* table;
        const char* writes;
        const char* refusal;
        // The codes of the roads that stay: none where the package's road is missing.
        std::vector<std::string> roads;
    };
    const std::vector<Case> cases{
        {"the check, which makes the package's missing road", "adm_road", "insert", "дорога не создаётся", {}},
        {"the kilometre length stored once the package is checked",
         "srv_options",
         "insert or update",
         "длина не сохраняется",
         {"17"}},
    };
    // As the ZIP command hands the entries it refused to the import.
    const std::vector<std::wstring> notUnpacked{L"Файл ../KM.xml не распакован: выход за пределы папки",
                                                L"Файл a\\RFID.xml не распакован: обратная косая черта в имени"};
    for (const Case& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        for (const std::string& sql : kSetUp)
            Exec(sql);
        if (refused.roads.empty())
            Exec("delete from adm_road");
        Exec(std::string("create or alter exception tg_step_refused '") + refused.refusal + "'");
        Exec(std::string("create or alter trigger tg_refuse_step for ") + refused.table + " before " + refused.writes +
             " as begin exception tg_step_refused; end");
        VEkasuiImportContext context;
        OneWayPackage(root.Path(), database, settings, context);
        for (const std::wstring& line : notUnpacked)
            context.AppendSummary(line);
        const auto [shown, escaped] = RunTheDriver(nullptr, context);
        Exec("drop trigger tg_refuse_step");
        EXPECT_EQ(escaped, "");
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().title, wxString(L"Импорт выполнен не полностью"));
        const std::string told = shown.back().message.utf8_string();
        for (const std::wstring& line : notUnpacked)
            EXPECT_NE(told.find(WStringToUtf8(line)), std::string::npos) << told;
        EXPECT_NE(told.find("Импорт не выполнен: "), std::string::npos) << told;
        EXPECT_NE(told.find(refused.refusal), std::string::npos) << told;
        EXPECT_EQ(Rows(*database, "select count(*) from srv_report"), std::vector<std::string>{"0"});
        EXPECT_EQ(Rows(*database, "select code from adm_road"), refused.roads);
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    }
    database->Disconnect();
}

// Another program (another import of the road's package, the editor's page of roads) makes the package's missing road
// while the import asks whether to make it: committed before the import's insert, or while that insert waits for it.
// The import goes on into that one road: one road of the code, the package's version stored under it.
TEST_P(EkasuiImportEnd, ARoadThatAnotherProgramMakesMeanwhileIsTheOneTheImportGoesInto)
{
    const std::string importing = Rows(*database, "select current_connection from rdb$database").at(0);
    for (const bool whileTheInsertWaits : {false, true})
    {
        SCOPED_TRACE(whileTheInsertWaits ? "committed while the insert waits" : "committed before the insert");
        for (const char* sql : {"delete from srv_report", "delete from srv_ekasui", "delete from adm_road"})
            ExecuteCommitted(*database, sql);
        VEkasuiImportContext context;
        OneWayPackage(root.Path(), database, settings, context);
        const auto other = Another(*database);
        VIBTransaction making;
        VTestThread committing;
        std::atomic<bool> waited = false;
        bool made = false;
        // The insert of the import waits in the server for the other program's road.
        const auto insertWaits = [&]
        {
            const auto look = Another(*database);
            const bool waits =
                Rows(*look, ("select count(*) from mon$statements where mon$state = 1 and mon$sql_text containing "
                             "'insert into adm_road' and mon$attachment_id = " +
                             importing)
                                .c_str()) == std::vector<std::string>{"1"};
            look->Disconnect();
            return waits;
        };
        {
            // The first box asks whether to make the road: the other program makes it then.
            const VModalDialogRecorder boxes(
                [&](wxDialog*)
                {
                    if (made)
                        return int(wxID_YES);
                    made = true;
                    other->StartTransaction(making);
                    other->ExecuteSql(making, "insert into adm_road (code, name) values ('17', 'Московская')");
                    if (!whileTheInsertWaits)
                        other->Commit(making);
                    else
                        committing = VTestThread(
                            [&]
                            {
                                waited = WaitFor(insertWaits);
                                other->Commit(making);
                            });
                    return int(wxID_YES);
                });
            EXPECT_TRUE(RunEkasuiImport(nullptr, context, std::vector<bool>(27, true), {}, [] { return true; }));
            if (committing.Joinable())
                committing.Join();
            if (making.handle != 0)
                other->Rollback(making);
            other->Disconnect();
            ASSERT_FALSE(boxes.GetDialogs().empty());
            EXPECT_EQ(boxes.GetDialogs().front().title, wxString(L"Создать дорогу?"));
            EXPECT_EQ(boxes.GetDialogs().back().title, wxString(L"Результаты импорта"));
        }
        EXPECT_EQ(waited.load(), whileTheInsertWaits);
        EXPECT_EQ(Rows(*database, "select code || ' ' || name from adm_road"),
                  std::vector<std::string>{"17 Московская"});
        EXPECT_EQ(Rows(*database, "select r.code || ' ' || v.entity from srv_ekasui v join adm_road r on r.id = "
                                  "v.adm_road_id"),
                  std::vector<std::string>{"17 up"});
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    }
    database->Disconnect();
}

// A database of the last release while another program holds a trigger of the ways' changes uncommitted: the server
// refuses the bring-up, and the run's box tells it as an import not whole, never as a plain success; the stored
// summary keeps the refusal's line, and the package's version is stored, as no row of the run was lost.
TEST_P(EkasuiImportEnd, ABringUpThatAnotherProgramKeepsOffIsToldAsAnImportNotWhole)
{
    UseRelease();
    VEkasuiImportContext context;
    OneWayPackage(root.Path(), database, settings, context);
    const auto other = Another(*database);
    VIBTransaction holding;
    other->StartTransaction(holding);
    other->ExecuteImmediate(holding, "alter trigger wc_tpl_nst_km position 10");
    const auto [shown, escaped] = RunTheDriver(nullptr, context);
    other->Rollback(holding);
    other->Disconnect();
    EXPECT_EQ(escaped, "");
    const std::string refused = "Триггеры учёта изменений путей прежнего выпуска";
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, wxString(L"Импорт выполнен не полностью"));
    EXPECT_NE(shown.back().message.utf8_string().find(refused), std::string::npos) << shown.back().message.utf8_string();
    const std::vector<std::string> summary =
        Rows(*database, "select description from srv_report where description starting with 'Импортировано:'");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find(refused), std::string::npos) << summary[0];
    EXPECT_EQ(Rows(*database, "select entity from srv_ekasui"), std::vector<std::string>{"up"});
    database->Disconnect();
}

// A database brought up already, as every import after the first finds it, is looked at in the run's own
// transaction: before its first step the run takes no transaction but that one, committed retaining once with the
// kilometre length, as many numbers as a transaction of the test that writes and commits retaining once takes. The
// first step's importer reads the number of its own transaction; the first run brings the database up, the one after
// it counts.
TEST_P(EkasuiImportEnd, ARunOnADatabaseBroughtUpTakesNoTransactionBeforeItsFirstStepButItsOwn)
{
    static constexpr char current[] = "select current_transaction from rdb$database";
    const auto number = [this] { return std::stoll(Rows(*database, current).front()); };
    long long first = 0;
    const VEkasuiImporter reading{0,
                                  L"ImportReading",
                                  L"km",
                                  L"Подготовка...",
                                  {L"Импорт: "},
                                  false,
                                  [&first](VEkasuiImportContext& context, VIBTransaction& transaction)
                                  { first = std::stoll(QueryFirstValue(context.database, transaction, current)); }};
    const auto run = [&]
    {
        VEkasuiImportContext context;
        OneWayPackage(root.Path(), database, settings, context);
        EXPECT_EQ(RunTheDriver(nullptr, context, {reading}).escaped, "");
    };
    run();
    const long long before = number();
    run();
    const long long taken = first - before - 1;
    const long long from = number();
    // A commit retaining takes a new number only after a write.
    VIBTransaction own;
    database->StartTransaction(own);
    database->ExecuteImmediate(own, "update srv_options set default_km_length = default_km_length");
    database->CommitRetaining(own);
    database->Commit(own);
    const long long reference = number() - from - 1;
    EXPECT_EQ(reference, 2);
    EXPECT_EQ(taken, reference);
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    database->Disconnect();
}

// A database of the last release brought up in part, as a program ended after the import's structure leaves it: the
// run's look at its own transaction finds the rest missing and brings up the periods' keys and the triggers of the
// ways' changes. A row that a package stored and that lost its road afterwards (as one stored before the column),
// on a database brought up otherwise whole, waits through a run that writes no table of the road column and is given
// the road of the stored version by the next run that may write its table (an importer that does not tell its
// tables may write any).
TEST_P(EkasuiImportEnd, ARunBringsUpWhatADatabaseBroughtUpInPartStillLacks)
{
    UseRelease();
    const auto broughtUp = [this](const std::vector<VStructureLook>& looks)
    {
        VIBTransaction look;
        database->StartReadOnlyTransaction(look);
        const bool nothing = NothingToBringUp(*database, look, looks);
        database->Commit(look);
        return nothing;
    };
    ASSERT_FALSE(BringUpEkasuiImportStructure(*database).empty());
    ASSERT_TRUE(broughtUp({EkasuiImportStructureLook()}));
    ASSERT_FALSE(broughtUp({PeriodKeysLook()}));
    ASSERT_FALSE(broughtUp({WayChangeRecordsLook()}));
    AddAKilometre(*database);
    const auto run = [&](const std::vector<VEkasuiImporter>& importers)
    {
        VEkasuiImportContext context;
        OneWayPackage(root.Path(), database, settings, context);
        EXPECT_EQ(RunTheDriver(nullptr, context, importers).escaped, "");
    };
    run({});
    EXPECT_TRUE(broughtUp({EkasuiImportStructureLook(), PeriodKeysLook(), WayChangeRecordsLook()}));
    Exec("update tpl_nst_km set bpd_id = 5, ekasui_road_id = null");
    run({});
    EXPECT_EQ(Rows(*database, "select count(*) from tpl_nst_km where ekasui_road_id is null"),
              std::vector<std::string>{"1"});
    run({AuditingImporter(0, L"первый", [](VEkasuiImportContext&) {})});
    EXPECT_EQ(Rows(*database, "select r.code from tpl_nst_km k join adm_road r on r.id = k.ekasui_road_id"),
              std::vector<std::string>{"17"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    database->Disconnect();
}

// A row without its road on a database whose versions name another road alone: a run of the package's road, which
// adds that road to the versions, marks it first with the road that the versions name, though the run writes no
// table of the road column; the next run keeps it.
TEST_P(EkasuiImportEnd, ARunOfAnotherRoadMarksTheRowsBeforeItsVersionsNameTwoRoads)
{
    UseRelease();
    AddAKilometre(*database);
    const auto run = [&]
    {
        VEkasuiImportContext context;
        OneWayPackage(root.Path(), database, settings, context);
        EXPECT_EQ(RunTheDriver(nullptr, context, {}).escaped, "");
    };
    run();
    Exec("insert into adm_road (code, name) values ('18', 'Вторая')");
    Exec("delete from srv_ekasui");
    Exec("insert into srv_ekasui (adm_road_id, entity, ekasui_ver) select id, 'up', '2024-01-15T00:00:00' from "
         "adm_road where code = '18'");
    Exec("update tpl_nst_km set bpd_id = 5, ekasui_road_id = null");
    const auto road = [this]
    {
        return Rows(*database, "select coalesce((select r.code from adm_road r where r.id = k.ekasui_road_id), '-') "
                               "from tpl_nst_km k");
    };
    run();
    EXPECT_EQ(road(), std::vector<std::string>{"18"});
    run();
    EXPECT_EQ(road(), std::vector<std::string>{"18"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    database->Disconnect();
}

INSTANTIATE_TEST_SUITE_P(Kinds, EkasuiImportEnd, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

namespace
{
// The disk fills while the importer's step runs: the step ends with its rows committed, then the database refuses
// the driver's next transaction. The driver tells the summary, with that it is not stored and why, and nothing
// escapes it.
bool TellsTheSummaryWhenTheDiskFills()
{
    if (!Check(EnterOwnMountNamespace(), "a mount namespace of its own"))
        return false;
    EnsureWxStarted();
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    SetServiceAdminAccount({settings.user, settings.password});
    SetApplicationDbAccount({settings.user, settings.password});
    TempFolder root;
    SmallFileSystem disk(kDisk, root.Path() / "диск базы");
    if (!Check(disk.Mounted(), disk.SkipReason()))
        return false;
    const auto database = ConnectFirstRunDatabase(disk.Path(), TG_SQL_DIR);
    {
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        for (const std::string& sql : kSetUp)
            database->ExecuteImmediate(transaction, sql.c_str());
        database->Commit(transaction);
    }
    VEkasuiImportContext context;
    OneWayPackage(root.Path(), database, settings, context);
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
    frame->Show();
    const auto fill = [&disk](VEkasuiImportContext&)
    {
        disk.Fill();
        disk.Leave(kLeft);
    };
    const auto [shown, escaped] = RunTheDriver(frame, context, {AuditingImporter(14, L"первый", fill)});
    const std::string told = shown.empty() ? std::string() : shown.back().message.utf8_string();
    const bool ok = Check(escaped.empty(), "nothing escapes the driver: " + escaped) &&
                    Check(told.find("первый") != std::string::npos &&
                              told.find("Итог импорта не сохранён в базе") != std::string::npos &&
                              told.find("мало места") != std::string::npos,
                          "the summary told with the disk's refusal: " + told) &&
                    Check(database->GetOpenTransactionCount() == 0, "no transaction left open");
    disk.Unfill();
    const bool stayed = Check(Rows(*database, "select description from srv_report where entity = 'way' order by id") ==
                                  std::vector<std::string>{"первый", "первый, конец"},
                              "the step's rows stay") &&
                        Check(Rows(*database, "select description from srv_report where description starting with "
                                              "'Импортировано:'")
                                  .empty(),
                              "no summary stored");
    frame->Destroy();
    database->Disconnect();
    return ok && stayed;
}
} // namespace

TEST(EkasuiImportFullDisk, ADiskThatFillsDuringTheRunIsToldWithTheSummaryAndNothingEscapesTheDriver)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(TellsTheSummaryWhenTheDiskFills() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
