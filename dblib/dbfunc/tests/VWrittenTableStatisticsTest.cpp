// The index statistics of the written tables renewed on the connection of the application's account, as the imports
// use it, not the server administrator's: on the server, an account granted the administrator's role in the
// database (as the suite's databases grant it to the application user) renews them; an account with the rights to
// the table alone cannot, and the log tells why while the import goes on with the statistics it has. In a file of
// the embedded engine, the account that made the file (the application user of the first-run database) renews them.

#include "dblib/dbfunc/VWrittenTableStatistics.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBDatabaseUser.h"
#include "dblib/dblib/VIBKeptStatements.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const Table = "TG_WRITTEN";

void Execute(VIBDatabase& database, const std::vector<std::string>& statements)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    for (const std::string& sql : statements)
        database.ExecuteImmediate(transaction, sql.c_str());
    database.Commit(transaction);
}

// The selectivity of the table's key as its statistics say, in thousandths of a thousandth.
std::wstring KeyStatistics(VIBDatabase& database)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    const std::wstring text = QueryFirstValueW(
        boost::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {}), transaction,
        L"select cast(rdb$statistics * 1000000 as integer) from rdb$indices where rdb$relation_name = 'TG_WRITTEN' "
        L"and rdb$index_name starting with 'RDB$PRIMARY'");
    database.Commit(transaction);
    return text;
}

// The rows of the table, as a transaction begun now sees them.
std::wstring WrittenRows(VIBDatabase& database)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    const std::wstring rows = QueryFirstValue(boost::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {}),
                                              transaction, "select count(*) from tg_written");
    database.Commit(transaction);
    return rows;
}

// 2,000 rows written into the empty table on the connection, and its written tables renewed after that.
std::vector<std::string> WriteAndRenew(VIBDatabase& database)
{
    VWrittenTableStatistics statistics(database);
    Execute(database, {"execute block as declare i integer = 0; begin while (i < 2000) do begin insert into tg_written "
                       "(id) values (:i); i = i + 1; end end"});
    return statistics.RenewChanged();
}

// A step's writes into the table on the connection, and what the renewal after it does: whether it renews the
// table, and whether it reads the table whole to count its rows first.
struct VStepWrites
{
    const char* name;
    std::vector<std::string> statements;
    bool renewed;
    bool readsWhole;
};

// Each step on a table made anew, renewed after it: the table renewed as the case says, and the rows of the table
// read by the renewal either none or every row the table holds.
void RenewAfterEachStep(VIBDatabase& database)
{
    const std::string fill = "execute block as declare i integer = 0; begin while (i < 2000) do begin insert into "
                             "tg_written (id) values (:i); i = i + 1; end end";
    const std::vector<VStepWrites> steps{
        // A first fill: what the connection inserted tells the change.
        {"filled from nothing", {fill}, true, false},
        // Rows deleted as well: only the count tells what the table holds.
        {"filled and emptied again", {fill, "delete from tg_written"}, false, true},
        {"filled after a row was deleted",
         {"insert into tg_written (id) values (-1)", "delete from tg_written", fill},
         true,
         true},
    };
    const auto shared = boost::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {});
    for (const VStepWrites& step : steps)
    {
        Execute(database, {"drop table tg_written"});
        Execute(database, {"create table tg_written (id integer primary key)"});
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        const std::int32_t relation = std::stoi(QueryFirstValue(
            shared, transaction, "select rdb$relation_id from rdb$relations where rdb$relation_name = 'TG_WRITTEN'"));
        database.Commit(transaction);
        VWrittenTableStatistics statistics(database);
        Execute(database, step.statements);
        const auto read = [&database, relation]
        {
            const auto counts = database.RelationCounts(isc_info_read_seq_count).second;
            const auto found = counts.find(relation);
            return found == counts.end() ? std::int64_t{0} : found->second;
        };
        const std::int64_t before = read();
        const std::vector<std::string> renewed = statistics.RenewChanged();
        const std::int64_t readByRenewal = read() - before;
        database.StartTransaction(transaction);
        const std::int64_t held = std::stoll(QueryFirstValue(shared, transaction, "select count(*) from tg_written"));
        database.Commit(transaction);
        EXPECT_EQ(renewed, step.renewed ? std::vector<std::string>{Table} : std::vector<std::string>()) << step.name;
        EXPECT_EQ(readByRenewal, step.readsWhole ? held : 0) << step.name;
    }
}

// 2,000 rows inserted into the table, their ids from the first on.
// Runs the check on an embedded first-run database that has the table tg_written.
void OnAFirstRunDatabase(const std::function<void(VIBDatabase&)>& check)
{
    const TempFolder folder;
    const std::string path = (folder.Path() / "первый запуск.fdb").string();
    CreateEmbeddedDatabase(path, "TG_APPLICATION", TG_SQL_DIR);
    VIBDatabase database;
    database.ConnectEmbedded(path.c_str(), "TG_APPLICATION", "", VConnectLogging::Quiet);
    Execute(database, {"create table tg_written (id integer primary key)"});
    check(database);
    database.Disconnect();
}

// The file of the database as the engine names it (of a path with Cyrillic and a space), for another connection.
std::string FileOf(VIBDatabase& database)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    const std::string path =
        WStringToString(QueryFirstValue(boost::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {}), transaction,
                                        "select mon$database_name from mon$database"));
    database.Commit(transaction);
    return path;
}

// Runs the check on an embedded first-run database that has the table tg_written, with another connection to it as
// another program's.
void OnAFirstRunDatabaseWithAnother(const std::function<void(VIBDatabase&, VIBDatabase&)>& check)
{
    OnAFirstRunDatabase(
        [&check](VIBDatabase& database)
        {
            VIBDatabase other;
            other.ConnectEmbedded(FileOf(database).c_str(), "TG_APPLICATION", "", VConnectLogging::Quiet);
            check(database, other);
            other.Disconnect();
        });
}

// The error lines of the capture that tell the statistics not renewed.
std::size_t RefusalsTold(const VLogCapture& log)
{
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    return static_cast<std::size_t>(std::count_if(errors.begin(), errors.end(), [](const std::string& text)
                                                  { return text.starts_with(WStringToString(
                                                        L"Статистика индексов не обновлена")); }));
}

// The debug lines of the capture that start so.
std::size_t DebugLinesStarting(const VLogCapture& log, const std::wstring& start)
{
    const std::vector<std::string> told = log.Texts(LogLevelDebug);
    return static_cast<std::size_t>(std::count_if(told.begin(), told.end(), [&start](const std::string& text)
                                                  { return text.starts_with(WStringToString(start)); }));
}

