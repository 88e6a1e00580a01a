#include "dblib/dblib/VIBStatementBatch.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBStatementCache.h"
#include "dblib/dblib/tests/StoredRows.h"
#include "dblib/dblib/tests/VLockedRow.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <algorithm>
#include <memory>
#include <random>

namespace
{
class StatementBatch : public DbTransactionTest
{
protected:
    ~StatementBatch() override { VProgramLog::Instance().SetLevel(level); }

    void CreateTables() override
    {
        Run({"recreate table batch_t (id integer not null primary key, name varchar(12), note varchar(4), "
             "amount numeric(9, 2), made date, kind integer)",
             "recreate table batch_kind (id integer not null, code varchar(4))",
             "insert into batch_kind (id, code) values (7, 'к')",
             "recreate table batch_types (id integer not null primary key, s smallint, b bigint, n numeric(18, 4), "
             "f float, d double precision, t varchar(20), c char(1), made date, narrow varchar(4))"});
    }

    // Each statement that ran, by its index, with its refusal's database text (empty when it ran).
    VIBStatementBatch::VDone Recorder()
    {
        return [this](std::size_t index, const std::exception_ptr& refusal)
        { ran.emplace_back(index, refusal ? db->GetErrorText() : std::string()); };
    }

    static std::vector<VIBField> Row(std::int32_t id, const std::wstring& name)
    {
        return {MakeInt32Param(id), MakeTextParam(name), MakeDoubleParam(id % 100 + 0.5),
                MakeDateParam(static_cast<ISC_DATE>(59000 + id)), MakeTextParam(L"к")};
    }

    std::vector<std::string> Stored()
    {
        return StoredRows(*db, transaction, "select id, name, note, amount, made, kind from batch_t order by id");
    }

    // The lines of the SQL trace that begin with the text.
    static std::size_t Traced(const VLogCapture& capture, const std::string& start)
    {
        const std::vector<std::string> lines = capture.Texts(LogLevelSql);
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
    }

    // The blocks sent, as the SQL trace's level shows them.
    static std::size_t Blocks(const VLogCapture& capture) { return Traced(capture, "EXECUTE BLOCK"); }

    // A literal and comments with markers of their own, a text in Russian, a decimal from a double, a date, a
    // subquery and a trailing semicolon.
    const std::string insert = "insert into batch_t (id, name, note, amount, made, kind) values (?, ?, '?', ?, "
                               "? /* ? */, (select id from batch_kind where code = ?)) -- ?\n;";
    std::vector<std::pair<std::size_t, std::string>> ran;
    const int level = VProgramLog::Instance().GetLevel();
};
} // namespace

TEST_F(StatementBatch, RowsGoInBlocksAndStoreWhatEachStatementAloneStores)
{
    constexpr std::int32_t Rows = 150;
    VProgramLog::Instance().SetLevel(LogLevelSql);
    VLogCapture capture;
    VIBStatementBatch batch(*db, transaction, Recorder());
    for (std::int32_t id = 1; id <= Rows; ++id)
        batch.Add(insert, Row(id, L"Путь №" + std::to_wstring(id)));
    batch.Flush();
    batch.Flush();
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(Rows));
    for (std::size_t i = 0; i < ran.size(); ++i)
        EXPECT_EQ(ran[i], std::make_pair(i, std::string()));
    EXPECT_EQ(Blocks(capture), (Rows + VIBStatementBatch::kRows - 1) / VIBStatementBatch::kRows);
    const std::vector<std::string> batched = Stored();

    db->ExecuteImmediate(transaction, "delete from batch_t");
    for (std::int32_t id = 1; id <= Rows; ++id)
        db->ExecuteCachedWithParams(transaction, insert, Row(id, L"Путь №" + std::to_wstring(id)));
    EXPECT_EQ(Stored(), batched);
    ASSERT_EQ(batched.size(), static_cast<std::size_t>(Rows));
    EXPECT_TRUE(batched[0].starts_with("1|Путь №1|?|1.50|")) << batched[0];
}

