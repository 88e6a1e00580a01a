// The GORS conversions of the database editor on the local Firebird server, each run twice over the same files:
//  - GorsCsvImport: a GORS passport CSV set (one file per table kind, ten ways of one distance) imported by
//    ImportGorsPassportCsv in the lent transaction with the command's progress window, as the command does after
//    the files are chosen; the editor then saves the changes;
//  - GorsXmlConversion: a GORS XML export (kv_putgl.xml of ten main ways and the files of the kinds) converted by
//    the conversion dialog's run (every way, every kind) in the lent transaction, saved after.
// The program log is open at the editor's level, as the database layer traces statements into its file. The second
// run must leave every row as the first one left it (the CSV import writes the rows anew, so its ids aside).
// Counters: the rows written by the first run per second and the rows of the second run per second (aim: at least
// 5,000 each, the second at least as fast as the first). The CSV import also prints its reference from the same run:
// the rows that its first run wrote into the passport tables inserted again through the suite's statement batch in
// one transaction under the same program log (reference_rows_per_s), measured in five interleaved pairs of a first
// run and its reference, the first run's share of its reference by pair (first_to_reference: the median, with the
// lowest and the highest; aim: at least 0.9), and the second run's share of the references' rate
// (second_to_reference).
//
// Needs an X display (DISPLAY) and the server settings of the db tests: TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD,
// TG_DB_SCRATCH (`. scripts/services` exports them).

#include "BenchToolkit.h"
#include "SuiteBenchDatabase.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/gors/csv/VGorsCsvImport.h"
#include "brenk/gors/export/GorsExportKinds.h"
#include "brenk/gors/export/VConvertFromGORSToVELTADialog.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dbfunc/VNstKmCacheDeferral.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/VProgressWindow.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWays = 10;
// The pairs of a first CSV run and its reference.
constexpr int kReferencePairs = 5;

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A Cyrillic folder in the temporary folder, removed with the object.
class VBenchFolder
{
public:
    explicit VBenchFolder(const std::string& name)
    {
        path = TemporaryScratchPath("tg-bench-" + name + "-", RandomScratchRest());
        std::filesystem::create_directories(path);
    }
    ~VBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    VBenchFolder(const VBenchFolder&) = delete;
    VBenchFolder& operator=(const VBenchFolder&) = delete;

    std::filesystem::path path;
};