std::string FillStatement(const char* table, int from)
{
    return "execute block as declare i integer = " + std::to_string(from) + "; begin while (i < " +
           std::to_string(from + 2000) + ") do begin insert into " + table + " (id) values (:i); i = i + 1; end end";
}

// What a renewal asks of the server past the look of a step that wrote nothing (the connection's counters alone),
// for a first fill of two tables and for a second fill of one of them after the first renewal, whose relations are
// known: the relations new to the look, the rows that the statistics saw and the statistics taken anew go in one
// transaction (42 and 24 requests when each went in a transaction of its own); a step that writes a few rows into a
// table not written before asks for nothing past the idle look, as every relation was learnt at the first look (a
// transaction and a query of its relation before).
void RenewInOneTransaction(VIBDatabase& database)
{
    Execute(database, {"create table tg_written_other (id integer primary key)",
                       "create table tg_written_few (id integer primary key)"});
    VWrittenTableStatistics statistics(database);
    const auto requestsOf = [&database, &statistics](const std::vector<std::string>& step)
    {
        if (!step.empty())
            Execute(database, step);
        const std::uint64_t before = database.Requests();
        const std::vector<std::string> renewed = statistics.RenewChanged();
        return std::make_pair(database.Requests() - before, renewed.size());
    };
    const auto fill = FillStatement;
    const auto [idle, none] = requestsOf({});
    EXPECT_EQ(none, 0U);
    const auto [first, two] = requestsOf({fill("tg_written", 0), fill("tg_written_other", 0)});
    EXPECT_EQ(two, 2U);
    EXPECT_LE(first - idle, 33U) << idle << " " << first;
    const auto [second, one] = requestsOf({fill("tg_written", 2000)});
    EXPECT_EQ(one, 1U);
    EXPECT_LE(second - idle, 21U) << idle << " " << second;
    const auto [few, renewedNone] = requestsOf({"insert into tg_written_few (id) values (1)"});
    EXPECT_EQ(renewedNone, 0U);
    EXPECT_EQ(few, idle);
    // Rows too few for the 4,000 that the statistics saw: not due, and the step after, which writes nothing, asks for
    // nothing past the idle look either.
    const auto [some, notDue] = requestsOf({"insert into tg_written (id) select id + 10000 from tg_written rows 1200"});
    EXPECT_EQ(notDue, 0U);
    const auto [after, renewedNoneAfter] = requestsOf({});
    EXPECT_EQ(renewedNoneAfter, 0U);
    EXPECT_EQ(after, idle);
}

// The statements that the server compiles for the renewals of a run that keeps its statements, as an import's steps
// renew them: the first renewal compiles its look and its take, a later one of the same table and one of the other
// table (the statistics of one table looked at and taken as of two) run the texts prepared by the first and compile
// only the count of the table's rows that weighs its change (a renewal compiled its take for each table, and its look
// for each count of tables, before: three and two).
void CompileTheRenewalsOfARunOnce(VIBDatabase& database)
{
    Execute(database, {"create table tg_written_other (id integer primary key)"});
    const VIBKeptStatements kept(database);
    VWrittenTableStatistics statistics(database);
    const auto compilationsOf = [&database, &statistics](const std::vector<std::string>& step, std::size_t renewed)
    {
        Execute(database, step);
        const std::uint64_t before = database.Compilations();
        EXPECT_EQ(statistics.RenewChanged().size(), renewed);
        return database.Compilations() - before;
    };
    const std::uint64_t first =
        compilationsOf({FillStatement("tg_written", 0), FillStatement("tg_written_other", 0)}, 2);
    EXPECT_GE(first, 2U);
    EXPECT_EQ(compilationsOf({FillStatement("tg_written", 2000)}, 1), 1U) << first;
    EXPECT_EQ(compilationsOf({FillStatement("tg_written_other", 2000), FillStatement("tg_written_other", 4000)}, 1),
              1U)
        << first;
}

// Two tables whose statistics saw 2,000 rows each, emptied and their rows collected, filled again as they were in
// an import's uncommitted transaction: told that the tables held no row at its start, the look reads neither whole
// and renews neither, and asks no more of the server for the two than for one of them (the statistics of the tables
// read in one query); a reference in the same test, a table not told so, is read whole to be counted.
void TellTheChangeOfTablesFoundEmpty(VIBDatabase& database)
{
    Execute(database, {"create table tg_written_other (id integer primary key)"});
    {
        VWrittenTableStatistics first(database);
        Execute(database, {FillStatement("tg_written", 0), FillStatement("tg_written_other", 0)});
        ASSERT_EQ(first.RenewChanged().size(), 2U);
    }
    Execute(database, {"delete from tg_written", "delete from tg_written_other"});
    const auto shared = boost::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {});
    std::map<std::string, std::int32_t> relations;
    {
        VIBTransaction reading;
        database.StartTransaction(reading);
        for (const std::string table : {"TG_WRITTEN", "TG_WRITTEN_OTHER"})
        {
            // The read collects the deleted rows.
            EXPECT_EQ(QueryFirstValue(shared, reading, "select count(*) from " + table), L"0");
            relations[table] = std::stoi(QueryFirstValue(
                shared, reading, "select rdb$relation_id from rdb$relations where rdb$relation_name = '" + table + "'"));
        }
        database.Commit(reading);
    }
    struct VLook
    {
        std::uint64_t requests = 0;
        std::vector<std::string> renewed;
        std::map<std::string, std::int64_t> readWhole;
    };
    const auto look = [&](const std::vector<const char*>& filled, std::set<std::string> empty)
    {
        VIBTransaction import;
        database.StartTransaction(import);
        VWrittenTableStatistics statistics(database, &import);
        statistics.NoteEmptyAtStart(std::move(empty));
        for (const char* table : filled)
            database.ExecuteImmediate(import, FillStatement(table, 0).c_str());
        const auto reads = [&]
        {
            const auto counts = database.RelationCounts(isc_info_read_seq_count).second;
            std::map<std::string, std::int64_t> read;
            for (const auto& [table, relation] : relations)
                read[table] = counts.contains(relation) ? counts.at(relation) : 0;
            return read;
        };
        const std::map<std::string, std::int64_t> before = reads();
        const std::uint64_t requests = database.Requests();
        VLook result;
        result.renewed = statistics.RenewChanged();
        result.requests = database.Requests() - requests;
        for (const auto& [table, read] : reads())
            result.readWhole[table] = read - before.at(table);
        database.Rollback(import);
        return result;
    };
    const VLook one = look({"tg_written"}, {"TG_WRITTEN"});
    const VLook two = look({"tg_written", "tg_written_other"}, {"TG_WRITTEN", "TG_WRITTEN_OTHER"});
    const VLook reference = look({"tg_written", "tg_written_other"}, {"TG_WRITTEN"});
    for (const VLook* renewal : {&one, &two, &reference})
        EXPECT_TRUE(renewal->renewed.empty());
    EXPECT_EQ(two.requests, one.requests);
    EXPECT_EQ(two.readWhole, (std::map<std::string, std::int64_t>{{"TG_WRITTEN", 0}, {"TG_WRITTEN_OTHER", 0}}));
    EXPECT_EQ(reference.readWhole.at("TG_WRITTEN"), 0);
    EXPECT_GE(reference.readWhole.at("TG_WRITTEN_OTHER"), 2000);
}

