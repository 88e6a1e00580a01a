// The GORS driver when the database refuses what follows the run, on both kinds of database: the commit of the main
// window's transaction after the summary is stored, and the summary's transaction over the connection made again
// after the server ended the run's own. Each refusal is told in a box of an import not done whole, with the database's
// message; nothing escapes the driver. The refusals are database triggers on the transactions' start and commit.
// The number that a run takes beside the numbers of earlier imports. And what a run ended early leaves of the
// kilometres' cached starts for the readers and the next run.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"

#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "baselib/types/VWayCoord.h"
#include "brenk/gors/package/GorsAdministrationImport.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/common/tests/VProgressShowDelay.h"

#include <wx/app.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <chrono>

namespace
{
// The runs of the driver on the test display, with the application's account of the test's server, and what a run
// leaves.
class GorsImportEndRefusal : public GorsWayCategoryDbTest
{
protected:
    void SetUp() override
    {
        GorsWayCategoryDbTest::SetUp();
        PrepareDriverRuns();
    }

    // The package's direction "100" and its way "1" (way 11).
    void WriteTheWay()
    {
        WriteGorsRows(folder, "UP", {{{"up_nom", "100"}, {"type", "Направление"}, {"name", "Главное"}}});
        WriteGorsRows(folder, "WAY", {{{"up_nom", "100"}, {"nom", "1"}}});
    }

    // A kilometre of way 11, whose start the run computes after the administrative structure.
    void StoreAKilometre()
    {
        Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (50, 3, 0, 1200, 1200)");
    }

    // The main window's transaction, begun and marked for the test's triggers of its commit (tg_refuse).
    VIBTransaction& MarkedMainTransaction()
    {
        context.mainTransaction = std::make_shared<VIBTransaction>();
        VIBTransaction& main = *context.mainTransaction;
        database->StartTransaction(main);
        VIBDataHandlerParameter marked;
        database->ExecuteQuery(main, "select rdb$set_context('USER_TRANSACTION', 'tg_refuse', '1') from rdb$database",
                               marked);
        return main;
    }

    // The run's summaries stored.
    std::vector<std::string> StoredSummaries()
    {
        return Rows("select count(*) from srv_report where import_num = " + std::to_string(context.importNumber) +
                    " and description starting with 'Импортировано:'");
    }
};

// The trigger of a kilometre's start computed (the kilometre's update), which notes that it was reached and waits for
// the row of the gate.
const char AtTheKilometreStarts[] =
    "create or alter trigger tg_end_at for tpl_nst_km before update as begin if (new.abs_start is not null) then "
    "begin in autonomous transaction do insert into tg_gate_reached values (1); update tg_gate set id = 2; end end";

// While it lives, the server ends the test's connection (the import's) once it runs the trigger given (tg_end_at):
// the trigger notes that it was reached and waits, for a row that another connection holds, which then deletes the
// import's attachment and lets the row go.
class VImportConnectionEnder
{
public:
    explicit VImportConnectionEnder(VIBDatabase& database, const char* trigger = AtTheKilometreStarts)
        : other(std::make_unique<VIBDatabase>())
    {
        ConnectLike(*other, database);
        ExecuteCommitted(database, "recreate table tg_gate (id integer)");
        ExecuteCommitted(database, "recreate table tg_gate_reached (id integer)");
        ExecuteCommitted(database, "insert into tg_gate values (1)");
        ExecuteCommitted(database, trigger);
        const std::string id = std::to_string(QueryInteger(database, "select current_connection from rdb$database"));
        other->StartTransaction(hold);
        other->ExecuteImmediate(hold, "update tg_gate set id = 3");
        ender = VTestThread(
            [this, id]
            {
                reached = WaitFor([this] { return QueryInteger(*other, "select count(*) from tg_gate_reached") > 0; });
                if (reached)
                    ExecuteCommitted(*other, "delete from mon$attachments where mon$attachment_id = " + id);
                other->Rollback(hold);
            });
    }
    ~VImportConnectionEnder()
    {
        if (ender.Joinable())
            ender.Join();
        ExecuteCommitted(*other, "drop trigger tg_end_at");
        other->Disconnect();
    }
    VImportConnectionEnder(const VImportConnectionEnder&) = delete;
    VImportConnectionEnder& operator=(const VImportConnectionEnder&) = delete;

