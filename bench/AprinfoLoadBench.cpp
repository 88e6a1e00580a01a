// The main-way load of a synthetic passport of 500 km in a scratch database: kilometres with a non-standard one
// every 50 km, speeds every 10 km, a curve every 5 km with its elementary curve, ЕКАСУИ points and a zero line,
// a bridge every 20 km and a station every 25 km. Reports the load time, the number of statements and the part
// of the time the server's statements took.
//
// Needs the server settings of the db tests: TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD, TG_DB_SCRATCH
// (`. scripts/services` exports them).

#include "SuiteBenchDatabase.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/VQueryStatistics.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Fill numbers the kilometres from 1 up to this value, and the benchmark loads the same range and
// expects this many kilometre records.
constexpr int WAY_KMS = 500;

// Joins the values into the bracketed list of a VALUES clause: "1" and "'0'" give (1, '0').
// Nothing is quoted or escaped here, so character values bring their own quotes.
std::string Row(std::initializer_list<std::string> values)
{
    std::string text;
    for (const std::string& value : values)
        text += (text.empty() ? "" : ", ") + value;
    return "(" + text + ")";
}

// Writes the passport in one transaction, parent rows first, since the later rows refer to them by
// their fixed id 1.
void Fill(VIBDatabase& database)
{
    VIBTransaction transaction;
    VIBTransactionGuard scope(database, database.StartTransaction(transaction));
    auto run = [&](const std::string& sql) { database.ExecuteImmediate(transaction, sql.c_str()); };
    run("insert into adm_road (id, code, name) values (1, '1', 'R')");
    run("insert into adm_nod (id, adm_road_id, code, name) values (1, 1, '1', 'N')");
    run("update or insert into enu_dist_name (id, name, s_name) values (1, 'PCH', 'PCH')");
    run("insert into adm_distantion (id, adm_road_id, adm_nod_id, code, name, enu_dist_name_id) values "
        "(1, 1, 1, '1', 'D', 1)");
    run("insert into adm_direction (id, code, name, enu_dir_type_id) values (1, '500', 'Bench', 0)");
    run("insert into adm_way (id, adm_direction_id, code) values (1, 1, '1')");
    // The single period in each table has id 1, which the rows below refer to, and starts before
    // the 2024 date that the load asks for.
    for (const char* period : {"tpl_dist_section_period", "tpl_nst_km_period", "apr_speed_period", "apr_curve_period",
                               "apr_zline_period", "bld_bridge_section_period", "tpl_station_section_period"})
        run(std::string("insert into ") + period + " (id, adm_way_id, start_date) values (1, 1, '2020-01-01')");
    run("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, enu_dist_name_id, start_km, "
        "start_m, end_km, end_m) values (1, 1, 1, 1, 1, " +
        std::to_string(WAY_KMS) + ", 900)");
    for (int km = 1; km <= WAY_KMS; ++km)
    {
        const std::string k = std::to_string(km);
        if (km % 50 == 0)
            run("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (1, " + k +
                ", 1, 1051, 1050)");
        // Sections start at kilometres 1, 11 and so on to 491, each ending where the next starts;
        // the last would end at 501 and is cut to 500. The first speed alternates: 120 from
        // kilometre 1, 80 from 11, 120 from 21.
        if (km % 10 == 1)
            run("insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
                "values " +
                Row({"1", k, "0", std::to_string(std::min(km + 10, WAY_KMS)), "0", km % 20 == 1 ? "120" : "80", "80",
                     "70"}));
        if (km % 5 == 0)
        {
            // The kilometre number doubles as the curve's id, by which the elementary curve below
            // finds its parent.
            run("insert into apr_curve (id, apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, "
                "crv_end_km, crv_end_m, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m) values " +
                Row({k, "1", km % 10 == 0 ? "1" : "-1", "0", k, "100", k, "600", k, "100", k, "600"}));
            // 300 m from metre 200 reach metre 500, leaving 100 m at either end of the curve's 100
            // to 600. The zero line and the points below use the same geometry.
            run("insert into apr_elcurve (apr_curve_id, radius, lvl, width, wear, crv_start_km, crv_start_m, crv_len, "
                "lvl_start_km, lvl_start_m, lvl_len) values " +
                Row({k, "800", "60", "1520", "6", k, "200", "300", k, "200", "300"}));
            run("insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
                "crv_len_1, crv_len_2, radius, width, wear, enu_side_id) values " +
                Row({"1", k, "100", k, "600", "100", "100", "800", "1520", "6", "1"}));
            // The first element fixes the pair type, so the others can be plain braces.
            for (const auto& [metre, radius] : {std::pair{"100", "0"}, {"200", "800"}, {"500", "800"}, {"600", "0"}})
                run("insert into apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) values " +
                    Row({"1", "'0'", k, metre, radius, "1520", "6"}));
        }
        // Metres 700 to 760 lie past the curve of the same kilometre, which ends at 600.
        if (km % 20 == 0)
            run("insert into bld_bridge_section (bld_bridge_section_period_id, start_km, start_m, end_km, end_m, name) "
                "values " +
                Row({"1", k, "700", k, "760", "'b'"}));
        if (km % 25 == 0)
        {
            run("insert into adm_station (id, code, name) values " + Row({k, "'" + k + "'", "'S" + k + "'"}));
            run("insert into tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, start_m, "
                "end_km, end_m, axis_km, axis_m) values " +
                Row({"1", k, k, "0", std::to_string(km + 1), "0", k, "500"}));
        }
    }
    scope.Commit();
}