TEST_F(StatementBatch, BatchesThatShareTheirShapesLearnATextOnceAndStoreAsEachAlone)
{
    const auto shapes = std::make_shared<VIBStatementBatch::VShapes>();
    VProgramLog::Instance().SetLevel(LogLevelSql);
    VLogCapture capture;
    for (std::int32_t first : {1, 101})
    {
        VIBStatementBatch batch(*db, transaction, Recorder(), shapes);
        for (std::int32_t id = first; id < first + 70; ++id)
            batch.Add(insert, Row(id, L"№" + std::to_wstring(id)));
        batch.Flush();
    }
    // The character set of the texts' markers is looked up by the first batch only.
    const std::vector<std::string> lines = capture.Texts(LogLevelSql);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("rdb$character_sets") != std::string::npos; }),
              1);
    EXPECT_EQ(Blocks(capture), 4u);
    const std::vector<std::string> batched = Stored();
    ASSERT_EQ(batched.size(), 140u);
    EXPECT_TRUE(batched[70].starts_with("101|№101|?|1.50|")) << batched[70];
}

// A batch that learns the shape of an insert prepared already (VIBStatement) sends the insert's rows without
// preparing its text once more to describe its markers (the prepare and the drop: two requests, the allocation and
// the description going with the prepare), and stores what a batch that describes the text itself stores: a double
// into a decimal, a day number into a date, a null where the insert leaves one (shown empty).
TEST_F(StatementBatch, ABatchThatLearnsAPreparedInsertSendsItsRowsWithoutPreparingItsTextAgain)
{
    VIBStatement insert(db, transaction, "batch_t");
    insert.AddInt32("id", IB_PARAM_REQUIRED);
    insert.AddDouble("amount", IB_PARAM_NULLABLE);
    insert.AddDate("made", IB_PARAM_REQUIRED);
    insert.AddInt32("kind", IB_PARAM_NULLABLE);
    insert.Init();
    const auto send = [&](bool learns)
    {
        // Each in a transaction of its own, whose statements no send before prepared.
        db->Commit(transaction);
        db->StartTransaction(transaction);
        db->ExecuteImmediate(transaction, "delete from batch_t");
        ran.clear();
        VIBStatementBatch batch(*db, transaction, Recorder());
        if (learns)
            batch.Learn(insert);
        const std::uint64_t before = db->Requests();
        for (std::int32_t id = 1; id <= 100; ++id)
        {
            insert.SetParamInt32("id", id);
            insert.SetParamDouble("amount", id + 0.255, id % 7 == 0 ? VIBNullFlag::Null : VIBNullFlag::Value);
            insert.SetParamDate("made", static_cast<ISC_DATE>(59000 + id));
            insert.SetParamInt32("kind", id % 3);
            batch.Add(insert.GetText(), insert.GetValues());
        }
        batch.Flush();
        EXPECT_EQ(ran.size(), 100u);
        EXPECT_TRUE(std::all_of(ran.begin(), ran.end(), [](const auto& done) { return done.second.empty(); }));
        return std::make_pair(db->Requests() - before, Stored());
    };
    const auto [described, describedRows] = send(false);
    const auto [learnt, learntRows] = send(true);
    EXPECT_EQ(described - learnt, 2u) << described << " " << learnt;
    EXPECT_EQ(learntRows, describedRows);
    ASSERT_EQ(learntRows.size(), 100u);
    EXPECT_TRUE(learntRows[6].starts_with("7||||")) << learntRows[6];
}

