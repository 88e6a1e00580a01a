// The EKASUI package import of the database editor on the local Firebird server: a full package of the road 17
// with its rows spread evenly over the entity files of the importers of EkasuiImporters() that read way sections
// and points (KM, UPSEXT, GB, CTRLUCH, LRR, ISO, NAKL, PLAN, CURVES, CLASS_LINE) on ten ways of one direction,
// beside its UP.xml and WAY.xml (no administrative structure and no station files: their importers report the
// missing files and the run goes on). It is imported by RunEkasuiImport with every slot checked, as the import
// dialog's run does, with its progress window and its boxes (answered at once), and with the program log open at
// the editor's level, as the database layer traces every statement into its file; and the same package as a ZIP
// archive through ImportEkasuiZipPackage, which unpacks it into the working folder and runs the dialog
// ("XML-FULL" pressed) and the import. Each run checks the rows stored in every table. Counters: the package rows
// imported per second (aim: at least 5,000, and at least 0.7 of the floor below; flat from 10,000 to 100,000 rows),
// the peak resident memory of the process while the import runs and its growth over the memory before it (aim:
// flat in the package's size, as the package readers stream; compare the two sizes). CategoryInsertFloor, in the
// same run, is the floor of this server (bench/GorsInsertFloorBench.cpp): rows inserted through one prepared
// statement with every value bound, committed every 10,000 rows, as the importers insert, without the files, the
// checks and the audit. EkasuiPackageSnapshot is the copy of the same package that the run takes before its
// checks (VPackageSnapshot), alone: aim at most a tenth of the run of the package of the same rows.
// EkasuiUpdateAgainstFullImport and EkasuiFirstRunAgainstBatchFloor take NAKL.xml alone on one way, so that each
// table holds all the rows of the run: the update of every row against the full import of the same rows before it
// (aim: at most twice its time), and the first run against the same rows through the suite's statement batch (aim:
// at least 0.9 of its speed, in interleaved pairs, the run and the floor each on a new database of its own), each pair
// under one log setting.
//
// Needs an X display (DISPLAY) and the server settings of the db tests: TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD,
// TG_DB_SCRATCH (`. scripts/services` exports them). The ZIP run unpacks into the profile's working folder, which
// is in the run's scratch home (bench/BenchRun.h).

#include "BenchToolkit.h"
#include "PairedShares.h"
#include "SuiteBenchDatabase.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/EkasuiImportDriver.h"
#include "brenk/ekasui/VImportFromEKASUIDialog.h"
#include "brenk/passport/VPackageSnapshot.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/database/VEditBaseDialog.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr std::size_t kWays = 10;
// The change stamp of the first row of each file, as the EKASUI database numbers its rows' changes.
constexpr std::size_t kRowstampBase = 5400000000;
const char* const kPackage = "bpd_17_2024-05-01";

// The boxes of the run answered at once (Yes), the last message recorded; the import dialog shown and its
// "XML-FULL" pressed.
class VBoxAnswers : public VModalAnswer
{
public:
    VBoxAnswers() : VModalAnswer(wxID_YES) {}

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* import = dynamic_cast<VImportFromEKASUIDialog*>(dialog);
        if (import == nullptr)
            return VModalAnswer::Enter(dialog);
        import->CallAfter(
            [import]
            {
                auto* full = dynamic_cast<wxButton*>(import->FindWindowByLabel(L"XML-FULL"));
        wxCommandEvent pressed(wxEVT_BUTTON, full->GetId());
        pressed.SetEventObject(full);
        full->ProcessWindowEvent(pressed);
    });
    return wxID_NONE;
}
}; // namespace

// One entity file of the package: its entity and the attributes of a row after the way's, from the row's index
// on its way (counted from 0) and its id in the file.
struct VEntityFile
{
    std::string entity;
    std::function<VGorsRow(std::size_t step, const std::string& id, std::size_t way)> attributes;
};

std::string Km(std::size_t step)
{
    return std::to_string(step / 2 + 1);
}

std::string M(std::size_t step)
{
    return step % 2 == 0 ? "0" : "500";
}

