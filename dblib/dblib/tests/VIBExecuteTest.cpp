/*
 * Runs statements against a scratch connection and checks what comes back: rows and their types,
 * error texts and codes, the trace lines, the requests spent, and the mark that a statement leaves
 * on its transaction. The first tests share one fixture, whose open transaction carries the
 * statements, so a test sees its own uncommitted rows and must commit before another transaction
 * can. A result handler is filled by SetColumns and then by AddRow, and is read after the call.
 * The read-only run is checked against both the fixture's writable transaction and a read-only
 * one. The last tests repeat on a server and an embedded connection, with a second connection for
 * the lock conflicts.
 */
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "dblib/dblib/tests/VLockedRow.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBSqlda.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
class DirectExecution : public DbTransactionTest
{
protected:
    // The duplicate-code tests expect a Russian sentence about the road code in the error, which
    // the failing insert does not contain, so the table and its named constraint belong together
    // with those tests.
    void CreateTables() override
    {
        Run({"recreate table t (id integer, name varchar(20), note varchar(20), amount numeric(9,2), "
             "memo blob sub_type text, raw blob sub_type binary)",
             "recreate table road (code integer, constraint unq_road_code unique (code))"});
    }

    // Runs in the fixture's transaction, so it also sees changes not committed yet. The rows are
    // returned in the handler itself and can be read after later statements.
    VIBDataHandlerParameter Query(const char* sql)
    {
        VIBDataHandlerParameter result;
        db->ExecuteQuery(transaction, sql, result);
        return result;
    }
    // Takes the results of queries that are expected to throw; its content is not looked at.
    VIBDataHandlerParameter handlerSink;
};

// A statement of exactly the given length: a select padded with blanks.
std::string PaddedSelect(size_t length)
{
    std::string sql = "select 1 from rdb$database";
    // The select itself is 26 characters, so a smaller length would cut the statement short
    // instead of padding it. For 65536 the server gets 65510 trailing blanks.
    sql.resize(length, ' ');
    return sql;
}

// Notes how often a query announced its columns and how many entries the announced area had room
// for, then lets the base class store them, so that rows and names can still be checked.
class CountingHandler : public VIBDataHandlerParameter
{
public:
    void SetColumns(XSQLDA* area) override
    {
        ++columnCalls;
        // sqln is the number of entries allocated, not sqld, the number of columns described; only
        // the former shows whether the area was made anew for a wide query.
        allocated = area->sqln;
        VIBDataHandlerParameter::SetColumns(area);
    }
    int columnCalls = 0;
    short allocated = 0;
};
} // namespace

TEST_F(DirectExecution, TextsUpTo65536BytesReachTheServer)
{
    // The limit is inclusive: 65536 bytes pass, and one byte more is refused by the plain and by
    // the query form alike.
    EXPECT_NO_THROW(db->ExecuteSql(transaction, PaddedSelect(65536).c_str()));
    const std::string tooLong = PaddedSelect(65537);
    EXPECT_THROW(db->ExecuteSql(transaction, tooLong.c_str()), std::runtime_error);
    EXPECT_THROW(db->ExecuteQuery(transaction, tooLong.c_str(), handlerSink), std::runtime_error);
}

// The rows of a query cost the requests that the client sends for them, a batch of rows at a time, not one a row:
// forty rows as many as one, a thousand a few more, as many as the client's batches of them.
TEST_F(DirectExecution, TheRowsOfAQueryCostTheRequestsOfTheirBatchesNotOneARow)
{
    // The count covers the whole run of the query, prepare and close included, so a single figure
    // means little; the checks below compare it with the figure for one row.
    const auto requestsOf = [&](int rows)
    {
        const std::string sql =
            "select first " + std::to_string(rows) + " a.rdb$type from rdb$types a cross join rdb$types b";
        const std::uint64_t before = db->Requests();
        // Also proves that the cross join is large enough to give the rows asked for; a shorter
        // result would make the request counts meaningless.
        EXPECT_EQ(Query(sql.c_str()).GetRowCount(), static_cast<std::size_t>(rows));
        return static_cast<std::int64_t>(db->Requests() - before);
    };
    const std::int64_t one = requestsOf(1);
    // Equality holds only while forty rows fit in the first batch.
    EXPECT_EQ(requestsOf(40), one);
    const std::int64_t thousand = requestsOf(1000);
    EXPECT_GT(thousand, one);
    // The division drops the remainder, so the bound allows one further request for each full
    // batch within the thousand rows and none for a last partial one.
    EXPECT_LE(thousand, one + 1000 / static_cast<std::int64_t>(VIBDatabase::RowsAFetchRequest));
}

