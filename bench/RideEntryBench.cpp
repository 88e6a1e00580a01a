// Entering the results of a 500 km test-kit ride into a scratch suite database through the main-way writer:
// the total time, the rows and rows per second of every result table (the time of a table is the time of the
// writer step that filled it), and, in the same run, the raw rate of one prepared statement of the database
// layer inserting as many rows into msr_zaz. raw_to_writer is the raw rate over the writer's rate; the aim is
// at most 2.
//
// The ride: kilometres 1 to 500 of the passport's way, a curve every 2 km, a frame every metre, a rail joint
// every 25 m on each side (the gaps), operator marks at every kilometre post. Each result table that has a
// msr_trail_id column is counted, so the tables of every writer the main-way writer runs are reported.
//
// Needs the server settings of the db tests (`. scripts/services`); the ride file (about 60 MB) is written to
// the temporary folder and removed at the end.

#include "DbBenchSupport.h"

#include "baselib/folders/VFileName.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "grlib/elements/CurveCardRenderer.h"

#include <benchmark/benchmark.h>

#include <locale>
#include <map>

namespace
{
using benchsupport::Clock;
using benchsupport::Seconds;

constexpr int kKilometres = 500;

struct BenchSuite : benchsupport::VDbBenchSuite
{
    BenchSuite() : VDbBenchSuite("ride-entry")
    {
        // The curve rows carry their cards, as in the workstation.
        InstallCurveCardRenderer();
        const auto database = Connect();
        VIBTransaction transaction;
        VIBTransactionGuard scope(*database, database->StartTransaction(transaction));
        VIBDataHandlerParameter names;
        database->ExecuteQuery(transaction,
                               "select trim(rdb$relation_name) from rdb$relation_fields where rdb$field_name = "
                               "'MSR_TRAIL_ID' order by 1",
                               names);
        scope.Commit();
        for (size_t row = 0; row < names.GetRowCount(); ++row)
            tables.push_back(WStringToString(names.GetField(row, 0).GetText(std::locale::classic())));

        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetStep(1.0);
        ride.SetKilometres(1, std::vector<double>(kKilometres - 1, 1000));
        ride.AddSpeed({0, ride.GetLength() + 1000, 120, 80});
        for (double start = 1000; start + 1000 < ride.GetLength(); start += 2000)
            ride.AddCurve({start, 60, 300, 60, start / 1000 > 250 ? 600.0 : 800.0, 90, start / 2000 > 125 ? -1 : 1});
        ride.directionCode = 12345;
        ride.wayText = "1";
        ride.Write(path);
    }
    VFileName File() const { return VFileName(StringToWString(path.string())); }

    std::vector<std::string> tables;
    // The writer's rows per second, for the comparison with the raw rate.
    double writerRate = 0;
    std::int64_t writerRows = 0;
};

BenchSuite& Suite()
{
    static BenchSuite suite;
    return suite;
}

// Counts the ride's rows of every result table at each step of the writer's second bar (after each writer
// step is committed) on a connection of its own, and gives each table whose count changed the time since the
// step before. The time of the counting itself is kept apart.
class VStepRecorder : public VProgressInterface
{
public:
    VStepRecorder() : counter(Suite().Connect())
    {
        const std::string name = WStringToClient(Suite().File().GetName());
        nameParam.Assign(SQL_TEXT, name.c_str(), static_cast<int>(name.size()));
    }

    void Start()
    {
        last = Clock::now();
        excluded = Clock::duration::zero();
        counts.clear();
    }
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned, unsigned) override {}
    void Step(unsigned bar) override
    {
        if (bar != 1)
            return;
        const auto start = Clock::now();
        const double step = Seconds(start - last);
        VIBTransaction transaction;
        VIBTransactionGuard scope(*counter, counter->StartTransaction(transaction));
        for (const std::string& table : Suite().tables)
        {
            VIBDataHandlerParameter result;
            counter->QueryWithParams(
                transaction,
                ("select count(*) from " + table + " t join msr_trail r on t.msr_trail_id = r.id where r.filename = ?")
                    .c_str(),
                {nameParam}, result);
            const std::int64_t count = result.GetField(0, 0).GetInt();
            if (count != counts[table])
            {
                rows[table] += count - counts[table];
                seconds[table] += step;
                counts[table] = count;
            }
        }
        scope.Commit();
        last = Clock::now();
        excluded += last - start;
    }
    void SetMessage(unsigned, const std::wstring&) override {}
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}

    Clock::duration excluded{};
    std::map<std::string, std::int64_t> rows;
    std::map<std::string, double> seconds;

private:
    boost::shared_ptr<VIBDatabase> counter;
    VIBField nameParam;
    Clock::time_point last;
    std::map<std::string, std::int64_t> counts;
};

std::set<int> AllKinds()
{
    std::set<int> kinds;
    for (const VMainWayStep& step : GetMainWaySteps())
        if (step.kind >= 0)
            kinds.insert(step.kind);
    return kinds;
}

void RideEntry(benchmark::State& state)
{
    BenchSuite& suite = Suite();
    const auto database = suite.Connect();
    const VFileName file = suite.File();
    VStepRecorder recorder;
    double total = 0;
    for (auto _ : state)
    {
        DeleteRideRecord(database, file);
        recorder.Start();
        bool written = false;
        const auto start = Clock::now();
        const std::wstring result = WriteMainWayRideToDatabase(file, database, &recorder, false, AllKinds(), written);
        const double seconds = Seconds(Clock::now() - start - recorder.excluded);
        state.SetIterationTime(seconds);
        total += seconds;
        if (!result.empty() || !written)
        {
            state.SkipWithError(WStringToString(result).c_str());
            return;
        }
    }
    std::int64_t rows = 0;
    for (const auto& [table, count] : recorder.rows)
    {
        rows += count;
        state.counters[table + "_rows"] = static_cast<double>(count) / state.iterations();
        state.counters[table + "_rows_per_s"] =
            recorder.seconds[table] > 0 ? static_cast<double>(count) / recorder.seconds[table] : 0;
    }
    suite.writerRows = rows / static_cast<std::int64_t>(state.iterations());
    suite.writerRate = total > 0 ? static_cast<double>(rows) / total : 0;
    state.SetItemsProcessed(rows);
    state.counters["rows_per_s"] = suite.writerRate;
    state.counters["total_s"] = total / static_cast<double>(state.iterations());
}

// As many msr_zaz rows as the writer entered in all tables, through one prepared statement reused for every row,
// in a transaction that is rolled back.
void RawPreparedInsert(benchmark::State& state)
{
    BenchSuite& suite = Suite();
    if (suite.writerRows == 0)
    {
        state.SkipWithError("no rows entered: run RideEntry first");
        return;
    }
    const auto database = suite.Connect();
    const std::int64_t trailId = benchsupport::LastTrailId(database);
    double seconds = 0;
    for (auto _ : state)
    {
        const double iteration = benchsupport::TimeRawGapInsert(database, trailId, suite.writerRows, 1000000.0);
        state.SetIterationTime(iteration);
        seconds += iteration;
    }
    const double rate = seconds > 0 ? static_cast<double>(state.iterations() * suite.writerRows) / seconds : 0;
    state.SetItemsProcessed(state.iterations() * suite.writerRows);
    state.counters["raw_rows_per_s"] = rate;
    state.counters["raw_to_writer"] = suite.writerRate > 0 ? rate / suite.writerRate : 0;
}
} // namespace

BENCHMARK(RideEntry)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(RawPreparedInsert)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