// Half-kilometre sections.
VGorsRow Section(std::size_t step, const std::string& idName, const std::string& id)
{
    return {{idName, id},
            {"BEGIN_KM", Km(step)},
            {"BEGIN_M", M(step)},
            {"END_KM", Km(step)},
            {"END_M", step % 2 == 0 ? "499" : "999"}};
}

VEntityFile SectionFile(const std::string& entity, VGorsRow extra = {})
{
    return {entity, [entity, extra](std::size_t step, const std::string& id, std::size_t)
            {
                VGorsRow row = Section(step, entity + "ID", id);
                row.insert(row.end(), extra.begin(), extra.end());
                return row;
            }};
}

const std::vector<VEntityFile>& EntityFiles()
{
    static const std::vector<VEntityFile> files{
        {"KM",
         [](std::size_t step, const std::string& id, std::size_t)
         {
             return VGorsRow{{"KMID", id},
                             {"KM", std::to_string(step + 1)},
                             {"LENGTH", "1100"},
                             {"BEGIN_M", "1"},
                             {"END_M", "1100"}};
         }},
        SectionFile("UPSEXT"),
        SectionFile("GB", {{"TYPE", "1"}}),
        SectionFile("CTRLUCH", {{"SH_MO", "1520"}, {"UR_MO", "2,5"}, {"SH_SKO", "1,25"}, {"UR_SKO", "0.75"}}),
        SectionFile("LRR"),
        {"ISO",
         [](std::size_t step, const std::string& id, std::size_t) {
             return VGorsRow{{"ISOID", id}, {"KM", Km(step)}, {"M", M(step)}};
         }},
        // Bolt slots of both norms and long rails, by thirds.
        {"NAKL",
         [](std::size_t step, const std::string& id, std::size_t)
         {
             VGorsRow row = Section(step, "NAKLID", id);
             row.emplace_back("TYPE", std::to_string(step % 3));
             return row;
         }},
        // Level points, each pair of 6 a norm: the break points and the level norms read them.
        {"PLAN",
         [](std::size_t step, const std::string& id, std::size_t)
         {
             return VGorsRow{
                 {"PLANID", id}, {"KM", Km(step)}, {"M", M(step)}, {"TYPE", "1"}, {"UROV", step % 4 < 2 ? "6" : "0"}};
         }},
        {"CURVES",
         [](std::size_t step, const std::string& id, std::size_t way)
         {
             return VGorsRow{
                 {"CURVEID", "c" + id}, {"ASSETNUM", "A-" + std::to_string(way)}, {"KMN", Km(step)}, {"MN", M(step)},
                 {"KMK", Km(step)},     {"MK", step % 2 == 0 ? "499" : "999"},    {"L", "499"},      {"R", "650"},
                 {"NAPR", "1"}};
         }},
        SectionFile("CLASS_LINE", {{"CLASS", "2"}, {"GROUP_CODE", "П"}}),
    };
    return files;
}

const VEntityFile& EntityFile(const std::string& entity)
{
    return *std::find_if(EntityFiles().begin(), EntityFiles().end(),
                         [&entity](const VEntityFile& file) { return file.entity == entity; });
}

