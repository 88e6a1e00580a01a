// The index statistics that a GORS import renews, on the server and in a first-run file of the embedded engine:
// those of the tables that it writes, when a step changes a table's size by much, and no others.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"

#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dbfunc/VWrittenTableStatistics.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
class GorsTableStatistics : public GorsWayCategoryDbTest
{
protected:
    // The statistics of every index by index name, with its table.
    std::map<std::string, std::string> Statistics()
    {
        std::map<std::string, std::string> found;
        for (const std::string& row :
             Rows("select trim(rdb$index_name) || '|' || trim(rdb$relation_name) || '|' || coalesce(rdb$statistics, "
                  "-1) from rdb$indices"))
            found.emplace(row.substr(0, row.find('|')), row.substr(row.find('|') + 1));
        return found;
    }

    // The rows of every table of the schema, by table.
    std::map<std::string, std::string> Sizes()
    {
        std::map<std::string, std::string> sizes;
        for (const std::string& table : Rows("select trim(rdb$relation_name) from rdb$relations where "
                                             "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"))
            sizes[table] = Rows("select count(*) from \"" + table + "\"").at(0);
        return sizes;
    }

    void TakeStatistics(const std::string& table)
    {
        for (const std::string& index :
             Rows("select trim(rdb$index_name) from rdb$indices where rdb$relation_name = '" + table + "'"))
            Exec("set statistics index " + index);
    }

    // The smallest selectivity of the table's indexes (its primary key's: one over its rows).
    double Selectivity(const std::string& table)
    {
        return std::stod(
            Rows("select min(rdb$statistics) from rdb$indices where rdb$relation_name = '" + table + "'").at(0));
    }

    // The category rows of km from to km to, a kilometre each, run through the driver with the category import alone.
    void ImportCategories(int from, int to)
    {
        const std::vector<VGorsRow> rows = GorsKilometreRows(from, to, {"cat", "4"});
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", rows);
        const auto& importers = GorsImporters();
        std::vector<bool> checked(importers.size(), false);
        checked[std::find(importers.begin(), importers.end(), &GorsWayCategoryImporter()) - importers.begin()] = true;
        VModalDialogRecorder boxes;
        ASSERT_TRUE(RunGorsImport(nullptr, context, checked, [] { return true; }));
    }
};
} // namespace

TEST_P(GorsTableStatistics, AStepThatFillsATableOfAFewRowsRenewsItsIndexesAndNoTableItDidNotWrite)
{
    PrepareDriverRuns();
    // The categories hold two rows when their statistics are taken; a table that the import does not write has
    // statistics older than its rows, and keeps them.
    Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) values (5, "
         "9000, 0, 9001, 0, 3)");
    Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) values (5, "
         "9001, 0, 9002, 0, 3)");
    TakeStatistics("APR_WAYCAT");
    TakeStatistics("SRV_EKASUI");
    Exec("execute block as declare i integer = 0; begin while (i < 300) do begin insert into srv_ekasui (entity) "
         "values ('нетронутая'); i = i + 1; end end");
    EXPECT_DOUBLE_EQ(Selectivity("APR_WAYCAT"), 0.5);
    const auto before = Statistics();
    const auto sizesBefore = Sizes();

    ImportCategories(0, 3000);

    const auto after = Statistics();
    const auto sizesAfter = Sizes();
    EXPECT_NEAR(Selectivity("APR_WAYCAT"), 1.0 / 3002, 1e-6);
    // Every index renewed is one of a table whose rows the import changed.
    for (const auto& [index, was] : before)
    {
        const std::string table = was.substr(0, was.find('|'));
        if (after.at(index) != was)
        {
            EXPECT_NE(sizesBefore.at(table), sizesAfter.at(table)) << index << " of " << table << " renewed";
        }
        if (table == "SRV_EKASUI")
        {
            EXPECT_EQ(after.at(index), was) << index;
        }
    }

    // The same package again writes nothing and renews nothing; the package with a few rows more, into the table of
    // thousands, renews nothing either.
    const auto unchanged = Statistics();
    ImportCategories(0, 3000);
    ImportCategories(0, 3010);
    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"3010"});
    const auto last = Statistics();
    for (const auto& [index, was] : unchanged)
        if (was.substr(0, was.find('|')) == "APR_WAYCAT")
        {
            EXPECT_EQ(last.at(index), was) << index;
        }
    Exec("delete from apr_waycat");
    Exec("delete from srv_ekasui");
}