// A batch that learns an insert stores what a batch that describes the text itself stores, and refuses the same
// rows, over generated rows of every kind of marker that the inserts of the imports bind: integers of each width, a
// decimal of four places from a double, a float, a double, Russian text, a character, a date, nulls anywhere, a text
// as long as its column (which an older structure keeps narrower than the insert asks for) and ids given twice.
TEST_F(StatementBatch, ALearntInsertStoresAndRefusesWhatADescribedOneDoesForEveryKindOfMarker)
{
    VIBStatement insert(db, transaction, "batch_types");
    insert.AddInt32("id", IB_PARAM_REQUIRED);
    insert.AddInt16("s", IB_PARAM_NULLABLE);
    insert.AddInt64("b", IB_PARAM_NULLABLE);
    insert.AddDouble("n", IB_PARAM_NULLABLE);
    insert.AddFloat("f", IB_PARAM_NULLABLE);
    insert.AddDouble("d", IB_PARAM_NULLABLE);
    insert.AddVarchar("t", IB_PARAM_NULLABLE, 20);
    insert.AddChar("c", IB_PARAM_NULLABLE, 1);
    insert.AddDate("made", IB_PARAM_NULLABLE);
    insert.AddVarchar("narrow", IB_PARAM_NULLABLE, 8);
    insert.Init();
    const auto send = [&](bool learns)
    {
        db->ExecuteImmediate(transaction, "delete from batch_types");
        ran.clear();
        std::mt19937 random(20270103);
        const auto null = [&random] { return random() % 5 == 0 ? VIBNullFlag::Null : VIBNullFlag::Value; };
        VIBStatementBatch batch(*db, transaction, Recorder());
        if (learns)
            batch.Learn(insert);
        for (std::int32_t id = 1; id <= 160; ++id)
        {
            insert.SetParamInt32("id", static_cast<std::int32_t>(random() % 120));
            insert.SetParamInt16("s", static_cast<std::int16_t>(random() % 65536 - 32768), null());
            insert.SetParamInt64("b", static_cast<std::int64_t>(random()) * 1000003 - (1LL << 40), null());
            insert.SetParamDouble("n", static_cast<double>(random() % 20000000) / 1000 - 10000, null());
            insert.SetParamFloat("f", static_cast<float>(random() % 1000) / 8, null());
            insert.SetParamDouble("d", static_cast<double>(random()) / 7, null());
            insert.SetParamString("t", WStringToCp1251(L"Перегон №" + std::to_wstring(random() % 1000)), null());
            insert.SetParamChar("c", static_cast<char>('A' + random() % 26), null());
            insert.SetParamDate("made", static_cast<ISC_DATE>(40000 + random() % 30000), null());
            insert.SetParamString("narrow", WStringToCp1251(std::wstring(1 + random() % 4, L'ж')), null());
            batch.Add(insert.GetText(), insert.GetValues());
        }
        batch.Flush();
        std::vector<bool> refused;
        for (const auto& [index, error] : ran)
            refused.push_back(!error.empty());
        return std::make_pair(refused,
                              StoredRows(*db, transaction,
                                         "select id, s, b, n, f, d, t, c, made, narrow from batch_types order by id"));
    };
    const auto [describedRefused, describedRows] = send(false);
    const auto [learntRefused, learntRows] = send(true);
    ASSERT_EQ(learntRefused.size(), 160u);
    EXPECT_EQ(learntRefused, describedRefused);
    EXPECT_EQ(learntRows, describedRows);
    // Some rows of each: stored, and refused for their id given before.
    EXPECT_GT(std::count(learntRefused.begin(), learntRefused.end(), true), 20);
    EXPECT_GT(learntRows.size(), 60u);
}

TEST_F(StatementBatch, ARefusedStatementIsToldAloneAndTheOthersOfItsBlockAreStored)
{
    VIBStatementBatch batch(*db, transaction, Recorder());
    const std::string other = "insert into batch_t (id, name) values (?, ?)";
    for (std::int32_t id = 1; id <= 10; ++id)
        batch.Add(insert, Row(id, L"a"));
    // A key that is there already, a name too long for its column, then another text between rows of the first.
    batch.Add(insert, Row(5, L"b"));
    batch.Add(insert, Row(11, L"слишком длинное имя"));
    batch.Add(insert, Row(12, L"c"));
    batch.Add(other, {MakeInt32Param(13), MakeTextParam(L"d")});
    batch.Add(other, {MakeInt32Param(13), MakeTextParam(L"e")});
    batch.Add(insert, Row(14, L"f"));
    batch.Flush();
    ASSERT_EQ(ran.size(), 16u);
    for (std::size_t i = 0; i < ran.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ran[i].first, i);
        EXPECT_EQ(ran[i].second.empty(), i != 10 && i != 11 && i != 14);
    }
    EXPECT_NE(ran[10].second.find("PRIMARY"), std::string::npos) << ran[10].second;
    EXPECT_NE(ran[11].second.find("truncat"), std::string::npos) << ran[11].second;
    const std::vector<std::string> stored = Stored();
    ASSERT_EQ(stored.size(), 13u);
    EXPECT_TRUE(stored[4].starts_with("5|a|")) << stored[4];
    EXPECT_TRUE(stored[11].starts_with("13|d|")) << stored[11];
}