// The package folder (Cyrillic, in the temporary folder): UP.xml and WAY.xml of the direction "1000" and its ways
// "1" to "ways", and the rows spread over the entity files, each way a block of half-kilometre steps, every row with
// its ROWSTAMP as an export of the EKASUI database carries it.
// An update package has the same rows, each marked as changed after the full package.
class VBenchPackage
{
public:
    explicit VBenchPackage(std::size_t rows, bool update = false, const std::vector<VEntityFile>& files = EntityFiles(),
                           std::size_t ways = kWays)
        : files(files), ways(ways)
    {
        path = TemporaryScratchPath("tg-bench-пакет ЕКАСУИ-", RandomScratchRest());
        std::filesystem::create_directories(path);
        const VGorsRow changed =
            update ? VGorsRow{{"ISDELETE", "0"}, {"HRONODATE", "2030-01-01T00:00:00"}} : VGorsRow{};
        VGorsRow direction{{"UP_NOM", "1000"}, {"NAME", "Главное"}, {"TYPE", "Направление"}, {"SITEID", "17"}};
        direction.insert(direction.end(), changed.begin(), changed.end());
        WriteEkasuiRows(path / "UP.xml", "UP", {direction}, update ? "2030-01-02T00:00:00" : "2024-05-01T10:20:30");
        std::vector<VGorsRow> wayRows;
        for (std::size_t way = 1; way <= this->ways; ++way)
            wayRows.push_back({{"UP_NOM", "1000"}, {"NOM", std::to_string(way)}, {"SITEID", "17"}});
        WriteEkasuiRows(path / "WAY.xml", "WAY", wayRows);
        const std::size_t perFile = rows / files.size();
        const std::size_t perWay = (perFile + this->ways - 1) / this->ways;
        for (const VEntityFile& file : files)
        {
            std::vector<VGorsRow> written;
            written.reserve(perFile);
            for (std::size_t row = 0; row < perFile; ++row)
            {
                const std::size_t way = row / perWay + 1;
                VGorsRow attributes{{"SITEID", "17"},
                                    {"UP_NOM", "1000"},
                                    {"PUT_NOM", std::to_string(way)},
                                    {"ROWSTAMP", std::to_string(kRowstampBase + row)}};
                const VGorsRow own = file.attributes(row % perWay, std::to_string(row + 1), way);
                attributes.insert(attributes.end(), own.begin(), own.end());
                attributes.insert(attributes.end(), changed.begin(), changed.end());
                written.push_back(std::move(attributes));
            }
            WriteEkasuiRows(path / (file.entity + ".xml"), file.entity, written);
        }
        this->rows = perFile * files.size();
        this->perWay = perWay;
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

    // The package as a ZIP archive beside its folder.
    std::filesystem::path Zip() const
    {
        std::vector<VZipEntrySpec> entries;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            entries.push_back(VZipEntrySpec::File(entry.path().filename().string(), entry.path()));
        std::filesystem::path archive = path;
        archive += std::string("-") + kPackage + ".zip";
        WriteZipPackage(archive, entries);
        return archive;
    }

    std::filesystem::path path;
    std::vector<VEntityFile> files;
    std::size_t ways = 0;
    std::size_t rows = 0;
    std::size_t perWay = 0;
};

// The stored rows of the package by table, as the import of a whole package leaves them.
struct VStoredCount
{
    const char* entity;
    const char* table;
    // Of the rows of each way in the entity's file.
    std::function<std::int64_t(std::int64_t)> expected;
};

const std::vector<VStoredCount>& StoredCounts()
{
    const auto same = [](std::int64_t perWay) { return perWay; };
    static const std::vector<VStoredCount> counts{
        {"KM", "tpl_nst_km", same},
        {"UPSEXT", "apr_cham_joint", same},
        {"GB", "apr_crosstie", same},
        {"CTRLUCH", "apr_check_sections", same},
        {"LRR", "apr_straight_side", same},
        {"ISO", "apr_insulated_joint", same},
        // Every third step of NAKL.xml is a long rail string, stored for both of its rails; the other steps are
        // bolt slots.
        {"NAKL", "apr_boltslot", [](std::int64_t perWay) { return perWay - perWay / 3; }},
        {"NAKL", "apr_long_rails", [](std::int64_t perWay) { return perWay / 3 * 2; }},
        {"PLAN", "apr_crv_points", same},
        // A norm from each pair of level points 6 in every four.
        {"PLAN", "apr_norma_level", [](std::int64_t perWay) { return (perWay + 2) / 4; }},
        {"CURVES", "apr_ekasui_curve", same},
        {"CLASS_LINE", "apr_lineclass", same},
    };
    return counts;
}

// A scratch suite database with the road 17 of the package, its direction, ways and their EKASUI identifiers,
// reached as the editor reaches it, and the program log open as the editor's main window opens it (at the debug
// level, in the temporary folder while the suite lives).
struct VEkasuiBenchSuite : VSuiteBenchDatabase
{
    // Without the program log, as the result writers' benchmarks run (bench/RepairResultsBench.cpp).
    explicit VEkasuiBenchSuite(bool programLog = true, std::size_t ways = kWays)
        : VSuiteBenchDatabase("ekasui-import-bench")
    {
        if (programLog)
            log.emplace("ekasui");
        // The index statistics after the kilometres connect with the application account: here the server's.
        SetApplicationDbAccount({settings.user, settings.password});
        Exec("insert into adm_road (id, code, name, start_date) values (17, '17', 'Московская', '2000-01-01')");
        // The level norms need the road's default НОД.
        Exec("insert into adm_nod (adm_road_id, code, name) values (17, '1', 'По умолчанию')");
        Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (1, '1000', 'Главное', 0)");
        Exec("execute block as declare w integer = 1; begin while (w <= " + std::to_string(ways) +
             ") do begin insert into adm_way (id, adm_direction_id, code) values (:w, 1, :w); insert into "
             "adm_ekasui_code (id, adm_way_id, adm_road_id, ekasui_id) values (:w, :w, 17, 'A-' || :w); w = w + 1; "
             "end end");
    }