// A query of wide rows costs the requests of the client's batches, which hold about 128 KiB of rows as their columns
// are declared, whatever the values: the round trips past the first row that the client made for each case, counted
// with strace on the suite's server, are the least that the rows may cost.
TEST_F(DirectExecution, TheRowsOfAQueryCostTheRequestsOfBatchesOfTheirDeclaredLength)
{
    // In the first case 3000 rows of about 1000 declared bytes make some 3,000,000 bytes, which at
    // 131072 bytes a batch is about 23 round trips.
    struct Case
    {
        const char* column;
        int rows;
        std::int64_t roundTrips;
    };
    for (const Case& c :
         {Case{"varchar(1000) character set octets", 3000, 23}, Case{"varchar(8000) character set octets", 400, 23},
          Case{"char(2000) character set octets", 3000, 45}, Case{"varchar(32000) character set octets", 200, 18}})
    {
        const auto requestsOf = [&](int rows)
        {
            // The value cast is a small number, so a varchar row holds a few bytes while its
            // column is declared wide. Batches sized by the actual values would need far fewer
            // requests than the cases list.
            const std::string sql = "select first " + std::to_string(rows) + " cast(a.rdb$type as " + c.column +
                                    ") from rdb$types a cross join rdb$types b";
            const std::uint64_t before = db->Requests();
            EXPECT_EQ(Query(sql.c_str()).GetRowCount(), static_cast<std::size_t>(rows)) << c.column;
            return static_cast<std::int64_t>(db->Requests() - before);
        };
        // Subtracting the one-row run removes what a query costs regardless of its rows and leaves
        // the fetches past the first.
        const std::int64_t past = requestsOf(c.rows) - requestsOf(1);
        EXPECT_GE(past, c.roundTrips) << c.column << " " << c.rows;
        // Half as many again are tolerated, rounded down: 23 round trips allow 34 requests, 45
        // allow 67, and 18 allow 27.
        EXPECT_LE(past, c.roundTrips * 3 / 2) << c.column << " " << c.rows;
    }
}

TEST_F(DirectExecution, MissingTransactionIsRefusedWithTheStatement)
{
    // Never started, so its handle is still zero; that is the 0x0 in the trace text checked below.
    VIBTransaction none;
    VLogCapture log;
    try
    {
        db->ExecuteImmediate(none, "delete from t");
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WStringToString(error.what()), "Нет активной транзакции.");
        // The refused statement itself is carried in the details, so a reader of the error knows
        // which call lacked its transaction.
        EXPECT_EQ(WStringToString(error.GetDetails()), "delete from t");
    }
    const auto trace = log.Texts(100);
    // One statement gives two trace entries, its text and then its time. The assertion stops the
    // test before the index below could run past the end.
    ASSERT_EQ(trace.size(), 2u) << "refused statements are timed too";
    EXPECT_EQ(trace[0], "delete from t [0x0]");
}

TEST_F(DirectExecution, ExecuteSqlRunsNoSelectAndQueryRunsUpdatesWithoutTheHandler)
{
    db->ExecuteSql(transaction, "select id from t");
    // Must be checked before the insert, since the mark is not reset between the two calls and
    // would then say nothing about the select.
    EXPECT_FALSE(transaction.executed);
    db->ExecuteSql(transaction, "insert into t (id, name) values (1, 'один')");
    EXPECT_TRUE(transaction.executed);

    CountingHandler handler;
    db->ExecuteQuery(transaction, "update t set note = 'x'", handler);
    // An update has no result columns, so the handler is not told of any; the select on the next
    // line shows that the update ran all the same.
    EXPECT_EQ(handler.columnCalls, 0);
    EXPECT_EQ(Query("select note from t").GetField(0, 0).GetText(std::locale::classic()), L"x");
}

TEST_F(DirectExecution, EmptyResultHasColumnNamesAndNoRows)
{
    CountingHandler handler;
    db->ExecuteQuery(transaction, "select id as Ident, name from t", handler);
    // The columns are announced once even though no row follows, which is why an empty result can
    // still answer questions about its columns.
    EXPECT_EQ(handler.columnCalls, 1);
    EXPECT_EQ(handler.GetRowCount(), 0u);
    EXPECT_EQ(handler.GetColumnCount(), 2u);
    // The server folds the unquoted alias to capitals, while the next check asks for a column in
    // small letters: names are found whatever their case.
    EXPECT_TRUE(handler.HasColumn(L"IDENT"));
    EXPECT_TRUE(handler.HasColumn(L"name"));
    EXPECT_FALSE(handler.HasColumn(L"note"));
}

