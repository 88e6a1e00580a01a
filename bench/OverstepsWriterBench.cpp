// Rows per second of the overstep writer: a test-kit ride with thousands of oversteps (a narrowing every 3 m,
// special-category speeds on every tenth) and every kilometre scored, entered into a scratch suite database,
// against the raw rate of the same rows: the overstep rows with every column the writer writes and the
// special-category speed rows of their oversteps, through the writer's two statements, committed.
//
// Needs the server settings of the db tests (`. scripts/services`).

#include "DbBenchSupport.h"

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/OverstepsWriter.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/VTableWriterFrame.h"
#include "dblib/dblib/VIBTransactionGuard.h"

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
        VIBTransactionGuard scope(*database, database->StartTransaction(transaction));
        RegisterRideInDatabase(database, transaction, ride);
        trailId = FindRideTrailId(database, transaction, VFileName(ride->GetFileName()));
        scope.Commit();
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

// Where the raw rows stand: beyond every overstep of the ride.
constexpr double kRawOffset = 100000.0;

// Every input column of the overstep statement set from the overstep as the writer's row holds it, without the
// writer's checks, lookups and conversions; the ride has no GPS values, so its GPS columns are NULL.
void SetRawOverstep(VIBStatement& statement, const VBasicOverstep& o, std::int64_t trailId)
{
    const auto speed = [](const VSpeeds& speeds, VSpeedCategory category)
    { return speeds.HasSpeed(category) ? speeds.GetSpeed(category).GetValue() : -1; };
    statement.SetParamInt32("msr_trail_id", static_cast<std::int32_t>(trailId));
    statement.SetParamInt32("enu_oversteps_type_id", static_cast<std::int32_t>(o.GetKind()));
    statement.SetParamDouble("abscoord", kRawOffset + o.GetCoord());
    statement.SetParamInt32("km", o.GetWayCoord().km);
    statement.SetParamInt32("m", static_cast<std::int32_t>(o.GetWayCoord().m));
    statement.SetParamInt64("code_dpp", o.GetDpp());
    statement.SetParamDouble("start_abs", kRawOffset + o.GetStart());
    statement.SetParamDouble("end_abs", kRawOffset + o.GetEnd());
    statement.SetParamDouble("val", o.GetValue());
    statement.SetParamDouble("len", o.GetLength());
    statement.SetParamInt32("degree", static_cast<std::int32_t>(o.GetDegree()));
    const char* speedNames[] = {"speed1", "speed2", "speed3"};
    const char* limitNames[] = {"speedlim1", "speedlim2", "speedlim3"};
    for (VSpeedCategory category = 0; category < 3; ++category)
    {
        statement.SetParamInt32(speedNames[category], speed(o.GetSpeeds(), category));
        statement.SetParamInt32(limitNames[category], speed(o.GetRestrictionSpeeds(), category));
    }
    statement.SetParamInt32("amount", o.GetAmount());
    statement.SetParamInt32("penalty", o.GetPenalty());
    for (const char* name : {"comment", "prefix", "exclude_reason"})
        statement.SetParamString(name, "");
    for (const char* name : {"has_restriction", "close_to", "close_limit", "bpd_level", "enu_corr_kind_id",
                             "enu_corr_reason_id", "enu_corr_reason_metodica_id"})
        statement.SetParamInt32(name, 0);
    statement.SetParamInt32("bpd_radius", 50000);
    for (const char* name : {"exclude", "manual_exclude", "is_switch", "num_in_corr"})
        statement.SetParamInt16(name, 0);
    for (const char* prefix : {"", "start_", "end_"})
        for (const char* name : {"latitude", "longitude", "altitude"})
            statement.SetParamDouble(std::string(prefix) + name, 0, VIBNullFlag::Null);
    statement.SetParamFloat("norma", static_cast<float>(o.GetNorma()));
    statement.SetParamInt64("corr_link", 0);
    statement.SetParamTimestamp("detect_time", VDateTime::FromSecondsDouble(o.GetTime()));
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
        VIBTransactionGuard scope(*suite.database, suite.database->StartTransaction(transaction));
        const std::wstring result = WriteOverstepRecordsToDatabase(suite.database, transaction, *suite.ride,
                                                                   suite.trailId, nullptr, suite.data);
        scope.Commit();
        seconds += SecondsSince(start);
        // A write with a notice (oversteps outside the scored sections) has written every row.
        if (!result.empty() && !IsWrittenWithNotice(result))
            state.SkipWithError(WStringToString(result).c_str());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
    state.counters["msr_oversteps_rows_per_s"] = seconds > 0 ? state.iterations() * rows / seconds : 0;
}

// The same rows raw: every overstep row of the ride with the writer's columns, through the writer's statement
// (its id returned), and the special-category speed rows of its oversteps through the writer's second statement,
// each statement prepared once and executed once per row, in one transaction that is committed as the writer's
// is. The rows stand beside the writer's, 100 km further on; they are removed after the timing.
void RawOverstepInsert(benchmark::State& state)
{
    BenchSuite& suite = Suite();
    const std::size_t rows = suite.data.oversteps.size();
    const std::string programVersion = GetProgramVersionNarrow();
    std::size_t written = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        VIBTransaction transaction;
        VIBTransactionGuard scope(*suite.database, suite.database->StartTransaction(transaction));
        {
            VIBStatement overstep(suite.database, transaction, "msr_oversteps");
            DeclareOverstepStatement(overstep);
            overstep.Init();
            VIBStatement speed(suite.database, transaction, "msr_speedlim_ovrst");
            DeclareOverstepSpeedStatement(speed);
            speed.Init();
            for (const VOverstepRecord& record : suite.data.oversteps)
            {
                const VBasicOverstep& o = *record.overstep;
                SetRawOverstep(overstep, o, suite.trailId);
                overstep.Exec();
                ++written;
                for (const VSpeedCategory category : HighSpeedCategories)
                {
                    if (!o.GetSpeeds().HasSpeed(category))
                        continue;
                    speed.SetParamInt32("enu_type_train_id", CategoryFromCode(category));
                    speed.SetParamInt32("msr_oversteps_id", overstep.GetOutInt("id"));
                    speed.SetParamInt32("speed", o.GetSpeeds().GetSpeed(category).GetValue());
                    speed.SetParamInt32("speedlim", o.GetRestrictionSpeeds().HasSpeed(category)
                                                        ? o.GetRestrictionSpeeds().GetSpeed(category).GetValue()
                                                        : -1);
                    speed.SetParamString("prog_version", programVersion);
                    speed.Exec();
                    ++written;
                }
            }
        }
        scope.Commit();
        seconds += SecondsSince(start);
        // The speed rows go with their overstep rows.
        suite.Exec("delete from msr_oversteps where msr_trail_id = " + std::to_string(suite.trailId) +
                   " and abscoord >= " + std::to_string(kRawOffset));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
    state.counters["raw_rows_per_s"] = seconds > 0 ? state.iterations() * rows / seconds : 0;
    state.counters["raw_rows_written"] = static_cast<double>(written / state.iterations());
}
} // namespace

BENCHMARK(OverstepWriter)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawOverstepInsert)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
