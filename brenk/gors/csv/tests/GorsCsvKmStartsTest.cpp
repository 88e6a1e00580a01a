// The cached starts of the kilometres (TPL_NST_KM.ABS_START) that the GORS passport CSV import leaves, on both kinds
// of database: what a recomputation of every way finds, and the rows that the recomputation after the import writes.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
using VCsvRows = std::vector<std::vector<std::string>>;

class GorsCsvKmStarts : public GorsCsvBothKindsTest
{
protected:
    // The records of the table that the test's connection has updated so far.
    long long RecordUpdates(const std::string& table) { return RecordCounts("r.mon$record_updates", table); }

    std::vector<std::string> Starts() { return Rows("select id, km, len, abs_start from tpl_nst_km order by id"); }

    // The files of non-standard and missing kilometres of the ways (by code) in track distance 7.
    std::vector<std::wstring> KmFiles(const std::string& name,
                                      const std::vector<std::pair<std::string, VCsvRows>>& lengths,
                                      const std::vector<std::pair<std::string, VCsvRows>>& missing)
    {
        const auto ways = [](const std::vector<std::pair<std::string, VCsvRows>>& rows)
        {
            std::vector<VGorsCsvWay> file;
            for (const auto& [code, lines] : rows)
                file.push_back({"Москва — Курск", kDirection, code, {{"7", lines}}});
            return file;
        };
        return {Write(name + " нст.csv", {"Нестандартные километры", 1, ways(lengths), {}}),
                Write(name + " несущ.csv", {"Несуществующие километры", 1, ways(missing), {}})};
    }

    // The ways' lines of kilometres 9 and 6 of a length and missing kilometre 8.
    static void AddWayLines(const std::string& code, std::vector<std::pair<std::string, VCsvRows>>& lengths,
                            std::vector<std::pair<std::string, VCsvRows>>& missing)
    {
        lengths.push_back({code, {{"", "", "9", "1100", ""}, {"", "", "6", "990", ""}}});
        missing.push_back({code, {{"", "", "8", ""}}});
    }

    // The requests of an import of the ways' lines (AddWayLines), which stores their three rows of each way.
    std::int64_t ImportRequests(const std::string& name, const std::vector<std::pair<std::string, VCsvRows>>& lengths,
                                const std::vector<std::pair<std::string, VCsvRows>>& missing)
    {
        const std::vector<std::wstring> files = KmFiles(name, lengths, missing);
        const std::uint64_t before = database->Requests();
        const VGorsCsvTotals totals = Import(files);
        EXPECT_EQ(totals.rows, 3 * lengths.size());
        EXPECT_EQ(totals.failures, 0u);
        return static_cast<std::int64_t>(database->Requests() - before);
    }
};
} // namespace