TEST_F(DirectExecution, WideQueriesDescribeAgainWithOneEntryPerColumn)
{
    CountingHandler handler;
    db->ExecuteQuery(transaction, "select 1,2,3,4,5,6,7,8,9,10,11,12 from rdb$database", handler);
    // The handler has to see an area with room for all twelve columns; a smaller one would leave
    // the last columns undescribed.
    EXPECT_EQ(handler.allocated, 12);
    ASSERT_EQ(handler.GetRowCount(), 1u);
    // Rows and columns count from zero, so column 11 holds the twelfth value, and row 1 and column
    // 12 are the first positions outside the result.
    EXPECT_EQ(handler.GetField(0, 11).GetInt(), 12);
    EXPECT_THROW(handler.GetField(1, 0), std::out_of_range);
    EXPECT_THROW(handler.GetField(0, 12), std::out_of_range);
}

TEST_F(DirectExecution, RowsCarryTypedValuesAndTexts)
{
    db->ExecuteImmediate(transaction, "insert into t (id, name, note, amount, memo) values "
                                      "(7, 'Путь', null, 123.45, 'заметка')");
    const auto result = Query("select id, name, note, amount, memo, raw from t");
    ASSERT_EQ(result.GetRowCount(), 1u);
    const auto& name = result.GetField(0, L"NAME");
    // The lowest bit of the type only says that the column may be null and is masked off. A
    // varchar arrives as plain text, and so does the text BLOB further down.
    EXPECT_EQ(name.GetType() & ~1, SQL_TEXT);
    EXPECT_FALSE(name.IsNull());
    EXPECT_EQ(name.GetText(std::locale::classic()), L"Путь");
    EXPECT_TRUE(result.GetField(0, L"note").IsNull());
    // A null reads as an empty text, so IsNull is what tells it apart from a stored empty string.
    EXPECT_EQ(result.GetField(0, L"note").GetText(std::locale::classic()), L"");
    // A numeric(9,2) is kept as a whole number with a scale: 12345 with scale -2 has to come out
    // as 123.45, both as a number and as a text.
    EXPECT_DOUBLE_EQ(result.GetField(0, L"amount").GetDouble(), 123.45);
    EXPECT_EQ(result.GetField(0, L"amount").GetText(std::locale::classic()), L"123.45");
    const auto& memo = result.GetField(0, L"memo");
    EXPECT_EQ(memo.GetType() & ~1, SQL_TEXT);
    EXPECT_EQ(memo.GetName(), L"MEMO");
    EXPECT_EQ(memo.GetText(std::locale::classic()), L"заметка");
    EXPECT_TRUE(result.GetField(0, L"raw").IsNull());
    try
    {
        // An unknown name raises the layer's own exception with that name in the details, unlike a
        // position out of range, which raises std::out_of_range.
        result.GetField(0, L"missing");
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WStringToString(error.what()), "Не удалось получить значение поля.");
        EXPECT_EQ(error.GetDetails(), L"missing");
    }
}

TEST_F(DirectExecution, LongTextBlobIsReadInPieces)
{
    // Every position holds its own letter, so a piece out of place or repeated shows.
    std::string text;
    // The letters repeat every 26 places, and 80 is no multiple of 26, so the three pieces start
    // with different letters: a at 0, c at 80 and e at 160.
    for (size_t i = 0; i < 200; ++i)
        text += static_cast<char>('a' + i % 26);
    db->ExecuteImmediate(transaction,
                         ("insert into t (id, memo, raw) values (1, '" + text + "', '" + text + "')").c_str());
    const auto result = Query("select memo, raw from t");
    EXPECT_EQ(WStringToString(result.GetField(0, 0).GetText(std::locale::classic())), text);

    // The binary BLOB is not turned into text: its field holds the BLOB's id, which is copied out
    // here and opened again in the same transaction.
    ISC_QUAD id{};
    std::memcpy(&id, result.GetField(0, 1).Entry().sqldata, sizeof(id));
    std::vector<std::string> pieces;
    // Each piece is copied within the callback, so the test does not rely on the reader's buffer
    // outliving the call.
    ReadTextBlobPieces(*db, transaction, id,
                       [&pieces](const char* bytes, size_t count) { pieces.emplace_back(bytes, count); });
    // 200 bytes come as 80, 80 and the remaining 40; the last piece must have its true length and
    // not that of a full buffer.
    EXPECT_EQ(pieces, (std::vector<std::string>{text.substr(0, 80), text.substr(80, 80), text.substr(160)}));
}

