// Check sections, pulled rails and plan and profile irregularities of a ride in the database, over records the
// tests fill.

#include "calclib/dbwriter/TrackIrregularityWriters.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dbwriter/tests/DbWriterEnteredRide.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// Runs the writers of check sections, pulled rails and plan and profile irregularities on a ride
// entered in the database, then reads the result back with SQL. SetUp writes and enters a new ride
// for each test; its trail id ties the written rows to the ride, and its file name finds the
// ride's own row, where the counters and dates are. The tests hand a writer its records directly,
// or put them in the ride's data set and run the whole step. RunWriter supplies the transaction,
// and an empty text from it means success.
class TrackIrregularities : public DbWriter
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only leaves that function, so the wrapper is needed
        // to stop here too.
        ASSERT_NO_FATAL_FAILURE(DbWriter::SetUp());
        file = WriteRide("irregularities.c4f");
        ride = EnterRide(db, file);
        ASSERT_GT(ride.trailId, 0);
        // The leading space and the where let a test put this after a table name or its alias and
        // go on with " and ...".
        trail = " where msr_trail_id = " + std::to_string(ride.trailId);
    }
    // Count binds one text to the statement, so a query without a parameter gets a condition that
    // is true for the bound "x". The cast gives the parameter a type. The query must already have
    // a where clause, since the addition starts with "and".
    std::int64_t Select(const std::string& sql) { return Count(sql + " and cast(? as varchar(8)) <> ''", L"x"); }

    VFileName file;
    VEnteredRide ride;
    std::string trail;
};

// Spaces the values 10 apart from 1000: three values get 1000, 1010 and 1020, with indices 0, 1
// and 2.
VPointSequence Points(std::vector<double> values)
{
    VPointSequence points;
    for (std::size_t i = 0; i < values.size(); ++i)
        points.push_back(FamilyPoint(1000 + 10 * i, values[i], static_cast<std::int32_t>(i)));
    return points;
}
} // namespace

TEST_F(TrackIrregularities, CheckSectionsReplaceTheOldRowsAndKeepNoCounter)
{
    VFamilySituation situation;
    // Section 1 has the norm 1520 and the value 2.0 beside it. The first record below reaches
    // 1522.2, which is 2.2 above the norm, the second stays within 1 of it; one row with valid 0
    // and one with valid 1 are expected.
    situation.checkSections = {{0, {50, 3}}, {1, {1520, 2.0}}, {2, {5.5, 4}}};
    const std::vector<boost::shared_ptr<VControlSectionOverstep>> sections = {
        boost::make_shared<VControlSectionOverstep>(Points({1521, 1522.2, 1521}), situation, 29, 31),
        boost::make_shared<VControlSectionOverstep>(Points({1520.6, 1521}), situation, 29, 31),
    };
    const auto write = [&](const std::vector<boost::shared_ptr<VControlSectionOverstep>>& list)
    {
        return RunWriter(db, [&](VIBTransaction& transaction)
                         { return WriteCheckSectionRecords(db, transaction, ride.trailId, nullptr, list); });
    };
    ASSERT_EQ(write(sections), L"");
    // The same two records again: if the writer only added rows, the count below would be 4.
    ASSERT_EQ(write(sections), L"");
    EXPECT_EQ(Select("select count(*) from msr_check_sections" + trail), 2);
    EXPECT_EQ(Select("select count(*) from msr_check_sections" + trail +
                     " and valid = 0 and norma = 1520 and enu_oversteps_type_id = 29 and start_abs < end_abs"
                     " and prog_version is not null"),
              1);
    EXPECT_EQ(Select("select count(*) from msr_check_sections" + trail + " and valid = 1"), 1);
    // An empty list is still a writing: it removes the two rows of the one before.
    ASSERT_EQ(write({}), L"");
    EXPECT_EQ(Select("select count(*) from msr_check_sections" + trail), 0);
}

TEST_F(TrackIrregularities, PulledRailsCarryThresholdSpeedsAndTheGpsTheRideHas)
{
    // The row is expected at the middle of the overstep, (1990 + 2010) / 2 = 2000, which is what
    // the query on abscoord looks for.
    auto withSpeeds = MakeTestOverstep(1990, 2010, 9.5, 20);
    withSpeeds->speeds = VSpeeds(120, 80);
    auto passengerOnly = MakeTestOverstep(5990, 6010, 8, 20);
    // A speed of -1 must reach the table as -1, not as null.
    passengerOnly->speeds = VSpeeds(VSpeed(100), VSpeed(-1));
    ASSERT_EQ(RunWriter(db,
                        [&](VIBTransaction& transaction) {
                            return WritePulledRailRecords(db, transaction, *ride.data, ride.trailId, nullptr,
                                                          {withSpeeds, passengerOnly}, 8);
                        }),
              L"");
    EXPECT_EQ(Column("pulled_count", file.GetName()), 2);
    EXPECT_EQ(Column("case when pulled_date is null then 0 else 1 end", file.GetName()), 1);
    // The threshold 8 passed to the writer comes back in porog. Latitude and longitude are filled
    // while the altitude stays null.
    EXPECT_EQ(Select("select count(*) from msr_pulled_rails" + trail +
                     " and abscoord = 2000 and val = 9.5 and porog = 8 and speed1 = 120 and speed2 = 80"
                     " and enu_width_type_id = 1 and latitude is not null and longitude is not null"
                     " and altitude is null"),
              1);
    EXPECT_EQ(Select("select count(*) from msr_pulled_rails" + trail + " and speed2 = -1 and speed1 = 100"), 1);

    // The ride has no curve marks: the step leaves no pulled rails and no date.
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WritePulledRailsToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    // The counter and the date were set by the writing above, so the step has to reset both as
    // well as delete the two rows.
    EXPECT_EQ(Column("pulled_count", file.GetName()), 0);
    EXPECT_EQ(Column("case when pulled_date is null then 0 else 1 end", file.GetName()), 0);
    EXPECT_EQ(Select("select count(*) from msr_pulled_rails" + trail), 0);
}