// Kilometres 5 to 12 of way 11, in an order of their own, into a way without kilometres: the rows come with the
// starts that the recomputation after them computes, so it writes none of them; where the way's period then holds a
// longer kilometre before them that the import keeps (outside its track distance), the recomputation moves every
// start after it, and only those.
TEST_P(GorsCsvKmStarts, TheRecomputationWritesOnlyTheStartsThatTheStoredRowsMove)
{
    const VCsvRows lengths{{"", "", "9", "1100", ""},
                           {"", "", "5", "990", ""},
                           {"", "", "12", "1020", ""},
                           {"", "", "7", "950", ""},
                           {"", "", "6", "1003", ""}};
    const VCsvRows missing{{"", "", "11", ""}, {"", "", "8", ""}};
    const std::vector<std::wstring> files = KmFiles("первые", {{kWay, lengths}}, {{kWay, missing}});
    long long before = RecordUpdates("TPL_NST_KM");
    ASSERT_EQ(Import(files).failures, 0u);
    const std::vector<std::string> written = Starts();
    ASSERT_EQ(written.size(), lengths.size() + missing.size());
    EXPECT_EQ(RecordUpdates("TPL_NST_KM") - before, 0) << "of " << written.size() << " rows written";

    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values ((select id from "
         "tpl_nst_km_period where adm_way_id = 11), 2, 1300, 1, 1301)");
    before = RecordUpdates("TPL_NST_KM");
    ASSERT_EQ(Import(KmFiles("вторые", {{kWay, lengths}}, {{kWay, missing}})).failures, 0u);
    // The five kilometres with metres start 300 m later; the missing ones have no start.
    EXPECT_EQ(RecordUpdates("TPL_NST_KM") - before, static_cast<long long>(lengths.size()));
    EXPECT_EQ(Rows("select km, abs_start from tpl_nst_km where km = 5"), std::vector<std::string>{"5|5301"});
}

// Kilometres of twenty ways into a table that holds none, each way's period there: the import costs about the
// requests of one way's kilometres, as no recomputation after the rows re-reads a way whose rows all came with the
// starts it would find; those are the starts that a recomputation of every way then finds.
TEST_P(GorsCsvKmStarts, KilometresOfTwentyWaysIntoAnEmptyTableCostAboutTheRequestsOfOneWay)
{
    std::vector<std::pair<std::string, VCsvRows>> lengths;
    std::vector<std::pair<std::string, VCsvRows>> missing;
    for (int way = 100; way < 120; ++way)
    {
        const std::string code = std::to_string(way);
        AddWay(1, kDirection, 0, way, code);
        AddSection(way, way, 1, "5, 0", "12, 500");
        Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + code +
             ", '2000-01-01', '9999-12-31')");
        AddWayLines(code, lengths, missing);
    }
    const auto requestsOf = [&](std::size_t ways)
    {
        Exec("delete from tpl_nst_km");
        const auto first = [&](const std::vector<std::pair<std::string, VCsvRows>>& rows)
        { return std::vector<std::pair<std::string, VCsvRows>>(rows.begin(), rows.begin() + ways); };
        return ImportRequests("км " + std::to_string(ways), first(lengths), first(missing));
    };
    const std::int64_t one = requestsOf(1);
    const std::int64_t twenty = requestsOf(20);
    EXPECT_LE(twenty - one, 3) << "one way: " << one << ", twenty: " << twenty;
    const std::vector<std::string> left = Starts();
    ASSERT_EQ(left.size(), 60u);
    Exec("execute procedure recalc_nst_km_abs_start(null)");
    EXPECT_EQ(left, Starts());
}

// Kilometres of twenty ways without a kilometre period into a table that holds another way's rows: the period update
// makes each way its period, which holds none of those rows, so the import costs about the requests of one such way,
// with no recomputation a way after the rows; its starts are those that a recomputation of every way then finds, the
// other way's row kept.
TEST_P(GorsCsvKmStarts, KilometresOfTwentyWaysIntoTheirNewPeriodsCostAboutTheRequestsOfOneWay)
{
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', '9999-12-31')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values ((select id from "
         "tpl_nst_km_period where adm_way_id = 11), 6, 1300, 1, 1301)");
    for (int way = 100; way <= 120; ++way)
    {
        AddWay(1, kDirection, 0, way, std::to_string(way));
        AddSection(way, way, 1, "5, 0", "12, 500");
    }
    // The requests of the first run over the ways from first on.
    const auto requestsOf = [&](int first, int count)
    {
        std::vector<std::pair<std::string, VCsvRows>> lengths;
        std::vector<std::pair<std::string, VCsvRows>> missing;
        for (int way = first; way < first + count; ++way)
            AddWayLines(std::to_string(way), lengths, missing);
        return ImportRequests("км " + std::to_string(first), lengths, missing);
    };
    const std::int64_t one = requestsOf(100, 1);
    const std::int64_t twenty = requestsOf(101, 20);
    EXPECT_LE(twenty - one, 3) << "one way: " << one << ", twenty: " << twenty;
    EXPECT_EQ(Rows("select count(*), count(distinct adm_way_id) from tpl_nst_km_period where adm_way_id >= 100"),
              std::vector<std::string>{"21|21"});
    const std::vector<std::string> left = Starts();
    ASSERT_EQ(left.size(), 64u);
    Exec("execute procedure recalc_nst_km_abs_start(null)");
    EXPECT_EQ(left, Starts());
}

