// The repair list of the repair program: 500 repairs of a scratch suite database over the rides of 5,000
// registered rides, the filter of repairs ready for evaluation on (a scan of the rides for every repair and one
// count query for each repair that has a ride after its works). Aim: under 1 s.
//
// Needs the server settings of the db tests and a display (`. scripts/services` exports both).

#include <string>

#include <benchmark/benchmark.h>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <wx/frame.h>

#include "BenchToolkit.h"
#include "DbBenchSupport.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VRepairListCtrl.h"

namespace
{
constexpr int Repairs = 500;
constexpr int Rides = 5000;

// Repair i lies on kilometres i % 10 + 1 to + 2 of way 1, its works in the days of month i % 12 + 1 of 2023; every
// other one has a project speed.
void AddRepairs(const VSuiteBenchDatabase& database)
{
    database.Exec(
        "execute block as declare i integer = 0; begin while (i < " + std::to_string(Repairs) +
        ") do begin insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, "
        "start_date, end_date, enu_repair_type_id) values (100000 + :i, 1, mod(:i, 10) + 1, :i, mod(:i, 10) + 2, "
        "0, dateadd(:i day to date '2022-01-01'), dateadd(:i + 3 day to date '2022-01-01'), 7); "
        "i = i + 1; end end");
    database.Exec("insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) "
                  "select id, start_km, 0, end_km, 0, 120, 80 from repair_project where mod(id, 2) = 0");
}

// Rides of direction 12345 way 1, one a day from 2022 on, each over kilometres 1 to 12; the last third on
// another way.
VListTrails MakeRides()
{
    VListTrails rides;
    for (int i = 0; i < Rides; ++i)
    {
        auto ride = boost::make_shared<VTrailDescription>();
        ride->DateTrail = VDateTime::FromTimeT(1640995200 + static_cast<std::int64_t>(i) * 86400 / 2);
        ride->DirCode = L"12345";
        ride->WayCode = i % 3 == 2 ? L"2" : L"1";
        ride->Section = VWaySection(VWayCoord(1, 0), VWayCoord(12, 500));
        rides.PushItem(ride);
    }
    return rides;
}
} // namespace

static void BM_RepairListReadyForEstimate(benchmark::State& state)
{
    // A GUI application of the toolkit for the list control.
    if (!StartToolkit("repair_list_bench"))
    {
        state.SkipWithError("no display");
        return;
    }
    benchsupport::VDbBenchSuite suite("repair-list");
    AddRepairs(suite);
    const VListTrails rides = MakeRides();
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Ремонты");
    auto* list = new VRepairListCtrl(frame, 21);
    list->Reload(*suite.database, L"Все дороги");
    for (auto _ : state)
    {
        list->ShowReadyForEstimate(rides, *suite.database);
        benchmark::DoNotOptimize(list->GetItemCount());
    }
    state.counters["ready"] = static_cast<double>(list->GetItemCount());
    frame->Destroy();
}
BENCHMARK(BM_RepairListReadyForEstimate)->Unit(benchmark::kMillisecond)->Iterations(3);
