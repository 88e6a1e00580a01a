// Impulse irregularities of a ride in the database: every list with its base and side, old rows replaced.

#include "calclib/dbwriter/ImpulseIrregularitiesWriter.h"
#include "calclib/dbwriter/tests/DbWriterEnteredRide.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

// Eight lists, each given one overstep whose position and value depend on its list number, are
// written as one ride's rows and read back with SQL. A row's range and side come from the position
// of its list, so the checks find a list again by its coordinate and value. Writing goes through
// RunWriter, which commits before the counts look.
TEST_F(DbWriter, ImpulseIrregularitiesKeepTheBaseAndSideOfTheirList)
{
    const VFileName file = WriteRide("impulse.c4f");
    const std::wstring name = file.GetName();
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    VImpulseLists lists;
    for (std::size_t i = 0; i < lists.size(); ++i)
    {
        // List 5 gets the span 1500 to 1502 and the value 5.5, which is stored at its middle,
        // abscoord 1501.
        auto overstep = MakeTestOverstep(1000 + 100 * i, 1002 + 100 * i, 0.5 + i, 2);
        overstep->norma = 0.3;
        overstep->AddComment(L"стык O'Brien");
        lists[i].push_back(overstep);
    }
    const auto write = [&](const VImpulseLists& written)
    {
        return RunWriter(db, [&](VIBTransaction& transaction)
                         { return WriteImpulseIrregularityRecords(db, transaction, ride.trailId, nullptr, written); });
    };
    ASSERT_EQ(write(lists), L"");
    // The second write must leave eight rows, not sixteen.
    ASSERT_EQ(write(lists), L"");
    EXPECT_EQ(RowsOf("msr_impulse_jag", name), 8);
    // The right 1.0 m list is the sixth.
    EXPECT_EQ(Count("select count(*) from msr_impulse_jag j join msr_trail r on j.msr_trail_id = r.id "
                    "join enu_side s on s.id = j.enu_side_id where r.filename = ? and s.s_name = 'П' "
                    "and j.range = 1 and j.abscoord = 1501 and j.val = 5.5 and j.porog = 0.3 and j.len = 2 "
                    "and j.comment = 'стык O''Brien'",
                    name),
              1);
    EXPECT_EQ(Count("select count(*) from msr_impulse_jag j join msr_trail r on j.msr_trail_id = r.id "
                    "join enu_side s on s.id = j.enu_side_id where r.filename = ? and s.s_name = 'Л' "
                    "and j.range = 0.2 and j.abscoord = 1001",
                    name),
              1);
    // Empty lists still clear the ride's old rows.
    ASSERT_EQ(write({}), L"");
    EXPECT_EQ(RowsOf("msr_impulse_jag", name), 0);
}
