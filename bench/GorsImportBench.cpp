// The GORS package import of the database editor on the local Firebird server: a package of way categories (CAT)
// on ten ways of one direction, with its directions (UP) and ways (WAY), imported by RunGorsImport as the import
// dialog's run does, with its progress window and its summary box (answered at once), with the program log open
// with debug off, as the floor runs. Each iteration imports the package into a database without directions, as
// its first import does, then the same package again, as the monthly run does, whose rows the stored rows hold
// already, then an update package, whose every row's category differs. The first run and the floor of as many
// category rows (bench/GorsInsertFloor.h) are measured in interleaved pairs, a first run and the floor right after
// it, so that a machine whose load changes weighs on both alike. Counters: the category rows imported per second of
// the first runs and of the floors (floor_rows_per_s), and the first run's share of its floor by pair: the median
// (first_to_floor; aim: at least 0.9), the lowest and the highest,
// the rows per second of the second run, the second run's and the update's time over the
// first's (aim: at most 1.1), the peak resident memory of the process while the first run runs and its growth
// over the memory before it (aim: flat in the package's size, as the package readers stream; compare the two
// sizes).
//
// Needs an X display (DISPLAY) and the server settings of the db tests: TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD,
// TG_DB_SCRATCH (`. scripts/services` exports them).

#include "BenchToolkit.h"
#include "GorsInsertFloor.h"
#include "SuiteBenchDatabase.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/gors/package/GorsDirectionWayImport.h"
#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dblib/VIBService.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t kWays = 10;

// The package folder (Cyrillic, in the temporary folder): one main direction, its ways "1" to "10" and rows
// category rows, each way a block of half-kilometre ranges; an update package has every row's category shifted.
class VBenchPackage
{
public:
    VBenchPackage(std::size_t rows, std::size_t categoryShift)
    {
        path = TemporaryScratchPath("tg-bench-пакет ГОРС-", RandomScratchRest());
        std::filesystem::create_directories(path);
        WriteGorsRows(path, "UP", {{{"up_nom", "1000"}, {"type", "Направление"}, {"name", "Главное"}}});
        std::vector<VGorsRow> ways;
        for (std::size_t way = 1; way <= kWays; ++way)
            ways.push_back({{"up_nom", "1000"}, {"nom", std::to_string(way)}});
        WriteGorsRows(path, "WAY", ways);
        {
            std::vector<VGorsRow> categories;
            categories.reserve(rows);
            const std::size_t perWay = (rows + kWays - 1) / kWays;
            for (std::size_t row = 0; row < rows; ++row)
            {
                const std::size_t step = row % perWay;
                const std::string km = std::to_string(step / 2 + 1);
                const std::string m = step % 2 == 0 ? "0" : "500";
                categories.push_back({{"up_nom", "1000"},
                                      {"put_nom", std::to_string(row / perWay + 1)},
                                      {"begin_km", km},
                                      {"begin_m", m},
                                      {"end_km", km},
                                      {"end_m", step % 2 == 0 ? "499" : "999"},
                                      {"cat", std::to_string((row + categoryShift) % 5 + 1)}});
            }
            WriteGorsRows(path, "CAT", categories, {10000});
        }
        // The rows written go back to the system, so that the import's memory stands alone.
        malloc_trim(0);
    }
    ~VBenchPackage()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    VBenchPackage(const VBenchPackage&) = delete;
    VBenchPackage& operator=(const VBenchPackage&) = delete;

    std::filesystem::path path;
};

// A scratch suite database with the road "1" of the package, reached as the editor reaches it, and the program
// log open with debug off, as the floor's.
struct VGorsBenchSuite : VSuiteBenchDatabase
{
    VGorsBenchSuite() : VSuiteBenchDatabase("gors-import-bench")
    {
        Exec("insert into adm_road (code, name, start_date) values ('1', 'Первая', '2000-01-01')");
    }

    const VBenchProgramLog log{"gors", LogLevelInfo};
};

// The pairs of a first run and its floor.
constexpr int FloorPairs = 5;

// The checked entries of the dialog's list: the directions, the ways and the way categories.
std::vector<bool> CheckedImporters()
{
    std::vector<bool> checked;
    for (const VGorsImporter* importer : GorsImporters())
        checked.push_back(importer == &GorsDirectionImporter() || importer == &GorsWayImporter() ||
                          importer == &GorsWayCategoryImporter());
    return checked;
}