// A scratch suite database with the road "1", the program log open as the editor's main window opens it and a
// shown main window over them.
class VConversionBenchSuite
{
public:
    explicit VConversionBenchSuite(const std::string& name)
        : log(name), suite(name + "-bench"), database(suite.database)
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        suite.Exec("insert into adm_road (code, name, start_date) values ('1', 'Первая', '2000-01-01')");
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
        frame->Show();
    }
    ~VConversionBenchSuite()
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    VConversionBenchSuite(const VConversionBenchSuite&) = delete;
    VConversionBenchSuite& operator=(const VConversionBenchSuite&) = delete;

    void Exec(const std::string& sql) const { suite.Exec(sql); }

    // Every row of the track tables (TPL_, APR_, BLD_, REPAIR_ and ADM_WAY), with its table's name and its ID unless
    // withIds is false, sorted.
    std::vector<std::string> Snapshot(bool withIds)
    {
        VIBTransaction reading;
        VIBTransactionGuard readingScope(*database, database->StartTransaction(reading));
        VIBDataHandlerParameter columns;
        database->ExecuteQuery(
            reading,
            "select trim(r.rdb$relation_name), trim(f.rdb$field_name) from rdb$relations r join rdb$relation_fields f "
            "on f.rdb$relation_name = r.rdb$relation_name where r.rdb$system_flag = 0 and r.rdb$view_blr is null and "
            "(r.rdb$relation_name starting with 'TPL_' or r.rdb$relation_name starting with 'APR_' or "
            "r.rdb$relation_name starting with 'BLD_' or r.rdb$relation_name starting with 'REPAIR_' or "
            "r.rdb$relation_name = 'ADM_WAY') order by 1, f.rdb$field_position",
            columns);
        std::vector<std::pair<std::string, std::string>> tables;
        for (std::size_t row = 0; row < columns.GetRowCount(); ++row)
        {
            const std::string table = WStringToUtf8(ReadText(columns, row, 0));
            const std::string column = WStringToUtf8(ReadText(columns, row, 1));
            if (!withIds && column == "ID")
                continue;
            if (tables.empty() || tables.back().first != table)
                tables.emplace_back(table, std::string());
            tables.back().second += (tables.back().second.empty() ? "" : ", ") + column;
        }
        std::vector<std::string> rows;
        for (const auto& [table, names] : tables)
        {
            VIBDataHandlerParameter data;
            database->ExecuteQuery(reading, ("select " + names + " from " + table).c_str(), data);
            for (std::size_t row = 0; row < data.GetRowCount(); ++row)
            {
                std::string text = table;
                for (std::size_t column = 0; column < data.GetColumnCount(); ++column)
                    text += "|" +
                            WStringToUtf8(data.GetField(row, column).IsNull() ? L"NULL" : ReadText(data, row, column));
                rows.push_back(std::move(text));
            }
        }
        readingScope.Commit();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The rows of each passport table (TPL_, APR_, BLD_, REPAIR_; their periods, ADM_WAY and the distance sections
    // aside) by table.
    std::map<std::string, std::int64_t> WrittenTableRows() const
    {
        std::map<std::string, std::int64_t> counts;
        VIBDataHandlerParameter tables;
        VIBTransaction reading;
        VIBTransactionGuard readingScope(*database, database->StartTransaction(reading));
        database->ExecuteQuery(
            reading,
            "select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 and rdb$view_blr is null "
            "and (rdb$relation_name starting with 'TPL_' or rdb$relation_name starting with 'APR_' or "
            "rdb$relation_name starting with 'BLD_' or rdb$relation_name starting with 'REPAIR_') and "
            "trim(rdb$relation_name) not like '%\\_PERIOD' escape '\\' and rdb$relation_name not starting with "
            "'TPL_DIST_SECTION'",
            tables);
        readingScope.Commit();
        for (std::size_t row = 0; row < tables.GetRowCount(); ++row)
        {
            const std::string table = WStringToUtf8(ReadText(tables, row, 0));
            counts[table] = suite.Count("select count(*) from " + table);
        }
        return counts;
    }

    // The reference of the CSV import (VSuiteBenchDatabase::BatchedReinsert) with the kilometre cache deferred as
    // the import defers it, and computed for every kilometre as for the import, which never gives it.
    double BatchedReinsert(const std::vector<std::string>& tables, std::size_t& rows)
    {
        return suite.BatchedReinsert(
            tables, rows,
            [this](VIBTransaction& writing, const std::function<void()>& inserts)
            {
                VNstKmCacheDeferral kmCache(*database, writing);
                inserts();
                for (int way = 1; way <= kWays; ++way)
                    kmCache.Recompute(way);
            },
            {"TPL_NST_KM.ABS_START"});
    }

    VBenchProgramLog log;
    VSuiteBenchDatabase suite;
    boost::shared_ptr<VIBDatabase> database;
    wxFrame* frame = nullptr;
};

// The rows per second of both runs, and whether the second left the rows as they were.
void Report(benchmark::State& state, std::size_t rows, const double (&seconds)[2], std::size_t tableRows)
{
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["table_rows"] = static_cast<double>(tableRows);
    state.counters["first_s"] = seconds[0];
    state.counters["second_s"] = seconds[1];
    state.counters["first_rows_per_s"] = seconds[0] > 0 ? static_cast<double>(rows) / seconds[0] : 0.0;
    state.counters["second_rows_per_s"] = seconds[1] > 0 ? static_cast<double>(rows) / seconds[1] : 0.0;
}

// ---- The GORS passport CSV tables.

using VCells = std::vector<std::string>;

// One data line of the kind for object n of a way: each object at a kilometre of its own (from 2 on), so that no
// two lines of a table meet.
struct VCsvKindLines
{
    const char* title;
    // Rows that one line writes.
    std::size_t rowsPerLine;
    VCells (*line)(std::size_t n);
};

std::string Km(std::size_t n)
{
    return std::to_string(n + 2);
}

const std::vector<VCsvKindLines>& CsvKinds()
{
    static const std::vector<VCsvKindLines> kinds{
        {"Нестандартные километры", 1,
         [](std::size_t n) {
             return VCells{"", "", Km(n), std::to_string(990 + n % 20), ""};
         }},
        {"Несуществующие километры", 1,
         [](std::size_t n) {
             return VCells{"", "", Km(n + 3000), ""};
         }},
        {"Мосты и тоннели", 1,
         [](std::size_t n)
         { return VCells{"", "", Km(n), "500", std::to_string(10 + n % 40), n % 2 ? "мост" : "б", ""}; }},
        {"Кривые участки пути", 2,
         [](std::size_t n)
         {
             return VCells{Km(n),
                           "100",
                           Km(n),
                           "900",
                           std::to_string(300 + n % 500),
                           "",
                           "50",
                           "60",
                           Km(n),
                           "120",
                           Km(n),
                           "880",
                           "120",
                           "40",
                           "45",
                           "1524",
                           "3",
                           n % 2 ? "прав" : "лев",
                           ""};
         }},
        {"Установленные по приказу начальника дороги скорости движения", 1,
         [](std::size_t n) { return VCells{"", "", Km(n), "0", Km(n), "900", "1", "1", "120", "80", "60", ""}; }},
        {"Стрелочные переводы", 1,
         [](std::size_t n)
         { return VCells{"", "", "№'" + std::to_string(n), Km(n), "100", "1/11", "пш", "Влево", ""}; }},
        {"Уравнительные приборы", 1,
         [](std::size_t n) { return VCells{"", "", Km(n), "100", Km(n), "150", "УП", ""}; }},
        {"Участки пути с железобетонными шпалами", 1,
         [](std::size_t n) { return VCells{"", "", Km(n), "0", Km(n), "900", n % 2 ? "после 1996" : "до 1996", ""}; }},
        {"Содержание прямых участков пути по шаблону", 1,
         [](std::size_t n) { return VCells{"", "", Km(n), "0", Km(n), "900", "1524", ""}; }},
        {"Прямые участки пути с \"возвышенной\" нитью", 1,
         [](std::size_t n) { return VCells{"", "", Km(n), "0", Km(n), "900", n % 2 ? "прав" : "лев", ""}; }},
        {"Прямые участки пути с левой рихтовочной нитью", 1,
         [](std::size_t n) { return VCells{"", "", Km(n), "0", Km(n), "900", ""}; }},
        {"Контрольные участки", 1,
         [](std::size_t n)
         { return VCells{"", "", Km(n), "0", Km(n), "900", "-0,25", "0,75", "1520,2", "2", "контрольный", ""}; }},
        {"Изостыки", 1,
         [](std::size_t n) {
             return VCells{"", "", Km(n) + ".250", ""};
         }},
        {"Виды ремонта", 1,
         [](std::size_t n)
         { return VCells{"", "", Km(n) + ".0", Km(n) + ".900", "Средний ремонт пути", "15.06.2021", ""}; }},
        {"Стыковые скрепления", 1,
         [](std::size_t n)
         { return VCells{"", "", Km(n) + ".0", Km(n) + ".900", n % 2 ? "болт 36мм" : "болт 40мм", ""}; }},
        {"Категория пути", 1,
         [](std::size_t n) { return VCells{"", "", Km(n) + ".0", Km(n) + ".900", std::to_string(n % 5 + 1), ""}; }},
    };
    return kinds;
}

// The direction code and way codes of the CSV set: an apostrophe, "--" and Russian letters in both.
const char kCsvDirection[] = "Д'4--";

std::string CsvWay(int way)
{
    return "№" + std::to_string(way) + "'--";
}

// The set of about rows rows: one file per kind, each with the lines of every way in track distance "7".
void WriteCsvSet(const std::filesystem::path& folder, std::size_t rows, std::vector<std::wstring>& paths)
{
    std::size_t rowsPerLine = 0;
    for (const VCsvKindLines& kind : CsvKinds())
        rowsPerLine += kind.rowsPerLine;
    const std::size_t perWay = (rows + rowsPerLine * kWays - 1) / (rowsPerLine * kWays);
    for (const VCsvKindLines& kind : CsvKinds())
    {
        VGorsCsvTable table{kind.title, 2, {}, {}};
        for (int way = 1; way <= kWays; ++way)
        {
            VGorsCsvDistance distance{"7", {}};
            for (std::size_t n = 0; n < perWay; ++n)
                distance.rows.push_back(kind.line(n));
            table.ways.push_back({"Москва — Курск", kCsvDirection, CsvWay(way), {std::move(distance)}});
        }
        const std::filesystem::path path = folder / (std::string(kind.title) + ".csv");
        WriteGorsCsv(path, table);
        paths.push_back(platform::ToWide(path));
    }
}

void GorsCsvImport(benchmark::State& state)
{
    if (!StartToolkit("gors_conversion_bench"))
    {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    VConversionBenchSuite suite("gors-csv");
    // Ten ways of one direction in track distance 7 over their whole length, valid today; the switch marks and
    // point object types that the switches look up.
    suite.Exec(std::string("insert into adm_direction (id, code, name, enu_dir_type_id) values (1, '") +
               "Д''4--', 'Москва — Курск', 0)");
    suite.Exec("insert into adm_distantion (id, adm_road_id, code, name, start_date) values (1, (select id from "
               "adm_road where code = '1'), '7', 'ПЧ-7', '2000-01-01')");
    for (int way = 1; way <= kWays; ++way)
    {
        const std::string id = std::to_string(way);
        suite.Exec("insert into adm_way (id, adm_direction_id, code) values (" + id + ", 1, '№" + id + "''--')");
        suite.Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date, end_date) values (" + id + ", " +
                   id + ", '2000-01-01', '9999-12-31')");
        suite.Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
                   "end_km, end_m) values (" +
                   id + ", 1, 0, 0, 5000, 0)");
    }
    // The frog marks and switch kinds of the switch lines are those of a new database.

    const VBenchFolder folder("csv-ГОРС");
    std::vector<std::wstring> paths;
    WriteCsvSet(folder.path, static_cast<std::size_t>(state.range(0)), paths);
    // The rows of the first run: the second writes as many.
    std::size_t rows = 0;
    double seconds[2] = {0.0, 0.0};
    std::size_t tableRows = 0;
    std::size_t referenceRows = 0;
    double referenceTotal = 0.0;
    const std::map<std::string, std::int64_t> before = suite.WrittenTableRows();
    // One run of the set in the lent transaction, committed; its seconds, or negative when it did not write the rows
    // of the first run without failures.
    const auto import = [&](int run)
    {
        auto lent = std::make_shared<VIBTransaction>();
        // The import starts the lent transaction; one it leaves open on a throw is rolled back.
        VIBTransactionGuard scope(*suite.database, *lent);
        const auto start = std::chrono::steady_clock::now();
        VGorsCsvTotals totals;
        {
            VProgressWindow progress(1, L"Импорт паспортных данных ГОРС (CSV)", false, suite.frame);
            totals = ImportGorsPassportCsv(*suite.database, *lent, paths, &progress);
        }
        scope.Commit();
        const double elapsed = Since(start);
        if (rows == 0)
            rows = totals.rows;
        if (totals.rows == rows && totals.failures == 0)
            return elapsed;
        state.SkipWithError(("run " + std::to_string(run + 1) + " wrote " + std::to_string(totals.rows) +
                             " rows with " + std::to_string(totals.failures) + " failures")
                                .c_str());
        return -1.0;
    };
    std::vector<double> shares;
    for (auto _ : state)
    {
        seconds[0] = import(0);
        if (seconds[0] < 0)
            return;
        const std::vector<std::string> first = suite.Snapshot(false);
        tableRows = first.size();
        std::vector<std::string> written;
        for (const auto& [table, count] : suite.WrittenTableRows())
            if (count > before.at(table))
                written.push_back(table);
        // The first run and its reference in interleaved pairs, under the same load. A later pair's first run
        // meets the tables emptied and collected (the periods it made stay).
        for (int pair = 0; pair < kReferencePairs; ++pair)
        {
            double firstSeconds = seconds[0];
            if (pair > 0)
            {
                for (auto table = written.rbegin(); table != written.rend(); ++table)
                {
                    suite.Exec("delete from " + *table);
                    suite.suite.Count("select count(*) from " + *table);
                }
                firstSeconds = import(0);
                if (firstSeconds < 0)
                    return;
            }
            const double referenceSeconds = suite.BatchedReinsert(written, referenceRows);
            if (suite.Snapshot(false) != first)
            {
                state.SkipWithError("the reference changed rows");
                return;
            }
            shares.push_back(referenceSeconds * static_cast<double>(rows) /
                             (firstSeconds * static_cast<double>(referenceRows)));
            referenceTotal += referenceSeconds;
        }
        seconds[1] = import(1);
        if (seconds[1] < 0)
            return;
        if (suite.Snapshot(false) != first)
        {
            state.SkipWithError("the second run changed rows");
            return;
        }
        state.SetIterationTime(seconds[0] + seconds[1]);
    }
    Report(state, rows, seconds, tableRows);
    const double reference = referenceTotal > 0 ? static_cast<double>(referenceRows * shares.size()) / referenceTotal : 0.0;
    state.counters["reference_rows_per_s"] = reference;
    std::sort(shares.begin(), shares.end());
    state.counters["first_to_reference"] = shares.empty() ? 0.0 : shares[shares.size() / 2];
    state.counters["first_to_reference_low"] = shares.empty() ? 0.0 : shares.front();
    state.counters["first_to_reference_high"] = shares.empty() ? 0.0 : shares.back();
    state.counters["second_to_reference"] = reference > 0 ? state.counters["second_rows_per_s"].value / reference : 0.0;
}
BENCHMARK(GorsCsvImport)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- The GORS XML export.

