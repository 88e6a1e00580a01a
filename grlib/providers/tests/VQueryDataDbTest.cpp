// The query provider on the real server: the rows of a table of graph points read through aliases in any case,
// the extents and the visible range, the values bound as parameters, the failures reported as such, and the
// statements that would change data refused.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/providers/VQueryData.h"

namespace
{
// Gives each test a fresh table of four points and an open transaction that the providers share;
// whatever is still open at the end is rolled back.
class QueryProvider : public DbTest
{
protected:
    void CreateTables() override
    {
        // The rows cover the awkward cases: negative extents in both directions, a fraction, and a
        // flag value of 2^32, which does not fit into 32 bits.
        Run({"recreate table graph_points (pos double precision, val double precision, len double precision, "
             "hgt double precision, kind varchar(20), note varchar(20), flg bigint)",
             "insert into graph_points values (0, 1.5, 10, 2, 'km', '100', 0)",
             "insert into graph_points values (10, -2, 5, 0, 'pk', '2', 3)",
             "insert into graph_points values (20, 4, 0, -6, 'km', '101', 0)",
             "insert into graph_points values (30, 0.25, -40, 1, 'bridge', 'b', 4294967296)"});
    }
    void SetUp() override
    {
        DbTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure())
            return;
        db->StartTransaction(*transaction);
    }
    void TearDown() override
    {
        // A handle of 0 means that no transaction is open, as when SetUp stopped early. The
        // rollback comes before the base class tears down.
        if (transaction->handle != 0)
            db->Rollback(*transaction);
        DbTest::TearDown();
    }

    // The constructor already runs the statement, so a bad query throws from this call and a
    // returned provider holds its rows.
    VQueryData Query(const std::wstring& sql, std::vector<VIBField> params = {})
    {
        return VQueryData(db, transaction, sql, std::move(params));
    }

    // Wraps a string as a text parameter with its length given explicitly, ready to be bound to a
    // "?" in a statement.
    static VIBField Text(const std::string& value)
    {
        VIBField field;
        field.Assign(SQL_TEXT, value.c_str(), static_cast<int>(value.size()));
        return field;
    }

    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
};

// The aliases mix upper case, lower case and a quoted name to show that columns are matched
// regardless of case. The column "other" matches nothing the provider looks for and must do no
// harm.
const wchar_t* const ALL_COLUMNS =
    L"select pos as X, val as \"Y\", len as Size_X, hgt as size_y, kind as LABEL, note as short_label, "
    L"'km ' || note as label_x, kind || note as Label_Y, flg as flags, 'ignored' as other "
    L"from graph_points order by pos";

TEST_F(QueryProvider, EveryRowIsAPointWithTheColumnsFoundByName)
{
    const VQueryData provider = Query(ALL_COLUMNS);
    struct Case
    {
        double x, y, sizeX, sizeY;
        const wchar_t *label, *shortLabel, *labelX, *labelY;
        std::uint64_t flags;
    };
    const Case cases[] = {
        {0, 1.5, 10, 2, L"km", L"100", L"km 100", L"km100", 0},
        {10, -2, 5, 0, L"pk", L"2", L"km 2", L"pk2", 3},
        {20, 4, 0, -6, L"km", L"101", L"km 101", L"km101", 0},
        {30, 0.25, -40, 1, L"bridge", L"b", L"km b", L"bridgeb", 4294967296},
    };
    // Has to stop the test on a mismatch, because the loop indexes cases by the provider's count.
    ASSERT_EQ(provider.GetCount(), std::size(cases));
    for (std::uint64_t i = 0; i < provider.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        EXPECT_EQ(provider.GetX(i), c.x);
        EXPECT_EQ(provider.GetY(i), c.y);
        EXPECT_EQ(provider.GetSizeX(i), c.sizeX);
        EXPECT_EQ(provider.GetSizeY(i), c.sizeY);
        EXPECT_EQ(provider.GetLabel(i), c.label);
        EXPECT_EQ(provider.GetShortLabel(i), c.shortLabel);
        EXPECT_EQ(provider.GetLabelX(i), c.labelX);
        EXPECT_EQ(provider.GetLabelY(i), c.labelY);
        EXPECT_EQ(provider.GetFlags(i), c.flags);
    }
    EXPECT_THROW(provider.GetX(4), std::out_of_range);
    // The extents widen the ranges: the last row reaches back from 30 to -10, the third down from 4 to -2.
    EXPECT_EQ(provider.GetMinX(), -10);
    // Positive extents count too, but do not win here: row 1 reaches only 10 + 5 = 15, below the
    // start of the last row at 30.
    EXPECT_EQ(provider.GetMaxX(), 30);
    EXPECT_EQ(provider.GetMinY(), -2);
    EXPECT_EQ(provider.GetMaxY(), 4);
    // Row 1 lies exactly at x = 10, and still this provider gives no interpolated or looked-up y.
    EXPECT_EQ(provider.GetYAt(10), PROVIDER_NO_VALUE);
}

TEST_F(QueryProvider, AbsentColumnsGiveZeroAndEmptyTexts)
{
    const VQueryData provider = Query(L"select pos as x, val as y from graph_points order by pos");
    ASSERT_EQ(provider.GetCount(), 4u);
    EXPECT_EQ(provider.GetY(1), -2);
    EXPECT_EQ(provider.GetSizeX(1), 0);
    EXPECT_EQ(provider.GetSizeY(3), 0);
    EXPECT_EQ(provider.GetFlags(1), 0u);
    EXPECT_EQ(provider.GetLabel(0), L"");
    EXPECT_EQ(provider.GetLabelY(2), L"");
    // Without a size column the last row no longer reaches back to -10, so the minimum is the
    // first position, 0.
    EXPECT_EQ(provider.GetMinX(), 0);
    EXPECT_EQ(provider.GetMaxX(), 30);
}

