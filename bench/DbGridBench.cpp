// The database grid over a table of 10,000 rows on the local Firebird server: the reload that fills the grid from
// its select (aim: under 1 s; argument 1 adds a text BLOB column, read whole for every row, which costs the server's
// round trips of a BLOB per row on top), and the CSV round trip of its rows, saved as the save command saves them and read
// as the load command reads them (aim: at least 50,000 rows per second; counter rows_per_s).
//
// Needs an X display (DISPLAY) and the server settings of the db tests: TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD,
// TG_DB_SCRATCH (`. scripts/services` exports them).

#include "BenchToolkit.h"
#include "SuiteBenchDatabase.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "uilib/dbgrid/GridCsv.h"
#include "uilib/dbgrid/VDBGrid.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kRows = 10000;

// A scratch suite database with the table of the benchmark, a connection to it and a grid over the table in a frame.
class VGridBenchSuite : public VSuiteBenchDatabase
{
public:
    VGridBenchSuite() : VSuiteBenchDatabase("dbgrid-bench")
    {
        Exec("create table GRID_ROWS (ID integer not null primary key, NAME varchar(60), KM double precision, "
             "STAMP timestamp, NOTE blob sub_type text)");
        Exec("execute block as declare i integer = 0; begin while (i < " + std::to_string(kRows) +
             ") do begin insert into GRID_ROWS values (:i, 'Перегон ' || :i || ', путь 1', :i * 0.25, "
             "timestamp '2024-05-01 10:00:00' + :i, 'Примечание \"' || :i || '\"'); i = i + 1; end end");
        frame = new wxFrame(nullptr, wxID_ANY, L"Таблица");
        grid = new VDBGrid(database, transaction, frame);
        frame->Show();
        Select(true);
    }
    void Select(bool withText)
    {
        grid->SetQueries(withText ? L"select ID, NAME, KM, STAMP, NOTE from GRID_ROWS order by ID"
                                  : L"select ID, NAME, KM, STAMP from GRID_ROWS order by ID",
                         L"", L"", L"");
    }
    ~VGridBenchSuite()
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        if (transaction->handle != 0)
            database->Rollback(*transaction);
    }

    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    wxFrame* frame = nullptr;
    VDBGrid* grid = nullptr;
};

VGridBenchSuite* Suite(benchmark::State& state)
{
    if (!StartToolkit("dbgrid_bench"))
    {
        state.SkipWithError("no X display: set DISPLAY (source scripts/services first)");
        return nullptr;
    }
    try
    {
        static VGridBenchSuite suite;
        return &suite;
    }
    catch (const std::exception& error)
    {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

void BM_GridReload(benchmark::State& state)
{
    VGridBenchSuite* suite = Suite(state);
    if (suite == nullptr)
        return;
    suite->Select(state.range(0) != 0);
    for (auto _ : state)
        suite->grid->Reload();
    if (suite->grid->GetNumberRows() != kRows)
        state.SkipWithError("the grid does not show every row");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GridCsvRoundTrip(benchmark::State& state)
{
    VGridBenchSuite* suite = Suite(state);
    if (suite == nullptr)
        return;
    suite->Select(true);
    const std::filesystem::path file = TemporaryScratchPath("tg-bench-dbgrid-", ".csv");
    const std::wstring path = platform::ToWide(file);
    std::vector<std::wstring> titles;
    for (int col = 0; col < suite->grid->GetNumberCols(); ++col)
        titles.push_back(suite->grid->GetColLabelValue(col).ToStdWstring());
    for (auto _ : state)
    {
        if (!suite->grid->SaveRows(path))
        {
            state.SkipWithError("the rows were not saved");
            break;
        }
        const std::optional<VGridCsvRows> rows = LoadGridCsv(path, titles);
        if (!rows || rows->size() != static_cast<std::size_t>(kRows))
        {
            state.SkipWithError("the rows did not come back");
            break;
        }
    }
    std::filesystem::remove(file);
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kRows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridCsvRoundTrip)->Unit(benchmark::kMillisecond);
} // namespace
