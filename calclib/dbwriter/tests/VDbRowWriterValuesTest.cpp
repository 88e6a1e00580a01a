// The bound values of the row writer store exactly what the SQL literals of the same values stored.

#include "calclib/dbwriter/VDbRowWriter.h"
#include "calclib/dbwriter/VTableWriterFrame.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

namespace
{
class RowWriterValues : public DbTransactionTest
{
protected:
    void CreateTables() override
    {
        Run({"recreate table row_values (tag integer not null, d double precision, f float, n2 numeric(9,2), "
             "n6 numeric(15,6), i integer, s smallint, b bigint, v varchar(40), ts timestamp)"});
    }

    std::int64_t Count(const std::string& sql)
    {
        VIBDataHandlerParameter result;
        db->ExecuteQuery(transaction, sql.c_str(), result);
        return result.GetField(0, 0).GetInt();
    }

    // Row 2k through the literal, row 2k + 1 through the writer; true when the column holds the same in both
    // and the literal row holds a value, unless the literal is NULL.
    void ExpectSame(const std::string& column, const std::string& literal,
                    const std::function<void(VDbRowWriter&)>& add)
    {
        const std::string tag = std::to_string(2 * next);
        db->ExecuteImmediate(
            transaction,
            ("insert into row_values (tag, " + column + ") values (" + tag + ", (" + literal + "))").c_str());
        VDbRowWriter row;
        row.Assign("row_values");
        row.AddInt("tag", 2 * next + 1);
        add(row);
        db->ExecuteCachedWithParams(transaction, row.BuildInsert(), row.GetValues());
        ++next;
        EXPECT_EQ(Count("select count(*) from row_values a join row_values b on b.tag = a.tag + 1 where a.tag = " +
                        tag + " and a." + column + " is not distinct from b." + column +
                        (literal == "NULL" ? "" : " and a." + column + " is not null")),
                  1)
            << column << " = " << literal;
    }

    // A number whose literal the server refuses (more digits than 64 bits hold) is stored as its double.
    void ExpectDouble(double value, int decimals)
    {
        const std::string literal = FormatSqlDouble(value, decimals);
        EXPECT_THROW(db->ExecuteImmediate(transaction, ("select " + literal + " from rdb$database").c_str()),
                     VException);
        VDbRowWriter row;
        row.Assign("row_values");
        row.AddInt("tag", -1 - next);
        row.AddDouble("d", value, decimals);
        db->ExecuteCachedWithParams(transaction, row.BuildInsert(), row.GetValues());
        VIBDataHandlerParameter result;
        db->ExecuteQuery(transaction, ("select d from row_values where tag = " + std::to_string(-1 - next)).c_str(),
                         result);
        ++next;
        ASSERT_EQ(result.GetRowCount(), 1u);
        EXPECT_EQ(result.GetField(0, 0).GetDouble(), std::strtod(literal.c_str(), nullptr)) << literal;
    }

    int next = 0;
};
} // namespace

TEST_F(RowWriterValues, DoublesStoreWhatTheirLiteralsStored)
{
    struct Case
    {
        const char* column;
        double value;
        int decimals;
    };
    const Case cases[] = {
        {"d", 1234.5, 6},
        {"d", 1.0 / 3, 6},
        {"d", 2.0 / 3, 15},
        {"d", -0.0000001, 6},
        {"d", 123456.123456789, 9},
        {"d", 0.1, 17},
        {"d", 9223372036.854775, 6},
        {"f", 0.1234565, 6},
        {"n2", 2.675, 6},
        {"n2", -1.005, 3},
        {"n6", 12345.6789012, 6},
        {"i", 2.5, 1},
        {"s", -3.5, 1},
        {"b", 1234567.891, 2},
        {"v", 1234.5, 6},
        {"v", -0.25, 0},
    };
    for (const Case& c : cases)
        ExpectSame(c.column, FormatSqlDouble(c.value, c.decimals),
                   [&](VDbRowWriter& row) { row.AddDouble(c.column, c.value, c.decimals); });
    ExpectSame("d", "NULL",
               [](VDbRowWriter& row) { row.AddDoubleOrNull("d", std::numeric_limits<double>::quiet_NaN(), 6); });
    for (const auto& [value, decimals] : {std::pair{1E30, 0}, std::pair{-1E30, 2}, std::pair{99999999999999.99, 6}})
        ExpectDouble(value, decimals);
}

