// Rows per second of the overstep writer: a test-kit ride with thousands of oversteps (a narrowing every 3 m,
// special-category speeds on every tenth) and every kilometre scored, entered into a scratch suite database,
// against the raw rate of one prepared statement of the database layer inserting as many overstep rows.
//
// Needs the server settings of the db tests (`. scripts/services`).

#include "DbBenchSupport.h"

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/OverstepsWriter.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/VTableWriterFrame.h"

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <cmath>

namespace
{
class VBenchOverstep : public VBasicOverstep
{
public:
    VBenchOverstep(double at, bool special)
    {
        kind = 2;
        coord = start = end = at;
        wayCoord = VWayCoord(static_cast<std::int32_t>(at / 1000) + 1, static_cast<float>(std::fmod(at, 1000)));
        value = 1512;
        length = 4;
        degree = 2;
        speeds = special ? VSpeeds(120, 80, 80, 200) : VSpeeds(120, 80);
        restrictionSpeeds = VSpeeds(120, 80);
    }
};

using benchsupport::Clock;
using benchsupport::SecondsSince;

struct BenchSuite : benchsupport::VDbBenchSuite
{
    BenchSuite() : VDbBenchSuite("oversteps")
    {
        testkit::VSyntheticRide synthetic;
        synthetic.SetKilometres(1, std::vector<double>(9, 1000));
        synthetic.directionCode = 12345;
        synthetic.wayText = "1";
        synthetic.Write(path);

        ride->Open(StringToWString(path.string()), VFileOpenMode::Read);
        ride->Load(PRM_ABS_COORD);
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        RegisterRideInDatabase(database, transaction, ride);
        trailId = FindRideTrailId(database, transaction, VFileName(ride->GetFileName()));
        database->Commit(transaction);
        ride->GetAprinfo().LoadDirectionWay(*database, ride->GetDirectionCodeText(), ride->GetWayName(),
                                            ride->GetRideBounds(), ride->GetRideDate());
        data.hasOversteps = true;
        data.instruction = 2;
        const double length = ride->GetAbsCoord().GetItem(ride->GetAbsCoord().GetCount() - 1);
        std::size_t i = 0;
        for (double at = 10; at < length - 10; at += 3, ++i)
            data.oversteps.push_back({boost::make_shared<VBenchOverstep>(at, i % 10 == 0)});
    }

    std::shared_ptr<VDataSet> ride = std::make_shared<VDataSet>();
    std::int64_t trailId = 0;
    VOverstepWriterData data;
};

BenchSuite& Suite()
{
    static BenchSuite suite;
    return suite;
}

// The whole overstep step: clearing, the overstep and speed rows, the kilometre scores and the counters.
void OverstepWriter(benchmark::State& state)
{
    BenchSuite& suite = Suite();
    const std::size_t rows = suite.data.oversteps.size();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        VIBTransaction transaction;
        suite.database->StartTransaction(transaction);
        const std::wstring result = WriteOverstepRecordsToDatabase(suite.database, transaction, *suite.ride,
                                                                   suite.trailId, nullptr, suite.data);
        suite.database->Commit(transaction);
        seconds += SecondsSince(start);
        // A write with a notice (oversteps outside the scored sections) has written every row.
        if (!result.empty() && !IsWrittenWithNotice(result))
            state.SkipWithError(WStringToString(result).c_str());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
    state.counters["msr_oversteps_rows_per_s"] = seconds > 0 ? state.iterations() * rows / seconds : 0;
}

// As many msr_oversteps rows through one prepared statement of the database layer, reused for every row.
void RawOverstepInsert(benchmark::State& state)
{
    BenchSuite& suite = Suite();
    const std::size_t rows = suite.data.oversteps.size();
    double seconds = 0;
    for (auto _ : state)
        seconds += benchsupport::TimeRolledBackInsert(
            suite.database, "msr_oversteps",
            [](VIBStatement& statement)
            {
                statement.AddInt32("id", IB_PARAM_RETURNED);
                statement.AddInt64("msr_trail_id", IB_PARAM_REQUIRED);
                statement.AddInt32("enu_oversteps_type_id", IB_PARAM_REQUIRED);
                statement.AddDouble("abscoord", IB_PARAM_REQUIRED);
                statement.AddDouble("val", IB_PARAM_REQUIRED);
                statement.AddInt32("degree", IB_PARAM_REQUIRED);
            },
            [&](VIBStatement& statement)
            {
                for (std::size_t row = 0; row < rows; ++row)
                {
                    statement.SetParamInt64("msr_trail_id", suite.trailId);
                    statement.SetParamInt32("enu_oversteps_type_id", 1);
                    statement.SetParamDouble("abscoord", 100000.0 + static_cast<double>(row));
                    statement.SetParamDouble("val", 1512);
                    statement.SetParamInt32("degree", 2);
                    statement.Exec();
                }
            });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
    state.counters["raw_rows_per_s"] = seconds > 0 ? state.iterations() * rows / seconds : 0;
}
} // namespace

BENCHMARK(OverstepWriter)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawOverstepInsert)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