// 2,000 rows from the id given inserted by one block that the server then undoes whole (its last insert meets the
// key of its first).
std::string UndoneFillStatement(const char* table, int from)
{
    return "execute block as declare i integer = " + std::to_string(from) + "; begin while (i < " +
           std::to_string(from + 2000) + ") do begin insert into " + table + " (id) values (:i); i = i + 1; end " +
           "insert into " + table + " (id) values (" + std::to_string(from) + "); end";
}

// Blocks of an import's uncommitted transaction that the server undid, whose inserts the connection's counters
// count still: the look weighs the rows that the tables hold. A table whose statistics saw 2,000 rows, emptied and
// found empty at the start, filled again as it was beside an undone block of 2,000 more, keeps its statistics; a
// table whose statistics saw none, of 10 rows beside an undone block, keeps them too; one of 2,000 rows beside it is
// renewed.
void WeighTheRowsHeldBesideUndoneBlocks(VIBDatabase& database)
{
    Execute(database, {"create table tg_written_other (id integer primary key)"});
    {
        VWrittenTableStatistics first(database);
        Execute(database, {FillStatement("tg_written", 0)});
        ASSERT_EQ(first.RenewChanged(), std::vector<std::string>{Table});
    }
    Execute(database, {"delete from tg_written"});
    EXPECT_EQ(WrittenRows(database), L"0") << "the read collects the deleted rows";
    const std::wstring saw = KeyStatistics(database);
    struct Case
    {
        const char* table;
        std::string held;
        std::vector<std::string> renewed;
    };
    const Case cases[] = {
        {"tg_written", FillStatement("tg_written", 0), {}},
        {"tg_written_other",
         "execute block as declare i integer = 0; begin while (i < 10) do begin insert into tg_written_other (id) "
         "values (:i); i = i + 1; end end",
         {}},
        {"tg_written_other", FillStatement("tg_written_other", 0), {"TG_WRITTEN_OTHER"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.table) + ": " + c.held);
        VIBTransaction import;
        database.StartTransaction(import);
        VWrittenTableStatistics statistics(database, &import);
        statistics.NoteEmptyAtStart({Table});
        database.ExecuteImmediate(import, c.held.c_str());
        EXPECT_ANY_THROW(database.ExecuteImmediate(import, UndoneFillStatement(c.table, 5000).c_str()));
        EXPECT_EQ(statistics.RenewChanged(), c.renewed);
        database.Rollback(import);
    }
    EXPECT_EQ(KeyStatistics(database), saw);
}

