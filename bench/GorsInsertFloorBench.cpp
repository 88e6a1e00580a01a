// The bare-insert floor of the passport imports and conversions on this server, registered beside each of their
// benchmarks so that a run prints both: category rows of ten ways inserted through one prepared statement, with a
// commit every 10,000 rows, as the package importer inserts them, without a file, the checks and the audit.
//
// Needs the server settings of the db tests (`. scripts/services`).

#include "SuiteBenchDatabase.h"
#include "dblib/dblib/VIBStatement.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace
{
constexpr std::int64_t kFloorWays = 10;

void CategoryInsertFloor(benchmark::State& state)
{
    const auto rows = static_cast<std::int64_t>(state.range(0));
    const VSuiteBenchDatabase suite("gors-insert-floor");
    const VBenchProgramLog log{"gors-floor"};
    suite.Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (1, '1000', 'Главное', 0)");
    suite.Exec("execute block as declare w integer = 1; begin while (w <= 10) do begin insert into adm_way (id, "
               "adm_direction_id, code) values (:w, 1, :w); insert into apr_waycat_period (id, adm_way_id, "
               "start_date) values (:w, :w, '1970-01-01'); w = w + 1; end end");
    const std::int64_t perWay = (rows + kFloorWays - 1) / kFloorWays;
    double seconds = 0.0;
    for (auto _ : state)
    {
        suite.Exec("delete from apr_waycat");
        const auto start = std::chrono::steady_clock::now();
        VIBTransaction transaction;
        suite.database->StartTransaction(transaction);
        {
            VIBStatement insert(suite.database, transaction, "APR_WAYCAT");
            insert.AddInt64("apr_waycat_period_id", IB_PARAM_REQUIRED);
            for (const char* column : {"start_km", "start_m", "end_km", "end_m"})
                insert.AddInt32(column, IB_PARAM_REQUIRED);
            insert.AddInt32("enu_waycat_id", IB_PARAM_REQUIRED);
            insert.Init();
            for (std::int64_t row = 0; row < rows; ++row)
            {
                const auto step = static_cast<std::int32_t>(row % perWay);
                insert.SetParamInt64("apr_waycat_period_id", row / perWay + 1);
                insert.SetParamInt32("start_km", step / 2 + 1);
                insert.SetParamInt32("start_m", step % 2 * 500);
                insert.SetParamInt32("end_km", step / 2 + 1);
                insert.SetParamInt32("end_m", step % 2 * 500 + 499);
                insert.SetParamInt32("enu_waycat_id", static_cast<std::int32_t>(row % 5 + 1));
                insert.Exec();
                if ((row + 1) % 10000 == 0)
                {
                    suite.database->Commit(transaction);
                    suite.database->StartTransaction(transaction);
                }
            }
        }
        suite.database->Commit(transaction);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    state.counters["rows_per_s"] = seconds > 0 ? static_cast<double>(rows * state.iterations()) / seconds : 0.0;
}
BENCHMARK(CategoryInsertFloor)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
