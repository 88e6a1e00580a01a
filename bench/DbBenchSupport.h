#pragma once

// What the database benchmarks share: a scratch suite database built from the suite's scripts and the test
// passport, the ride file of a benchmark in the temporary folder, and the timing of raw inserts.
//
// The databases are reached with the server settings of the db tests (`. scripts/services`).

#include "SuiteBenchDatabase.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace benchsupport
{
using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

inline double SecondsSince(Clock::time_point start)
{
    return Seconds(Clock::now() - start);
}

// A scratch suite database named "<name>-bench" with the test passport, the detection options at their defaults,
// and the path of the benchmark's ride file ("tg-bench-<name>-<pid>.c4f" in the temporary folder), which is
// removed with the suite.
class VDbBenchSuite : public VSuiteBenchDatabase
{
public:
    explicit VDbBenchSuite(const std::string& name)
        : VSuiteBenchDatabase(name + "-bench", {TestPassportScript()}),
          path(TemporaryScratchPath("tg-bench-" + name + "-", ".c4f"))
    {
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
    }
    ~VDbBenchSuite()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    VDbBenchSuite(const VDbBenchSuite&) = delete;
    VDbBenchSuite& operator=(const VDbBenchSuite&) = delete;

    std::filesystem::path path;
};

// The id of the latest ride entered, 0 when there is none.
inline std::int64_t LastTrailId(const boost::shared_ptr<VIBDatabase>& database)
{
    VIBTransaction transaction;
    VIBTransactionGuard scope(*database, database->StartTransaction(transaction));
    VIBDataHandlerParameter trail;
    database->ExecuteQuery(transaction, "select max(id) from msr_trail", trail);
    scope.Commit();
    return trail.GetRowCount() == 0 || trail.GetField(0, 0).IsNull() ? 0 : trail.GetField(0, 0).GetInt();
}

// How a timed raw insert ends its transaction: rolled back, or committed as a writer that stores its rows must.
enum class VRawInsertEnd
{
    RolledBack,
    Committed,
};

// Runs insert(statement) in a transaction of its own on a statement of table whose columns declare(statement)
// adds, ends the transaction as end says and gives the seconds it all took.
template <typename Declare, typename Insert>
double TimeRawInsert(const boost::shared_ptr<VIBDatabase>& database, const char* table, VRawInsertEnd end,
                     Declare&& declare, Insert&& insert)
{
    const auto start = Clock::now();
    VIBTransaction transaction;
    VIBTransactionGuard scope(*database, database->StartTransaction(transaction));
    {
        VIBStatement statement(database, transaction, table);
        declare(statement);
        statement.Init();
        insert(statement);
    }
    if (end == VRawInsertEnd::Committed)
        scope.Commit();
    else
        database->Rollback(transaction);
    return SecondsSince(start);
}

// Times rows gap rows of the ride trailId entered into msr_zaz through one prepared statement reused for every
// row, at abscoords from firstCoord on, in a transaction that ends as end says.
inline double TimeRawGapInsert(const boost::shared_ptr<VIBDatabase>& database, std::int64_t trailId, std::int64_t rows,
                               double firstCoord, VRawInsertEnd end = VRawInsertEnd::RolledBack)
{
    return TimeRawInsert(
        database, "msr_zaz", end,
        [](VIBStatement& statement)
        {
            statement.AddInt64("msr_trail_id", IB_PARAM_REQUIRED);
            statement.AddDouble("abscoord", IB_PARAM_REQUIRED);
            statement.AddDouble("val", IB_PARAM_REQUIRED);
            statement.AddInt32("enu_side_id", IB_PARAM_REQUIRED);
            statement.AddInt32("exclude", IB_PARAM_REQUIRED);
        },
        [&](VIBStatement& statement)
        {
            for (std::int64_t row = 0; row < rows; ++row)
            {
                statement.SetParamInt64("msr_trail_id", trailId);
                statement.SetParamDouble("abscoord", firstCoord + static_cast<double>(row));
                statement.SetParamDouble("val", 5.0);
                statement.SetParamInt32("enu_side_id", -1);
                statement.SetParamInt32("exclude", 0);
                statement.Exec();
            }
        });
}
} // namespace benchsupport
