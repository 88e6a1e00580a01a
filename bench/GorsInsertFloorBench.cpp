// The insert floor of the passport imports and conversions on this server (GorsInsertFloor.h), registered beside
// each of their benchmarks so that a run prints both, and measured by some of them for their own rows: category rows of ten ways sent through the suite's statement batch (64 rows
// an EXECUTE BLOCK), with a commit every 10,000 rows, as the importers send their rows, without a file, the checks
// and the audit, and with the program log open with debug off, as the importers' benchmarks measure against it.
//
// Needs the server settings of the db tests (`. scripts/services`).

#include "GorsInsertFloor.h"
#include "SuiteBenchDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr std::int64_t kFloorWays = 10;

} // namespace

double CategoryInsertFloorSeconds(std::int64_t rows)
{
    const VSuiteBenchDatabase suite("gors-insert-floor");
    const VBenchProgramLog log{"gors-floor", LogLevelInfo};
    suite.Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (1, '1000', 'Главное', 0)");
    suite.Exec("execute block as declare w integer = 1; begin while (w <= 10) do begin insert into adm_way (id, "
               "adm_direction_id, code) values (:w, 1, :w); insert into apr_waycat_period (id, adm_way_id, "
               "start_date) values (:w, :w, '1970-01-01'); w = w + 1; end end");
    const std::int64_t perWay = (rows + kFloorWays - 1) / kFloorWays;
    const std::string insert = "insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, "
                               "enu_waycat_id) values (?, ?, ?, ?, ?, ?)";
    bool refused = false;
    const auto start = std::chrono::steady_clock::now();
    VIBTransaction transaction;
    VIBTransactionGuard scope(*suite.database, suite.database->StartTransaction(transaction));
    {
        VIBStatementBatch batch(*suite.database, transaction,
                                [&refused](std::size_t, const std::exception_ptr& refusal)
                                { refused = refused || refusal; });
        for (std::int64_t row = 0; row < rows; ++row)
        {
            const auto step = static_cast<std::int32_t>(row % perWay);
            batch.Add(insert, {MakeInt64Param(row / perWay + 1), MakeInt32Param(step / 2 + 1),
                               MakeInt32Param(step % 2 * 500), MakeInt32Param(step / 2 + 1),
                               MakeInt32Param(step % 2 * 500 + 499),
                               MakeInt32Param(static_cast<std::int32_t>(row % 5 + 1))});
            if ((row + 1) % 10000 == 0)
            {
                batch.Flush();
                suite.database->Commit(transaction);
                suite.database->StartTransaction(transaction);
            }
        }
        batch.Flush();
    }
    scope.Commit();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (refused || suite.Count("select count(*) from apr_waycat") != rows)
        throw std::runtime_error("the floor's rows were not all written");
    return elapsed;
}

namespace
{
void CategoryInsertFloor(benchmark::State& state)
{
    const auto rows = static_cast<std::int64_t>(state.range(0));
    double seconds = 0.0;
    for (auto _ : state)
    {
        try
        {
            const double elapsed = CategoryInsertFloorSeconds(rows);
            state.SetIterationTime(elapsed);
            seconds += elapsed;
        }
        catch (const std::exception& failure)
        {
            state.SkipWithError(failure.what());
            break;
        }
    }
    state.counters["rows_per_s"] = seconds > 0 ? static_cast<double>(rows * state.iterations()) / seconds : 0.0;
}
BENCHMARK(CategoryInsertFloor)->Arg(20000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