TEST_F(DirectExecution, TextBlobThatCannotBeOpenedIsAnError)
{
    // A text BLOB column whose id names no BLOB of the database.
    VIBSqlda area(1);
    // The area is filled by hand as a described row would be: one column used of the one
    // allocated.
    area->sqld = 1;
    ISC_QUAD id{0x7FFF, 0x7FFFFFF0};
    short indicator = 0;
    XSQLVAR& column = area->sqlvar[0];
    // The added 1 makes the column nullable, so the indicator is consulted; its zero says the
    // value is not null, and without that the BLOB would not need to be opened.
    column.sqltype = SQL_BLOB + 1;
    column.sqlsubtype = 1;
    column.sqllen = sizeof(id);
    column.sqldata = reinterpret_cast<char*>(&id);
    column.sqlind = &indicator;
    VIBDataHandlerParameter rows;
    // As a query stores its connection before the rows.
    rows.database = &*db;
    // The columns have to be known before a row is added, the order in which a query drives its
    // handler.
    rows.SetColumns(area.Get());
    EXPECT_THROW(rows.AddRow(area.Get(), db->Handle(), transaction), VIBException);
    // The failure must not leave a half-filled row behind.
    EXPECT_EQ(rows.GetRowCount(), 0u);
}

TEST_F(DirectExecution, NullTextBlobReadsAsNullAlsoAfterAFilledOne)
{
    db->ExecuteImmediate(transaction, "insert into t (id, memo) values (1, 'заметка')");
    db->ExecuteImmediate(transaction, "insert into t (id, memo) values (2, null)");
    // The order matters: the filled row comes first, so a text left over from it would show up in
    // the null row after it.
    const auto result = Query("select memo from t order by id");
    ASSERT_EQ(result.GetRowCount(), 2u);
    EXPECT_EQ(result.GetField(0, 0).GetText(std::locale::classic()), L"заметка");
    EXPECT_TRUE(result.GetField(1, 0).IsNull());
    EXPECT_EQ(result.GetField(1, 0).GetText(std::locale::classic()), L"");
}

TEST_F(DirectExecution, ParametersAreCopiedIntoTheStatement)
{
    std::vector<VIBField> params(2);
    const ISC_LONG id = 5;
    params[0].Assign(SQL_LONG, &id, 0);
    // The length is given as zero, yet the whole text is bound, as the read of the name below
    // confirms.
    params[1].Assign(SQL_TEXT, "abc", 0);
    db->ExecuteSqlWithParams(transaction, "insert into t (id, name) values (?, ?)", params);
    EXPECT_TRUE(transaction.executed);
    // The same fields are bound a second time by the other form, so two rows with id 5 are
    // expected below; binding must leave the caller's fields usable.
    db->ExecuteImmediateWithParams(transaction, "insert into t (id, name) values (?, ?)", params);

    VIBDataHandlerParameter result;
    db->QueryWithParams(transaction, "select count(*), max(name) from t where id = ?",
                        std::vector<VIBField>(params.begin(), params.begin() + 1), result);
    ASSERT_EQ(result.GetRowCount(), 1u);
    EXPECT_EQ(result.GetField(0, 0).GetInt(), 2);
    EXPECT_EQ(result.GetField(0, 1).GetText(std::locale::classic()), L"abc");

    try
    {
        // Two placeholders with a single value: the call has to be refused rather than run with
        // one value unset.
        db->ExecuteSqlWithParams(transaction, "insert into t (id, name) values (?, ?)",
                                 std::vector<VIBField>(params.begin(), params.begin() + 1));
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WStringToString(error.what()), "Не выделена память под результаты запроса.");
    }
}

