// The requests of a small GORS passport CSV import on both kinds of database: what its start sends besides its rows,
// and what its transactions' ends cost the server's disk.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"
#include "brenk/passport/tests/VIdleCommits.h"

#include "dblib/dbfunc/VWrittenTableStatistics.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"

#include <ibase.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
class GorsCsvRequestsCost : public GorsCsvBothKindsTest
{
protected:
    // The requests of an import of the file's three rows in a lent transaction, begun by the import (which looks
    // whether the database's structure needs bringing up first) or by the test before it.
    std::int64_t ImportRequests(const std::wstring& path, bool begun)
    {
        VIBTransaction lent;
        if (begun)
            database->StartTransaction(lent);
        const std::uint64_t before = database->Requests();
        const VGorsCsvTotals totals = ImportGorsPassportCsv(*database, lent, {path}, nullptr);
        const auto requests = static_cast<std::int64_t>(database->Requests() - before);
        database->Commit(lent);
        EXPECT_EQ(totals.rows, 3u);
        EXPECT_EQ(totals.failures, 0u);
        EXPECT_TRUE(totals.structure.empty());
        return requests;
    }

    // The three non-standard kilometres of the way.
    std::wstring KilometresFile()
    {
        return Write("нст.csv",
                     {"Нестандартные километры",
                      1,
                      {{"Москва — Курск",
                        kDirection,
                        kWay,
                        {{"7", {{"", "", "5", "990", ""}, {"", "", "6", "1003", ""}, {"", "", "7", "950", ""}}}}}},
                      {}});
    }

    // The requests of one query of the catalogue in a transaction of its own, begun and committed.
    std::int64_t QueryRequests()
    {
        const std::uint64_t before = database->Requests();
        VIBTransaction own;
        database->StartReadOnlyTransaction(own);
        VIBDataHandlerParameter rows;
        database->QueryCachedWithParams(own, "select count(*) from rdb$relations where rdb$relation_name = ?",
                                        {MakeTextParam(L"TPL_NST_KM")}, rows);
        database->Commit(own);
        EXPECT_EQ(rows.GetField(0, 0).GetInt(), 1);
        return static_cast<std::int64_t>(database->Requests() - before);
    }
};
} // namespace

// On a database brought up already, the import that begins its own transaction costs the one that is lent a begun
// transaction less than a query in a transaction of its own more: it looks whether the periods' keys and the triggers
// of a way's change need bringing up by one statement in its own transaction, with no transaction of the look's own.
TEST_P(GorsCsvRequestsCost, TheLookAtTheStructureCostsLessThanAQueryOfItsOwn)
{
    const std::wstring path = KilometresFile();
    // The first import brings the way's kilometre period; the later ones replace the same rows.
    ImportRequests(path, false);
    const std::int64_t looked = ImportRequests(path, false);
    const std::int64_t lent = ImportRequests(path, true);
    const std::int64_t query = QueryRequests();
    EXPECT_LT(looked - lent, query) << "looked: " << looked << ", lent: " << lent << ", a query: " << query;
    EXPECT_EQ(Rows("select count(*) from tpl_nst_km k join tpl_nst_km_period p on p.id = k.tpl_nst_km_period_id "
                   "where p.adm_way_id = 11"),
              std::vector<std::string>{"3"});
}

// The requests of an import of three rows, on a database brought up already and in a begun transaction, against a
// direct execution of a statement without rows, one request: fewer than forty of them, about one a statement or
// transaction step of the import, as its calls reach the server (79 when the allocation of each statement, its
// description and kind, a query's execution apart from its fetch and a cursor's close were counted, and the start of
// the statistics read the whole catalogue), and the few of the hold of its ways until its end (its start, its rows a
// request a group of ways, its end).
TEST_P(GorsCsvRequestsCost, AnImportOfThreeRowsCostsAboutARequestAStatement)
{
    const std::wstring path = KilometresFile();
    ImportRequests(path, false);
    const std::int64_t imported = ImportRequests(path, true);
    VIBTransaction own;
    database->StartTransaction(own);
    const std::uint64_t before = database->Requests();
    database->ExecuteImmediate(own, "update rdb$database set rdb$description = rdb$description where 1 = 0");
    const auto direct = static_cast<std::int64_t>(database->Requests() - before);
    database->Rollback(own);
    EXPECT_EQ(direct, 1);
    EXPECT_LT(imported, 44 * direct) << "the import: " << imported;
}

