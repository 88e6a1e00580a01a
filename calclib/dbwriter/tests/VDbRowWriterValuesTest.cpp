// The bound values of the row writer store exactly what the SQL literals of the same values stored.

#include "calclib/dbwriter/VDbRowWriter.h"

#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <cstdlib>
#include <functional>
#include <limits>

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