// A table made after the first look and filled: its relation, new to the look, is read in a read-only transaction
// and the table found due in it; the statistics are still taken, in a writable one, and are those of its rows.
void RenewATableMadeAfterTheFirstLook(VIBDatabase& database)
{
    VWrittenTableStatistics statistics(database);
    Execute(database, {"drop table tg_written"});
    Execute(database, {"create table tg_written (id integer primary key)"});
    Execute(database, {FillStatement("tg_written", 0)});
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{Table});
    EXPECT_EQ(KeyStatistics(database), L"500");
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// A table renewed, then dropped and made anew under its name by the run and filled with as many rows as before: the
// counts of the new relation are its own, from nothing, so that the look renews it (it was taken for one not written
// since the look, whose counts it matched), and its statistics are those of its rows.
void RenewATableMadeAnewUnderItsName(VIBDatabase& database)
{
    VWrittenTableStatistics statistics(database);
    Execute(database, {FillStatement("tg_written", 0)});
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{Table});
    Execute(database, {"drop table tg_written"});
    Execute(database, {"create table tg_written (id integer primary key)"});
    Execute(database, {FillStatement("tg_written", 0)});
    const VLogCapture log;
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{Table});
    EXPECT_EQ(KeyStatistics(database), L"500");
    EXPECT_EQ(RefusalsTold(log), 0u);
    Execute(database, {FillStatement("tg_written", 2000)});
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{Table}) << "counted from the new relation's start";
    EXPECT_EQ(KeyStatistics(database), L"250");
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// Another program's look that takes the table's statistics and commits after this look has begun its reads (here
// a transaction of the connection's own, begun by the start of the look's first transaction that may write and
// committed before the look goes on): the look sees them and is not refused as an update conflict, the log tells
// no failure and the table's statistics are those of its rows.
void RenewAfterAnotherTookThem(VIBDatabase& database)
{
    Execute(database, {"create trigger tg_written_other_look on transaction start as declare armed integer; "
                       "declare n varchar(63); begin if (rdb$get_context('USER_SESSION', 'TG_OTHER_LOOK') = '1' and "
                       "rdb$get_context('SYSTEM', 'READ_ONLY') = 'FALSE') then begin armed = "
                       "rdb$set_context('USER_SESSION', 'TG_OTHER_LOOK', null); in autonomous "
                       "transaction do for select trim(rdb$index_name) from rdb$indices where rdb$relation_name = "
                       "'TG_WRITTEN' into :n do execute statement 'set statistics index \"' || n || '\"'; end end"});
    VWrittenTableStatistics statistics(database);
    Execute(database, {"execute block as declare i integer = 0; begin while (i < 2000) do begin insert into tg_written "
                       "(id) values (:i); i = i + 1; end end",
                       "execute block as declare armed integer; begin armed = rdb$set_context('USER_SESSION', "
                       "'TG_OTHER_LOOK', '1'); end"});
    const VLogCapture log;
    statistics.RenewChanged();
    EXPECT_FALSE(log.HasStart(L"Статистика индексов не обновлена"));
    EXPECT_EQ(KeyStatistics(database), L"500");
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// A look that fails after it found a table due (a work table of the step, known to the look, dropped before the look
// could count its rows): the look after it, with no write between, renews the table found due.
void RenewAgainAfterAFailedLook(VIBDatabase& database)
{
    Execute(database, {"create table tg_written_work (id integer primary key)"});
    VWrittenTableStatistics statistics(database);
    Execute(database, {"insert into tg_written_work (id) values (-1)"});
    EXPECT_TRUE(statistics.RenewChanged().empty());
    Execute(database, {FillStatement("tg_written", 0), FillStatement("tg_written_work", 0),
                       "delete from tg_written_work where id = -1"});
    Execute(database, {"drop table tg_written_work"});
    {
        const VLogCapture log;
        EXPECT_TRUE(statistics.RenewChanged().empty());
        EXPECT_TRUE(log.HasStart(L"Статистика индексов не обновлена"));
    }
    EXPECT_EQ(KeyStatistics(database), L"0");
    const VLogCapture log;
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{Table});
    EXPECT_FALSE(log.HasStart(L"Статистика индексов не обновлена")) << "the dropped table is not looked at again";
    EXPECT_EQ(KeyStatistics(database), L"500");
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// A look that fails while it weighs a written table (its transaction refused at its start, once) leaves the table
// due: the look after it, with no write between, renews it.
void RenewAgainAfterALookFailedOnTheTable(VIBDatabase& database)
{
    Execute(database, {"create trigger tg_written_refused_look on transaction start as declare armed integer; begin "
                       "if (rdb$get_context('USER_SESSION', 'TG_REFUSE_LOOK') = '1' and "
                       "rdb$get_context('SYSTEM', 'READ_ONLY') = 'FALSE') then begin armed = "
                       "rdb$set_context('USER_SESSION', 'TG_REFUSE_LOOK', null); armed = 1 / 0; end end"});
    VWrittenTableStatistics statistics(database);
    Execute(database, {"insert into tg_written (id) values (-1)"});
    EXPECT_TRUE(statistics.RenewChanged().empty());
    Execute(database, {FillStatement("tg_written", 0), "delete from tg_written where id = -1",
                       "execute block as declare armed integer; begin armed = rdb$set_context('USER_SESSION', "
                       "'TG_REFUSE_LOOK', '1'); end"});
    {
        const VLogCapture log;
        EXPECT_TRUE(statistics.RenewChanged().empty());
        EXPECT_EQ(RefusalsTold(log), 1u);
    }
    EXPECT_EQ(KeyStatistics(database), L"0");
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{Table});
    EXPECT_EQ(KeyStatistics(database), L"500");
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// A writer's fill of the table, looked at in its own transaction before its commit: the look begins no transaction
// beside the writer's but the read-only one that finds, waiting for nothing, whether another program holds the
// statistics (the connection never has more than two open; the server's numbers would also count those of its
// garbage collector), and once the writer commits and the commit is confirmed the statistics see the rows that it
// wrote.
void RenewBeforeTheWritersCommit(VIBDatabase& database)
{
    VWrittenTableStatistics statistics(database);
    VIBTransaction writer;
    database.StartTransaction(writer);
    database.ExecuteImmediate(writer, FillStatement("tg_written", 0).c_str());
    EXPECT_EQ(statistics.RenewChangedBeforeCommit(writer), std::optional<std::vector<std::string>>{{Table}});
    database.Commit(writer);
    EXPECT_TRUE(statistics.ConfirmCommitted());
    EXPECT_TRUE(statistics.RenewChanged().empty()) << "the confirmed look stands for the look after the commit";
    EXPECT_EQ(database.GetPeakOpenTransactions(), 2u);
    EXPECT_EQ(KeyStatistics(database), L"500");
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// The look after the writer's commit renews the table, which holds the writer's rows, and the log tells no failure.
void ExpectRenewedAfterTheCommit(VIBDatabase& database, VWrittenTableStatistics& statistics, const VLogCapture& log)
{
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{Table});
    EXPECT_EQ(RefusalsTold(log), 0u);
    EXPECT_EQ(WrittenRows(database), L"2000");
    EXPECT_EQ(KeyStatistics(database), L"500");
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// Another program takes the table's statistics, of the table still empty, and commits them after the writer's
// snapshot began: the look before the writer's commit, in that older snapshot, is refused as an update conflict, no
// failure of the import's, which the log does not tell as one; the writer's commit keeps its rows, and the look after
// the commit renews the table.
void RenewBeforeTheWritersCommitAfterAnotherTookThem(VIBDatabase& database, VIBDatabase& other)
{
    VWrittenTableStatistics statistics(database);
    VIBTransaction writer;
    database.StartTransaction(writer);
    Execute(other, {"execute block as declare n varchar(63); begin for select trim(rdb$index_name) from rdb$indices "
                    "where rdb$relation_name = 'TG_WRITTEN' into :n do execute statement 'set statistics index \"' "
                    "|| n || '\"'; end"});
    database.ExecuteImmediate(writer, FillStatement("tg_written", 0).c_str());
    const VLogCapture log;
    EXPECT_EQ(statistics.RenewChangedBeforeCommit(writer), std::nullopt);
    database.Commit(writer);
    ExpectRenewedAfterTheCommit(database, statistics, log);
}

// A count of the connection's so far as the server's monitoring tables give it: a column of its record statistics
// (s) or of its page statistics (i).
std::int64_t ConnectionCount(VIBDatabase& database, const std::string& column)
{
    VIBTransaction look;
    database.StartReadOnlyTransaction(look);
    const std::wstring count = QueryFirstValue(
        boost::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {}), look,
        "select " + column +
            " from mon$attachments a join mon$record_stats s on s.mon$stat_id = a.mon$stat_id join mon$io_stats i on "
            "i.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = current_connection");
    database.Commit(look);
    return std::stoll(count);
}

// The lock waits that the connection's transactions met so far.
std::int64_t RecordWaits(VIBDatabase& database)
{
    return ConnectionCount(database, "s.mon$record_waits");
}

// The pages that the connection fetched (from the cache or the disk) in the work.
std::int64_t PagesOf(VIBDatabase& database, const std::function<void()>& work)
{
    const std::int64_t before = ConnectionCount(database, "i.mon$page_fetches");
    work();
    return ConnectionCount(database, "i.mon$page_fetches") - before;
}

// A writer's fill of one of two tables of the same wide keys, renewed before its commit, and the same fill of the
// other renewed after its commit, which takes the statistics of each index of its table once (their rows changed by
// the take and by the commit that computes them) and reads the index's pages once: the renewal before the commit,
// made sure first to meet no statistics that another program holds, changes as many rows and reads about the same
// pages. A renewal first taken where no lock is waited, rolled back, would change each row once more; one that read
// the indexes to be sure would read half as many pages again.
void RenewBeforeTheCommitTakingEachIndexOnce(VIBDatabase& database)
{
    const auto wide = [](const std::string& table)
    {
        return std::vector<std::string>{
            "create table " + table + " (id integer primary key, a varchar(120), b varchar(120))",
            "create index " + table + "_a on " + table + " (a)", "create index " + table + "_b on " + table + " (b)"};
    };
    Execute(database, wide("tg_written_before"));
    Execute(database, wide("tg_written_after"));
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    const std::int32_t indexes =
        std::stoi(QueryFirstValue(boost::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {}), transaction,
                                  "select rdb$relation_id from rdb$relations where rdb$relation_name = 'RDB$INDICES'"));
    database.Commit(transaction);
    // The rows of the indexes' table that the connection changed, and the pages that it fetched, in the work.
    const auto cost = [&database, indexes](const std::function<void()>& work)
    {
        const auto changed = [&database, indexes]
        {
            const auto counts = database.RelationCounts(isc_info_update_count).second;
            const auto found = counts.find(indexes);
            return found == counts.end() ? std::int64_t{0} : found->second;
        };
        const std::int64_t before = changed();
        const std::int64_t pages = PagesOf(database, work);
        return std::make_pair(changed() - before, pages);
    };
    // A fill of the table on the connection, its commit and its renewal before the commit or after it, of which the
    // cost is counted.
    const auto fillAndRenew = [&](const std::string& table, bool beforeCommit)
    {
        VWrittenTableStatistics statistics(database);
        VIBTransaction writer;
        database.StartTransaction(writer);
        // Keys of no common beginning, so that each index holds many pages.
        database.ExecuteImmediate(
            writer, ("execute block as declare i integer = 0; begin while (i < 5000) do begin insert into " + table +
                     " (id, a, b) values (:i, uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()) || "
                     "uuid_to_char(gen_uuid()), uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()) || "
                     "uuid_to_char(gen_uuid())); i = i + 1; end end")
                        .c_str());
        std::optional<std::vector<std::string>> renewed;
        const auto spent = cost(
            [&]
            {
                if (beforeCommit)
                    renewed = statistics.RenewChangedBeforeCommit(writer);
                database.Commit(writer);
                if (beforeCommit)
                    EXPECT_TRUE(statistics.ConfirmCommitted());
                else
                    renewed = statistics.RenewChanged();
            });
        EXPECT_EQ(renewed, std::optional<std::vector<std::string>>{{boost::algorithm::to_upper_copy(table)}});
        return spent;
    };
    const auto [changedBefore, pagesBefore] = fillAndRenew("tg_written_before", true);
    const auto [changedAfter, pagesAfter] = fillAndRenew("tg_written_after", false);
    EXPECT_GE(changedAfter, 3) << "the key and two indexes";
    EXPECT_EQ(changedBefore, changedAfter);
    EXPECT_LT(4 * pagesBefore, 5 * pagesAfter) << pagesBefore << " pages before the commit, " << pagesAfter << " after";
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// The statistics of each index of the table taken anew in another program's transaction, which holds them until it
// ends.
void HoldStatistics(VIBDatabase& other, VIBTransaction& holding, const std::string& table)
{
    other.ExecuteImmediateWithParams(
        holding,
        "execute block (t varchar(63) = ?) as declare n varchar(63); begin for select trim(rdb$index_name) from "
        "rdb$indices where rdb$relation_name = :t into :n do execute statement 'set statistics index \"' || "
        "replace(n, '\"', '\"\"') || '\"'; end",
        {MakeTextParam(StringToWString(table))});
}

// Another program's renewal of the table, uncommitted, while a writer fills it: the look before the writer's commit
// is refused at once, with no lock wait of the connection's, and tells so once in the debug log, the writer commits
// its rows, and once the other program gives its renewal up the look after the commit renews the table; the log
// tells no failure.
void RenewBeforeTheWritersCommitWhileAnotherHoldsThem(VIBDatabase& database, VIBDatabase& other)
{
    VIBTransaction holding;
    other.StartTransaction(holding);
    HoldStatistics(other, holding, Table);
    VWrittenTableStatistics statistics(database);
    VIBTransaction writer;
    database.StartTransaction(writer);
    database.ExecuteImmediate(writer, FillStatement("tg_written", 0).c_str());
    const std::int64_t waits = RecordWaits(database);
    const VLogCapture log;
    EXPECT_EQ(statistics.RenewChangedBeforeCommit(writer), std::nullopt);
    EXPECT_EQ(DebugLinesStarting(log, L"Статистика индексов будет обновлена после фиксации: "), 1u);
    database.Commit(writer);
    EXPECT_FALSE(statistics.ConfirmCommitted());
    EXPECT_EQ(RecordWaits(database), waits);
    other.Rollback(holding);
    ExpectRenewedAfterTheCommit(database, statistics, log);
}

// Another program's renewal of the table, uncommitted, when the look after a writer's commit finds the table due:
// the look waits for no lock (it ends long before the lock wait, with another's renewal still held), takes no
// statistics, tells so once in the debug log and no failure; once the other program gives its renewal up the next
// look renews the table, which counts as renewed once.
void RenewAfterTheCommitWhileAnotherHoldsThem(VIBDatabase& database, VIBDatabase& other)
{
    VWrittenTableStatistics statistics(database);
    Execute(database, {FillStatement("tg_written", 0)});
    VIBTransaction holding;
    other.StartTransaction(holding);
    HoldStatistics(other, holding, Table);
    const VLogCapture log;
    std::promise<std::vector<std::string>> looked;
    std::future<std::vector<std::string>> renewed = looked.get_future();
    VTestThread look([&statistics, &looked] { looked.set_value(statistics.RenewChanged()); });
    const bool ended = renewed.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    other.Rollback(holding);
    look.Join();
    EXPECT_TRUE(ended) << "the look waited for the lock of another program's renewal";
    EXPECT_TRUE(renewed.get().empty());
    EXPECT_EQ(DebugLinesStarting(log, L"Статистика индексов будет обновлена следующим просмотром: "), 1u);
    EXPECT_EQ(KeyStatistics(database), L"0");
    ExpectRenewedAfterTheCommit(database, statistics, log);
    EXPECT_TRUE(statistics.RenewChanged().empty()) << "renewed once";
}

// The lock waits that the connection of the attachment (its id as the server gave it) met so far, as another
// connection sees them while that one waits.
std::int64_t RecordWaitsOf(VIBDatabase& other, const std::string& attachment)
{
    VIBTransaction look;
    other.StartReadOnlyTransaction(look);
    const std::wstring count = QueryFirstValue(
        boost::shared_ptr<VIBDatabase>(&other, [](VIBDatabase*) {}), look,
        "select s.mon$record_waits from mon$attachments a join mon$record_stats s on s.mon$stat_id = a.mon$stat_id "
        "where a.mon$attachment_id = " + attachment);
    other.Commit(look);
    return std::stoll(count);
}

// Another program's renewal of the table, uncommitted, at the import's fixed renewal point: that renewal is no look
// that a later one stands in for, and waits for the other's end rather than being refused at once; whether the other
// program gives its renewal up or commits it, the table is renewed (over the other's, committed).
void RenewWrittenWhileAnotherHoldsThem(VIBDatabase& database, VIBDatabase& other)
{
    VWrittenTableStatistics statistics(database);
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    const std::string attachment = WStringToString(
        QueryFirstValue(boost::shared_ptr<VIBDatabase>(&database, [](VIBDatabase*) {}), transaction,
                        "select current_connection from rdb$database"));
    database.Commit(transaction);
    for (const bool commits : {false, true})
    {
        Execute(database, {"insert into tg_written (id) values (" + std::to_string(commits) + ")"});
        const std::int64_t waits = RecordWaitsOf(other, attachment);
        VIBTransaction holding;
        other.StartTransaction(holding);
        HoldStatistics(other, holding, Table);
        std::promise<std::vector<std::string>> looked;
        std::future<std::vector<std::string>> renewed = looked.get_future();
        VTestThread renewal(
            [&statistics, &looked]
            {
                try
                {
                    looked.set_value(statistics.RenewWritten());
                }
                catch (...)
                {
                    looked.set_exception(std::current_exception());
                }
            });
        bool waited = false;
        WaitFor(
            [&]
            {
                waited = RecordWaitsOf(other, attachment) > waits;
                return waited || renewed.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            },
            std::chrono::seconds(60), std::chrono::milliseconds(20));
        commits ? other.Commit(holding) : other.Rollback(holding);
        renewal.Join();
        EXPECT_TRUE(waited) << "the renewal was refused at once; the other committed: " << commits;
        EXPECT_NO_THROW(EXPECT_EQ(renewed.get(), std::vector<std::string>{Table})) << "the other committed: "
                                                                                    << commits;
    }
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// A run's connection, which keeps its statements, while another program holds statistics uncommitted: those of
// another table refuse no look of the writer's; those of the writer's table refuse the look before one commit, and
// once they are given up the look before the next commit, which runs the kept read again, renews the table.
void RenewBeforeEachCommitOfARunWhileAnotherHoldsSome(VIBDatabase& database, VIBDatabase& other)
{
    Execute(database, {"create table \"другая \"\"таблица\"\"\" (id integer primary key)"});
    database.KeepStatements();
    VWrittenTableStatistics statistics(database);
    const VLogCapture log;
    VIBTransaction holding;
    other.StartTransaction(holding);
    HoldStatistics(other, holding, "другая \"таблица\"");
    const auto fillAndLook = [&](int from)
    {
        VIBTransaction writer;
        database.StartTransaction(writer);
        database.ExecuteImmediate(writer, FillStatement("tg_written", from).c_str());
        const std::optional<std::vector<std::string>> renewed = statistics.RenewChangedBeforeCommit(writer);
        database.Commit(writer);
        EXPECT_EQ(statistics.ConfirmCommitted(), renewed.has_value());
        return renewed;
    };
    EXPECT_EQ(fillAndLook(0), std::optional<std::vector<std::string>>{{Table}}) << "another table held";
    EXPECT_EQ(KeyStatistics(database), L"500");
    // Begun after the renewal's commit, which an older snapshot could not take the statistics over.
    VIBTransaction holdingTheWriters;
    other.StartTransaction(holdingTheWriters);
    HoldStatistics(other, holdingTheWriters, Table);
    EXPECT_EQ(fillAndLook(2000), std::nullopt);
    other.Rollback(holdingTheWriters);
    EXPECT_EQ(fillAndLook(4000), std::optional<std::vector<std::string>>{{Table}});
    other.Rollback(holding);
    EXPECT_EQ(KeyStatistics(database), L"167");
    EXPECT_EQ(RefusalsTold(log), 0u);
    database.EndKeepingStatements();
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

// A look before the writer's commit goes through, then the commit fails (a trigger of the database refuses it) and
// the writer is rolled back with the rows and the statistics it took: with no confirm of the commit the tables are not
// taken for renewed. The table holds what its statistics saw then, and the next look renews nothing (the rows rolled
// back, which the inserts count still, are backed out); filled again, it is renewed.
void RenewAfterTheWritersCommitFailed(VIBDatabase& database)
{
    Execute(database, {"create trigger tg_written_refused on transaction commit as declare i integer; begin if "
                       "(rdb$get_context('USER_TRANSACTION', 'TG_REFUSE') = '1') then i = 1 / 0; end"});
    VWrittenTableStatistics statistics(database);
    VIBTransaction writer;
    database.StartTransaction(writer);
    database.ExecuteImmediate(writer, FillStatement("tg_written", 0).c_str());
    EXPECT_EQ(statistics.RenewChangedBeforeCommit(writer), std::optional<std::vector<std::string>>{{Table}});
    database.ExecuteImmediate(writer, "execute block as declare armed integer; begin armed = "
                                      "rdb$set_context('USER_TRANSACTION', 'TG_REFUSE', '1'); end");
    EXPECT_ANY_THROW(database.Commit(writer));
    database.Rollback(writer);
    Execute(database, {"drop trigger tg_written_refused"});
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{});
    Execute(database, {FillStatement("tg_written", 0)});
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{Table});
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
}

struct VServerUser
{
    std::string name;
    std::string password;
};

class WrittenTableStatistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = VTestDbSettings::FromEnvironment();
        SetServiceAdminAccount({settings.user, settings.password});
        scratch = std::make_unique<VScratchDatabase>("written-statistics");
        Connect(admin, {settings.user, settings.password});
        Execute(admin, {"create table tg_written (id integer primary key)"});
    }

    void TearDown() override
    {
        for (const std::string& user : made)
            try
            {
                Execute(admin, {"drop user " + user});
            }
            catch (...)
            {
                ADD_FAILURE() << "the user " << user << " could not be dropped";
            }
        admin.Disconnect();
        scratch.reset();
    }

    void Connect(VIBDatabase& database, const VServerUser& user)
    {
        database.Connect(settings.server.c_str(), scratch->Path().c_str(), user.name.c_str(), user.password.c_str(),
                         VConnectLogging::Quiet);
    }

    // A user of the server that no other test process uses, dropped at the end.
    VServerUser NewUser()
    {
        std::random_device random;
        std::ostringstream name;
        name << "TG_S" << std::hex << std::uppercase << random();
        const VServerUser user{name.str(), "Ws7"};
        AddDatabaseUser(StringToWString(user.name), StringToWString(user.password));
        made.push_back(user.name);
        return user;
    }

    VTestDbSettings settings;
    std::unique_ptr<VScratchDatabase> scratch;
    VIBDatabase admin;
    std::vector<std::string> made;
};
} // namespace