TEST_F(DirectExecution, TextParametersMatchStoredTextsInTheirCharacterSet)
{
    db->ExecuteImmediate(transaction, "insert into t (id, name) values (1, 'Парк А')");
    db->ExecuteImmediate(transaction, "insert into t (id, name) values (2, '')");
    db->ExecuteImmediate(transaction, "insert into t (id, name) values (3, 'парк а')");
    struct Case
    {
        std::wstring text;
        std::int64_t id;
    };
    // The first and third texts differ only in case and must find different rows; the empty text
    // finds the row with an empty name; the last is only the beginning of a stored name and finds
    // none, which coalesce turns into 0.
    for (const Case& c : std::vector<Case>{{L"Парк А", 1}, {L"", 2}, {L"парк а", 3}, {L"Парк", 0}})
    {
        SCOPED_TRACE(WStringToString(c.text));
        VIBDataHandlerParameter result;
        // The text is bound twice, once to be compared and once to be returned. The aggregate
        // gives exactly one row even when no name matches, so the returned text can be checked in
        // each case.
        db->QueryWithParams(transaction, "select coalesce(max(id), 0), cast(? as varchar(20)) from t where name = ?",
                            {MakeTextParam(c.text), MakeTextParam(c.text)}, result);
        ASSERT_EQ(result.GetRowCount(), 1u);
        EXPECT_EQ(result.GetField(0, 0).GetInt(), c.id);
        EXPECT_EQ(result.GetField(0, 1).GetText(std::locale::classic()), c.text) << "read back as it was bound";
    }
}

TEST_F(DirectExecution, ServerErrorsCarryTheConstraintMessage)
{
    db->ExecuteImmediate(transaction, "insert into road (code) values (1)");
    try
    {
        db->ExecuteImmediate(transaction, "insert into road (code) values (1)");
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WStringToString(error.what()), "Не удалось выполнить запрос.");
        EXPECT_TRUE(Contains(WStringToString(error.GetDetails()), "Код дороги должен быть уникальным"))
            << WStringToString(error.GetDetails());
    }
    EXPECT_THROW(db->ExecuteQuery(transaction, "select nothing from nowhere", handlerSink), std::runtime_error);
}

TEST_F(DirectExecution, ErrorsCarryTheServersCodesBesideTheText)
{
    db->ExecuteImmediate(transaction, "insert into road (code) values (1)");
    db->ExecuteImmediate(transaction, "insert into t (id, name) values (1, 'first')");
    // The row of t must be committed, or the rival transaction further down would not see it and
    // its update would change nothing instead of conflicting.
    db->Commit(transaction);
    db->StartTransaction(transaction);

    // A broken unique key, raised by both direct forms.
    const std::function<void()> duplicates[] = {
        [&] { db->ExecuteImmediate(transaction, "insert into road (code) values (1)"); },
        [&] { db->ExecuteSql(transaction, "insert into road (code) values (1)"); }};
    // Both forms run in one transaction, so the second also shows that a failed statement leaves
    // the transaction usable.
    for (const auto& duplicate : duplicates)
    {
        try
        {
            duplicate();
            ADD_FAILURE() << "no error";
        }
        catch (const VIBException& error)
        {
            EXPECT_EQ(error.GetCode(), isc_unique_key_violation);
            EXPECT_EQ(error.GetSqlCode(), -803);
            EXPECT_FALSE(error.HasCode(isc_update_conflict));
            EXPECT_TRUE(Contains(WStringToString(error.GetText()), "Код дороги должен быть уникальным"))
                << WStringToString(error.GetText());
        }
    }

    // Two transactions update one row; the second does not wait and is refused at once, the first named as the
    // holder.
    db->ExecuteSql(transaction, "update t set name = 'held' where id = 1");
    // Remembers the number of the transaction that holds the row, to be compared with the one the
    // error names.
    VIBDataHandlerParameter holder;
    db->ExecuteQuery(transaction, "select current_transaction from rdb$database", holder);
    // Without the nowait item the rival would wait for a transaction that this same thread has to
    // end, and the test would hang.
    const char parameters[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_nowait};
    VIBTransaction rival;
    VIBStatusVector status{};
    // Started straight through the client with its own parameters, and therefore also ended
    // through the client at the end of the test.
    isc_start_transaction(status, &rival.handle, 1, db->Handle(), sizeof(parameters), parameters);
    ASSERT_FALSE(StatusFailed(status)) << StatusVectorToText(status);
    try
    {
        db->ExecuteSql(rival, "update t set name = 'rival' where id = 1");
        ADD_FAILURE() << "no conflict";
    }
    catch (const VIBException& error)
    {
        // The server reports a row held by another transaction as a deadlock caused by an update conflict.
        EXPECT_EQ(error.GetCode(), isc_deadlock) << error.std::runtime_error::what();
        // HasCode looks past the leading code: GetCode gives the deadlock, while the update
        // conflict is found behind it in the same error.
        EXPECT_TRUE(error.HasCode(isc_update_conflict)) << error.std::runtime_error::what();
        EXPECT_EQ(error.GetSqlCode(), -913);
        EXPECT_FALSE(error.HasCode(isc_unique_key_violation));
        EXPECT_EQ(error.GetConcurrentTransaction(), holder.GetField(0, 0).GetInt());
        // The handlers written for runtime errors of the layer still see their text.
        const std::runtime_error& runtime = error;
        EXPECT_TRUE(Contains(runtime.what(), "VIBExecute.cpp:")) << runtime.what();
    }
    // Reached after the caught conflict too, so the rival is not left open when the fixture cleans
    // up.
    isc_rollback_transaction(status, &rival.handle);
}

