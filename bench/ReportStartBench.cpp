// The main window of the report program over a scratch suite database of 10,000 registered rides and 1,000
// repairs: its start until the window is shown with its trees and ride lists filled (aim: under 2 s), and a change
// of the selection in the direction tree refilling the ride list (aim: under 200 ms).
//
// Needs the server settings of the db tests and a display (`. scripts/services` exports both). The settings and
// logs of the window go into the run's scratch home.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <wx/app.h>

#include "BenchToolkit.h"
#include "DbBenchSupport.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "report/ui/VReportApp.h"
#include "report/ui/VReportSelectionLists.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/trees/VDirectionTree.h"

namespace
{
constexpr int Rides = 10000;
constexpr int Repairs = 1000;

// Rides of the test passport's direction, one an hour from 2020 on, each over kilometres 1 to 10, every other one
// on a second way of the direction; repairs on way 1, their works a day apart from 2022 on (ids above the
// passport's own).
void FillDatabase(const VSuiteBenchDatabase& database)
{
    database.Exec("insert into adm_way (id, adm_direction_id, code) values (2, 1, '2')");
    database.Exec("execute block as declare i integer = 0; begin while (i < " + std::to_string(Rides) +
                  ") do begin insert into msr_trail (adm_way_id, filename, nvps, date_trail, start_abs, end_abs, "
                  "start_km, start_m, end_km, end_m) values (mod(:i, 2) + 1, 'ride-' || :i || '.c4f', 'CNII-4', "
                  "dateadd(:i hour to timestamp '2020-01-01 00:00:00'), 0, 10000, 1, 0, 10, 1000); "
                  "i = i + 1; end end");
    database.Exec("execute block as declare i integer = 0; begin while (i < " + std::to_string(Repairs) +
                  ") do begin insert into repair_project (id, adm_way_id, start_km, start_m, end_km, "
                  "end_m, start_date, end_date, enu_repair_type_id) values (100000 + :i, 1, mod(:i, 8) + 1, 0, "
                  "mod(:i, 8) + 2, 0, "
                  "dateadd(:i day to date '2022-01-01'), dateadd(:i + 3 day to date '2022-01-01'), 7); "
                  "i = i + 1; end end");
}

// The toolkit's GUI application, the database and its description in ".databases" of the run's scratch home
// (bench/BenchRun.h): made once for both benchmarks.
class VReportBenchSetting
{
public:
    VReportBenchSetting()
    {
        started = StartToolkit("report_start_bench");
        if (!started)
            return;
        suite = std::make_unique<benchsupport::VDbBenchSuite>("report-start");
        FillDatabase(*suite);
        SetApplicationDbAccount({suite->settings.user, suite->settings.password});
        const auto config = platform::ToPath(VDirectory::Instance().GetConfigDir().GetFullName());
        std::filesystem::create_directories(config);
        std::ofstream(config / ".databases") << "Database=Замер;" << suite->settings.server << ";"
                                             << suite->scratch.Path() << ";" << std::getenv("HOME")
                                             << ";2147483647;2147483647\n";
    }
    ~VReportBenchSetting() { suite.reset(); }
    VReportBenchSetting(const VReportBenchSetting&) = delete;
    VReportBenchSetting& operator=(const VReportBenchSetting&) = delete;

    bool started = false;

private:
    std::unique_ptr<benchsupport::VDbBenchSuite> suite;
};

VReportBenchSetting& Setting()
{
    static VReportBenchSetting setting;
    return setting;
}

// The window as the program opens it, shown, with the events of its start handled.
std::unique_ptr<VReportMainFrame> OpenWindow()
{
    std::unique_ptr<VReportMainFrame> frame(CreateReportMainFrame());
    frame->Show();
    wxTheApp->Yield(true);
    return frame;
}
} // namespace

static void BM_ReportWindowStart(benchmark::State& state)
{
    if (!Setting().started)
    {
        state.SkipWithError("no display");
        return;
    }
    long listed = 0;
    for (auto _ : state)
    {
        std::unique_ptr<VReportMainFrame> frame = OpenWindow();
        state.PauseTiming();
        listed = frame->GetLists().GetTrailList()->GetItemCount();
        frame.reset();
        wxTheApp->Yield(true);
        state.ResumeTiming();
    }
    state.counters["rides"] = static_cast<double>(listed);
}
BENCHMARK(BM_ReportWindowStart)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void BM_ReportSelectionChange(benchmark::State& state)
{
    if (!Setting().started)
    {
        state.SkipWithError("no display");
        return;
    }
    const std::unique_ptr<VReportMainFrame> frame = OpenWindow();
    VDirectionTree& tree = *frame->GetLists().GetDirectionTree();
    // The tree's levels: the main ways, their directions, the way sections of a direction, loaded when it is
    // first chosen.
    wxTreeItemIdValue cookie;
    const wxTreeItemId mainWays = tree.GetFirstChild(tree.GetRootItem(), cookie);
    const wxTreeItemId direction = mainWays.IsOk() ? tree.GetFirstChild(mainWays, cookie) : wxTreeItemId();
    if (direction.IsOk())
        tree.SelectItem(direction);
    const wxTreeItemId way = direction.IsOk() ? tree.GetFirstChild(direction, cookie) : wxTreeItemId();
    if (!way.IsOk())
    {
        state.SkipWithError("no way in the direction tree");
        return;
    }
    // One of the direction's ways, then the direction, as the user clicks them in turn: each refills the list.
    long shown[2] = {0, 0};
    std::size_t turn = 0;
    for (auto _ : state)
    {
        tree.SelectItem(turn % 2 == 0 ? way : direction);
        wxTheApp->Yield(true);
        shown[turn % 2] = frame->GetLists().GetTrailList()->GetItemCount();
        ++turn;
    }
    state.counters["way rides"] = static_cast<double>(shown[0]);
    state.counters["direction rides"] = static_cast<double>(shown[1]);
}
BENCHMARK(BM_ReportSelectionChange)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
