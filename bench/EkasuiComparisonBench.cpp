// The comparison of the track database with an EKASUI KM.xml on the local Firebird server: a road of ten ways with
// 1,000 non-standard kilometres each in their current periods, against a KM.xml of the same kilometres with every
// hundredth one changed, compared by the comparator's worker (its own connection, both sides read and merged) and
// written as the result XML. Counter: the seconds of one comparison (aim: under 2 s) and the differences found.
//
// Needs the server settings of the db tests: TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD, TG_DB_SCRATCH
// (`. scripts/services` exports them).

#include "SuiteBenchDatabase.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/ekasui/compare/ComparisonXml.h"
#include "brenk/ekasui/compare/VEKASUI_Comparator.h"
#include "brenk/testkit/PassportTestData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kWays = 10;
constexpr int kKilometres = 1000;

// The scratch suite database with the road, its ways and their kilometres, and the folder with KM.xml.
class VComparisonBenchSuite : public VSuiteBenchDatabase
{
public:
    VComparisonBenchSuite() : VSuiteBenchDatabase("ekasui-comparison-bench")
    {
        Exec("insert into adm_road (code, name, start_date) values ('1', 'Первая', '2000-01-01')");
        Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (1, '1000', 'Главное', 0)");
        for (int way = 1; way <= kWays; ++way)
        {
            const std::string id = std::to_string(way);
            Exec("insert into adm_way (id, adm_direction_id, code) values (" + id + ", 1, '" + id + "')");
            Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (" + id + ", " + id +
                 ", '2000-01-01')");
        }
        // The kilometres go in with their trigger off, as the kilometre import writes them: the trigger's cached
        // starts are not what the comparison reads, and row by row they would take minutes.
        Exec("alter trigger TRG_AFTERINS_NON_STD_KM inactive");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) "
             "with recursive r (n) as (select 1 from rdb$database union all select n + 1 from r where n < " +
             std::to_string(kKilometres) +
             ") select p.id, r.n, 1, 1000, 1000 from r cross join tpl_nst_km_period p");
        Exec("alter trigger TRG_AFTERINS_NON_STD_KM active");

        folder = TemporaryScratchPath("tg-bench-БПД ЕКАСУИ-", RandomScratchRest());
        std::filesystem::create_directories(folder);
        std::vector<VGorsRow> rows;
        rows.reserve(kWays * kKilometres);
        for (int way = 1; way <= kWays; ++way)
            for (int km = 1; km <= kKilometres; ++km)
            {
                const bool changed = km % 100 == 0;
                rows.push_back({{"SITEID", "1"},
                                {"UP_NOM", "1000"},
                                {"PUT_NOM", std::to_string(way)},
                                {"KM", std::to_string(km)},
                                {"BEGIN_M", "1"},
                                {"END_M", changed ? "1100" : "1000"},
                                {"LENGTH", changed ? "1100" : "1000"}});
            }
        WriteEkasuiRows(folder / "KM.xml", "KM", rows);
    }
    ~VComparisonBenchSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    VComparisonBenchSuite(const VComparisonBenchSuite&) = delete;
    VComparisonBenchSuite& operator=(const VComparisonBenchSuite&) = delete;

    std::filesystem::path folder;
};

void BM_CompareRoadWithKmXml(benchmark::State& state)
{
    VComparisonBenchSuite suite;
    std::size_t differences = 0;
    for (auto _ : state)
    {
        VEKASUI_Comparator comparator(*suite.database, suite.settings.user, suite.settings.password,
                                      platform::ToWide(suite.folder));
        comparator.StartComparison({0}, {});
        while (!comparator.IsFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::wstring xml = WriteComparisonXml(comparator.Differences());
        benchmark::DoNotOptimize(xml.data());
        differences = 0;
        for (const auto& [direction, ways] : comparator.Differences())
            for (const auto& [way, pairs] : ways)
                differences += pairs.size();
    }
    state.counters["differences"] = static_cast<double>(differences);
}
BENCHMARK(BM_CompareRoadWithKmXml)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