TEST_F(DirectExecution, TimedStatementsGoToTheTraceWithoutPasswords)
{
    VLogCapture log;
    db->ExecuteSql(transaction, "select 1 from rdb$database");
    try
    {
        db->ExecuteImmediate(transaction, "create user nobody_here password 'Secret1'");
    }
    catch (const VException&)
    {
        // Whether the server takes it does not matter: the text is traced either way.
    }
    const auto trace = log.Texts(100);
    // Two statements with two entries each: the text and the time of the select, then those of the
    // create user.
    ASSERT_GE(trace.size(), 4u);
    // A search that may only match at position 0 is a test of how the text begins; the handle
    // after the 0x differs from run to run and is left out.
    EXPECT_EQ(trace[0].rfind("select 1 from rdb$database [0x", 0), 0u) << trace[0];
    EXPECT_EQ(trace[1].rfind("[", 0), 0u);
    EXPECT_TRUE(Contains(trace[1], " sec.]"));
    for (const auto& line : log.Lines())
        EXPECT_FALSE(Contains(line, "Secret1")) << line;
    // Entry 2 is the text of the second statement, where the password is replaced by asterisks
    // while the rest stays readable.
    EXPECT_TRUE(Contains(trace[2], "password '***'")) << trace[2];
}

namespace
{
// The committed rows of t as "id:name" texts, read in a transaction of their own.
std::vector<std::string> CommittedRows(VIBDatabase& database)
{
    VIBTransaction check;
    database.StartTransaction(check);
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(check, "select id, name from t order by id", rows);
    // The handler holds the values itself, so the rows are read after their transaction has ended.
    database.Rollback(check);
    std::vector<std::string> texts;
    for (size_t i = 0; i < rows.GetRowCount(); ++i)
        texts.push_back(std::to_string(rows.GetField(i, 0).GetInt()) + ":" +
                        WStringToString(rows.GetField(i, 1).GetText(std::locale::classic())));
    return texts;
}
} // namespace

TEST_F(DirectExecution, SelectReadOnlyRefusesEveryStatementThatWouldChangeData)
{
    Run({"insert into t (id, name) values (1, 'один')"});
    const std::string selectOnly = "Разрешены только запросы на выборку данных (SELECT).";
    struct Case
    {
        const char* sql;
        // Refused after the prepare by the statement's type; the others fail at the server.
        bool notSelect;
    };
    const Case cases[] = {
        {"update t set name = 'x'", true},
        {"delete from t", true},
        {"insert into t (id, name) values (2, 'два')", true},
        {"execute block as begin delete from t; end", true},
        // Two statements do not prepare.
        {"select 1 from rdb$database; delete from t", false},
        // A selectable block and a locking select are queries by their type: the read-only transaction stops them.
        {"execute block returns (x integer) as begin delete from t; x = 1; suspend; end", false},
        {"select id from t with lock", false},
        {"select id from t where id = 1 for update with lock", false},
    };
    // The open transactions are counted before the loop, so one left behind by a refused statement
    // shows in the very case that left it.
    const size_t openBefore = db->GetOpenTransactionCount();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        VIBDataHandlerParameter rows;
        try
        {
            // The fixture's transaction is writable, so the call has to run the statement in a
            // read-only one of its own.
            db->SelectReadOnly(transaction, StringToWString(c.sql), {}, rows);
            ADD_FAILURE() << "the statement ran";
        }
        catch (const VException& error)
        {
            // Compares in both directions: the select-only message must appear for the statements
            // refused by type and must not appear for those that fail at the server.
            EXPECT_EQ(WStringToString(error.what()) == selectOnly, c.notSelect) << WStringToString(error.GetText());
            if (c.notSelect)
            {
                EXPECT_EQ(WStringToString(error.GetDetails()), c.sql);
            }
        }
        EXPECT_EQ(db->GetOpenTransactionCount(), openBefore) << "the own transaction is ended";
    }
    EXPECT_FALSE(transaction.executed);
    // A change that had slipped into the fixture's transaction would become visible through this
    // commit, and the row list below would then differ.
    db->Commit(transaction);
    EXPECT_EQ(CommittedRows(*db), std::vector<std::string>{"1:один"});
}