    // The first table of the package's files whose stored rows differ from a whole import of them; empty when none
    // does.
    std::string Mismatch(const VBenchPackage& package)
    {
        for (const VStoredCount& count : StoredCounts())
        {
            if (std::none_of(package.files.begin(), package.files.end(),
                             [&count](const VEntityFile& file) { return file.entity == count.entity; }))
                continue;
            const std::int64_t stored = Count(std::string("select count(*) from ") + count.table);
            const std::int64_t expected =
                count.expected(static_cast<std::int64_t>(package.perWay)) * static_cast<std::int64_t>(package.ways);
            if (stored != expected)
                return std::string(count.table) + ": " + std::to_string(stored) + " of " + std::to_string(expected);
        }
        return {};
    }

    // The rows of NAKL.xml's tables as stored, each table's told by its count and the sum of a hash of every row's
    // way, section, source and norm or rail (the period's and the row's own ids left out, which differ from one
    // database to another): two databases that hold the same rows tell the same.
    std::vector<std::int64_t> NaklRows() const
    {
        std::vector<std::int64_t> told;
        for (const auto& [table, own] : {std::pair{"apr_boltslot", "enu_norma_diameter_id"},
                                          std::pair{"apr_long_rails", "enu_side_id"}})
        {
            const std::string rows = std::string(" from ") + table + " t join " + table + "_period p on p.id = t." +
                                     table + "_period_id";
            told.push_back(Count("select count(*)" + rows));
            told.push_back(Count("select coalesce(sum(mod(hash(p.adm_way_id || '|' || t.start_km || '|' || "
                                 "t.start_m || '|' || t.end_km || '|' || t.end_m || '|' || t.rowstamp || '|' || "
                                 "t.bpd_id || '|' || t.ekasui_road_id || '|' || t." +
                                 std::string(own) + "), 1000000007)), 0)" + rows));
        }
        return told;
    }

