#include "dblib/dblib/VIBStatementCache.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

namespace
{
class StatementCache : public DbTransactionTest
{
protected:
    void CreateTables() override { Run({"recreate table cache_t (id integer not null, name varchar(10))"}); }

    static std::vector<VIBField> Row(ISC_LONG id, const char* name)
    {
        std::vector<VIBField> params(2);
        params[0].Assign(SQL_LONG, &id, 0);
        params[1].Assign(SQL_TEXT, name, 0);
        return params;
    }

    std::int64_t Count(const char* sql)
    {
        VIBDataHandlerParameter result;
        db->ExecuteQuery(transaction, sql, result);
        return result.GetField(0, 0).GetInt();
    }

    std::size_t Prepared() const
    {
        const VIBStatementCache* cache = db->FindStatementCache(transaction);
        return cache != nullptr ? cache->GetPrepareCount() : 0;
    }

    const std::string insert = "insert into cache_t (id, name) values (?, ?)";
};
} // namespace

TEST_F(StatementCache, ATextThatComesAgainRunsOnOneStatementUntilTheTransactionEnds)
{
    EXPECT_EQ(db->FindStatementCache(transaction), nullptr);
    for (ISC_LONG id = 1; id <= 3; ++id)
        db->ExecuteCachedWithParams(transaction, insert, Row(id, id == 2 ? "b" : "a"));
    EXPECT_EQ(Prepared(), 1u);
    const std::string update = "update cache_t set name = ? where id = ?";
    db->ExecuteCachedWithParams(transaction, update, {Row(0, "c")[1], Row(3, "")[0]});
    EXPECT_EQ(Prepared(), 1u); // a text seen once runs directly
    db->ExecuteCachedWithParams(transaction, update, {Row(0, "d")[1], Row(1, "")[0]});
    EXPECT_EQ(Prepared(), 2u);
    EXPECT_EQ(db->FindStatementCache(transaction)->GetSize(), 2u);
    EXPECT_TRUE(transaction.executed);
    EXPECT_EQ(Count("select count(*) from cache_t where id = 1 and name = 'd'"), 1);
    EXPECT_EQ(Count("select count(*) from cache_t where id = 2 and name = 'b'"), 1);
    EXPECT_EQ(Count("select count(*) from cache_t where id = 3 and name = 'c'"), 1);

    db->Commit(transaction);
    EXPECT_EQ(db->FindStatementCache(transaction), nullptr);
    db->StartTransaction(transaction);
    db->ExecuteCachedWithParams(transaction, insert, Row(4, "d"));
    db->ExecuteCachedWithParams(transaction, insert, Row(5, "e"));
    EXPECT_EQ(Prepared(), 1u);
    EXPECT_EQ(Count("select count(*) from cache_t"), 5);
    db->Rollback(transaction);
    EXPECT_EQ(db->FindStatementCache(transaction), nullptr);
}

TEST_F(StatementCache, ATextKnownToComeAgainIsPreparedAtItsFirstRun)
{
    db->ExecuteCachedWithParams(transaction, insert, Row(1, "a"), VFirstExecution::Prepared);
    EXPECT_EQ(Prepared(), 1u);
    EXPECT_EQ(db->FindStatementCache(transaction)->GetSize(), 1u);
    db->ExecuteCachedWithParams(transaction, insert, Row(2, "b"));
    EXPECT_EQ(Prepared(), 1u);
    EXPECT_EQ(Count("select count(*) from cache_t"), 2);
}

