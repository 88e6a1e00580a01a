// Rows per second of the ride-result writers that need only the measured data: the gaps of a test-kit ride
// entered into a scratch suite database (both rails, a joint every 25 m, with the way markers), against the raw
// rate of one prepared statement of the database layer inserting the same number of gap rows.
//
// Needs the server settings of the db tests (`. scripts/services`).

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <benchmark/benchmark.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <unistd.h>

namespace
{
struct BenchSuite
{
    BenchSuite() : settings(VTestDbSettings::FromEnvironment()), scratch("dbwriter-bench", VScratchCharset::Utf8)
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        SetServiceAdminAccount({settings.user, settings.password});
        const auto database = Connect();
        for (const std::string& script : {std::string(TG_SQL_DIR) + "/create.sql",
                                          std::string(TG_SQL_DIR) + "/insert.sql", std::string(TG_PASSPORT_SQL)})
        {
            VIBTransaction transaction;
            database->StartTransaction(transaction);
            database->RunSqlFile(transaction, script, VScriptErrors::Stop);
            database->Commit(transaction);
        }
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        testkit::VSyntheticRide ride;
        ride.SetKilometres(1, std::vector<double>(9, 1000));
        ride.directionCode = 12345;
        ride.wayText = "1";
        path = std::filesystem::temp_directory_path() / ("tg-bench-dbwriter-" + std::to_string(getpid()) + ".c4f");
        ride.Write(path);
        gapRows = static_cast<std::int64_t>(ride.GetJointFrames(-1).size() + ride.GetJointFrames(1).size());
    }
    ~BenchSuite()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    boost::shared_ptr<VIBDatabase> Connect() const
    {
        boost::shared_ptr<VIBDatabase> database(new VIBDatabase());
        database->Connect(settings.server.c_str(), scratch.Path().c_str(), settings.user.c_str(),
                          settings.password.c_str(), VConnectLogging::Quiet);
        return database;
    }

    VTestDbSettings settings;
    VScratchDatabase scratch;
    std::filesystem::path path;
    std::int64_t gapRows = 0;
};

BenchSuite& Suite()
{
    static BenchSuite suite;
    return suite;
}

// The whole gap step of an update: clearing, loading, inserting and the counter.
void GapWriter(benchmark::State& state)
{
    const auto database = Suite().Connect();
    const VFileName file(StringToWString(Suite().path.string()));
    bool written = false;
    WriteMainWayRideToDatabase(file, database, nullptr, false, {5}, written);
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::wstring result = WriteMainWayRideToDatabase(file, database, nullptr, true, {5}, written);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!result.empty() || !written)
            state.SkipWithError(WStringToString(result).c_str());
    }
    state.SetItemsProcessed(state.iterations() * Suite().gapRows);
    state.counters["msr_zaz_rows_per_s"] = seconds > 0 ? state.iterations() * Suite().gapRows / seconds : 0;
}

// The same number of msr_zaz rows through one prepared statement, reused for every row.
void RawGapInsert(benchmark::State& state)
{
    const auto database = Suite().Connect();
    VIBTransaction lookup;
    database->StartTransaction(lookup);
    VIBDataHandlerParameter trail;
    database->ExecuteQuery(lookup, "select max(id) from msr_trail", trail);
    database->Commit(lookup);
    const std::int64_t trailId =
        trail.GetRowCount() == 0 || trail.GetField(0, 0).IsNull() ? 0 : trail.GetField(0, 0).GetInt();
    if (trailId == 0)
    {
        state.SkipWithError("no ride: run GapWriter first");
        return;
    }
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        {
            VIBStatement statement(database, transaction, "msr_zaz");
            statement.AddInt64("msr_trail_id", IB_PARAM_REQUIRED);
            statement.AddDouble("abscoord", IB_PARAM_REQUIRED);
            statement.AddDouble("val", IB_PARAM_REQUIRED);
            statement.AddInt32("enu_side_id", IB_PARAM_REQUIRED);
            statement.AddInt32("exclude", IB_PARAM_REQUIRED);
            statement.Init();
            for (std::int64_t row = 0; row < Suite().gapRows; ++row)
            {
                statement.SetParamInt64("msr_trail_id", trailId);
                statement.SetParamDouble("abscoord", 100000.0 + static_cast<double>(row));
                statement.SetParamDouble("val", 5.0);
                statement.SetParamInt32("enu_side_id", -1);
                statement.SetParamInt32("exclude", 0);
                statement.Exec();
            }
        }
        database->Rollback(transaction);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * Suite().gapRows);
    state.counters["raw_rows_per_s"] = seconds > 0 ? state.iterations() * Suite().gapRows / seconds : 0;
}
} // namespace

BENCHMARK(GapWriter)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawGapInsert)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