TEST_F(WrittenTableStatistics, TheApplicationUserInTheAdministratorsRoleRenewsThem)
{
    const VServerUser application = NewUser();
    Execute(admin, {"grant rdb$admin to " + application.name});
    VIBDatabase database;
    Connect(database, application);
    EXPECT_EQ(WriteAndRenew(database), std::vector<std::string>{Table});
    EXPECT_EQ(KeyStatistics(admin), L"500");
    database.Disconnect();
}

TEST_F(WrittenTableStatistics, AnAccountWithoutTheRightToSetThemIsLoggedAndTheImportGoesOn)
{
    const VServerUser plain = NewUser();
    Execute(admin, {"grant all on tg_written to " + plain.name});
    VIBDatabase database;
    Connect(database, plain);
    const VLogCapture log;
    EXPECT_TRUE(WriteAndRenew(database).empty());
    EXPECT_TRUE(log.HasStart(L"Статистика индексов не обновлена")) << "a refusal is never a silent success";
    EXPECT_EQ(KeyStatistics(admin), L"0");
    EXPECT_EQ(database.GetOpenTransactionCount(), 0u);
    database.Disconnect();
}

// The same refusal in a writer's transaction before its commit: the writer's rows are committed, and the refusal is
// told once, by the look after the commit, which meets it too.
TEST_F(WrittenTableStatistics, ARefusalBeforeAWritersCommitKeepsTheWritersRows)
{
    const VServerUser plain = NewUser();
    Execute(admin, {"grant all on tg_written to " + plain.name});
    VIBDatabase database;
    Connect(database, plain);
    VWrittenTableStatistics statistics(database);
    VIBTransaction writer;
    database.StartTransaction(writer);
    database.ExecuteImmediate(writer, FillStatement("tg_written", 0).c_str());
    const VLogCapture log;
    EXPECT_EQ(statistics.RenewChangedBeforeCommit(writer), std::nullopt);
    database.Commit(writer);
    EXPECT_TRUE(statistics.RenewChanged().empty());
    EXPECT_EQ(RefusalsTold(log), 1u);
    database.Disconnect();
    EXPECT_EQ(WrittenRows(admin), L"2000");
    EXPECT_EQ(KeyStatistics(admin), L"0");
}