TEST_F(DirectExecution, SelectReadOnlyBindsItsValuesAndKeepsToTheCallersReadOnlyTransaction)
{
    Run({"insert into t (id, name) values (1, 'один')", "insert into t (id, name) values (2, 'o''neil')"});
    VIBTransaction snapshot;
    // Started between the second and the third row, so this snapshot keeps seeing two rows however
    // many are committed later.
    db->StartReadOnlyTransaction(snapshot);
    EXPECT_TRUE(snapshot.readOnly);
    Run({"insert into t (id, name) values (3, 'три')"});
    // Gives the count and the highest id as one text. An empty name makes the second condition
    // true for each row, so it counts the whole table; another name counts its matches only.
    const auto count = [&](VIBTransaction& in, const std::wstring& name)
    {
        VIBDataHandlerParameter rows;
        db->SelectReadOnly(
            in, L"select count(*), coalesce(max(id), 0) from t where name = ? or cast(? as varchar(20)) = ''",
            {MakeTextParam(name), MakeTextParam(name)}, rows);
        return std::to_string(rows.GetField(0, 0).GetInt()) + "/" + std::to_string(rows.GetField(0, 1).GetInt());
    };
    // A value with a quote is one value.
    EXPECT_EQ(count(transaction, L"o'neil"), "1/2");
    // Spliced into the statement, this text would change its condition; bound as a value, it is
    // just a name that no row has.
    EXPECT_EQ(count(transaction, L"o' or ''='"), "0/0");
    // A transaction that is not read-only is not used: the call's own one sees what was committed before it.
    EXPECT_EQ(count(transaction, L""), "3/3");
    // The caller's read-only snapshot is used and stays open.
    EXPECT_EQ(count(snapshot, L""), "2/2");
    // Ending the caller's transaction is left to the caller; only the rollback below clears its
    // read-only mark.
    EXPECT_NE(snapshot.handle, 0u);
    db->Rollback(snapshot);
    EXPECT_FALSE(snapshot.readOnly);
}

namespace
{
using QueriesOfBothKinds = VBothKindsOfLockedRow;
} // namespace

// A block that gives rows and changes others leaves its change waiting in the transaction as any statement does: the
// transaction is marked, directly and through the cache of prepared queries, so that the question before its end is
// asked; so does one that changes them through a statement's text. Reads, blocks that only read among them, and a
// sequence's advance, which no end of the transaction undoes, leave it unmarked.
TEST_P(QueriesOfBothKinds, ABlockThatChangesRowsMarksItsTransactionAndAReadOrASequenceDoesNot)
{
    // A statement with one integer placeholder, and whether running it must mark the transaction.
    // The quoted alias UPDATE is there because the word alone, in a query that only reads, must
    // not count as a change.
    struct Case
    {
        const char* text;
        bool writes;
    };
    const Case cases[] = {
        {"execute block (v integer = ?) returns (n integer) as begin update t set x = :v where id = 1; n = row_count; "
         "suspend; end",
         true},
        {"execute block (v integer = ?) returns (n integer) as begin for select x + :v from t into :n do suspend; end",
         false},
        {"select x + cast(? as integer) as n from t where id = 1", false},
        {"select x + cast(? as integer) as \"UPDATE\" from t where id = 1", false},
        {"execute block (v integer = ?) returns (n integer) as begin execute statement ('update t set x = ' || :v || "
         "' where id = 1'); n = 1; suspend; end",
         true},
        {"select gen_id(g, cast(? as integer)) as n from rdb$database", false},
        {"select next value for g + cast(? as integer) as n from rdb$database", false},
    };
    VIBTransaction making;
    database.StartTransaction(making);
    database.ExecuteImmediate(making, "create sequence g");
    // The sequence has to be committed before the cases, which run in transactions of their own,
    // can use it.
    database.Commit(making);
    for (const Case& c : cases)
        for (const bool cached : {false, true})
        {
            SCOPED_TRACE(std::string(c.text) + (cached ? " (cached)" : ""));
            VIBTransaction transaction;
            database.StartTransaction(transaction);
            ISC_LONG value = 5;
            std::vector<VIBField> params(1);
            params[0].Assign(SQL_LONG, &value, 0);
            // The cache prepares a query at its first run: the second run is on the prepared statement.
            for (int run = 0; run < (cached ? 2 : 1); ++run)
            {
                VIBDataHandlerParameter rows;
                if (cached)
                    database.QueryCachedWithParams(transaction, c.text, params, rows);
                else
                    database.QueryWithParams(transaction, c.text, params, rows);
                // Each case gives a single row, the block that loops over t included, since t
                // holds one row here.
                ASSERT_EQ(rows.GetRowCount(), 1u);
                EXPECT_EQ(transaction.executed, c.writes);
                // Cleared by hand so that the second, cached run has to set the mark itself and
                // cannot pass on the first run's.
                transaction.executed = false;
            }
            EXPECT_EQ(QueryInteger(database, "select x from t where id = 1"), 0) << "nothing else sees the change";
            // Puts x back to 0, the value that the next case's check from outside expects.
            database.Rollback(transaction);
        }
    database.Disconnect();
}