// The catalogues' ids that the files' rows need are read by one query for them all: curves of both sides and gauge
// norms of five values cost the import the requests of curves of one side and norms of one value (five requests more
// when each value was a query of its own). Each row takes its value's id.
TEST_P(GorsCsvRequestsCost, CataloguesOfManyValuesCostTheRequestsOfOne)
{
    const char* const norms[] = {"1520", "1524", "1530", "1535", "1540"};
    const auto import = [&](bool many)
    {
        std::vector<std::vector<std::string>> curves;
        std::vector<std::vector<std::string>> gauges;
        for (int n = 0; n < 5; ++n)
        {
            const std::string km = std::to_string(6 + n);
            curves.push_back({km,   "100", km,    "900",  "600", "",   "50", "60", km,
                              "120", km,   "880", "120", "40",  "45", "1524", "3", many && n % 2 ? "лев" : "прав",
                              ""});
            gauges.push_back({"", "", km, "0", km, "900", many ? norms[n] : "1524", ""});
        }
        const std::vector<std::wstring> paths{
            Write("кривые.csv", {"Кривые участки пути", 2, {Way({{"7", curves}})}, {}}),
            Write("шаблон.csv", {"Содержание прямых участков пути по шаблону", 2, {Way({{"7", gauges}})}, {}})};
        VGorsCsvTotals totals;
        const std::int64_t requests = RequestsOfBegunImport(paths, totals);
        EXPECT_EQ(totals.rows, 15u);
        EXPECT_EQ(totals.failures, 0u);
        return requests;
    };
    // The first import makes the way's periods; the later ones replace the same rows.
    import(false);
    const std::int64_t one = import(false);
    const std::int64_t many = import(true);
    EXPECT_EQ(many, one);
    EXPECT_EQ(Rows("select enu_norma_width_id from apr_norma_width order by start_km"),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Rows("select enu_side_id from apr_zline_plan order by crv_start_km"),
              (std::vector<std::string>{"-1", "1", "-1", "1", "-1"}));
}