TEST(WrittenTableStatisticsEmbedded, TheApplicationUserOfItsFirstRunDatabaseRenewsThem)
{
    OnAFirstRunDatabase(
        [](VIBDatabase& database)
        {
            EXPECT_EQ(WriteAndRenew(database), std::vector<std::string>{Table});
            EXPECT_EQ(KeyStatistics(database), L"500");
        });
}

TEST_F(WrittenTableStatistics, TheConnectionsCountsAreTheRowsItWroteAndAnotherConnectionCountsNone)
{
    // More rows than two bytes hold, so that a count read short shows.
    Execute(admin, {"execute block as declare i integer = 0; begin while (i < 70000) do begin insert into tg_written "
                    "(id) values (:i); i = i + 1; end end",
                    "delete from tg_written where id < 5"});
    VIBTransaction transaction;
    admin.StartTransaction(transaction);
    const auto shared = boost::shared_ptr<VIBDatabase>(&admin, [](VIBDatabase*) {});
    const std::int32_t relation = std::stoi(QueryFirstValue(
        shared, transaction, "select rdb$relation_id from rdb$relations where rdb$relation_name = 'TG_WRITTEN'"));
    const std::int64_t connection =
        std::stoll(QueryFirstValue(shared, transaction, "select current_connection from rdb$database"));
    admin.Commit(transaction);

    const auto [inserting, inserts] = admin.RelationCounts(isc_info_insert_count);
    const auto [deleting, deletes] = admin.RelationCounts(isc_info_delete_count);
    EXPECT_EQ(inserting, connection);
    EXPECT_EQ(deleting, connection);
    EXPECT_EQ(inserts.at(relation), 70000);
    EXPECT_EQ(deletes.at(relation), 5);

    VIBDatabase other;
    Connect(other, {settings.user, settings.password});
    const auto [otherConnection, none] = other.RelationCounts(isc_info_insert_count);
    EXPECT_NE(otherConnection, connection);
    EXPECT_FALSE(none.contains(relation));
    other.Disconnect();
}

