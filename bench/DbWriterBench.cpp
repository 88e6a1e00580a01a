// Rows per second of the ride-result writers that need only the measured data: the gaps of a test-kit ride
// entered into a scratch suite database (both rails, a joint every 25 m, with the way markers), against the raw
// rate of one prepared statement of the database layer inserting and committing the same number of gap rows.
//
// Needs the server settings of the db tests (`. scripts/services`).

#include "DbBenchSupport.h"

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/MainWayRideWriter.h"

#include <benchmark/benchmark.h>

namespace
{
using benchsupport::Clock;
using benchsupport::SecondsSince;

// The abscoord of the first raw row, past the end of the ride.
constexpr double kRawCoord = 100000.0;

struct BenchSuite : benchsupport::VDbBenchSuite
{
    BenchSuite() : VDbBenchSuite("dbwriter")
    {
        testkit::VSyntheticRide ride;
        ride.SetKilometres(1, std::vector<double>(9, 1000));
        ride.directionCode = 12345;
        ride.wayText = "1";
        ride.Write(path);
        gapRows = static_cast<std::int64_t>(ride.GetJointFrames(-1).size() + ride.GetJointFrames(1).size());
    }

    std::int64_t gapRows = 0;
};

BenchSuite& Suite()
{
    static BenchSuite suite;
    return suite;
}

// The whole gap step of an update: clearing, loading, inserting and the counter.
void GapWriter(benchmark::State& state)
{
    const auto database = Suite().Connect();
    const VFileName file(StringToWString(Suite().path.string()));
    bool written = false;
    WriteMainWayRideToDatabase(file, database, nullptr, false, {5}, written);
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        const std::wstring result = WriteMainWayRideToDatabase(file, database, nullptr, true, {5}, written);
        seconds += SecondsSince(start);
        if (!result.empty() || !written)
            state.SkipWithError(WStringToString(result).c_str());
    }
    state.SetItemsProcessed(state.iterations() * Suite().gapRows);
    state.counters["msr_zaz_rows_per_s"] = seconds > 0 ? state.iterations() * Suite().gapRows / seconds : 0;
}

// The same number of msr_zaz rows with the writer's columns through one prepared statement, reused for every row,
// in one transaction that is committed, as the writer commits its rows. The rows stand beside the writer's, 100 km
// further on; they are removed after the timing.
void RawGapInsert(benchmark::State& state)
{
    const auto database = Suite().Connect();
    const std::int64_t trailId = benchsupport::LastTrailId(database);
    if (trailId == 0)
    {
        state.SkipWithError("no ride: run GapWriter first");
        return;
    }
    double seconds = 0;
    for (auto _ : state)
    {
        seconds += benchsupport::TimeRawGapInsert(database, trailId, Suite().gapRows, kRawCoord,
                                                  benchsupport::VRawInsertEnd::Committed);
        Suite().Exec("delete from msr_zaz where msr_trail_id = " + std::to_string(trailId) +
                     " and abscoord >= " + std::to_string(kRawCoord));
    }
    state.SetItemsProcessed(state.iterations() * Suite().gapRows);
    state.counters["raw_rows_per_s"] = seconds > 0 ? state.iterations() * Suite().gapRows / seconds : 0;
}
} // namespace

BENCHMARK(GapWriter)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawGapInsert)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