TEST_F(StatementCache, FailuresKeepTheCacheUsable)
{
    const std::string bad = "insert into no_such_table (id) values (?)";
    EXPECT_THROW(db->ExecuteCachedWithParams(transaction, bad, {Row(1, "")[0]}), VException);
    EXPECT_THROW(db->ExecuteCachedWithParams(transaction, bad, {Row(1, "")[0]}), VException);
    EXPECT_EQ(db->FindStatementCache(transaction)->GetSize(), 0u);
    // A NULL into the required column: the statement fails and stays prepared for the next row.
    std::vector<VIBField> nullRow = Row(1, "x");
    {
        XSQLVAR entry = nullRow[0].Entry();
        short indicator = -1;
        entry.sqltype = SQL_LONG + 1;
        entry.sqlind = &indicator;
        nullRow[0] = VIBField(entry);
    }
    EXPECT_THROW(db->ExecuteCachedWithParams(transaction, insert, nullRow), VException);
    db->ExecuteCachedWithParams(transaction, insert, Row(2, "y"));
    EXPECT_THROW(db->ExecuteCachedWithParams(transaction, insert, nullRow), VException);
    db->ExecuteCachedWithParams(transaction, insert, Row(3, "z"));
    EXPECT_EQ(Prepared(), 1u);
    EXPECT_EQ(Count("select count(*) from cache_t"), 2);

    VIBTransaction none;
    try
    {
        db->ExecuteCachedWithParams(none, insert, Row(3, "z"));
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(WStringToString(error.what()), "Нет активной транзакции.");
    }
}

TEST_F(StatementCache, TheTextUsedLongestAgoMakesRoom)
{
    const std::size_t capacity = VIBStatementCache::kCapacity;
    const auto text = [](std::size_t i)
    { return "insert into cache_t (id, name) values (?, ?) -- " + std::to_string(i); };
    for (std::size_t i = 0; i <= capacity; ++i)
        for (int twice = 0; twice < 2; ++twice)
            db->ExecuteCachedWithParams(transaction, text(i), Row(static_cast<ISC_LONG>(i), "n"));
    EXPECT_EQ(db->FindStatementCache(transaction)->GetSize(), capacity);
    EXPECT_EQ(Prepared(), capacity + 1);
    db->ExecuteCachedWithParams(transaction, text(capacity), Row(100, "n"));
    EXPECT_EQ(Prepared(), capacity + 1);
    db->ExecuteCachedWithParams(transaction, text(0), Row(101, "n"));
    db->ExecuteCachedWithParams(transaction, text(0), Row(102, "n"));
    EXPECT_EQ(Prepared(), capacity + 2);
    EXPECT_EQ(db->FindStatementCache(transaction)->GetSize(), capacity);
    EXPECT_EQ(Count("select count(*) from cache_t"), static_cast<std::int64_t>(2 * capacity + 5));
}

TEST_F(StatementCache, AQueryIsPreparedOnceAndGivesTheRowsOfEachRun)
{
    for (ISC_LONG id = 1; id <= 3; ++id)
        db->ExecuteCachedWithParams(transaction, insert, Row(id, id == 3 ? "b" : "a"));
    const std::string query = "select id, name from cache_t where name = ? order by id";
    const std::size_t before = Prepared();
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
    };
    // The same text again and again, a run without rows among them: each run starts from a closed cursor.
    const Case cases[] = {{"a", {"1 a", "2 a"}}, {"c", {}}, {"b", {"3 b"}}, {"a", {"1 a", "2 a"}}};
    for (const Case& test : cases)
    {
        VIBDataHandlerParameter rows;
        db->QueryCachedWithParams(transaction, query, {Row(0, test.name)[1]}, rows);
        std::vector<std::string> found;
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            found.push_back(std::to_string(rows.GetField(row, 0).GetInt()) + " " +
                            WStringToString(rows.GetField(row, 1).GetText(std::locale::classic())));
        EXPECT_EQ(found, test.rows) << test.name;
    }
    EXPECT_EQ(Prepared(), before + 1);
    // A text that does not prepare is refused and not kept.
    EXPECT_THROW(
        {
            VIBDataHandlerParameter rows;
            db->QueryCachedWithParams(transaction, "select nothing from no_such_table", {}, rows);
        },
        VException);
    EXPECT_EQ(Prepared(), before + 1);
}