TEST_F(WrittenTableStatistics, AFirstFillIsRenewedWithoutReadingTheTableAndWritesWithDeletesCountItFirst)
{
    RenewAfterEachStep(admin);
}

TEST_F(WrittenTableStatistics, ATableFoundEmptyAtTheStartIsNotReadWholeAndTheLookReadsAllStatisticsAtOnce)
{
    TellTheChangeOfTablesFoundEmpty(admin);
}

TEST(WrittenTableStatisticsEmbedded, ATableFoundEmptyAtTheStartIsNotReadWholeAndTheLookReadsAllStatisticsAtOnce)
{
    OnAFirstRunDatabase(TellTheChangeOfTablesFoundEmpty);
}

TEST_F(WrittenTableStatistics, TheRowsHeldBesideBlocksTheServerUndidDecideARenewalNotTheirInserts)
{
    WeighTheRowsHeldBesideUndoneBlocks(admin);
}

TEST(WrittenTableStatisticsEmbedded, TheRowsHeldBesideBlocksTheServerUndidDecideARenewalNotTheirInserts)
{
    OnAFirstRunDatabase(WeighTheRowsHeldBesideUndoneBlocks);
}

TEST_F(WrittenTableStatistics, ARenewalReadsAndTakesTheStatisticsInOneTransaction)
{
    RenewInOneTransaction(admin);
}

TEST(WrittenTableStatisticsEmbedded, ARenewalReadsAndTakesTheStatisticsInOneTransaction)
{
    OnAFirstRunDatabase(RenewInOneTransaction);
}

TEST_F(WrittenTableStatistics, TheRenewalsOfARunCompileTheirStatementsOnce)
{
    CompileTheRenewalsOfARunOnce(admin);
}

TEST(WrittenTableStatisticsEmbedded, TheRenewalsOfARunCompileTheirStatementsOnce)
{
    OnAFirstRunDatabase(CompileTheRenewalsOfARunOnce);
}