// The scratch suite database with the way's passport and the detection options, made on first use.
struct VLoadBenchDatabase : VSuiteBenchDatabase
{
    // The base has the database ready before Fill writes to it. The option defaults go in first
    // and the PASSPORT choice on top of them.
    VLoadBenchDatabase() : VSuiteBenchDatabase("aprinfo-load-bench")
    {
        Fill(*database);
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::Instance().GetVar(L"PASSPORT").SetValue(L"автоматический выбор");
        VDetectOptions::SetInitialized();
    }
};

// The static is built by the first call and lives until the program's static objects end. If its
// constructor throws, nothing is kept and the next call tries again.
VIBDatabase& Database()
{
    static const VLoadBenchDatabase bench;
    return *bench.database;
}

void BM_LoadMainWay500Km(benchmark::State& state)
{
    VIBDatabase* database = nullptr;
    try
    {
        // Filling the database happens before the state loop, so it is not part of the measured
        // time.
        database = &Database();
    }
    catch (...)
    {
        // The server settings missing or a script failed.
        state.SkipWithError(WStringToString(CurrentErrorText(VErrorText::FullText)).c_str());
        return;
    }
    // The SQL trace records, one per statement, are kept in the log's list at the trace level.
    VProgramLog& log = VProgramLog::Instance();
    log.SetLevel(LogLevelSql);
    std::size_t statements = 0;
    double serverSeconds = 0;
    for (auto _ : state)
    {
        // The log and the query statistics keep growing from one iteration to the next, so each
        // load is measured as the difference between two readings.
        const std::size_t before = log.GetVisibleCount();
        const double serverBefore = VQueryStatistics::Instance().GetTotal();
        // A fresh object for each iteration, so that no load finds the data of the one before; its
        // destruction falls within the measured time.
        VAprinfo aprinfo;
        // The codes 500 and 1 are those Fill gave the direction and the way.
        const bool loaded = aprinfo.LoadDirectionWay(
            *database, L"500", L"1", VWaySection(VWayCoord(1, 1), VWayCoord(WAY_KMS, 900)), VDateTime(2024, 3, 1));
        if (!loaded || aprinfo.kmList.GetCount() != WAY_KMS)
            state.SkipWithError("the way did not load");
        statements += log.GetVisibleCount() - before;
        serverSeconds += VQueryStatistics::Instance().GetTotal() - serverBefore;
        benchmark::DoNotOptimize(aprinfo);
    }
    // kAvgIterations divides the sum by the iterations: 1000 statements over five loads are shown
    // as 200.
    state.counters["statements"] =
        benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kAvgIterations);
    state.counters["server_s"] = benchmark::Counter(serverSeconds, benchmark::Counter::kAvgIterations);
}
// The fixed count keeps the library from choosing the number of loads itself.
BENCHMARK(BM_LoadMainWay500Km)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