TEST_F(StatementBatch, OneBlockTextIsCompiledForTheFullBlocksAndEveryShorterOneOfTheTransaction)
{
    // Batches of one text that share what they learn of it, in a transaction of their own, each ending in a shorter
    // block of another size.
    const std::string text = "insert into batch_t (id) values (?)";
    std::int32_t id = 0;
    const auto compiles = [&](const std::vector<std::size_t>& batches)
    {
        db->Commit(transaction);
        db->StartTransaction(transaction);
        const auto shapes = std::make_shared<VIBStatementBatch::VShapes>();
        const std::uint64_t before = db->Compilations();
        for (const std::size_t rows : batches)
        {
            VIBStatementBatch batch(*db, transaction, Recorder(), shapes);
            for (std::size_t row = 0; row < rows; ++row)
                batch.Add(text, {MakeInt32Param(++id)});
            batch.Flush();
        }
        return db->Compilations() - before;
    };
    const std::size_t full = VIBStatementBatch::kRows;
    // The reference, shorter blocks before any full one: the text described; the room for 16 run directly, then
    // prepared when it comes again; the full room run directly.
    EXPECT_EQ(compiles({10, 3, 33}), 4u);
    // The text described and the full blocks' text, which every shorter block after them takes.
    EXPECT_EQ(compiles({full + 10, full + 33, 2 * full + 2, full + full - 1, 3}), 2u);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(id));
    EXPECT_TRUE(std::all_of(ran.begin(), ran.end(), [](const auto& done) { return done.second.empty(); }));
    EXPECT_EQ(Stored().size(), static_cast<std::size_t>(id));
}

TEST_F(StatementBatch, TheLogShowsEachBlockTextOnceAndEveryBlockWithItsRowsOnlyAtTheSqlLevel)
{
    // Runs of 2 and 40 full blocks, each with a shorter block after them on the full blocks' text, at the editor's
    // level and at the SQL trace's.
    const std::size_t tail = 10;
    // The connection looks up the character set of the text column once, at its first block: before the counts.
    {
        VIBStatementBatch first(*db, transaction, Recorder());
        for (std::size_t id = 1; id <= VIBStatementBatch::kRows; ++id)
            first.Add(insert, Row(static_cast<std::int32_t>(id), L"№"));
        first.Flush();
    }
    for (const int at : {LogLevelDebug, LogLevelSql})
    {
        VProgramLog::Instance().SetLevel(at);
        std::vector<std::size_t> lines;
        for (const std::size_t fullBlocks : {2u, 40u})
        {
            SCOPED_TRACE(std::to_string(at) + " level, full blocks " + std::to_string(fullBlocks));
            const std::size_t rows = fullBlocks * VIBStatementBatch::kRows + tail;
            db->ExecuteImmediate(transaction, "delete from batch_t");
            VLogCapture capture;
            VIBStatementBatch batch(*db, transaction, Recorder());
            for (std::size_t id = 1; id <= rows; ++id)
                batch.Add(insert, Row(static_cast<std::int32_t>(id), L"№" + std::to_wstring(id)));
            batch.Flush();
            lines.push_back(capture.Lines().size());
            const bool everyRow = at >= LogLevelSql;
            const std::size_t shown = everyRow ? fullBlocks + 1 : 1u;
            EXPECT_EQ(Blocks(capture), shown);
            EXPECT_EQ(Traced(capture, "insert into batch_t"), shown * VIBStatementBatch::kRows);
            EXPECT_EQ(Stored().size(), rows);
        }
        if (at < LogLevelSql)
            EXPECT_EQ(lines[0], lines[1]);
        else
            EXPECT_GT(lines[1], lines[0]);
    }
}

TEST_F(StatementBatch, ARefusedBlockIsLoggedWithItsStatementAndErrorAtTheEditorsLevel)
{
    // Three full blocks of one shape; a key that is there already in the third, whose text the log left out as sent
    // before.
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    VLogCapture capture;
    VIBStatementBatch batch(*db, transaction, Recorder());
    const std::int32_t rows = 3 * VIBStatementBatch::kRows;
    for (std::int32_t id = 1; id <= rows; ++id)
        batch.Add(insert, Row(id == rows - 5 ? 1 : id, L"№" + std::to_wstring(id)));
    batch.Flush();
    EXPECT_EQ(Stored().size(), static_cast<std::size_t>(rows - 1));
    const std::vector<std::string> lines = capture.Texts(LogLevelDebug);
    const std::string told = "Блок из " + std::to_string(VIBStatementBatch::kRows) + " операторов не выполнен: ";
    const auto refused =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(told); });
    ASSERT_NE(refused, lines.end());
    EXPECT_NE(refused->find("PRIMARY"), std::string::npos) << *refused;
    EXPECT_NE(refused->find(insert.substr(0, 40)), std::string::npos) << *refused;
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(told); }), 1);
}