// A select for update is a select: its rows come directly, with values bound or not, and through the read-only run.
// It changes no row and leaves its transaction unmarked; with a lock, the row is held against another transaction's
// update until the end, which the server refuses naming the holder. Without one, nothing is held.
TEST_P(QueriesOfBothKinds, ASelectForUpdateGivesItsRowsAndItsLockHoldsThemAgainstAnotherUpdate)
{
    struct Case
    {
        const char* text;
        bool bound;
        bool locks;
    };
    // The last text breaks the clause over two lines and mixes capitals with small letters, so the
    // clause must be recognised whatever its spacing and case.
    const Case cases[] = {
        {"select id, x from t where id = 1 for update", false, false},
        {"select id, x from t where id = 1 for update with lock", false, true},
        {"select id, x from t where id = cast(? as integer) FOR\n UPDATE of x WITH LOCK", true, true},
    };
    // A second connection to the same database, because the conflict has to come from another
    // transaction while the first stays open.
    VIBDatabase rival;
    table.Connect(rival);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        ISC_LONG id = 1;
        std::vector<VIBField> params(1);
        params[0].Assign(SQL_LONG, &id, 0);
        VIBDataHandlerParameter rows;
        if (c.bound)
            database.QueryWithParams(transaction, c.text, params, rows);
        else
            database.ExecuteQuery(transaction, c.text, rows);
        ASSERT_EQ(rows.GetRowCount(), 1u);
        EXPECT_EQ(rows.GetField(0, 0).GetInt(), 1);
        EXPECT_EQ(rows.GetField(0, 1).GetInt(), 0);
        EXPECT_FALSE(transaction.executed);
        VIBDataHandlerParameter holder;
        database.ExecuteQuery(transaction, "select current_transaction from rdb$database", holder);
        VIBTransaction other;
        // The rival must not wait: the lock is released only further down in this same loop, so a
        // waiting update would never return.
        rival.StartTransactionWithoutWaiting(other);
        try
        {
            rival.ExecuteSql(other, "update t set x = 2 where id = 1");
            // Reached when the update went through, which is right only for the case without a
            // lock; in the catch below the expectation is the reverse.
            EXPECT_FALSE(c.locks) << "the locked row was changed";
        }
        catch (const VIBException& error)
        {
            EXPECT_TRUE(c.locks) << WStringToString(error.GetFullText());
            EXPECT_EQ(error.GetCode(), isc_deadlock) << error.std::runtime_error::what();
            EXPECT_TRUE(error.HasCode(isc_update_conflict)) << error.std::runtime_error::what();
            EXPECT_EQ(error.GetConcurrentTransaction(), holder.GetField(0, 0).GetInt());
        }
        // Undone so that x is still 0 when the next case reads the row.
        rival.Rollback(other);
        database.Rollback(transaction);
    }
    VIBTransaction reading;
    database.StartReadOnlyTransaction(reading);
    VIBDataHandlerParameter rows;
    // The id is bound as a text and the server converts it for the comparison with the integer
    // column. The clause without a lock is accepted even in a read-only transaction.
    database.SelectReadOnly(reading, L"select id from t where id = ? for update", {MakeTextParam(L"1")}, rows);
    EXPECT_EQ(rows.GetRowCount(), 1u);
    database.Rollback(reading);
    rival.Disconnect();
    database.Disconnect();
}

// Each test of the suite runs twice, once against the server and once embedded, with the kind in
// its name so that a failure tells which one broke.
INSTANTIATE_TEST_SUITE_P(BothKinds, QueriesOfBothKinds, ::testing::Values(VKind::Server, VKind::Embedded),
                         VBothKindsOfLockedRow::KindName);