TEST_F(QueryProvider, VisibleRangeTakesOneRowBeforeTheWindowAndTheFirstAtOrAfterItsEnd)
{
    VQueryData provider = Query(L"select pos as x, val as y from graph_points order by pos");
    // The x limits of the base are not applied.
    provider.SetXLimits(zel::interval<double>(15, 16));
    struct Case
    {
        double left, right;
        std::vector<std::uint64_t> range;
    };
    // For 12..25 the last row before 12 is row 1 (x = 10) and the first at or after 25 is row 3 (x
    // = 30). For 10..20 the row at 10 is not before the window, so the range starts at row 0.
    // Windows beyond the data shrink to the nearest end row.
    const Case cases[] = {
        {12, 25, {1, 3}}, {10, 20, {0, 2}}, {-50, -10, {0, 0}}, {40, 90, {3, 3}}, {-1e9, 1e9, {0, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right);
        EXPECT_EQ(provider.GetVisibleRange(c.left, 0, c.right, 0), c.range);
    }
}

TEST_F(QueryProvider, QueryWithoutRowsKeepsItsExtremesEmpty)
{
    const VQueryData provider = Query(L"select pos as x, val as y from graph_points where pos > 1000");
    EXPECT_EQ(provider.GetCount(), 0u);
    EXPECT_TRUE(provider.GetVisibleRange(-1e9, 0, 1e9, 0).empty());
    // With no row to narrow them, the extremes keep their starting values, with opposite signs for
    // minimum and maximum. A caller has to check the count before using them as a range.
    EXPECT_EQ(provider.GetMinX(), PROVIDER_NO_VALUE);
    EXPECT_EQ(provider.GetMaxX(), -PROVIDER_NO_VALUE);
    EXPECT_EQ(provider.GetMinY(), PROVIDER_NO_VALUE);
    EXPECT_EQ(provider.GetMaxY(), -PROVIDER_NO_VALUE);
}

TEST_F(QueryProvider, ValuesFromOutsideAreBoundAndNeverPartOfTheStatement)
{
    struct Case
    {
        std::string kind;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"km", {0, 20}},
        {"bridge", {30}},
        // A value that would widen the filter if it were pasted into the text matches no row.
        {"km' or '1'='1", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The value travels as a bound parameter, so the quotes in the last case are compared as
        // plain characters of a kind that no row has.
        const VQueryData provider =
            Query(L"select pos as x, val as y from graph_points where kind = ? order by pos", {Text(c.kind)});
        std::vector<double> xs;
        for (std::uint64_t i = 0; i < provider.GetCount(); ++i)
            xs.push_back(provider.GetX(i));
        EXPECT_EQ(xs, c.xs);
    }
}

TEST_F(QueryProvider, LoadReadsTheRowsAgain)
{
    VQueryData provider = Query(L"select pos as x, val as y from graph_points order by pos");
    Run({"insert into graph_points (pos, val) values (50, 9)"});
    // The provider answers from the rows it has already read, so the new row stays invisible until
    // Load.
    EXPECT_EQ(provider.GetCount(), 4u);
    provider.Load();
    ASSERT_EQ(provider.GetCount(), 5u);
    EXPECT_EQ(provider.GetX(4), 50);
    // The new value 9 replaces the old maximum 4, so Load recomputes the extremes as well as the
    // rows.
    EXPECT_EQ(provider.GetMaxY(), 9);
}

TEST_F(QueryProvider, FailingQueriesSaySo)
{
    const std::wstring oneColumn = L"select pos from graph_points";
    try
    {
        Query(oneColumn);
        ADD_FAILURE() << "a one-column result was taken";
    }
    catch (const std::runtime_error& error)
    {
        // The message carries the whole statement, so the user can see which query was wrong.
        EXPECT_EQ(error.what(), WStringToString(L"Ошибка в запросе: " + oneColumn));
    }
    // Errors from the server arrive as VIBException, while a missing database or transaction is
    // caught by the provider as a runtime_error.
    EXPECT_THROW(Query(L"select pos as x, val as y from no_such_table"), VIBException);
    EXPECT_THROW(VQueryData({}, transaction, ALL_COLUMNS), std::runtime_error);
    EXPECT_THROW(VQueryData(db, {}, ALL_COLUMNS), std::runtime_error);
}

TEST_F(QueryProvider, AStatementThatChangesDataIsRefusedBeforeItRuns)
{
    for (const wchar_t* sql : {L"delete from graph_points", L"update graph_points set val = 0"})
    {
        SCOPED_TRACE(WStringToString(sql));
        try
        {
            Query(sql);
            ADD_FAILURE() << "the statement was taken";
        }
        catch (const VException& error)
        {
            EXPECT_EQ(error.what(), L"Разрешены только запросы на выборку данных (SELECT).");
        }
    }
    // The flag shows that the refusal came before execution. Committing, not rolling back, matters
    // here: a change that had slipped through would become permanent and show in the count below.
    EXPECT_FALSE(transaction->executed);
    db->Commit(*transaction);
    db->StartTransaction(*transaction);
    // All four original values are non-zero, so a count of 4 rules out both the delete and the
    // update to 0.
    EXPECT_EQ(Query(L"select pos as x, val as y from graph_points where val <> 0").GetCount(), 4u);
}
} // namespace