// The server ends the batch's connection before it sends (another deletes its attachment): a full block and a
// shorter last one each end the batch with the connection's error, and no statement runs again on its own to be
// told refused over the connection gone.
TEST_F(StatementBatch, ABatchWhoseConnectionIsLostEndsWithThatErrorAndTellsNoStatement)
{
    for (const std::size_t rows : {std::size_t{3}, VIBStatementBatch::kRows + 6})
    {
        SCOPED_TRACE(rows);
        VIBDatabase lost;
        Connect(lost);
        VIBTransaction open;
        lost.StartTransaction(open);
        EndConnection(lost, open);
        std::size_t told = 0;
        const auto send = [&]
        {
            VIBStatementBatch batch(lost, open, [&told](std::size_t, const std::exception_ptr&) { ++told; });
            for (std::size_t row = 1; row <= rows; ++row)
                batch.Add(insert, Row(static_cast<std::int32_t>(row), L"a"));
            batch.Flush();
        };
        EXPECT_ANY_THROW(send());
        EXPECT_EQ(told, 0u);
        EXPECT_FALSE(lost.Responds());
        EXPECT_NO_THROW(lost.Disconnect());
    }
    EXPECT_TRUE(Stored().empty());
}

TEST_F(StatementBatch, NullValuesOfARefusedBlockStayNullWhenItsStatementsRunAloneAndInTheirRefusals)
{
    const std::string text = "insert into batch_t (id, name, note) values (?, ?, ?)";
    std::vector<bool> refusedNull;
    VIBStatementBatch batch(*db, transaction,
                            VIBStatementBatch::VDoneWithValues(
                                [&](std::size_t, const std::exception_ptr& refusal, const std::vector<VIBField>& values)
                                {
                                    if (refusal)
                                        refusedNull.push_back(values.at(1).IsNull() && !values.at(2).IsNull());
                                }));
    // Every other row without a name; the key of row 5 comes twice, so the block is refused and runs row by row.
    for (std::int32_t id = 1; id <= 20; ++id)
        batch.Add(text,
                  {MakeInt32Param(id), id % 2 == 0 ? MakeNullTextParam() : MakeTextParam(L"имя"), MakeTextParam(L"п")});
    batch.Add(text, {MakeInt32Param(5), MakeNullTextParam(), MakeTextParam(L"п")});
    batch.Flush();
    EXPECT_EQ(refusedNull, std::vector<bool>{true});
    VIBDataHandlerParameter rows;
    db->ExecuteQuery(transaction, "select id from batch_t where name is null and note = 'п' order by id", rows);
    std::vector<std::int64_t> ids;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ids.push_back(rows.GetField(row, 0).GetInt());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
}

namespace
{
// Runs of statements of several texts from a seed, each run as long as a block or shorter or longer, on both kinds of
// database: what a batch stores and refuses, and with which error, is what the statements alone store and refuse.
class StatementBatchOfBothKinds : public VBothKindsOfLockedRow
{
protected:
    struct VStatement
    {
        const char* text;
        std::vector<VIBField> params;
    };

    void SetUp() override
    {
        VBothKindsOfLockedRow::SetUp();
        VIBTransaction making;
        database.StartTransaction(making);
        database.ExecuteImmediate(making, "create table mix_t (id integer not null primary key, "
                                          "s varchar(6) character set utf8, n numeric(9, 2), d date, b boolean, "
                                          "k smallint not null)");
        // A table that takes any row: a statement that ran where the block passes over it would leave one.
        database.ExecuteImmediate(making, "create table mix_log (note varchar(8) character set utf8, made date)");
        database.Commit(making);
    }

