// Rows per second into and out of the local Firebird server: 100,000 rows of a few typed columns through one
// prepared statement in one transaction (with the SQL trace of the program log on and off), the same rows through
// isql-fb from a script, and the read-back of all rows into a general result handler.
//
// The program log writes every record of level 100 to its file whatever its threshold, and has no switch for
// the trace: "trace off" runs before the log has a file (the records are made and kept in memory only), "trace
// on" after the log was opened on a file, as in every program.
//
// Needs the server settings of the db tests: TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD, TG_DB_SCRATCH
// (`. scripts/services` exports them). Without them every benchmark stops with an error that says so.

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <benchmark/benchmark.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kRows = 100000;

const char* const kCreateTable =
    "recreate table bench_rows (id integer not null, name varchar(40), amount numeric(9,2), ratio double precision, "
    "stamp timestamp)";

bool HaveSettings()
{
    for (const char* name : {"TG_DB_SERVER", "TG_DB_USER", "TG_DB_PASSWORD", "TG_DB_SCRATCH"})
    {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            return false;
    }
    return true;
}

const char* const kNoSettings =
    "TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD and TG_DB_SCRATCH are not set: source scripts/services first";

std::filesystem::path TempFile(const std::string& name)
{
    return TemporaryScratchPath("tg-bench-" + name + "-");
}

// The scratch database of the run and the log of the process, made on first use.
struct BenchDatabase
{
    BenchDatabase() : settings(VTestDbSettings::FromEnvironment()), scratch("dbinsert-bench")
    {
        SetServiceAdminAccount({settings.user, settings.password});
    }

    // From now on every record also goes to the log file.
    void OpenLogFile()
    {
        if (!logOpened)
            VProgramLog::Instance().Open(StringToWString(TempFile("log").string()), LogLevelInfo);
        logOpened = true;
    }
    ~BenchDatabase()
    {
        std::error_code ignored;
        std::filesystem::remove(TempFile("log"), ignored);
    }

    boost::shared_ptr<VIBDatabase> Connect() const
    {
        boost::shared_ptr<VIBDatabase> database(new VIBDatabase());
        database->Connect(settings.server.c_str(), scratch.Path().c_str(), settings.user.c_str(),
                          settings.password.c_str(), VConnectLogging::Quiet);
        return database;
    }

    void Recreate() const
    {
        const auto database = Connect();
        VIBTransaction transaction;
        VIBTransactionGuard scope(*database, database->StartTransaction(transaction));
        database->ExecuteImmediate(transaction, kCreateTable);
        scope.Commit();
    }

    VTestDbSettings settings;
    VScratchDatabase scratch;
    bool logOpened = false;
};

BenchDatabase& Bench()
{
    static BenchDatabase bench;
    return bench;
}

// Rows per second of the layer without the trace, for the comparison with isql.
double& LayerRowsPerSecond()
{
    static double rate = 0;
    return rate;
}

std::string RowName(int row)
{
    return "row " + std::to_string(row);
}

double RowRatio(int row)
{
    return row / 7.0;
}

enum class VTrace
{
    Off,
    On,
};

void DbInsertStatement(benchmark::State& state)
{
    if (!HaveSettings())
    {
        state.SkipWithError(kNoSettings);
        return;
    }
    const VTrace trace = state.range(0) != 0 ? VTrace::On : VTrace::Off;
    BenchDatabase& bench = Bench();
    bench.Recreate();
    const auto database = bench.Connect();
    if (trace == VTrace::On)
        bench.OpenLogFile();
    else if (bench.logOpened)
    {
        state.SkipWithError("the trace cannot be switched off once the log has its file: run trace:0 first");
        return;
    }
    const VDateTime stamp(2026, 12, 18, 10, 30, 15);
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        VIBTransaction transaction;
        VIBTransactionGuard scope(*database, database->StartTransaction(transaction));
        {
            VIBStatement statement(database, transaction, "bench_rows");
            statement.AddInt32("id", IB_PARAM_REQUIRED);
            statement.AddVarchar("name", IB_PARAM_NULLABLE, 40);
            statement.AddDouble("ratio", IB_PARAM_NULLABLE);
            statement.AddTimestamp("stamp", IB_PARAM_NULLABLE);
            statement.Init();
            for (int row = 0; row < kRows; ++row)
            {
                statement.SetParamInt32("id", row);
                statement.SetParamString("name", RowName(row));
                statement.SetParamDouble("ratio", RowRatio(row));
                statement.SetParamTimestamp("stamp", stamp);
                statement.Exec();
            }
        }
        scope.Commit();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    if (trace == VTrace::Off && seconds > 0)
        LayerRowsPerSecond() = state.iterations() * kRows / seconds;
}

// Runs isql-fb on the script; the account goes through its environment, never its command line.
int RunIsql(const BenchDatabase& bench, const std::filesystem::path& script)
{
    const pid_t child = fork();
    if (child == 0)
    {
        setenv("ISC_USER", bench.settings.user.c_str(), 1);
        setenv("ISC_PASSWORD", bench.settings.password.c_str(), 1);
        const std::string input = script.string();
        execlp("isql-fb", "isql-fb", "-q", "-b", "-i", input.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void DbInsertIsql(benchmark::State& state)
{
    if (!HaveSettings())
    {
        state.SkipWithError(kNoSettings);
        return;
    }
    BenchDatabase& bench = Bench();
    const auto script = TempFile("insert.sql");
    {
        std::ofstream out(script, std::ios::binary);
        out << "SET NAMES WIN1251;\nCONNECT '" << bench.settings.server << ":" << bench.scratch.Path() << "';\n";
        char ratio[32];
        for (int row = 0; row < kRows; ++row)
        {
            std::snprintf(ratio, sizeof(ratio), "%.17g", RowRatio(row));
            out << "INSERT INTO bench_rows (id, name, ratio, stamp) VALUES (" << row << ", '" << RowName(row) << "', "
                << ratio << ", '2026-12-18 10:30:15');\n";
        }
        out << "COMMIT;\n";
    }
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.Recreate();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (RunIsql(bench, script) != 0)
        {
            state.SkipWithError("isql-fb failed on the insert script");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::error_code ignored;
    std::filesystem::remove(script, ignored);
    state.SetItemsProcessed(state.iterations() * kRows);
    if (seconds > 0 && LayerRowsPerSecond() > 0)
        state.counters["layer_to_isql"] = LayerRowsPerSecond() / (state.iterations() * kRows / seconds);
}

void DbReadBack(benchmark::State& state)
{
    if (!HaveSettings())
    {
        state.SkipWithError(kNoSettings);
        return;
    }
    const auto database = Bench().Connect();
    size_t rows = 0;
    for (auto _ : state)
    {
        VIBTransaction transaction;
        VIBTransactionGuard scope(*database, database->StartTransaction(transaction));
        VIBDataHandlerParameter result;
        database->ExecuteQuery(transaction, "select id, name, amount, ratio, stamp from bench_rows", result);
        scope.Commit();
        rows += result.GetRowCount();
        benchmark::DoNotOptimize(result.GetRowCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(rows));
}
} // namespace

BENCHMARK(DbInsertStatement)
    ->ArgName("trace")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DbInsertIsql)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DbReadBack)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