// Kilometres of way 11 into the period that the import makes it, where a period of the way without an end holds a
// row: that period finds no lengths of its own on its start date, which the new period covers from then on, so its
// row's start moves with the new period's longer kilometre before it, as a recomputation of every way finds.
TEST_P(GorsCsvKmStarts, ARowOfAPeriodWithoutAnEndMovesWithTheLengthsOfTheNewPeriodOverItsStart)
{
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (11, '2010-01-01', null)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values ((select id from "
         "tpl_nst_km_period where adm_way_id = 11), 9, 1000, 1, 1001)");
    ASSERT_EQ(Rows("select abs_start from tpl_nst_km"), std::vector<std::string>{"9001"});
    ASSERT_EQ(Import(KmFiles("без конца", {{kWay, {{"", "", "6", "1300", ""}}}}, {{kWay, {}}})).failures, 0u);
    ASSERT_EQ(Rows("select count(*) from tpl_nst_km_period where adm_way_id = 11 and end_date = '9999-12-31'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Rows("select abs_start from tpl_nst_km where km = 9"), std::vector<std::string>{"9301"});
    const std::vector<std::string> left = Starts();
    Exec("execute procedure recalc_nst_km_abs_start(null)");
    EXPECT_EQ(left, Starts());
}

// Generated from seeds: two ways whose kilometre periods hold rows before the import (in and outside its track
// distance, and in an ended period of way 11), or none, and files of non-standard and missing kilometres of random
// lengths in random orders, a kilometre now both missing and of a length: every start the import leaves is the one
// that a recomputation of every way then finds.
TEST_P(GorsCsvKmStarts, EveryStartLeftIsWhatAFullRecomputationFinds)
{
    AddWay(1, kDirection, 0, 12, "№2'--");
    AddSection(2, 12, 1, "5, 0", "12, 500");
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (11, '1990-01-01', '1999-12-31')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values ((select id from "
         "tpl_nst_km_period where end_date = '1999-12-31'), 3, 1500, 1, 1501)");
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Exec("delete from tpl_nst_km_period where end_date > '2000-01-01'");
        std::vector<std::pair<std::string, VCsvRows>> lengths;
        std::vector<std::pair<std::string, VCsvRows>> missing;
        for (const auto& [id, code] : {std::pair<int, std::string>{11, kWay}, {12, "№2'--"}})
        {
            if (random() % 3 != 0)
            {
                Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + std::to_string(id) +
                     ", '2000-01-01', '9999-12-31')");
                const std::string period =
                    "(select id from tpl_nst_km_period where adm_way_id = " + std::to_string(id) +
                    " and start_date = '2000-01-01')";
                for (int km = 1; km <= 16; ++km)
                    if (random() % 3 == 0)
                        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values (" +
                             period + ", " + std::to_string(km) + ", " + std::to_string(900 + random() % 300) +
                             ", 1, 1000)");
            }
            VCsvRows lines;
            VCsvRows gone;
            for (int km = 5; km <= 12; ++km)
            {
                const unsigned kind = random() % 4;
                if (kind == 1 || kind == 3)
                    lines.push_back({"", "", std::to_string(km), std::to_string(950 + random() % 100), ""});
                if (kind == 2 || kind == 3)
                    gone.push_back({"", "", std::to_string(km), ""});
            }
            std::shuffle(lines.begin(), lines.end(), random);
            std::shuffle(gone.begin(), gone.end(), random);
            lengths.push_back({code, lines});
            missing.push_back({code, gone});
        }
        ASSERT_EQ(Import(KmFiles("км " + std::to_string(seed), lengths, missing)).failures, 0u);
        const std::vector<std::string> left = Starts();
        Exec("execute procedure recalc_nst_km_abs_start(null)");
        EXPECT_EQ(left, Starts());
    }
}

// Generated from seeds: way 11 over two track distances, both in the import, whose files hold kilometres of no length
// or of a length the table does not take at places of the seed's, imported twice over (the second time over the rows
// the first stored): every start left is the one that a recomputation of every way then finds, also where the rows of
// a refused distance were counted in the starts that the rows of the other were given.
TEST_P(GorsCsvKmStarts, EveryStartLeftAfterRefusedRowsAndTheSameFilesAgainIsWhatAFullRecomputationFinds)
{
    AddDistance(2, "8");
    AddSection(1, 11, 2, "13, 0", "20, 500");
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Exec("delete from tpl_nst_km_period");
        std::vector<VGorsCsvWay> lengths;
        std::vector<VGorsCsvWay> missing;
        for (const int first : {5, 13})
        {
            VCsvRows lines;
            VCsvRows gone;
            for (int km = first; km <= first + 7; ++km)
            {
                const unsigned kind = random() % 5;
                const std::string length = random() % 6 != 0 ? std::to_string(950 + random() % 100)
                                           : random() % 2    ? "0"
                                                             : "20000";
                if (kind == 1 || kind == 3)
                    lines.push_back({"", "", std::to_string(km), length, ""});
                if (kind == 2 || kind == 3)
                    gone.push_back({"", "", std::to_string(km), ""});
            }
            std::shuffle(lines.begin(), lines.end(), random);
            std::shuffle(gone.begin(), gone.end(), random);
            const std::string distance = first == 5 ? "7" : "8";
            lengths.push_back({"Москва — Курск", kDirection, kWay, {{distance, lines}}});
            missing.push_back({"Москва — Курск", kDirection, kWay, {{distance, gone}}});
        }
        const std::string name = "отказы " + std::to_string(seed);
        const std::vector<std::wstring> files{Write(name + " нст.csv", {"Нестандартные километры", 1, lengths, {}}),
                                              Write(name + " несущ.csv", {"Несуществующие километры", 1, missing, {}})};
        for (const char* const round : {"first", "again"})
        {
            SCOPED_TRACE(round);
            Import(files);
            const std::vector<std::string> left = Starts();
            Exec("execute procedure recalc_nst_km_abs_start(null)");
            EXPECT_EQ(left, Starts());
        }
    }
}

// A database without the one-pass recomputation (made before it; here the embedded engine's file, which the test made):
// the trigger checks each row's start as it goes in, also those the import gives, and every start left that is not
// NULL is the one that the kilometres' lengths give, when the way's period holds kilometres before and after the
// import's, and after the same files again.
TEST_P(GorsCsvKmStarts, WithoutTheOnePassRecomputationEveryStartLeftIsWhatTheLengthsGive)
{
    if (GetParam() != VDatabaseKind::Embedded)
        GTEST_SKIP() << "the procedure is dropped only in a database of the test's own";
    Exec("drop procedure recalc_nst_km_abs_start");
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', '9999-12-31')");
    for (const char* const km : {"2", "14"})
        Exec(std::string("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) values ((select id "
                         "from tpl_nst_km_period), ") +
             km + ", 1300, 1, 1301)");
    const VCsvRows lengths{{"", "", "9", "1100", ""},
                           {"", "", "5", "990", ""},
                           {"", "", "12", "1020", ""},
                           {"", "", "7", "950", ""},
                           {"", "", "6", "1003", ""}};
    const VCsvRows missing{{"", "", "11", ""}, {"", "", "8", ""}, {"", "", "6", ""}};
    for (const char* const round : {"first", "again"})
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(Import(KmFiles(round, {{kWay, lengths}}, {{kWay, missing}})).failures, 0u);
        EXPECT_EQ(Rows("select count(*) from tpl_nst_km n join tpl_nst_km_period p on p.id = n.tpl_nst_km_period_id "
                       "where n.abs_start is distinct from (select b.abscoord from get_abscoord_base(p.adm_way_id, "
                       "n.km, n.start_m, p.start_date) b) and n.abs_start is not null"),
                  std::vector<std::string>{"0"});
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvKmStarts, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
