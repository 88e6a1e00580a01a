// The EKASUI speed import of the database editor on the local Firebird server: a VUS.xml of speed sections on ten
// main ways (every tenth with a Сапсан speed beside its own), imported by the speed importer on a worker thread as
// the import driver runs it, with the program log open at the editor's level, as the database layer traces every
// statement into its file. Counter: the speed rows of the file imported per second (aim: at least 5,000).
//
// Needs the server settings of the db tests: TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD, TG_DB_SCRATCH
// (`. scripts/services` exports them).

#include "SuiteBenchDatabase.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/ekasui/EkasuiSpeedRepairImporters.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/testkit/PassportTestData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr std::size_t kWays = 10;

// A scratch suite database with the road "1", one main direction and its ways "1" to "10", and the program log
// open at the editor's level in the temporary folder while it lives.
struct VEkasuiBenchSuite : VSuiteBenchDatabase
{
    VEkasuiBenchSuite() : VSuiteBenchDatabase("ekasui-speed-bench")
    {
        Exec("insert into adm_road (code, name, start_date) values ('1', 'Первая', '2000-01-01')");
        Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (1, '11000', 'Главное', 0)");
        Exec("execute block as declare w integer = 1; begin while (w <= 10) do begin insert into adm_way (id, "
             "adm_direction_id, code) values (:w, 1, :w); w = w + 1; end end");
    }

    const VBenchProgramLog log{"ekasui"};
};

// The package folder (Cyrillic, in the temporary folder) with its VUS.xml: each way a block of half-kilometre
// sections.
class VSpeedPackage
{
public:
    explicit VSpeedPackage(std::size_t rows)
    {
        path = TemporaryScratchPath("tg-bench-пакет ЕКАСУИ-", RandomScratchRest());
        std::filesystem::create_directories(path);
        std::vector<VGorsRow> speeds;
        speeds.reserve(rows);
        const std::size_t perWay = (rows + kWays - 1) / kWays;
        for (std::size_t row = 0; row < rows; ++row)
        {
            const std::size_t step = row % perWay;
            const std::string km = std::to_string(step / 2 + 1);
            speeds.push_back({{"SITEID", "1"},
                              {"UP_NOM", "11000"},
                              {"PUT_NOM", std::to_string(row / perWay + 1)},
                              {"VUSID", std::to_string(row + 1)},
                              {"BEGIN_KM", km},
                              {"BEGIN_M", step % 2 == 0 ? "0" : "500"},
                              {"END_KM", km},
                              {"END_M", step % 2 == 0 ? "499" : "999"},
                              {"VPASS", "120"},
                              {"VGR", "90"},
                              {"VPOR", "80"},
                              {"VSAPS", row % 10 == 0 ? "200" : ""},
                              {"ROWSTAMP", std::to_string(900000000000 + row)}});
        }
        WriteEkasuiRows(path / "VUS.xml", "VUS", speeds);
    }
    ~VSpeedPackage()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    VSpeedPackage(const VSpeedPackage&) = delete;
    VSpeedPackage& operator=(const VSpeedPackage&) = delete;

    std::filesystem::path path;
};

void EkasuiSpeedImport(benchmark::State& state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    VEkasuiBenchSuite suite;
    const VSpeedPackage package(rows);
    VEkasuiImportContext context;
    context.folder = platform::ToWide(package.path);
    context.database = suite.database;
    double seconds = 0.0;
    for (auto _ : state)
    {
        suite.Exec("delete from srv_report");
        context.ResetForImporter();
        const auto start = std::chrono::steady_clock::now();
        {
            VImportCounter counter;
            std::jthread worker([&context, &counter](std::stop_token stop)
                                { RunEkasuiImporter(stop, context, counter, SpeedImporter); });
            while (!context.Running())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            context.Go();
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (suite.Count("select count(*) from apr_speed") != static_cast<std::int64_t>(rows) ||
            suite.Count("select count(*) from apr_speed_tr") != static_cast<std::int64_t>((rows + 9) / 10))
        {
            state.SkipWithError("the speeds were not imported whole");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] = seconds > 0 ? static_cast<double>(rows * state.iterations()) / seconds : 0.0;
}
BENCHMARK(EkasuiSpeedImport)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
