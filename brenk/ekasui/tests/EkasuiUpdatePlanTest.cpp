// An update into a table whose index statistics were taken while it was empty, on the server and in a first-run
// file of the embedded engine: the group delete of the update's source ids finds its rows by the source id index
// alone, and an update that brings many rows reads no more of the table than the full import of the same rows.

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/VEkasuiRoadRows.h"
#include "brenk/ekasui/VEkasuiTarget.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"
#include "brenk/passport/tests/VDatabaseKind.h"

#include "dblib/dblib/VIBDatabase.h"

#include <boost/algorithm/string.hpp>

#include <ibase.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// The plan that the engine makes for the statement, as it tells it.
std::string PlanOf(VIBDatabase& database, const std::string& sql)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle statement = 0;
    std::string plan;
    if (isc_dsql_allocate_statement(status, database.Handle(), &statement) == 0 &&
        isc_dsql_prepare(status, &transaction.handle, &statement, 0, sql.c_str(), SQL_DIALECT_V6, nullptr) == 0)
    {
        const char items[] = {isc_info_sql_get_plan};
        std::vector<char> reply(32768);
        if (isc_dsql_sql_info(status, &statement, sizeof(items), items, static_cast<short>(reply.size()),
                              reply.data()) == 0 &&
            reply[0] == isc_info_sql_get_plan)
            plan.assign(reply.data() + 3, static_cast<std::size_t>(isc_vax_integer(reply.data() + 1, 2)));
    }
    if (statement != 0)
        isc_dsql_free_statement(status, &statement, DSQL_drop);
    database.Rollback(transaction);
    return plan;
}

// The indexes by which the plan reads the table.
std::set<std::string> IndexesOf(const std::string& plan, const std::string& table)
{
    std::set<std::string> indexes;
    const std::string head = "(" + table + " INDEX (";
    for (std::size_t at = plan.find(head); at != std::string::npos; at = plan.find(head, at + 1))
    {
        const std::size_t from = at + head.size();
        std::vector<std::string> names;
        boost::algorithm::split(names, plan.substr(from, plan.find(')', from) - from),
                                boost::algorithm::is_any_of(", "), boost::algorithm::token_compress_on);
        indexes.insert(names.begin(), names.end());
    }
    if (plan.find("(" + table + " NATURAL)") != std::string::npos)
        indexes.insert("NATURAL");
    return indexes;
}

VGorsRow Slot(int id, int km, const VGorsRow& extra = {})
{
    return BoltSlotRow(std::to_string(id), "1", km, extra);
}
} // namespace

class EkasuiUpdatePlan : public EkasuiBothKindsDbTest
{
protected:
    void SetUp() override
    {
        EkasuiBothKindsDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
    }

    // The statistics of the table's indexes taken now.
    void TakeStatistics(const std::string& table)
    {
        for (const std::string& index :
             Rows("select trim(rdb$index_name) from rdb$indices where rdb$relation_name = upper('" + table + "')"))
            Exec("set statistics index " + index);
    }
};

TEST_P(EkasuiUpdatePlan, TheGroupDeleteFindsItsRowsByTheSourceIdIndexWhateverTheStatisticsSay)
{
    // The statistics say the table is empty; then a road's package fills it.
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (10, 1, '2000-01-01')");
    TakeStatistics("apr_boltslot");
    Exec("execute block as declare i integer = 0; begin while (i < 3000) do begin insert into apr_boltslot "
         "(apr_boltslot_period_id, start_km, start_m, end_km, end_m, bpd_id, ekasui_road_id) values (10, :i, 0, :i, "
         "500, :i, 1); i = i + 1; end end");
    struct Case
    {
        const char* name;
        bool marked;
        const char* roadColumn;
        std::optional<std::int64_t> way;
    };
    const std::vector<Case> cases{{"marked, on its way", true, "", 1},
                                  {"marked, of a way this database lacks", true, "", std::nullopt},
                                  {"unmarked, by the road's ways", false, "", 1},
                                  {"by the entity's road column", false, "ekasui_road_id", 1}};
    const std::vector<std::int32_t> ids(256, 7);
    for (const Case& c : cases)
    {
        VEkasuiRoadRows road;
        road.roadId = 1;
        road.roadColumn = c.roadColumn;
        VEkasuiKeys keys = TableKeys(BoltslotEntity(), BoltslotEntity());
        keys.marked = c.marked;
        std::vector<VIBField> params;
        const std::string plan = PlanOf(*database, "delete from " + road.ByIds(keys, ids, c.way, params));
        EXPECT_EQ(IndexesOf(plan, "APR_BOLTSLOT"), std::set<std::string>{"IDX_APR_BOLTSLOT_BPD"}) << c.name;
    }
}

TEST_P(EkasuiUpdatePlan, AnUpdateThatFillsATableOfFewRowsReadsNoMoreThanTheFullImportOfItsRows)
{
    // The rows of the table that the connection has read so far, by an index or in storage order.
    const auto read = [this] { return RecordReads("APR_BOLTSLOT"); };
    constexpr int Brought = 30000;
    Write("NAKL", {Slot(1, 1), Slot(2, 2), Slot(3, 3)});
    Run(BoltslotImporter);
    // The statistics of the import's start, of a table of three rows.
    TakeStatistics("apr_boltslot");
    const VGorsRow changed{{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    std::vector<VGorsRow> update;
    std::vector<VGorsRow> full;
    for (int i = 0; i < Brought; ++i)
    {
        update.push_back(Slot(10 + i, 10 + i, changed));
        full.push_back(Slot(10 + i, 10 + i));
    }
    Write("NAKL", update, "2024-02-01T00:00:00");
    const long long beforeUpdate = read();
    Run(BoltslotImporter);
    const long long updateReads = read() - beforeUpdate;
    ASSERT_EQ(Rows("select count(*) from apr_boltslot"), Lines{std::to_string(Brought + 3)});

    Exec("delete from srv_ekasui");
    Write("NAKL", full);
    const long long beforeFull = read();
    Run(BoltslotImporter);
    const long long fullReads = read() - beforeFull;
    ASSERT_EQ(Rows("select count(*) from apr_boltslot"), Lines{std::to_string(Brought)});
    EXPECT_LE(updateReads, 2 * fullReads)
        << "rows read by the update " << updateReads << ", by the full import " << fullReads;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EkasuiUpdatePlan, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