TEST_F(WrittenTableStatistics, ATableMadeAnewUnderItsNameIsRenewedOnItsOwnCounts)
{
    RenewATableMadeAnewUnderItsName(admin);
}

TEST(WrittenTableStatisticsEmbedded, ATableMadeAnewUnderItsNameIsRenewedOnItsOwnCounts)
{
    OnAFirstRunDatabase(RenewATableMadeAnewUnderItsName);
}

TEST_F(WrittenTableStatistics, AnotherProgramsRenewalCommittedDuringTheLookDoesNotFailIt)
{
    RenewAfterAnotherTookThem(admin);
}

TEST(WrittenTableStatisticsEmbedded, AnotherProgramsRenewalCommittedDuringTheLookDoesNotFailIt)
{
    OnAFirstRunDatabase(RenewAfterAnotherTookThem);
}

TEST_F(WrittenTableStatistics, ATableFoundDueIsRenewedByTheLookAfterOneThatFailed)
{
    RenewAgainAfterAFailedLook(admin);
}

TEST(WrittenTableStatisticsEmbedded, ATableFoundDueIsRenewedByTheLookAfterOneThatFailed)
{
    OnAFirstRunDatabase(RenewAgainAfterAFailedLook);
}

TEST_F(WrittenTableStatistics, ATableWhoseWeighingFailedIsRenewedByTheNextLook)
{
    RenewAgainAfterALookFailedOnTheTable(admin);
}

TEST(WrittenTableStatisticsEmbedded, ATableWhoseWeighingFailedIsRenewedByTheNextLook)
{
    OnAFirstRunDatabase(RenewAgainAfterALookFailedOnTheTable);
}

TEST(WrittenTableStatisticsEmbedded, AFirstFillIsRenewedWithoutReadingTheTableAndWritesWithDeletesCountItFirst)
{
    OnAFirstRunDatabase(RenewAfterEachStep);
}

TEST_F(WrittenTableStatistics, ATableMadeAfterTheFirstLookIsRenewedOnceItsRelationIsReadReadOnly)
{
    RenewATableMadeAfterTheFirstLook(admin);
}

TEST(WrittenTableStatisticsEmbedded, ATableMadeAfterTheFirstLookIsRenewedOnceItsRelationIsReadReadOnly)
{
    OnAFirstRunDatabase(RenewATableMadeAfterTheFirstLook);
}

TEST_F(WrittenTableStatistics, ALookBeforeAWritersCommitGoesInTheWritersTransaction)
{
    RenewBeforeTheWritersCommit(admin);
}

TEST(WrittenTableStatisticsEmbedded, ALookBeforeAWritersCommitGoesInTheWritersTransaction)
{
    OnAFirstRunDatabase(RenewBeforeTheWritersCommit);
}

TEST_F(WrittenTableStatistics, AnotherProgramsRenewalInTheWritersSnapshotIsNoFailureAndRenewedAfterItsCommit)
{
    VIBDatabase other;
    Connect(other, {settings.user, settings.password});
    RenewBeforeTheWritersCommitAfterAnotherTookThem(admin, other);
    other.Disconnect();
}

TEST(WrittenTableStatisticsEmbedded, AnotherProgramsRenewalInTheWritersSnapshotIsNoFailureAndRenewedAfterItsCommit)
{
    OnAFirstRunDatabaseWithAnother(RenewBeforeTheWritersCommitAfterAnotherTookThem);
}

TEST_F(WrittenTableStatistics, ALookBeforeAWritersCommitWaitsForNoLockAnotherProgramHolds)
{
    VIBDatabase other;
    Connect(other, {settings.user, settings.password});
    RenewBeforeTheWritersCommitWhileAnotherHoldsThem(admin, other);
    other.Disconnect();
}

TEST(WrittenTableStatisticsEmbedded, ALookBeforeAWritersCommitWaitsForNoLockAnotherProgramHolds)
{
    OnAFirstRunDatabaseWithAnother(RenewBeforeTheWritersCommitWhileAnotherHoldsThem);
}

TEST_F(WrittenTableStatistics, ALookAfterACommitWaitsForNoLockAnotherProgramHoldsAndTheNextRenewsTheTable)
{
    VIBDatabase other;
    Connect(other, {settings.user, settings.password});
    RenewAfterTheCommitWhileAnotherHoldsThem(admin, other);
    other.Disconnect();
}

TEST(WrittenTableStatisticsEmbedded, ALookAfterACommitWaitsForNoLockAnotherProgramHoldsAndTheNextRenewsTheTable)
{
    OnAFirstRunDatabaseWithAnother(RenewAfterTheCommitWhileAnotherHoldsThem);
}

TEST_F(WrittenTableStatistics, TheFixedRenewalWaitsForAnotherProgramsRenewalAndTakesTheTable)
{
    VIBDatabase other;
    Connect(other, {settings.user, settings.password});
    RenewWrittenWhileAnotherHoldsThem(admin, other);
    other.Disconnect();
}

TEST(WrittenTableStatisticsEmbedded, TheFixedRenewalWaitsForAnotherProgramsRenewalAndTakesTheTable)
{
    OnAFirstRunDatabaseWithAnother(RenewWrittenWhileAnotherHoldsThem);
}

TEST_F(WrittenTableStatistics, ALookBeforeEachCommitOfARunIsRefusedOnlyWhileAnotherHoldsItsTable)
{
    VIBDatabase other;
    Connect(other, {settings.user, settings.password});
    RenewBeforeEachCommitOfARunWhileAnotherHoldsSome(admin, other);
    other.Disconnect();
}

TEST(WrittenTableStatisticsEmbedded, ALookBeforeEachCommitOfARunIsRefusedOnlyWhileAnotherHoldsItsTable)
{
    OnAFirstRunDatabaseWithAnother(RenewBeforeEachCommitOfARunWhileAnotherHoldsSome);
}

TEST_F(WrittenTableStatistics, ALookBeforeAWritersCommitTakesEachIndexOnce)
{
    RenewBeforeTheCommitTakingEachIndexOnce(admin);
}

TEST(WrittenTableStatisticsEmbedded, ALookBeforeAWritersCommitTakesEachIndexOnce)
{
    OnAFirstRunDatabase(RenewBeforeTheCommitTakingEachIndexOnce);
}

TEST_F(WrittenTableStatistics, TheTablesOfALookBeforeAFailedCommitAreRenewedAgain)
{
    RenewAfterTheWritersCommitFailed(admin);
}

TEST(WrittenTableStatisticsEmbedded, TheTablesOfALookBeforeAFailedCommitAreRenewedAgain)
{
    OnAFirstRunDatabase(RenewAfterTheWritersCommitFailed);
}