    // Waits for the end of the connection, or for the wait's limit without one: whether the kilometre was reached.
    bool Reached()
    {
        ender.Join();
        return reached;
    }

private:
    std::unique_ptr<VIBDatabase> other;
    VIBTransaction hold;
    bool reached = false;
    VTestThread ender;
};

struct VRunEnd
{
    std::string escaped;
    std::vector<VShownDialog> boxes;
};

VRunEnd RunTheImport(VGorsImportContext& context)
{
    VRunEnd end;
    VModalDialogRecorder boxes;
    try
    {
        RunGorsImport(nullptr, context, std::vector<bool>(GorsImporters().size(), true), [] { return true; });
    }
    catch (...)
    {
        end.escaped = WStringToUtf8(CurrentExceptionText(VErrorText::FullText));
    }
    end.boxes = boxes.GetDialogs();
    return end;
}
} // namespace

// The main window's transaction, holding the window's work, which the driver commits after the stored summary so
// that the window sees the new data, is refused its commit: the summary stays stored and shown, the refusal is told
// after it, and the window's transaction stays open for it to end.
TEST_P(GorsImportEndRefusal, ARefusedCommitOfTheMainTransactionIsToldAfterTheSummary)
{
    WriteTheWay();
    Exec("recreate table tg_window_work (id integer)");
    Exec("create or alter exception tg_commit_refused 'главная транзакция не сохраняется'");
    Exec("create trigger tg_refuse_commit on transaction commit as begin if (rdb$get_context('USER_TRANSACTION', "
         "'tg_refuse') = '1') then exception tg_commit_refused; end");
    VIBTransaction& main = MarkedMainTransaction();
    database->ExecuteImmediate(main, "insert into tg_window_work values (7)");

    const VRunEnd end = RunTheImport(context);
    EXPECT_EQ(end.escaped, "");
    ASSERT_EQ(end.boxes.size(), 2u);
    EXPECT_NE(end.boxes[0].message.utf8_string().find("Импортировано:"), std::string::npos);
    EXPECT_EQ(end.boxes[1].title, wxString(L"Импорт выполнен не полностью"));
    const std::string told = end.boxes[1].message.utf8_string();
    EXPECT_EQ(told.rfind("Окончание импорта не сохранено в базе: ", 0), 0u) << told;
    EXPECT_NE(told.find("главная транзакция не сохраняется"), std::string::npos) << told;
    EXPECT_NE(main.handle, 0);
    database->Rollback(main);
    EXPECT_EQ(StoredSummaries(), std::vector<std::string>{"1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The main window's transaction that ran no statement holds nothing to keep: the driver leaves it to the window
// rather than end it, an end that would only wait for the disk; its commit, which the database would refuse, is never
// asked for, and the summary's box is the only one.
TEST_P(GorsImportEndRefusal, AMainTransactionThatRanNothingIsLeftToTheWindow)
{
    WriteTheWay();
    Exec("create or alter exception tg_commit_refused 'главная транзакция не сохраняется'");
    Exec("create trigger tg_refuse_commit on transaction commit as begin if (rdb$get_context('USER_TRANSACTION', "
         "'tg_refuse') = '1') then exception tg_commit_refused; end");
    VIBTransaction& main = MarkedMainTransaction();
    const auto handle = main.handle;

    const VRunEnd end = RunTheImport(context);
    EXPECT_EQ(end.escaped, "");
    ASSERT_EQ(end.boxes.size(), 1u);
    EXPECT_EQ(end.boxes[0].title, wxString(L"Результаты импорта"));
    EXPECT_EQ(main.handle, handle);
    database->Rollback(main);
    EXPECT_EQ(StoredSummaries(), std::vector<std::string>{"1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The main window's transaction commits after the stored summary, and the database refuses the beginning of its next
// one alone: the box tells the import saved and the window's next transaction not begun, with why and what the user
// can do, never the end as not saved; the import's rows and the window's own work are in the database, no transaction
// is left open, and the window's next one begins.
TEST_P(GorsImportEndRefusal, ARefusedBeginningAfterTheMainWindowsCommitIsToldAsTheImportSaved)
{
    WriteTheWay();
    Exec("recreate table tg_window_work (id integer)");
    Exec("create or alter exception tg_start_refused 'транзакция не начинается'");
    // The window's commit asks that the next transaction of its connection be refused once.
    Exec("create trigger tg_ask_refusal on transaction commit as begin if (rdb$get_context('USER_TRANSACTION', "
         "'tg_refuse') = '1') then rdb$set_context('USER_SESSION', 'tg_refuse_start', '1'); end");
    Exec("create trigger tg_refuse_start on transaction start as begin if (rdb$get_context('USER_SESSION', "
         "'tg_refuse_start') = '1') then begin rdb$set_context('USER_SESSION', 'tg_refuse_start', null); exception "
         "tg_start_refused; end end");
    VIBTransaction& main = MarkedMainTransaction();
    database->ExecuteImmediate(main, "insert into tg_window_work values (7)");

    const VRunEnd end = RunTheImport(context);
    EXPECT_EQ(end.escaped, "");
    ASSERT_EQ(end.boxes.size(), 2u);
    EXPECT_NE(end.boxes[0].message.utf8_string().find("Импортировано:"), std::string::npos);
    EXPECT_EQ(end.boxes[1].title, wxString(L"Результаты импорта"));
    const std::string told = end.boxes[1].message.utf8_string();
    EXPECT_EQ(told.find("не сохранено"), std::string::npos) << told;
    EXPECT_EQ(told.rfind("Импорт сохранён в базе, но новая транзакция главного окна не начата: ", 0), 0u) << told;
    EXPECT_NE(told.find("транзакция не начинается"), std::string::npos) << told;
    EXPECT_NE(told.find("переподключитесь к базе"), std::string::npos) << told;
    EXPECT_EQ(main.handle, 0);
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    EXPECT_EQ(Rows("select count(*) from tg_window_work"), std::vector<std::string>{"1"});
    EXPECT_EQ(StoredSummaries(), std::vector<std::string>{"1"});
    database->StartTransaction(main);
    EXPECT_NE(main.handle, 0);
    database->Rollback(main);
}

// The server ends the run's connection during the run; the connection is made again, and the database then refuses
// the transaction of the summary (every transaction of a connection made after the run's was ended): the summary is
// told with that it is not stored and why, nothing is stored, and no transaction is left open.
TEST_P(GorsImportEndRefusal, ATransactionRefusedAfterTheConnectionIsMadeAgainIsToldWithTheSummary)
{
    // The test looks at the progress window, or runs its step in the events the shown window lets run.
    const VProgressShowDelay shownAtOnce(std::chrono::milliseconds::zero());
    WriteTheWay();
    Exec("recreate table tg_refused_after (id bigint)");
    Exec("create or alter exception tg_start_refused 'транзакция не начинается'");
    Exec("create trigger tg_refuse_start on transaction start as begin if (exists (select 1 from tg_refused_after "
         "where current_connection > id)) then exception tg_start_refused; end");
    const std::string id = Rows("select current_connection from rdb$database").at(0);
    const auto other = ConnectAnother();
    // At the first turn of the events (the progress window's) the run's connection ends, and every connection made
    // after it is refused its transactions.
    wxTheApp->CallAfter(
        [&other, id]
        {
            ExecuteCommitted(*other, "insert into tg_refused_after (id) values (current_connection)");
            ExecuteCommitted(*other, "delete from mon$attachments where mon$attachment_id = " + id);
        });

    const VRunEnd end = RunTheImport(context);
    ExecuteCommitted(*other, "delete from tg_refused_after");
    EXPECT_EQ(end.escaped, "");
    ASSERT_FALSE(end.boxes.empty());
    EXPECT_EQ(end.boxes.back().title, wxString(L"Импорт выполнен не полностью"));
    const std::string told = end.boxes.back().message.utf8_string();
    EXPECT_NE(told.find("Импорт прерван на шаге «"), std::string::npos) << told;
    EXPECT_NE(told.find("Итог импорта не сохранён в базе: "), std::string::npos) << told;
    EXPECT_NE(told.find("транзакция не начинается"), std::string::npos) << told;
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    EXPECT_EQ(StoredSummaries(), std::vector<std::string>{"0"});
    other->Disconnect();
}

// A run ended between its ways, whose step clears the kilometres' cached starts, and its administrative structure,
// whose step computes them, with its end not stored, leaves the starts empty. The programs that read coordinates
// meanwhile get them from the kilometres' lengths, as the cache would give them; the next run computes the cache again.
TEST_P(GorsImportEndRefusal, StartsLeftEmptyByARunEndedEarlyGiveTheRightCoordinatesAndTheNextRunComputesThem)
{
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (50, 11, '2000-01-01')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (50, 3, 0, 1200, 1200)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (50, 7, 0, 800, 800)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (50, 10, 0, 1500, 1500)");
    const std::vector<std::string> cached{"3|3000", "7|7200", "10|10000"};
    const std::string starts = "select km, coalesce(cast(abs_start as integer), -1) from tpl_nst_km order by km";
    ASSERT_EQ(Rows(starts), cached);
    const auto coordinates = [this]
    {
        VIBTransaction reading;
        database->StartTransaction(reading);
        VIBTransactionGuard end(*database, reading);
        std::vector<double> read;
        for (const VWayCoord& at :
             {VWayCoord(2, 500), VWayCoord(3, 100), VWayCoord(5, 0), VWayCoord(7, 700), VWayCoord(12, 30)})
            read.push_back(GetAbsCoordFast(database, reading, L"11", at));
        return read;
    };
    const std::vector<double> right{2500, 3100, 5200, 7900, 12530};
    ASSERT_EQ(coordinates(), right);

    ClearKmStarts(database);
    EXPECT_EQ(Rows(starts), (std::vector<std::string>{"3|-1", "7|-1", "10|-1"}));
    EXPECT_EQ(coordinates(), right);

    WriteGorsRows(folder, "CAT", GorsKilometreRows(0, 1, {"cat", "4"}));
    std::vector<bool> categories(GorsImporters().size(), false);
    categories[std::find(GorsImporters().begin(), GorsImporters().end(), &GorsWayCategoryImporter()) -
               GorsImporters().begin()] = true;
    VModalDialogRecorder boxes;
    EXPECT_TRUE(RunGorsImport(nullptr, context, categories, [] { return true; }));
    EXPECT_EQ(Rows(starts), cached);
    EXPECT_EQ(coordinates(), right);
}

// The server ends the run's connection while the driver computes the kilometres' starts again after the
// administrative structure, work between the steps: the run ends there and tells the loss once, in its summary stored
// over the connection made again; no error box comes before it, and the starts that the run cleared after its ways are
// computed again over that connection. The kilometre update of that computation notes that it was reached and waits
// for a row that another connection holds, which then deletes the run's attachment.
TEST_P(GorsImportEndRefusal, AConnectionLostInTheWorkBetweenTheStepsIsToldOnceInTheSummary)
{
    WriteTheWay();
    StoreAKilometre();
    VImportConnectionEnder ending(*database);
    const VRunEnd end = RunTheImport(context);
    const bool reached = ending.Reached();
    ASSERT_TRUE(reached);
    EXPECT_EQ(end.escaped, "");
    ASSERT_EQ(end.boxes.size(), 1u) << end.boxes.front().message;
    EXPECT_EQ(end.boxes[0].title, wxString(L"Импорт выполнен не полностью"));
    const std::string told = end.boxes[0].message.utf8_string();
    EXPECT_NE(told.find("Импорт прерван на шаге «" + WStringToUtf8(GorsAdministrationImporter().title) + "»"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("Соединение с базой потеряно во время импорта"), std::string::npos) << told;
    ASSERT_TRUE(database->IsConnected());
    EXPECT_EQ(StoredSummaries(), std::vector<std::string>{"1"});
    EXPECT_EQ(Rows("select count(*) from tpl_nst_km where abs_start is null"), std::vector<std::string>{"0"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The server ends the run's connection while the driver, before the first step, computes the kilometres' starts that
// a run cut short left empty: the import goes no further and its one error goes to the caller, whose box tells it
// once; nothing of the run is stored.
TEST_P(GorsImportEndRefusal, AConnectionLostBeforeTheFirstStepGoesToTheCallerOnce)
{
    WriteTheWay();
    StoreAKilometre();
    ClearKmStarts(database);
    VRunEnd end;
    bool reached = false;
    {
        VImportConnectionEnder ending(*database);
        end = RunTheImport(context);
        reached = ending.Reached();
    }
    ASSERT_TRUE(reached);
    EXPECT_NE(end.escaped, "");
    EXPECT_TRUE(end.boxes.empty()) << end.boxes.front().message;
    database->Disconnect();
    database->Connect(VConnectLogging::Quiet);
    EXPECT_EQ(Rows("select count(*) from srv_report where import_num = " + std::to_string(context.importNumber)),
              std::vector<std::string>{"0"});
}

// The server ends the run's connection while the import looks at the ways ahead whose new periods it makes (the look
// of its own that does not wait, which a way's lock in it reaches): the run ends at that step and tells the loss once,
// in its summary stored over the connection made again; no way's period lookup tells it before as its own failure.
// The look's trigger notes that it was reached and then works until the connection ends: a look does not wait.
TEST_P(GorsImportEndRefusal, AConnectionLostAtTheLookAtTheWaysIsToldOnceInTheSummary)
{
    WriteTheWay();
    WriteGorsRows(folder, "SCR", GorsKilometreRows(1, 3, {"type", "0"}));
    VLogCapture log;
    VRunEnd end;
    bool reached = false;
    {
        VImportConnectionEnder ending(
            *database, "create or alter trigger tg_end_at for srv_way_change before insert as declare i bigint = 0; "
                       "begin if (new.id < 0 and exists (select 1 from mon$transactions t where t.mon$transaction_id "
                       "= current_transaction and t.mon$lock_timeout = 0)) then begin in autonomous transaction do "
                       "insert into tg_gate_reached values (1); while (i < 1000000000) do i = i + 1; end end");
        end = RunTheImport(context);
        reached = ending.Reached();
    }
    ASSERT_TRUE(reached);
    EXPECT_EQ(end.escaped, "");
    ASSERT_EQ(end.boxes.size(), 1u) << end.boxes.front().message;
    const std::string told = end.boxes[0].message.utf8_string();
    EXPECT_NE(told.find("Импорт прерван на шаге «" + WStringToUtf8(GorsRailsBraceImporter().title) + "»"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("Соединение с базой потеряно во время импорта"), std::string::npos) << told;
    for (const std::string& line : log.Lines())
    {
        EXPECT_EQ(line.find("Период пути"), std::string::npos) << line;
        EXPECT_EQ(line.find("Не удалось определить период"), std::string::npos) << line;
    }
    ASSERT_TRUE(database->IsConnected());
    EXPECT_EQ(StoredSummaries(), std::vector<std::string>{"1"});
    EXPECT_EQ(Rows("select count(*) from apr_rails_brace_period"), std::vector<std::string>{"0"});
}

// What the driver stores before its run (the default kilometre length), refused by the
// database: the box of an import not done tells it under the summary's lines held by then (a database brought up
// before), nothing escapes and nothing is stored; a connection that the server ends there goes to the caller, whose
// box tells it once.
TEST_P(GorsImportEndRefusal, AStepBeforeTheRunThatTheDatabaseRefusesIsToldUnderTheSummarysLines)
{
    WriteTheWay();
    const std::wstring broughtUp = L"Структура базы данных дополнена для импорта";
    context.AppendSummary(broughtUp);
    struct Case
    {
        const char* table;
        bool lost;
    };
    for (const Case test : {Case{"srv_options", false}, Case{"srv_options", true}})
    {
        SCOPED_TRACE(std::string(test.table) + (test.lost ? " lost" : ""));
        VRunEnd end;
        if (test.lost)
        {
            VImportConnectionEnder ending(*database, ("create or alter trigger tg_end_at for " + std::string(test.table) +
                                                      " before insert or update as begin in autonomous transaction do "
                                                      "insert into tg_gate_reached values (1); update tg_gate set id = "
                                                      "2; end")
                                                         .c_str());
            end = RunTheImport(context);
            EXPECT_TRUE(ending.Reached());
            database->Disconnect();
            database->Connect(VConnectLogging::Quiet);
        }
        else
        {
            Exec("create or alter exception tg_step_refused 'шаг не сохраняется'");
            Exec("create or alter trigger tg_refuse_step for " + std::string(test.table) +
                 " before insert or update as begin exception tg_step_refused; end");
            end = RunTheImport(context);
            Exec("drop trigger tg_refuse_step");
        }
        if (test.lost)
        {
            EXPECT_NE(end.escaped, "");
            EXPECT_TRUE(end.boxes.empty()) << end.boxes.front().message;
        }
        else
        {
            EXPECT_EQ(end.escaped, "");
            ASSERT_EQ(end.boxes.size(), 1u);
            EXPECT_EQ(end.boxes[0].title, wxString(L"Импорт выполнен не полностью"));
            const std::string told = end.boxes[0].message.utf8_string();
            EXPECT_NE(told.find(WStringToUtf8(broughtUp)), std::string::npos) << told;
            EXPECT_NE(told.find("Импорт не выполнен: "), std::string::npos) << told;
            EXPECT_NE(told.find("шаг не сохраняется"), std::string::npos) << told;
        }
        EXPECT_EQ(Rows("select count(*) from srv_report"), std::vector<std::string>{"0"});
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    }
}

// The import numbers used up (the audit table keeps 16-bit ones): the box of an import not done tells it under the
// summary's lines held by then, and nothing is stored.
TEST_P(GorsImportEndRefusal, ImportNumbersUsedUpAreToldUnderTheSummarysLines)
{
    WriteTheWay();
    const std::wstring broughtUp = L"Структура базы данных дополнена для импорта";
    context.AppendSummary(broughtUp);
    Exec("insert into srv_report (import_num, description, type_bug, code_bug, version_bd) values (-32768, 'x', 'I', "
         "0, '')");
    const VRunEnd end = RunTheImport(context);
    EXPECT_EQ(end.escaped, "");
    ASSERT_EQ(end.boxes.size(), 1u);
    EXPECT_EQ(end.boxes[0].title, wxString(L"Импорт выполнен не полностью"));
    const std::string told = end.boxes[0].message.utf8_string();
    EXPECT_NE(told.find(WStringToUtf8(broughtUp)), std::string::npos) << told;
    EXPECT_NE(told.find("Импорт не выполнен: номера импорта ГОРС исчерпаны"), std::string::npos) << told;
    EXPECT_EQ(Rows("select count(*) from srv_report"), std::vector<std::string>{"1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The number that a run takes is one below the smallest GORS number of the audit table, -1 the first, whatever the
// EKASUI imports (numbered upward from 1) left there: a table of EKASUI imports alone gives -1, not 0 or one of
// theirs. The run's audit rows, its summary among them, go under it, and the rows stored before keep their numbers.
TEST_P(GorsImportEndRefusal, ARunIsNumberedBelowTheGorsNumbersWhateverTheEkasuiNumbers)
{
    WriteTheWay();
    struct Case
    {
        const char* name;
        // The numbers of the audit rows stored before the run.
        std::vector<int> stored;
        int expected;
    };
    const Case cases[] = {
        {"an empty audit table", {}, -1},
        {"EKASUI imports alone from 1", {1, 2}, -1},
        {"EKASUI imports alone from a later number", {5}, -1},
        {"GORS imports beside EKASUI ones", {3, -1, -2, 1}, -3},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from srv_report");
        for (const int number : test.stored)
            Exec("insert into srv_report (import_num, description, type_bug, code_bug, version_bd) values (" +
                 std::to_string(number) + ", 'x', 'I', 0, '')");
        const VRunEnd end = RunTheImport(context);
        EXPECT_EQ(end.escaped, "");
        EXPECT_EQ(context.importNumber, test.expected);
        EXPECT_EQ(StoredSummaries(), std::vector<std::string>{"1"});
        EXPECT_EQ(Rows("select count(*) from srv_report where description = 'x' and import_num <> " +
                       std::to_string(test.expected)),
                  std::vector<std::string>{std::to_string(test.stored.size())});
    }
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The database refuses the run's audit rows but for its summary: the run is told not done, with how many rows of its
// audit trail were refused and why, and what it stored (its summary, its ways) stays stored.
TEST_P(GorsImportEndRefusal, AuditRowsThatTheDatabaseRefusesAreToldWithTheSummary)
{
    WriteTheWay();
    Exec("create or alter exception tg_audit_refused 'журнал не пишется'");
    Exec("create or alter trigger tg_refuse_audit for srv_report before insert as begin if (new.description not "
         "starting with 'Импортировано:') then exception tg_audit_refused; end");
    const VRunEnd end = RunTheImport(context);
    Exec("drop trigger tg_refuse_audit");
    EXPECT_EQ(end.escaped, "");
    ASSERT_EQ(end.boxes.size(), 1u);
    EXPECT_EQ(end.boxes[0].title, wxString(L"Импорт выполнен не полностью"));
    const std::string told = end.boxes[0].message.utf8_string();
    EXPECT_EQ(told.rfind("Импортировано:", 0), 0u) << told;
    EXPECT_NE(told.find("Журнал импорта сохранён не полностью"), std::string::npos) << told;
    EXPECT_NE(told.find("журнал не пишется"), std::string::npos) << told;
    EXPECT_EQ(StoredSummaries(), std::vector<std::string>{"1"});
    EXPECT_EQ(Rows("select count(*) from srv_report where import_num = " + std::to_string(context.importNumber)),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Rows("select count(*) from adm_way w join adm_direction d on d.id = w.adm_direction_id where d.code = "
                   "'100' and w.code = '1'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsImportEndRefusal,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