    std::optional<VBenchProgramLog> log;
};

// The package through the driver, every slot checked, as the dialog's run over "XML-FULL" (or "XML-UPDATE")
// starts it.
bool ImportFolder(wxWindow* frame, VEkasuiBenchSuite& suite, const VBenchPackage& package, bool update = false)
{
    VEkasuiImportContext context;
    context.updateMode = update;
    context.folder = platform::ToWide(package.path);
    context.packageName = StringToWString(kPackage);
    context.database = suite.database;
    context.mainTransaction = std::make_shared<VIBTransaction>();
    context.applicationUser = suite.settings.user;
    context.applicationPassword = suite.settings.password;
    return RunEkasuiImport(frame, context, std::vector<bool>(27, true), EkasuiImporters(), [] { return true; });
}

// The import of the package, from its folder or from its ZIP archive (written before the clock starts) through
// the ZIP command after its chooser: unpacked, the dialog, the run.
void MeasureImport(benchmark::State& state, bool zipped)
{
    if (!StartToolkit("ekasui_import_bench"))
    {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    VEkasuiBenchSuite suite;
    const VBenchPackage package(static_cast<std::size_t>(state.range(0)));
    const std::filesystem::path archive = zipped ? package.Zip() : std::filesystem::path();
    malloc_trim(0);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
    frame->Show();
    double seconds = 0.0;
    VPeakMemory memory;
    for (auto _ : state)
    {
        VBoxAnswers boxes;
        memory.Start();
        const auto start = std::chrono::steady_clock::now();
        const bool ran = zipped ? ImportEkasuiZipPackage(frame, suite.database, std::make_shared<VIBTransaction>(),
                                                         platform::ToWide(archive), [] { return true; })
                                : ImportFolder(frame, suite, package);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        memory.Stop();
        const std::string mismatch = suite.Mismatch(package);
        if (!ran || !boxes.message.StartsWith(L"Импортировано:") || !mismatch.empty())
        {
            state.SkipWithError(
                ("the package was not imported whole: " + mismatch + " " + boxes.message.utf8_string()).c_str());
            break;
        }
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    if (zipped)
    {
        std::error_code ignored;
        std::filesystem::remove(archive, ignored);
    }
    state.counters["rows"] = static_cast<double>(package.rows);
    state.counters["rows_per_s"] = seconds > 0 ? static_cast<double>(package.rows * state.iterations()) / seconds : 0.0;
    memory.AddCounters(state);
}

void EkasuiFolderImport(benchmark::State& state)
{
    MeasureImport(state, false);
}
BENCHMARK(EkasuiFolderImport)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Seconds of the call.
template <typename Run> double Timed(Run&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tables of NAKL.xml, which the update and the floor below write.
const char* const kNaklTables[] = {"apr_boltslot", "apr_long_rails"};

// An index on bpd_id of each of them that has none, made by hand in the bench's database: the update finds its
// stored rows by source id.
void IndexSourceIds(const VEkasuiBenchSuite& suite)
{
    for (const std::string table : kNaklTables)
        if (suite.Count("select count(*) from rdb$index_segments s join rdb$indices i on i.rdb$index_name = "
                        "s.rdb$index_name where i.rdb$relation_name = upper('" +
                        table + "') and s.rdb$field_name = 'BPD_ID' and s.rdb$field_position = 0") == 0)
            suite.Exec("create index bench_" + table + "_bpd on " + table + " (bpd_id)");
}

// The whole of NAKL.xml on one way, as a road's long way or the monthly update of one file gives it, or spread
// evenly over ways.
VBenchPackage NaklPackage(std::size_t rows, bool update, std::size_t ways = 1)
{
    return VBenchPackage(rows, update, {EntityFile("NAKL")}, ways);
}

// An update package that changes every row of NAKL.xml on one way, over as many rows stored by the full import of
// the same rows, which is its reference in the same run (full_s): the rows of each group delete the stored rows of
// their source ids and insert their own in their place, under one savepoint that puts them back when the database
// refuses a row. Both runs with the program log at the editor's level. Aim: update_per_full at most 2. The second
// argument 1 adds an index on bpd_id by hand where the database has none, to show what it does.
void EkasuiUpdateAgainstFullImport(benchmark::State& state)
{
    if (!StartToolkit("ekasui_import_bench"))
    {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    VEkasuiBenchSuite suite;
    if (state.range(1) != 0)
        IndexSourceIds(suite);
    const auto rows = static_cast<std::size_t>(state.range(0));
    const VBenchPackage full = NaklPackage(rows, false);
    const VBenchPackage changes = NaklPackage(rows, true);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
    frame->Show();
    double fullSeconds = 0.0;
    double updateSeconds = 0.0;
    for (auto _ : state)
    {
        // One package through the driver, its rows checked; false (skipped with the reason) when it fell short.
        const auto import = [&](const VBenchPackage& package, bool update, double& seconds)
        {
            VBoxAnswers boxes;
            bool ran = false;
            seconds += Timed([&] { ran = ImportFolder(frame, suite, package, update); });
            const std::string mismatch = suite.Mismatch(package);
            if (ran && boxes.message.StartsWith(L"Импортировано:") && mismatch.empty())
                return true;
            state.SkipWithError(
                ("the package was not imported whole: " + mismatch + " " + boxes.message.utf8_string()).c_str());
            return false;
        };
        double elapsed = 0.0;
        if (!import(full, false, fullSeconds) || !import(changes, true, elapsed))
            break;
        state.SetIterationTime(elapsed);
        updateSeconds += elapsed;
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    state.counters["rows"] = static_cast<double>(changes.rows);
    state.counters["full_s"] = fullSeconds;
    state.counters["update_s"] = updateSeconds;
    state.counters["update_per_full"] = fullSeconds > 0 ? updateSeconds / fullSeconds : 0.0;
}
BENCHMARK(EkasuiUpdateAgainstFullImport)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The rows that the full import of NAKL.xml on one way stores, inserted through the suite's statement batch
// (VIBStatementBatch, 64 rows an EXECUTE BLOCK) with every value bound and a commit every 10,000 rows, into a
// database of their own in the state that the import started from (its tables empty, never written), under a
// period of each way made for each table before, as the import makes them: the bolt slots (TYPE "0" the norm 2, "1"
// the norm 1), then each long rail string for both rails, way by way. Seconds; a refused row throws.
double BatchFloor(const VEkasuiBenchSuite& suite, const VBenchPackage& package)
{
    // The periods of each table by way (counted from 0).
    std::vector<std::int64_t> boltslotPeriods;
    std::vector<std::int64_t> longRailPeriods;
    for (std::size_t way = 1; way <= package.ways; ++way)
    {
        for (const char* table : kNaklTables)
            suite.Exec(std::string("insert into ") + table + "_period (adm_way_id, start_date) values (" +
                       std::to_string(way) + ", current_date)");
        const std::string ofWay = " where adm_way_id = " + std::to_string(way);
        boltslotPeriods.push_back(suite.Count("select id from apr_boltslot_period" + ofWay));
        longRailPeriods.push_back(suite.Count("select id from apr_long_rails_period" + ofWay));
    }
    return Timed(
        [&]
        {
            VIBTransaction transaction;
            VIBTransactionGuard scope(*suite.database, suite.database->StartTransaction(transaction));
            std::size_t refused = 0;
            VIBStatementBatch batch(*suite.database, transaction,
                                    [&refused](std::size_t, const std::exception_ptr& refusal)
                                    { refused += refusal ? 1 : 0; });
            std::size_t sent = 0;
            const auto add = [&](const std::string& text, std::vector<VIBField> params)
            {
                batch.Add(text, std::move(params));
                if (++sent % 10000 == 0)
                {
                    batch.Flush();
                    suite.database->Commit(transaction);
                    suite.database->StartTransaction(transaction);
                }
            };
            const auto section = [&package](const std::vector<std::int64_t>& periods, std::size_t row)
            {
                const std::int64_t period = periods[row / package.perWay];
                const std::size_t step = row % package.perWay;
                const auto km = static_cast<std::int32_t>(step / 2 + 1);
                const double m = step % 2 == 0 ? 0.0 : 500.0;
                return std::vector<VIBField>{MakeInt64Param(period), MakeInt32Param(km), MakeDoubleParam(m),
                                             MakeInt32Param(km), MakeDoubleParam(m + 499.0)};
            };
            const auto tail = [](std::vector<VIBField> params, std::size_t row)
            {
                params.push_back(MakeInt64Param(static_cast<std::int64_t>(kRowstampBase + row)));
                params.push_back(MakeInt32Param(static_cast<std::int32_t>(row + 1)));
                params.push_back(MakeInt64Param(17));
                return params;
            };
            for (std::size_t row = 0; row < package.rows; ++row)
                if (row % package.perWay % 3 != 2)
                {
                    std::vector<VIBField> params = section(boltslotPeriods, row);
                    params.push_back(MakeInt32Param(row % package.perWay % 3 == 0 ? 2 : 1));
                    add("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, "
                        "enu_norma_diameter_id, rowstamp, bpd_id, ekasui_road_id) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        tail(std::move(params), row));
                }
            for (std::size_t row = 0; row < package.rows; ++row)
                for (const std::int32_t side : {1, -1})
                {
                    if (row % package.perWay % 3 != 2)
                        break;
                    std::vector<VIBField> params = section(longRailPeriods, row);
                    params.push_back(MakeTextParam(L" "));
                    params.push_back(MakeInt32Param(side));
                    add("insert into apr_long_rails (apr_long_rails_period_id, start_km, start_m, end_km, end_m, num, "
                        "enu_side_id, rowstamp, bpd_id, ekasui_road_id) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        tail(std::move(params), row));
                }
            batch.Flush();
            scope.Commit();
            if (refused != 0)
                throw std::runtime_error(std::to_string(refused) + " rows of the floor refused");
        });
}

// The first run of NAKL.xml on one way (the second argument: on as many ways, the rows spread evenly, as a road's
// package brings thousands of ways, so that what each way costs shows) against the floor of the same rows through
// the suite's batch, both without
// the program log, in interleaved pairs: the import's first run into a new database, then the floor into another
// new one, so that both start from the same empty tables (a floor into the pages that a delete of the import's
// rows freed would be cheaper than any first run). import_per_floor is the floor's summed time over the import's (the
// import's speed over the floor's; aim: at least 0.9), import_per_floor_median, _min and _max the shares of the
// pairs, so that a pair that other programs on the machine disturbed widens the range instead of moving the figure.
void EkasuiFirstRunAgainstBatchFloor(benchmark::State& state)
{
    if (!StartToolkit("ekasui_import_bench"))
    {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    const auto ways = static_cast<std::size_t>(state.range(1));
    const VBenchPackage package = NaklPackage(static_cast<std::size_t>(state.range(0)), false, ways);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
    frame->Show();
    double importSeconds = 0.0;
    double floorSeconds = 0.0;
    VPairedShares pairs;
    for (auto _ : state)
    {
        VEkasuiBenchSuite suite(false, ways);
        VBoxAnswers boxes;
        bool ran = false;
        const double elapsed = Timed([&] { ran = ImportFolder(frame, suite, package); });
        const std::string mismatch = suite.Mismatch(package);
        if (!ran || !boxes.message.StartsWith(L"Импортировано:") || !mismatch.empty())
        {
            state.SkipWithError(
                ("the package was not imported whole: " + mismatch + " " + boxes.message.utf8_string()).c_str());
            break;
        }
        state.SetIterationTime(elapsed);
        VEkasuiBenchSuite floorSuite(false, ways);
        const double floor = BatchFloor(floorSuite, package);
        if (const std::string floorMismatch = floorSuite.Mismatch(package); !floorMismatch.empty())
        {
            state.SkipWithError(("the floor stored other rows: " + floorMismatch).c_str());
            break;
        }
        // A run told whole whose rows differ from the floor's in what they hold is no whole run of the same rows.
        if (suite.NaklRows() != floorSuite.NaklRows())
        {
            state.SkipWithError("the run stored other rows than the floor of the same package");
            break;
        }
        importSeconds += elapsed;
        floorSeconds += floor;
        pairs.Add(floor, elapsed);
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    state.counters["rows"] = static_cast<double>(package.rows);
    state.counters["ways"] = static_cast<double>(ways);
    state.counters["floor_s"] = floorSeconds;
    state.counters["import_per_floor"] = importSeconds > 0 ? floorSeconds / importSeconds : 0.0;
    pairs.Report(state, "import_per_floor");
}
BENCHMARK(EkasuiFirstRunAgainstBatchFloor)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 10})
    ->Args({10000, 100})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The package copied into a temporary folder of its own and removed again, as every run of the driver does.
void EkasuiPackageSnapshot(benchmark::State& state)
{
    const VBenchPackage package(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        const VPackageSnapshot snapshot(package.path);
        benchmark::DoNotOptimize(snapshot.Folder());
    }
    state.counters["rows"] = static_cast<double>(package.rows);
}
BENCHMARK(EkasuiPackageSnapshot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void EkasuiZipImport(benchmark::State& state)
{
    MeasureImport(state, true);
}
BENCHMARK(EkasuiZipImport)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