void GorsPackageImport(benchmark::State& state)
{
    if (!StartToolkit("gors_import_bench"))
    {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    const auto rows = static_cast<std::size_t>(state.range(0));
    VGorsBenchSuite suite;
    const VBenchPackage package(rows, 0);
    const VBenchPackage update(rows, 1);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
    frame->Show();
    const std::wstring expected = L"категорий пути: " + std::to_wstring(rows) + L" из " + std::to_wstring(rows);
    double seconds = 0.0;
    double againSeconds = 0.0;
    double updateSeconds = 0.0;
    VPeakMemory memory;
    // One run of the package, in seconds; negative when it was not imported whole.
    const auto import = [&](const VBenchPackage& imported)
    {
        VGorsImportContext context;
        context.folder = platform::ToWide(imported.path);
        context.database = suite.database;
        context.mainTransaction = std::make_shared<VIBTransaction>();
        // The summary box of the run, recorded and closed at once.
        VModalAnswer summary(wxID_OK);
        const auto start = std::chrono::steady_clock::now();
        const bool ran = RunGorsImport(frame, context, CheckedImporters(), [] { return true; });
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ran || summary.message.ToStdWstring().find(expected) == std::wstring::npos ||
            suite.Count("select count(*) from apr_waycat") != static_cast<std::int64_t>(rows))
        {
            state.SkipWithError(("the package was not imported whole: " + summary.message.utf8_string()).c_str());
            return -1.0;
        }
        return elapsed;
    };
    std::vector<double> shares;
    double floors = 0.0;
    for (auto _ : state)
    {
        double first = 0.0;
        for (int pair = 0; pair < FloorPairs && first >= 0; ++pair)
        {
            // Every first run starts on a database without directions, as the first import of a package does. The
            // audit trail of the runs before stays, as a database keeps the trail of its imports: rows of it deleted
            // would leave pages whose first write after the collection (the run's opening commit) the run pays.
            suite.Exec("delete from adm_direction");
            // The deleted rows are collected before it, as the floor's fresh tables have none to collect: a read
            // of each table after the delete collects them.
            for (const char* table : {"adm_direction", "adm_way", "apr_waycat_period", "apr_waycat"})
                suite.Count(std::string("select count(*) from ") + table);
            // The pages that the collection changed stay in the server's cache until a commit that writes the
            // directions writes them too, which would be the run's first: a direction made and taken back in one
            // committed transaction writes them before the run, as the floor's fresh database has none to write.
            suite.Exec("execute block as begin insert into adm_direction (id, code, name, enu_dir_type_id) values "
                       "(-1, '-1', '-1', 0); delete from adm_direction where id = -1; end");
            memory.Start();
            first = import(package);
            memory.Stop();
            if (first < 0)
                break;
            const double floor = CategoryInsertFloorSeconds(static_cast<std::int64_t>(rows));
            shares.push_back(floor / first);
            floors += floor;
            seconds += first;
        }
        const double again = first < 0 ? first : import(package);
        const double updated = again < 0 ? again : import(update);
        if (updated < 0)
            break;
        state.SetIterationTime(first);
        againSeconds += again;
        updateSeconds += updated;
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    const auto runs = static_cast<double>(shares.size());
    state.counters["floor_rows_per_s"] = floors > 0 ? static_cast<double>(rows) * runs / floors : 0.0;
    std::sort(shares.begin(), shares.end());
    state.counters["first_to_floor"] = shares.empty() ? 0.0 : shares[shares.size() / 2];
    state.counters["first_to_floor_low"] = shares.empty() ? 0.0 : shares.front();
    state.counters["first_to_floor_high"] = shares.empty() ? 0.0 : shares.back();
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] = seconds > 0 ? static_cast<double>(rows) * runs / seconds : 0.0;
    state.counters["again_rows_per_s"] =
        againSeconds > 0 ? static_cast<double>(rows * state.iterations()) / againSeconds : 0.0;
    state.counters["again_to_first"] = seconds > 0 ? againSeconds * runs / seconds : 0.0;
    state.counters["update_to_first"] = seconds > 0 ? updateSeconds * runs / seconds : 0.0;
    memory.AddCounters(state);
}
BENCHMARK(GorsPackageImport)->Arg(20000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
