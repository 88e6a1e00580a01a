// Rows per second of the repair result writers: the estimate, the section, a kilometre and a deviation row for each
// of thousands of kilometres and the scored kilometre rows of the re-decoding, written into a scratch suite database
// in one transaction and committed, as the evaluation stores them. The estimate of an iteration is deleted before
// the next one, outside its time. The writers are to keep above 5,000 rows a second and 0.9 of the floor of as many
// rows of the same server, measured after the writers and printed beside them (floor_rows_per_s, writers_to_floor:
// bench/GorsInsertFloor.h).
//
// Needs the server settings of the db tests (`. scripts/services`).

#include "DbBenchSupport.h"

#include "baselib/strlib/Strings.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/situation/VSituation.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "repair/estimate/VRepairResultWriter.h"

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

namespace
{
using benchsupport::Clock;
using benchsupport::SecondsSince;

constexpr std::int32_t KMS = 2000;

// The tables the writers fill, parents first.
const std::vector<std::string> kWrittenTables{"repair_estim", "repair_sections", "repair_km_estim", "repair_ovr_km",
                                              "repair_count_oversteps"};

struct BenchSuite
{
    benchsupport::VDbBenchSuite suite{"repairresults"};
    boost::shared_ptr<VIBDatabase> database = suite.Connect();
    VRepairArea after;
    VWaySection section{VWayCoord(1, 0), VWayCoord(KMS, 1000)};

    BenchSuite()
    {
        for (const char* sql : {"insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, "
                                "start_date, end_date, enu_repair_type_id) values (900, 1, 1, 0, 2000, 1000, "
                                "'2024-01-01', '2024-06-01', 1)",
                                "insert into msr_trail (id, filename) values (900, 'после ремонта.c4f')"})
        {
            VIBTransaction transaction;
            VIBTransactionGuard scope(*database, database->StartTransaction(transaction));
            database->ExecuteImmediate(transaction, sql);
            scope.Commit();
        }
        after.range = VRange(0, KMS * 1000.0);
        for (std::int32_t km = 1; km <= KMS; ++km)
        {
            VRepairAreaKm estimate;
            estimate.km = km;
            estimate.sssp = 150.0f + static_cast<float>(km % 40);
            estimate.maxLevelDeviation = 4;
            estimate.grade = 5;
            after.kms.push_back(estimate);
            const double at = km * 1000.0 - 500;
            after.oversteps.push_back({VRepairOverstepKind::GaugeWidening, VRange(at - 2, at + 2), at, 1527, 1525, km});
            auto scored = boost::make_shared<VKESPKmData>();
            scored->km = km;
            scored->absStart = (km - 1) * 1000.0;
            scored->absEnd = km * 1000.0;
            after.redecodedKms.push_back(scored);
        }
    }
};

// The stored estimate of the project and its rows, in a transaction of their own.
bool DeleteEstimate(VIBDatabase& database)
{
    VIBTransaction transaction;
    VIBTransactionGuard scope(database, database.StartTransaction(transaction));
    VRepairResultWriter writer(database, transaction, 900);
    if (!writer.DeleteEstimate())
        return false;
    scope.Commit();
    return true;
}

BenchSuite& Suite()
{
    static BenchSuite suite;
    return suite;
}

void RepairResultWriters(benchmark::State& state)
{
    BenchSuite& suite = Suite();
    const std::size_t rows = 2 + suite.after.kms.size() + suite.after.oversteps.size() + suite.after.redecodedKms.size();
    const VSituation situation;
    double seconds = 0;
    double floor = 0;
    std::size_t floorRows = 0;
    for (auto _ : state)
    {
        if (!DeleteEstimate(*suite.database))
        {
            state.SkipWithError("the estimate of the iteration before is not deleted");
            return;
        }
        const auto start = Clock::now();
        VIBTransaction transaction;
        VIBTransactionGuard scope(*suite.database, suite.database->StartTransaction(transaction));
        VRepairResultWriter writer(*suite.database, transaction, 900);
        const bool written = writer.WriteEstimate() && writer.WriteArea(suite.after, 900, true) &&
                             writer.WriteCountOversteps(suite.after, 900, suite.section, situation);
        if (written)
            scope.Commit();
        seconds += SecondsSince(start);
        if (!written)
        {
            state.SkipWithError(WStringToUtf8(writer.GetError()).c_str());
            return;
        }
        state.PauseTiming();
        floor += suite.suite.BatchedReinsert(kWrittenTables, floorRows);
        state.ResumeTiming();
        if (floorRows != rows)
        {
            state.SkipWithError("the floor's rows are not the writers' rows");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
    state.counters["repair_rows_per_s"] = seconds > 0 ? state.iterations() * rows / seconds : 0;
    state.counters["floor_rows_per_s"] = floor > 0 ? state.iterations() * rows / floor : 0;
    state.counters["writers_to_floor"] = seconds > 0 ? floor / seconds : 0;
}
} // namespace

BENCHMARK(RepairResultWriters)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