// Gauge norms of a thousand values, whose queries all in one statement would pass the length that the server takes:
// the catalogues are read some at a time, the import goes on, and every row takes its value's id (none where the
// catalogue has not the value), none refused.
TEST_P(GorsCsvRequestsCost, CataloguesOfMoreValuesThanOneQueryReadsStillGiveEachRowItsId)
{
    std::vector<std::vector<std::string>> gauges;
    for (int n = 0; n < 1000; ++n)
    {
        const std::string km = std::to_string(6 + n);
        const char* const known[] = {"1520", "1524", "1530", "1535", "1540"};
        gauges.push_back({"", "", km, "0", km, "900", n < 5 ? known[n] : std::to_string(1600 + n), ""});
    }
    VGorsCsvTotals totals;
    RequestsOfBegunImport(
        {Write("шаблон.csv", {"Содержание прямых участков пути по шаблону", 2, {Way({{"7", gauges}})}, {}})}, totals);
    EXPECT_EQ(totals.rows, 1000u);
    EXPECT_EQ(totals.failures, 0u);
    EXPECT_EQ(Rows("select count(*) || ':' || count(enu_norma_width_id) from apr_norma_width"),
              std::vector<std::string>{"1000:5"});
    EXPECT_EQ(Rows("select enu_norma_width_id from apr_norma_width where enu_norma_width_id is not null order by "
                   "start_km"),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

// The index statistics as the import keeps them in its lent transaction: their set-up costs what one request of the
// connection's counts does, naming no table, and the look after a step of a few rows what that request and a read of
// a few relations by id in that transaction do (less than a read of the whole catalogue), with no transaction of its
// own.
TEST_P(GorsCsvRequestsCost, TheStatisticsOfAFewRowsAskForNoTransactionOfTheirOwn)
{
    const std::wstring path = Write(
        "нст.csv",
        {"Нестандартные километры",
         1,
         {{"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "5", "990", ""}, {"", "", "6", "1003", ""}}}}}},
         {}});
    VIBTransaction lent;
    database->StartTransaction(lent);
    const auto requestsOf = [this](const auto& work)
    {
        const std::uint64_t before = database->Requests();
        work();
        return database->Requests() - before;
    };
    const std::uint64_t counts = requestsOf([&] { database->RelationCounts(isc_info_insert_count); });
    const auto catalogueRead = [&](const std::string& where)
    {
        return requestsOf(
            [&]
            {
                VIBDataHandlerParameter rows;
                const std::string sql = "select r.rdb$relation_id, trim(r.rdb$relation_name), "
                                        "coalesce(r.rdb$system_flag, 0) from rdb$relations r" +
                                        where;
                database->ExecuteQuery(lent, sql.c_str(), rows);
            });
    };
    const std::uint64_t catalogue = catalogueRead("");
    const std::uint64_t named = catalogueRead(" where r.rdb$relation_id in (128, 129)");
    std::optional<VWrittenTableStatistics> statistics;
    const std::uint64_t setUp = requestsOf([&] { statistics.emplace(*database, &lent); });
    EXPECT_EQ(ImportGorsPassportCsv(*database, lent, {path}, nullptr).rows, 2u);
    std::vector<std::string> renewed{"none asked"};
    const std::uint64_t look = requestsOf([&] { renewed = statistics->RenewChanged(); });
    database->Commit(lent);
    EXPECT_TRUE(renewed.empty());
    EXPECT_EQ(setUp, counts);
    EXPECT_EQ(look, counts + named);
    EXPECT_LT(named, catalogue);
}

// A bridge file alone, with no kilometre lengths of its own: the distance's grid takes the stored lengths (km 6 of
// 1200 m places the bridge at its centre 6.1100), and reading them costs the same over 3,000 kilometres more of the
// distance's sections as over its 8, not a request a kilometre.
TEST_P(GorsCsvRequestsCost, TheStoredGridCostsNoRequestAKilometre)
{
    ASSERT_EQ(Import({Write("нст.csv", {"Нестандартные километры",
                                        1,
                                        {{"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "6", "1200", ""}}}}}},
                                        {}})})
                  .failures,
              0u);
    const std::wstring bridge = Write(
        "мост.csv",
        {"Мосты и тоннели", 1, {{"Москва — Курск", kDirection, kWay, {{"7", {{"", "", "6", "1100", "100", "б", ""}}}}}},
         {}});
    const auto requests = [&]
    {
        const std::uint64_t before = database->Requests();
        EXPECT_EQ(Import({bridge}).failures, 0u);
        return static_cast<std::int64_t>(database->Requests() - before);
    };
    requests();
    const std::int64_t few = requests();
    AddSection(1, 11, 1, "100000, 0", "103000, 0");
    const std::int64_t many = requests();
    EXPECT_LT(many - few, 100) << "over 8 km: " << few << ", over 3008 km: " << many;
    EXPECT_EQ(Rows("select start_km || ':' || cast(start_m as integer) || '-' || end_km || ':' || "
                   "cast(end_m as integer) from bld_bridge_section"),
              std::vector<std::string>{"6:1050-6:1150"});
}

// An import again on a database brought up already commits no read-write transaction that wrote nothing: its looks
// that only read (the structure's, the statistics' at the tables it writes) are read-only, and so their ends cost the
// server's disk no page (the embedded engine's fewer), where each read-write one costs a page (ten such transactions
// of the same connection, in the same test).
TEST_P(GorsCsvRequestsCost, TheImportCommitsNoReadWriteTransactionThatOnlyRead)
{
    const std::wstring path = KilometresFile();
    ImportRequests(path, false);
    const std::int64_t attachment = ReadOnlyInteger(*database, "select current_connection from rdb$database");
    const boost::shared_ptr<VIBDatabase> observer = ConnectAnother();
    const VIdleCommits idle(*database);
    const auto pages = [&](const std::function<void()>& work)
    {
        const std::int64_t before = AttachmentPageWrites(*observer, attachment);
        work();
        return AttachmentPageWrites(*observer, attachment) - before;
    };
    const auto tenReads = [&](bool readOnly)
    {
        for (int i = 0; i < 10; ++i)
        {
            VIBTransaction reading;
            readOnly ? database->StartReadOnlyTransaction(reading) : database->StartTransaction(reading);
            VIBDataHandlerParameter rows;
            database->ExecuteQuery(reading, "select count(*) from tpl_nst_km", rows);
            database->Commit(reading);
        }
    };
    const std::int64_t readWrite = pages([&] { tenReads(false); });
    const std::int64_t readOnly = pages([&] { tenReads(true); });
    const std::int64_t reference = idle.Of(attachment);
    const std::int64_t imported = pages([&] { ImportRequests(path, false); });
    EXPECT_EQ(reference, 10);
    EXPECT_GE(readWrite, 10);
    // The embedded engine writes the header of each transaction it begins, also of a read-only one.
    if (GetParam() == VDatabaseKind::Server)
    {
        EXPECT_EQ(readOnly, 0);
    }
    EXPECT_LT(readOnly, readWrite);
    EXPECT_EQ(idle.Of(attachment) - reference, 0)
        << "pages of the import: " << imported << ", of ten read-write transactions that only read: " << readWrite
        << ", of ten read-only ones: " << readOnly;
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvRequestsCost,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