// The GORS way id of a way: an apostrophe, ";" and "--" in it.
std::string GorsWayId(int way)
{
    return "П'" + std::to_string(way) + ";--";
}

// One export file whose rows fall to the ways in turn: object n of way n % 10 at its own kilometre.
struct VExportFile
{
    const char* name;
    VGorsRow (*row)(std::size_t n);
};

std::string ObjectKm(std::size_t n)
{
    return std::to_string(n / kWays + 2);
}

VGorsRow Section(std::size_t n, VGorsRow more)
{
    VGorsRow row{{"PUTGL_ID", GorsWayId(static_cast<int>(n % kWays) + 1)},
                 {"KMN", ObjectKm(n)},
                 {"MN", "100"},
                 {"KMK", ObjectKm(n)},
                 {"MK", "900"}};
    row.insert(row.end(), more.begin(), more.end());
    return row;
}

const std::vector<VExportFile>& ExportFiles()
{
    static const std::vector<VExportFile> files{
        {"kv_kmnest.xml",
         [](std::size_t n) -> VGorsRow
         {
             return {{"PUTGL_ID", GorsWayId(static_cast<int>(n % kWays) + 1)},
                     {"KM", ObjectKm(n)},
                     {"L", std::to_string(990 + n % 20)}};
         }},
        {"kv_str.xml",
         [](std::size_t n) -> VGorsRow
         {
             return {{"PUTGL_ID", GorsWayId(static_cast<int>(n % kWays) + 1)},
                     {"KM", ObjectKm(n)},
                     {"M", "300"},
                     {"H_ID_OTB", n % 2 ? "2" : "3"},
                     {"H_ID_POSH", n % 2 ? "2" : "1"},
                     {"NOM", "№'" + std::to_string(n)},
                     {"TYPE", "1/11"}};
         }},
        {"kv_p_kriv.xml",
         [](std::size_t n)
         {
             return Section(n, {{"BOOL_KRIV", n % 2 ? "1" : "-1"},
                                {"L1", "50"},
                                {"L2", "60"},
                                {"R", std::to_string(300 + n % 500)},
                                {"IZNOS", "3"},
                                {"SHIR", "1524"}});
         }},
        {"kv_u_kriv.xml",
         [](std::size_t n) {
             return Section(n, {{"LU1", "40"}, {"LU2", "45"}, {"VOZV", "120"}});
         }},
        {"kv_vus.xml",
         [](std::size_t n) {
             return Section(n, {{"VPAS", "120"}, {"VGR", "80"}, {"VPOR", "60"}});
         }},
        {"kv_gb.xml",
         [](std::size_t n) {
             return Section(n, {{"GOD", n % 2 ? "1" : "2"}});
         }},
        {"kv_ku.xml",
         [](std::size_t n) {
             return Section(n, {{"MO_S", "1520"}, {"MO_U", "2"}, {"SKO_S", "1"}, {"SKO_U", "0"}});
         }},
        {"kv_ups.xml", [](std::size_t n) { return Section(n, {}); }},
        {"kv_most.xml",
         [](std::size_t n) {
             return Section(n, {{"TYPE", n % 3 == 0 ? "б" : n % 3 == 1 ? "тоннель" : "переезд"}});
         }},
        {"kv_nsk.xml",
         [](std::size_t n) {
             return Section(n, {{"NORMA", "1520"}});
         }},
        {"kv_uvn.xml",
         [](std::size_t n) {
             return Section(n, {{"ID_NIT", n % 2 ? "1" : "-1"}});
         }},
        {"kv_ril.xml", [](std::size_t n) { return Section(n, {}); }},
        {"kv_pko.xml",
         [](std::size_t n) {
             return Section(n,
                            {{"DATE_ND", "2024-01-15"}, {"DATE_KD", "2024-02-15"}, {"V", "60"}, {"H_ID_VPRED", "7"}});
         }},
    };
    return files;
}