TEST_F(TrackIrregularities, PulledRailsStepStoresTheOverstepsOfTheRide)
{
    // A ride without the front and back gauge blocks: the step stores the list as the data set holds it.
    VCurveList& curves = ride.data->GetCurveList(PRM_CURVE_MARKS);
    // The list stays empty, but being loaded is enough for the step to store the pulled rails;
    // without curve marks it leaves none, as in the test above.
    curves.loaded = true;
    VDiffWidthOverstepList& pulled = ride.data->GetOversteps().diffWidth;
    pulled.Add(MakeTestOverstep(1990, 2010, 9.5, 20));
    pulled.Add(MakeTestOverstep(4990, 5010, 8.5, 20));
    pulled.loaded = true;
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WritePulledRailsToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    EXPECT_EQ(Column("pulled_count", file.GetName()), 2);
    EXPECT_EQ(Select("select count(*) from msr_pulled_rails" + trail + " and abscoord = 5000 and val = 8.5"), 1);
}

TEST_F(TrackIrregularities, ProfileIrregularitiesComeBeforeThePlanOnesAndBothCount)
{
    auto profile = MakeTestOverstep(2990, 3030, 25, 40);
    profile->kind = JAGGY_PROFILE_OVERSTEP_TYPE;
    auto plan = MakeTestOverstep(4990, 5030, 30, 40);
    // Cyrillic and an apostrophe in the description check that the text arrives unchanged.
    plan->AddComment(L"у моста O'Hara");
    ASSERT_EQ(RunWriter(db,
                        [&](VIBTransaction& transaction)
                        {
                            // The profile list comes first and the plan list second; the number
                            // paired with each overstep ends up in otvod.
                            return WritePlanProfileJagRecords(db, transaction, *ride.data, ride.trailId, nullptr,
                                                              {{profile, 1.5}}, {{plan, 2.25}});
                        }),
              L"");
    EXPECT_EQ(Column("jag_count", file.GetName()), 2);
    // The ids show the order of insertion. The inner select has to give a single row, which holds
    // because the ride has just one plan record.
    EXPECT_EQ(Select("select count(*) from msr_jag_plan_profile p" + trail +
                     " and type_elem = 'профиль' and otvod = 1.5 and jag = 25 and abscoord = 3010 and len = 40"
                     " and start_abs = 2990 and id < (select id from msr_jag_plan_profile q where q.msr_trail_id ="
                     " p.msr_trail_id and q.type_elem = 'план')"),
              1);
    // This query has a parameter of its own, the description, so it goes to Count directly and not
    // through Select.
    EXPECT_EQ(Count("select count(*) from msr_jag_plan_profile where type_elem = 'план' and otvod = 2.25 and "
                    "description = ?",
                    plan->GetDescription()),
              1);
}

TEST_F(TrackIrregularities, RecordsOnAnExitToASideTrackAreNotStored)
{
    const VAbsCoordData& coord = ride.data->GetAbsCoord();
    VSidewayList& sideways = ride.data->GetSidewayList();
    // The exit is given by indices, so the coordinates 1000 and 2000 are looked up first. The
    // record around 1500 falls inside it, the one around 3000 outside.
    sideways.Add({coord.FindIndex(1000, VClamp::On), coord.FindIndex(2000, VClamp::On), SIDEWAY_EXIT});
    sideways.loaded = true;
    ride.data->MarkChanged(PRM_SIDEWAYS);
    const auto onExit = MakeTestOverstep(1490, 1510, 9, 20);
    const auto beside = MakeTestOverstep(2990, 3010, 9, 20);
    ASSERT_EQ(
        RunWriter(
            db,
            [&](VIBTransaction& transaction) {
                return WritePulledRailRecords(db, transaction, *ride.data, ride.trailId, nullptr, {onExit, beside}, 8);
            }),
        L"");
    ASSERT_EQ(RunWriter(db,
                        [&](VIBTransaction& transaction)
                        {
                            // The record on the exit is the profile one here, so the row that
                            // remains must be of the plan type.
                            return WritePlanProfileJagRecords(db, transaction, *ride.data, ride.trailId, nullptr,
                                                              {{onExit, 1}}, {{beside, 1}});
                        }),
              L"");
    // The counters hold the stored rows, 1 in each case, and not the 2 records handed over.
    EXPECT_EQ(Column("pulled_count", file.GetName()), 1);
    EXPECT_EQ(Select("select count(*) from msr_pulled_rails" + trail + " and abscoord = 3000"), 1);
    EXPECT_EQ(Column("jag_count", file.GetName()), 1);
    EXPECT_EQ(Select("select count(*) from msr_jag_plan_profile" + trail + " and type_elem = 'план'"), 1);
}