TEST_F(RowWriterValues, IntegersBytesAndDatesStoreWhatTheirLiteralsStored)
{
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-7}, std::int64_t{9999999}})
        for (const char* column : {"i", "b", "d", "n2", "v"})
            ExpectSame(column, std::to_string(value), [&](VDbRowWriter& row) { row.AddInt(column, value); });
    ExpectSame("s", "1", [](VDbRowWriter& row) { row.AddBool("s", 1); });
    const VDateTime date(2025, 5, 14, 9, 30, 7, 450);
    for (const char* column : {"ts", "v"})
        ExpectSame(column, "'" + FormatSqlDateTime(date) + "'", [&](VDbRowWriter& row) { row.AddDate(column, date); });
}

TEST_F(RowWriterValues, BoundKeysFindTheRowsTheirLiteralsWrote)
{
    db->ExecuteImmediate(transaction, ("insert into row_values (tag, d, ts) values (1, (" +
                                       FormatSqlDouble(1.0 / 7, 6) + "), '2025-05-14 09:30:07')")
                                          .c_str());
    VDbRowWriter key;
    key.Assign("row_values");
    key.AddDouble("d", 1.0 / 7, 6);
    key.AddDate("ts", VDateTime(2025, 5, 14, 9, 30, 7, 0));
    VIBDataHandlerParameter found;
    db->QueryWithParams(transaction, key.BuildSelect("tag").c_str(), key.GetValues(), found);
    ASSERT_EQ(found.GetRowCount(), 1u);
    EXPECT_EQ(found.GetField(0, 0).GetInt(), 1);
}

// Rows queued through the frame store what the same rows inserted one at a time store, are all in the table for
// the frame's next statement, and the first of them that the server refuses ends the writer with its own text.
TEST_F(RowWriterValues, QueuedRowsStoreWhatInsertedRowsStoreAndARefusedOneEndsTheWriter)
{
    VTableWriterFrame frame(db, transaction, 0, nullptr);
    const auto fill = [](VDbRowWriter& row, int tag, int i, std::int64_t integer)
    {
        row.Assign("row_values");
        row.AddInt("tag", tag);
        row.AddDouble("d", i / 7.0, 6);
        row.AddDouble("f", i * 0.37, 3);
        row.AddDouble("n6", i / 3.0, 6);
        row.AddDoubleOrNull("n2", i == 100 ? std::numeric_limits<double>::quiet_NaN() : i * 1.25, 2);
        row.AddInt("i", integer);
        row.AddWideString("v", L"Зазор №" + std::to_wstring(i));
    };
    // More than two full blocks, and a row of another text between runs of rows (n2 NULL, not bound).
    constexpr int rows = 150;
    VDbRowWriter row;
    for (int i = 0; i < rows; ++i)
    {
        fill(row, 2 * i, i, i);
        frame.Insert(row);
    }
    for (int i = 0; i < rows; ++i)
    {
        fill(row, 2 * i + 1, i, i);
        frame.QueueInsert(row);
    }
    frame.Execute("update row_values set s = 1 where tag < 0");
    EXPECT_EQ(Count("select count(*) from row_values a join row_values b on b.tag = a.tag + 1 where mod(a.tag, 2) = 0 "
                    "and a.d is not distinct from b.d and a.f is not distinct from b.f and a.n6 is not distinct from "
                    "b.n6 and a.n2 is not distinct from b.n2 and a.i is not distinct from b.i and a.v is not distinct "
                    "from b.v"),
              rows);

    std::optional<std::wstring> failure;
    try
    {
        for (int i = 0; i < rows; ++i)
        {
            // An integer column refuses a number beyond 32 bits when the row runs.
            fill(row, 1000 + i, i, i == 70 ? std::int64_t{1} << 40 : i);
            frame.QueueInsert(row);
        }
        frame.FlushQueued();
    }
    catch (const VTableWriterFailure& refused)
    {
        failure = refused.text;
    }
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->starts_with(L"insert into row_values (tag, d, f, n6, n2, i, v)")) << WStringToUtf8(*failure);
    EXPECT_GT(failure->size(), failure->find(L"\n\n") + 2);
}