// The export of about objects objects over the files (and the few missing kilometres and the warning dictionary);
// the objects written.
std::size_t WriteExportSet(const std::filesystem::path& folder, std::size_t objects)
{
    std::vector<VGorsExportWay> ways;
    for (int way = 1; way <= kWays; ++way)
        ways.push_back({GorsWayId(way), "Ход'; --1", std::to_string(way), "Ход первый"});
    WriteGorsWays(folder, ways);
    const std::size_t perFile = (objects + ExportFiles().size() - 1) / ExportFiles().size();
    for (const VExportFile& file : ExportFiles())
        WriteGorsExport(folder / file.name, perFile, file.row);
    // Missing kilometres far beyond the objects.
    WriteGorsExport(folder / "kv_nesykm.xml", kWays,
                    [](std::size_t n) -> VGorsRow {
                        return {{"PUTGL_ID", GorsWayId(static_cast<int>(n) + 1)}, {"KM", "4000"}};
                    });
    WriteGorsExport(folder / "kv_predupr_spr.xml",
                    std::vector<VGorsRow>{{{"KOD_PREDUPR", "7"}, {"Small_Naim", "Обкатка 3"}}});
    return perFile * ExportFiles().size() + kWays;
}

void GorsXmlConversion(benchmark::State& state)
{
    if (!StartToolkit("gors_conversion_bench"))
    {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    VConversionBenchSuite suite("gors-xml");
    const VBenchFolder folder("выгрузка ГОР-С");
    const std::size_t objects = WriteExportSet(folder.path, static_cast<std::size_t>(state.range(0)));
    double seconds[2] = {0.0, 0.0};
    std::size_t tableRows = 0;
    for (auto _ : state)
    {
        std::vector<std::string> first;
        for (int run = 0; run < 2; ++run)
        {
            auto lent = std::make_shared<VIBTransaction>();
            VIBTransactionGuard scope(*suite.database, *lent);
            const auto start = std::chrono::steady_clock::now();
            {
                VConvertFromGORSToVELTADialog dialog(suite.frame, platform::ToWide(folder.path), suite.database, lent);
                for (unsigned i = 0; i < dialog.GetKindList()->GetCount(); ++i)
                    dialog.GetKindList()->Check(i, true);
                if (dialog.ChosenWays().size() != kWays)
                {
                    state.SkipWithError("the dialog does not offer every way");
                    return;
                }
                dialog.RunLoad();
            }
            scope.Commit();
            seconds[run] = Since(start);
            std::vector<std::string> snapshot = suite.Snapshot(true);
            if (run == 0)
            {
                tableRows = snapshot.size();
                first = std::move(snapshot);
            }
            else if (snapshot != first)
            {
                state.SkipWithError("the second run changed rows");
                return;
            }
        }
        state.SetIterationTime(seconds[0] + seconds[1]);
    }
    Report(state, objects, seconds, tableRows);
}
BENCHMARK(GorsXmlConversion)->Arg(5000)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
