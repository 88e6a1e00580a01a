// The database editor's new database on the local Firebird server: the file created, the structure of create.sql
// and the reference data of insert.sql built in it (each in a transaction of its own), the file deleted again
// after every iteration. Aim: under 30 s.
//
// Needs the server settings of the db tests (`. scripts/services`): TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD,
// TG_DB_SCRATCH.

#include "SuiteBenchDatabase.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "brenk/maintenance/DatabaseCommands.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <string>
#include <unistd.h>

namespace
{
void BM_CreateDatabaseFromScripts(benchmark::State& state)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    try
    {
        const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
        SetServiceAdminAccount({settings.user, settings.password});
        const std::string path = settings.scratch + "/новая база-bench-" + std::to_string(getpid()) + ".fdb";
        for (auto _ : state)
        {
            VIBDatabase database;
            database.CreateDatabase(settings.server.c_str(), path.c_str(), settings.user.c_str(),
                                    settings.password.c_str());
            BuildDatabaseFromScripts(database, SuiteSqlFolder(), nullptr);
            state.PauseTiming();
            database.DropDatabase();
            state.ResumeTiming();
        }
    }
    catch (...)
    {
        state.SkipWithError(WStringToString(CurrentErrorText(VErrorText::FullText)).c_str());
    }
}
BENCHMARK(BM_CreateDatabaseFromScripts)->Unit(benchmark::kSecond)->Iterations(2);
} // namespace
