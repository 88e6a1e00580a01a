// The table pages of the database editor on the local Firebird server: choosing a row of "Дороги" with its detail
// grids "НОД" and "Станции" shown (the station-ways mode), each holding 10,000 rows of the chosen road: the grids
// get their templates and reload, and the choice travels on to the NOD's distances (aim: under 1 s).
//
// Needs an X display (DISPLAY) and the server settings of the db tests: TG_DB_SERVER, TG_DB_USER, TG_DB_PASSWORD,
// TG_DB_SCRATCH (`. scripts/services` exports them).

#include "BenchToolkit.h"
#include "SuiteBenchDatabase.h"
#include "brenk/pages/VTablePages.h"
#include "uilib/dbgrid/VDBGrid.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

namespace
{
constexpr int kRows = 10000;

// A scratch suite database with two roads of kRows NODs and kRows stations each, and the table pages over it.
class VPagesBenchSuite : public VSuiteBenchDatabase
{
public:
    VPagesBenchSuite() : VSuiteBenchDatabase("table-pages-bench")
    {
        Exec("execute block as declare r integer = 1; declare i integer; declare road bigint; begin "
             "while (r <= 2) do begin insert into adm_road (code, name) values (:r, 'Дорога ' || :r) returning "
             "id into :road; i = 0; while (i < " +
             std::to_string(kRows) +
             ") do begin insert into adm_nod (adm_road_id, code, name) values (:road, 'Н' || :i, 'НОД ' || :i); "
             "insert into adm_station (adm_road_id, code, name, enu_station_type_id) values (:road, :r || '-' "
             "|| :i, 'Станция ' || :i, 1); i = i + 1; end r = r + 1; end end");
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД", wxDefaultPosition, wxSize(1200, 900));
        manager = std::make_unique<wxAuiManager>(frame);
        pages = std::make_unique<VTablePages>(frame, *manager, database, transaction);
        pages->DockPanes(new wxTextCtrl(frame, wxID_ANY));
        frame->Show();
        pages->SetViewMode(1);
        wxTheApp->ProcessPendingEvents();
    }
    ~VPagesBenchSuite()
    {
        pages.reset();
        manager->UnInit();
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        if (transaction->handle != 0)
            database->Rollback(*transaction);
    }

    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    wxFrame* frame = nullptr;
    std::unique_ptr<wxAuiManager> manager;
    std::unique_ptr<VTablePages> pages;
};

VPagesBenchSuite* Suite(benchmark::State& state)
{
    if (!StartToolkit("table_pages_bench"))
    {
        state.SkipWithError("no X display: set DISPLAY (source scripts/services first)");
        return nullptr;
    }
    try
    {
        static VPagesBenchSuite suite;
        return &suite;
    }
    catch (const std::exception& error)
    {
        state.SkipWithError(error.what());
        return nullptr;
    }
}

void BM_ChooseRoad(benchmark::State& state)
{
    VPagesBenchSuite* suite = Suite(state);
    if (suite == nullptr)
        return;
    VDBGrid* roads = suite->pages->Grid(L"Дороги");
    if (roads->GetNumberRows() != 2)
    {
        state.SkipWithError("the roads are not listed");
        return;
    }
    int row = 0;
    for (auto _ : state)
    {
        row = 1 - row;
        roads->SetGridCursor(row, 0);
    }
    if (suite->pages->Grid(L"НОД")->GetNumberRows() != kRows ||
        suite->pages->Grid(L"Станции")->GetNumberRows() != kRows)
        state.SkipWithError("the detail grids do not show the road's rows");
    state.SetItemsProcessed(state.iterations() * 2 * kRows);
}
BENCHMARK(BM_ChooseRoad)->Unit(benchmark::kMillisecond);
} // namespace