    static std::vector<VStatement> Statements(std::uint32_t seed)
    {
        static const char* const texts[] = {
            "insert into mix_t (id, s, n, d, b, k) values (?, ?, ?, ?, ?, ?)",
            "insert into mix_t (id, k) values (?, ?)",
            "update mix_t set s = ?, n = ?, b = ? where id = ?",
            "delete from mix_t where id = ?",
            "update t set x = x + ? where id = ?",
            "insert into mix_log (note, made) values (?, ?)",
        };
        std::mt19937 random(seed);
        const auto below = [&random](std::uint32_t n) { return static_cast<std::int32_t>(random() % n); };
        // A key of a few, so that inserts meet keys taken; a text past its column now and then; a null where the
        // column takes none.
        const auto id = [&] { return MakeInt32Param(below(60)); };
        const auto text = [&]
        { return below(10) == 0 ? MakeTextParam(L"слишком длинный") : MakeTextParam(L"Путь " + std::to_wstring(below(9))); };
        const auto kind = [&] { return below(15) == 0 ? MakeNullTextParam() : MakeInt32Param(below(100)); };
        const auto maybe = [&](VIBField field) { return below(5) == 0 ? MakeNullTextParam() : field; };
        std::vector<VStatement> statements;
        while (statements.size() < 600)
        {
            const std::size_t which = static_cast<std::size_t>(below(std::size(texts)));
            const std::size_t run = 1 + static_cast<std::size_t>(below(150));
            for (std::size_t i = 0; i < run; ++i)
            {
                std::vector<VIBField> params;
                switch (which)
                {
                case 0:
                    params = {id(), maybe(text()), maybe(MakeDoubleParam(below(100000) / 100.0)),
                              maybe(MakeDateParam(static_cast<ISC_DATE>(59000 + below(500)))),
                              maybe(MakeTextParam(below(2) ? L"true" : L"false")), kind()};
                    break;
                case 1:
                    params = {id(), kind()};
                    break;
                case 2:
                    params = {maybe(text()), MakeDoubleParam(below(100)), MakeTextParam(L"true"), id()};
                    break;
                case 3:
                    params = {id()};
                    break;
                case 5:
                    params = {maybe(MakeTextParam(L"запись")), MakeDateParam(static_cast<ISC_DATE>(59000 + below(9)))};
                    break;
                default:
                    params = {MakeInt32Param(1 + below(3)), MakeInt32Param(1)};
                }
                statements.push_back({texts[which], std::move(params)});
            }
        }
        return statements;
    }

    // Each statement's error text, empty where it ran, and the rows stored then; the work undone.
    std::pair<std::vector<std::string>, std::vector<std::string>> Run(const std::vector<VStatement>& statements,
                                                                      bool batched)
    {
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        std::vector<std::string> errors(statements.size(), "not told");
        if (batched)
        {
            VIBStatementBatch batch(database, transaction,
                                    [&](std::size_t index, const std::exception_ptr& refusal)
                                    { errors.at(index) = refusal ? database.GetErrorText() : std::string(); });
            for (const VStatement& statement : statements)
                batch.Add(statement.text, statement.params);
            batch.Flush();
        }
        else
            for (std::size_t i = 0; i < statements.size(); ++i)
                try
                {
                    database.ExecuteCachedWithParams(transaction, statements[i].text, statements[i].params);
                    errors[i].clear();
                }
                catch (...)
                {
                    errors[i] = database.GetErrorText();
                }
        std::vector<std::string> rows =
            StoredRows(database, transaction, "select id, s, n, d, cast(b as varchar(5)), k from mix_t order by id");
        for (const char* table : {"select id, x from t order by id",
                                  "select note, made, count(*) from mix_log group by note, made order by note, made"})
            for (const std::string& row : StoredRows(database, transaction, table))
                rows.push_back(row);
        database.Rollback(transaction);
        return {errors, rows};
    }
};
} // namespace

TEST_P(StatementBatchOfBothKinds, RunsOfTextsMixedFromASeedStoreAndRefuseWhatEachStatementAloneDoes)
{
    for (const std::uint32_t seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        const std::vector<VStatement> statements = Statements(seed);
        std::pair<std::vector<std::string>, std::vector<std::string>> alone, batched;
        try
        {
            alone = Run(statements, false);
            batched = Run(statements, true);
        }
        catch (...)
        {
            FAIL() << WStringToUtf8(CurrentExceptionText(VErrorText::Text));
        }
        ASSERT_GT(std::count_if(alone.first.begin(), alone.first.end(), [](const auto& e) { return !e.empty(); }), 10);
        EXPECT_EQ(batched.first, alone.first);
        EXPECT_EQ(batched.second, alone.second);
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, StatementBatchOfBothKinds, ::testing::Values(VKind::Server, VKind::Embedded),
                         VBothKindsOfLockedRow::KindName);
