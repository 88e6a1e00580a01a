// Deleting a ride removes its rows from every result table these writers fill.

#include "calclib/dbwriter/ComplexJointsWriter.h"
#include "calclib/dbwriter/ImpulseIrregularitiesWriter.h"
#include "calclib/dbwriter/OverstepsWriter.h"
#include "calclib/dbwriter/ProfileElementsWriter.h"
#include "calclib/profile/VSlopeList.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/TrackIrregularityWriters.h"
#include "calclib/dbwriter/tests/DbWriterEnteredRide.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// Runs six writers on one ride, each with a minimal prepared record, and checks that rows came
// into being before the ride is deleted and that the tables are empty afterwards. The writers
// share the ride's trail id, which is what ties their rows to it. The fixture adds nothing to
// DbWriter beyond a suite name of its own.
class ResultTables : public DbWriter
{
};
} // namespace

TEST_F(ResultTables, DeletedRideLeavesNoResultRows)
{
    const VFileName file = WriteRide("deleted results.c4f");
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    // A 2 m overstep starting at the given coordinate; the writers below get theirs at different
    // places, 1500 to 4500.
    const auto overstep = [](double at)
    {
        auto o = MakeTestOverstep(at, at + 2, 1520, 2);
        o->kind = 2;
        o->speeds = VSpeeds(120, 80, 80, 200);
        return o;
    };
    VOverstepWriterData oversteps;
    oversteps.hasOversteps = true;
    oversteps.instruction = 2;
    oversteps.oversteps.push_back({overstep(1500)});
    VImpulseOverstepLists impulses;
    impulses[PRM_IMPULSE_LEFT_OVERSTEP10].push_back(overstep(2500));
    VSlopeList slopes;
    VSlope slope;
    slope.startX = 100;
    slope.endX = 600;
    slopes.Add(slope);
    VComplexJointRecord joint;
    joint.threads[0].measured = true;
    joint.threads[0].frame = 400;
    // Pairs a writer with the table it must fill. The lambdas hold the records above by reference,
    // so those have to outlive the loop that runs them.
    const std::vector<std::pair<std::function<std::wstring(VIBTransaction&)>, const char*>> writers = {
        {[&](VIBTransaction& t)
         { return WriteOverstepRecordsToDatabase(db, t, *ride.data, ride.trailId, nullptr, oversteps); },
         "msr_oversteps"},
        {[&](VIBTransaction& t)
         { return WritePulledRailRecords(db, t, *ride.data, ride.trailId, nullptr, {overstep(3500)}, 8); },
         "msr_pulled_rails"},
        {[&](VIBTransaction& t) {
             return WritePlanProfileJagRecords(db, t, *ride.data, ride.trailId, nullptr, {{overstep(4500), 1}}, {});
         },
         "msr_jag_plan_profile"},
        {[&](VIBTransaction& t)
         { return WriteImpulseIrregularityRecordsToDatabase(db, t, impulses, ride.trailId, nullptr); },
         "msr_impulse_jag"},
        {[&](VIBTransaction& t)
         {
             // This function takes a frame instead of the connection and transaction, so the frame
             // is built here around them.
             VTableWriterFrame frame(db, t, ride.trailId, nullptr);
             return InsertProfileElementRows(frame, *ride.data, slopes);
         },
         "msr_profile_elem"},
        {[&](VIBTransaction& t) { return WriteComplexJointRecords(db, t, *ride.data, ride.trailId, nullptr, {joint}); },
         "msr_railgap"},
    };
    for (const auto& [writer, table] : writers)
    {
        ASSERT_EQ(RunWriter(db, writer), L"") << table;
        // Without this check the empty tables after the deletion would prove nothing.
        EXPECT_GT(RowsOf(table, file.GetName()), 0) << table;
    }
    // No pair above names this table, so its rows are checked separately once the writers have
    // run.
    EXPECT_GT(RowsOf("msr_count_oversteps", file.GetName()), 0);

    ASSERT_EQ(DeleteRideRecord(db, file), L"");
    // The counts go over the whole table without a condition on the ride, so rows left behind
    // without their ride would be found too. This relies on no other ride having rows there. The
    // cast only uses up the parameter that Count binds and is true for x.
    for (const char* table : {"msr_oversteps", "msr_speedlim_ovrst", "msr_count_oversteps", "msr_pulled_rails",
                              "msr_jag_plan_profile", "msr_impulse_jag", "msr_profile_elem", "msr_railgap"})
        EXPECT_EQ(Count(std::string("select count(*) from ") + table + " where cast(? as varchar(8)) <> ''", L"x"), 0)
            << table;
}