TEST_P(GorsTableStatistics, RowsOfTheCallersTransactionNotYetCommittedCountAsTheImportWritesThem)
{
    // The CSV import writes in the editor's transaction, which commits later: its rows count and their indexes get
    // statistics, those of a table written by another connection stay.
    TakeStatistics("APR_WAYCAT");
    TakeStatistics("SRV_EKASUI");
    const auto before = Statistics();
    VIBTransaction lent;
    database->StartTransaction(lent);
    VWrittenTableStatistics statistics(*database, &lent);
    database->ExecuteImmediate(
        lent, "execute block as declare i integer = 0; begin while (i < 3000) do begin insert into apr_waycat "
              "(apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) values (5, :i, 0, :i + 1, 0, "
              "4); i = i + 1; end end");
    {
        VIBDatabase other;
        ConnectAnother(other);
        VIBTransaction writing;
        other.StartTransaction(writing);
        other.ExecuteImmediate(writing, "execute block as declare i integer = 0; begin while (i < 3000) do begin "
                                        "insert into srv_ekasui (entity) values ('другая'); i = i + 1; end end");
        other.Commit(writing);
        other.Disconnect();
    }
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{"APR_WAYCAT"});
    const auto after = Statistics();
    for (const auto& [index, was] : before)
    {
        const std::string table = was.substr(0, was.find('|'));
        if (table == "APR_WAYCAT" && index.rfind("RDB$PRIMARY", 0) == 0)
        {
            EXPECT_NE(after.at(index), was) << index;
        }
        else if (table != "APR_WAYCAT")
        {
            EXPECT_EQ(after.at(index), was) << index;
        }
    }
    // Nothing written since: nothing renewed.
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{});
    database->Rollback(lent);
    Exec("delete from srv_ekasui");
}

TEST_P(GorsTableStatistics, StepsOfAFewRowsIntoALargeTableNeitherRenewItNorReadItWhole)
{
    // 3,000 category rows with statistics taken; steps of 10 rows cannot change its size by much, so the table is
    // not counted after them. A count of its rows, the reference, reads every row once.
    Exec("execute block as declare i integer = 0; begin while (i < 3000) do begin insert into apr_waycat "
         "(apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) values (5, :i, 0, :i + 1, 0, 4); "
         "i = i + 1; end end");
    TakeStatistics("APR_WAYCAT");
    const auto sequentialReads = [this] { return RecordReads("APR_WAYCAT", true); };
    VIBTransaction lent;
    database->StartTransaction(lent);
    VWrittenTableStatistics statistics(*database, &lent);
    const std::int64_t start = sequentialReads();
    for (int step = 0; step < 20; ++step)
    {
        const std::string km = std::to_string(5000 + 10 * step);
        database->ExecuteImmediate(lent, ("execute block as declare i integer = 0; begin while (i < 10) do begin "
                                          "insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, "
                                          "end_m, enu_waycat_id) values (5, " + km + " + :i, 0, " + km +
                                          " + :i + 1, 0, 4); i = i + 1; end end").c_str());
        EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{}) << "step " << step;
    }
    const std::int64_t steps = sequentialReads() - start;
    Rows("select count(*) from apr_waycat");
    const std::int64_t count = sequentialReads() - start - steps;
    EXPECT_GE(count, 3000);
    EXPECT_LT(steps, count) << "20 steps read the table as " << steps / std::max<std::int64_t>(count, 1)
                            << " counts of its rows";
    // 2,000 rows more are much: the table is counted once and renewed.
    database->ExecuteImmediate(lent, "execute block as declare i integer = 0; begin while (i < 2000) do begin "
                                     "insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, "
                                     "enu_waycat_id) values (5, 6000 + :i, 0, 6001 + :i, 0, 4); i = i + 1; end end");
    EXPECT_EQ(statistics.RenewChanged(), std::vector<std::string>{"APR_WAYCAT"});
    database->Rollback(lent);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsTableStatistics,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
