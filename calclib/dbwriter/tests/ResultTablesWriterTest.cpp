// The wear, acceleration, slope change, statistics and ballast writers on the real server: a test-kit ride
// entered through the main-way writer, and the rows of records the tests fill, checked column by column.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPPRStatistics.h"
#include "calclib/dataset/VPicketWear.h"
#include "calclib/dataset/VUklonList.h"
#include "calclib/dbwriter/BallastWriter.h"
#include "calclib/dbwriter/BodyAccelerationWriters.h"
#include "calclib/dbwriter/ImpulseIrregularitiesWriter.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/PicketWearWriter.h"
#include "calclib/dbwriter/ProfileElementsWriter.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/SlopeChangesWriter.h"
#include "calclib/dbwriter/StatisticsWriter.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/profile/VSlopeList.h"
#include "calclib/signal/VBallast.h"
#include "calclib/signal/VBodyAcceleration.h"
#include "calclib/signal/VStatistics.h"
#include "calclib/situation/VSidewayList.h"

#include <cmath>

namespace
{
// Tests the result table writers by giving them known series or records and reading the stored
// columns back. Enter comes first: it registers the ride and sets the trail id and the open data
// set on which the other helpers rely. Run and RunFrame then carry a writer through a committed
// transaction, and Value and Rows query what it left, limited to this ride. SetSeries and AddExit
// change the open data set in memory, so they have to precede the writer that is to see the
// change.
class ResultTables : public DbWriter
{
protected:
    // The ride registered with no results; its data set open with the a-priori data of its file.
    void Enter(const std::string& fileName)
    {
        file = WriteRide(fileName);
        name = file.GetName();
        bool written = false;
        ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {}, written), L"");
        // This transaction serves just to look up the id under which the ride was registered; the
        // rows of the writers carry it and the queries filter by it.
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        trailId = FindRideTrailId(db, transaction, file);
        db->Commit(transaction);
        ASSERT_GT(trailId, 0);
        ride = std::make_shared<VDataSet>();
        ASSERT_TRUE(ride->Open(file.GetFullName(), VFileOpenMode::Read)) << ride->GetLastError();
        // SetSeries and AddExit work by coordinate and need this series.
        ASSERT_TRUE(ride->Load(PRM_ABS_COORD));
    }

    // The body in one transaction of its own, committed whatever it returns.
    std::wstring InTransaction(const std::function<std::wstring(VIBTransaction&)>& body)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        const std::wstring result = body(transaction);
        // A cancelled writer is committed too, which lets the tests count the rows it had written
        // up to the cancel.
        db->Commit(transaction);
        return result;
    }
    std::wstring Run(const VTableWriterFunction& writer, VProgressInterface* progress = nullptr)
    {
        return InTransaction([&](VIBTransaction& transaction)
                             { return writer(db, transaction, ride, trailId, progress); });
    }
    // For functions that insert through a frame instead of being a whole step. The helper clears
    // no table itself, so rows add to those already there.
    std::wstring RunFrame(const std::function<std::wstring(VTableWriterFrame&)>& body)
    {
        return InTransaction(
            [&](VIBTransaction& transaction)
            {
                return RunTableWriter(
                    [&]
                    {
                        VTableWriterFrame frame(db, transaction, trailId, nullptr);
                        return body(frame);
                    });
            });
    }

    // A float series of the ride, as if read from its file.
    VParameter& SetSeries(std::int32_t code, const std::function<float(double)>& value)
    {
        return SetRideSeries(*ride, code, value);
    }
    // An exit to a side track over the coordinates.
    void AddExit(double from, double to)
    {
        const VAbsCoordData& coords = ride->GetAbsCoord();
        // The list holds frame indexes, so both coordinates are turned into them first, clamped to
        // the ride. Exits accumulate: a second call adds one and keeps the first.
        ride->GetSidewayList().Add(
            {coords.FindIndex(from, VClamp::On), coords.FindIndex(to, VClamp::On), SIDEWAY_EXIT});
        ride->GetSidewayList().loaded = true;
        ride->MarkChanged(PRM_SIDEWAYS);
    }

    // The first column of the ride's rows of the query, "where" the condition; -1e9 for NULL.
    double Value(const std::string& table, const std::string& column, const std::string& condition)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        VIBDataHandlerParameter result;
        // The condition goes into the statement as it stands, so texts in it have to be quoted by
        // the caller.
        const std::string sql = "select " + column + " from " + table +
                                " where msr_trail_id = " + std::to_string(trailId) +
                                (condition.empty() ? "" : " and " + condition);
        db->ExecuteQuery(transaction, sql.c_str(), result);
        db->Commit(transaction);
        // A missing row gives a number other than that of a NULL, so a comparison with NONE fails
        // when the condition finds no row.
        if (result.GetRowCount() == 0)
            return -2e9;
        // Just the first row is read: the condition has to single out one row, or the column has
        // to be an aggregate.
        return result.GetField(0, 0).IsNull() ? -1e9 : result.GetField(0, 0).GetDouble();
    }
    std::int64_t Rows(const std::string& table, const std::string& condition = "")
    {
        // The count passes through a double, which is exact for any number of rows met here.
        return static_cast<std::int64_t>(Value(table, "count(*)", condition.empty() ? "1=1" : condition));
    }

    VFileName file;
    std::wstring name;
    std::int64_t trailId = 0;
    std::shared_ptr<VDataSet> ride;
};

// The number Value returns for a NULL column; the two have to stay equal.
constexpr double NONE = -1e9;

} // namespace

// Goes through the main-way writer instead of single table writers, and follows the wear rows from
// the first entry through a second one to the deletion of the ride.
TEST_F(ResultTables, RideIsEnteredWithWearPerPicketAndTheCountersOfSlopeChanges)
{
    Enter("wear.c4f");
    bool written = false;
    // Enter has already registered the ride, so this call passes true where Enter passed false.
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {7, 9, 14, 15, 16}, written), L"");
    EXPECT_TRUE(written);

    // One row per picket of the nine kilometres, each once.
    const std::int64_t pickets = Rows("msr_wear_picket");
    EXPECT_GE(pickets, 70);
    // The product gives each picket a number of its own as long as picket numbers stay below 100:
    // kilometre 3, picket 4 is 304. Equal counts then mean that no picket was written twice.
    EXPECT_EQ(Value("msr_wear_picket", "count(distinct km * 100 + picket)", ""), pickets);
    EXPECT_EQ(Rows("msr_wear_picket", "end_abs <= start_abs"), 0);
    // The combined wear only on curves.
    EXPECT_EQ(Rows("msr_wear_picket", "has_curve = 0 and wear_avg is not null"), 0);
    // The converse of the check before: together they make the column NULL exactly on the pickets
    // without a curve.
    EXPECT_EQ(Rows("msr_wear_picket", "has_curve = 1 and wear_avg is null"), 0);

    // The ride has no gradient or body accelerations: no rows, counters set; the irregularities are logged.
    EXPECT_EQ(Rows("msr_uklon"), 0);
    EXPECT_EQ(Column("uklon_count", name), 0);
    // A set date shows that the step ran and found nothing, which the empty table alone cannot
    // tell from a step that was left out.
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ? and uklon_date is not null", name), 1);
    EXPECT_EQ(Rows("msr_uskor"), 0);
    EXPECT_EQ(Rows("msr_jag_uskor"), 0);
    // Nor profile marks.
    EXPECT_EQ(Rows("msr_profile_elem"), 0);
    // As with the slope changes, a count of 0 together with a date marks a step that ran without a
    // result.
    EXPECT_EQ(
        Count("select count(*) from msr_trail where filename = ? and prof_count = 0 and prof_date is not null", name),
        1);

    // Entered again: the same rows, no more.
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {16}, written), L"");
    EXPECT_EQ(Rows("msr_wear_picket"), pickets);

    // Deleting the ride takes its rows along.
    EXPECT_EQ(DeleteRideRecord(db, file), L"");
    EXPECT_EQ(Rows("msr_wear_picket"), 0);
}

// Two records that differ in little are written side by side, to show when a column is NULL and
// when it holds a number, including a 0 that comes from a field left at its default.
TEST_F(ResultTables, PicketWearColumnsFollowTheLoadedParametersAndThePointCounts)
{
    Enter("wear rows.c4f");
    VPicketWear straight;
    straight.picket.km = 3;
    straight.picket.pk = 4;
    straight.picket.base = 2300;
    straight.picket.end = 2400;
    // The list names the parameters that count as loaded. The vertical wear is there for the left
    // rail and missing for the right, so the right columns must be NULL.
    straight.codes.codes = {PRM_UNI_WEAR, PRM_UNI_WEAR_UNLOADED, PRM_PPR_IZN_VERT_LEFT, PRM_REDUCED_WEAR_LEFT,
                            PRM_PLAN_ELEM_LIST};
    straight.wear_avg = 1.5f;
    straight.wear_vert_avg_l = 2.25f;
    straight.wear_vert_max_l = 14;
    // 4 exactly counts for the length over 4: 20.4 + 5.3 + 1.0, rounded half up.
    straight.wear_vert_distribution_l = {{3, 10.2}, {4, 20.4}, {10, 5.3}, {13, 1.0}};
    // With 5 points the average of 0.5 is written. The count for priv_pr is left unset here, and
    // that column is expected to be NULL.
    straight.priv_curve_count_l = 5;
    straight.wear_priv_curve_avg_l = 0.5f;
    // A copy, so that differences between the two rows can come just from the picket number, the
    // curve flag and the point count changed below.
    VPicketWear curve = straight;
    curve.picket.pk = 5;
    curve.has_curve = true;
    curve.priv_pr_count_l = 2;
    ASSERT_EQ(RunFrame(
                  [&](VTableWriterFrame& frame)
                  {
                      VDbRowWriter row;
                      for (const VPicketWear& record : {straight, curve})
                      {
                          // The same row object serves both records, so it has to be inserted
                          // before the next record fills it again.
                          MakePicketWearRow(row, trailId, record);
                          frame.Insert(row);
                      }
                      return std::wstring();
                  }),
              L"");

    const std::string first = "picket = 4";
    EXPECT_EQ(Value("msr_wear_picket", "has_curve", first), 0);
    // PRM_UNI_WEAR is among the loaded codes, so the NULL comes from the missing curve and not
    // from a missing parameter.
    EXPECT_EQ(Value("msr_wear_picket", "wear_avg", first), NONE);
    EXPECT_EQ(Value("msr_wear_picket", "wear_unload_max", first), NONE);
    EXPECT_EQ(Value("msr_wear_picket", "wear_vert_avg_l", first), 2.25);
    // The sum is 26.7, and the entry at 3 with its 10.2 stays out of it.
    EXPECT_EQ(Value("msr_wear_picket", "wear_vert_len_over4_l", first), 27);
    // The entry at 10 counts here as the one at 4 does above: 5.3 + 1.0 = 6.3, stored as 6.
    EXPECT_EQ(Value("msr_wear_picket", "wear_vert_len_over10_l", first), 6);
    EXPECT_EQ(Value("msr_wear_picket", "wear_vert_len_over13_l", first), 1);
    EXPECT_EQ(Value("msr_wear_picket", "wear_vert_avg_r", first), NONE);
    EXPECT_EQ(Value("msr_wear_picket", "wear_sum_avg_l", first), NONE);
    EXPECT_EQ(Value("msr_wear_picket", "wear_priv_curve_avg_l", first), 0.5);
    EXPECT_EQ(Value("msr_wear_picket", "wear_priv_pr_avg_l", first), NONE);
    const std::string second = "picket = 5";
    EXPECT_EQ(Value("msr_wear_picket", "has_curve", second), 1);
    EXPECT_EQ(Value("msr_wear_picket", "wear_avg", second), 1.5);
    // The record sets no unloaded wear, yet the column holds 0 and not NULL: the parameter counts
    // as loaded and the picket has a curve.
    EXPECT_EQ(Value("msr_wear_picket", "wear_unload_avg", second), 0);
    // Two points make the column a number, here the default 0 of the average; in the first row the
    // same column is NULL.
    EXPECT_EQ(Value("msr_wear_picket", "wear_priv_pr_avg_l", second), 0);
    EXPECT_EQ(Value("msr_wear_picket", "start_abs", second), 2300);
}

// Loads the changes from the ride independently of the writer to get the expected numbers, then
// checks that the writer drops those on the exit from both the rows and the counter.
TEST_F(ResultTables, SlopeChangesOnAnExitAreLeftOutOfTheRowsAndTheCounter)
{
    Enter("slope.c4f");
    // Steps of the gradient at 2 km, 4 km and 6 km; an exit to a side track over the second one.
    SetSeries(PRM_GRADIENT, [](double x) { return x < 2000 ? 0.0f : x < 4000 ? 12.0f : x < 6000 ? 0.0f : 12.0f; });
    AddExit(3950, 4050);
    // Loaded after the exit is added, and still holding the changes on it, as the check of onExit
    // shows. Leaving them out is thus the work of the writer and not of this list.
    VUklonList all;
    ASSERT_TRUE(all.Load(*ride));
    std::int64_t onExit = 0;
    // The window is 50 m wider at both ends than the exit of 3950 to 4050, to take in changes
    // found near the step.
    for (const VUklon& change : all.GetRecords())
        onExit += (change.abscoord > 3900 && change.abscoord < 4100) ? 1 : 0;
    ASSERT_GT(onExit, 0);
    // Some changes must remain off the exit, or the writer could pass by writing nothing.
    ASSERT_GT(static_cast<std::int64_t>(all.GetCount()), onExit);

    EXPECT_EQ(Run(WriteSlopeChangesToDatabase), L"");
    const std::int64_t rows = static_cast<std::int64_t>(all.GetCount()) - onExit;
    EXPECT_EQ(Rows("msr_uklon"), rows);
    EXPECT_EQ(Column("uklon_count", name), rows);
    EXPECT_EQ(Rows("msr_uklon", "abscoord between 3900 and 4100"), 0);
    EXPECT_EQ(Rows("msr_uklon", "name_len in (10, 25) and porog > 0 and val > 0"), rows);

    // A cancel after the clearing leaves the counters as the clearing set them.
    VRecordingProgress cancel(1);
    EXPECT_EQ(Run(WriteSlopeChangesToDatabase, &cancel), OperationCanceledMarker);
    // The run before left the counter above 0. It is 0 now because the clearing reset it and the
    // cancel came before the new number was set.
    EXPECT_EQ(Column("uklon_count", name), 0);
}

// An acceleration gives one row for each threshold it passes, so a single bump on each channel
// makes two rows of its type.
TEST_F(ResultTables, BodyAccelerationsAreStoredWithTheirTypeAndThreshold)
{
    Enter("uskor.c4f");
    SetSeries(PRM_USK_VERT, [](double x) { return x > 1500 && x < 1510 ? 1.2f : 0.0f; });
    SetSeries(PRM_USK_HOR, [](double x) { return x > 3000 && x < 3020 ? 0.8f : 0.0f; });
    EXPECT_EQ(Run(WriteBodyAccelerationsToDatabase), L"");
    // Vertical 1.2 passes the thresholds 0.5 and 1.0, horizontal 0.8 the thresholds 0.2 and 0.7.
    EXPECT_EQ(Rows("msr_uskor", "enu_uskor_type_id = 0"), 2);
    EXPECT_EQ(Rows("msr_uskor", "enu_uskor_type_id = 1"), 2);
    // The value was set as a float, and 1.2 has no exact binary form, hence the tolerance instead
    // of an equality.
    EXPECT_EQ(Rows("msr_uskor", "enu_uskor_type_id = 0 and porog = 1.0 and abs(val - 1.2) < 1e-6"), 1);
    // Both rows of the horizontal bump lie on the same stretch; they differ in the threshold.
    EXPECT_EQ(Rows("msr_uskor", "enu_uskor_type_id = 1 and abscoord between 3000 and 3020 and len >= 1"), 2);
    EXPECT_EQ(Rows("msr_uskor", "speed_fact is null"), 0);

    // The horizontal ones on an exit are left out.
    AddExit(2990, 3030);
    // The exit of 2990 to 3030 covers the whole bump of 3000 to 3020. The two vertical rows of
    // 1500 to 1510 are written anew after the clearing, which makes the 2 below.
    EXPECT_EQ(Run(WriteBodyAccelerationsToDatabase), L"");
    EXPECT_EQ(Rows("msr_uskor"), 2);
}

// The first part inserts chosen oversteps with chosen series under them; the second lets the step
// find its own on the same ride.
TEST_F(ResultTables, JaggyAccelerationRowsCarryTheIrregularityUnderThem)
{
    Enter("jaggy.c4f");
    // The stretch is negative while its surroundings are positive, so the expected jag_max of 7
    // shows that the size counts and not the sign.
    const VParameter& plan = SetSeries(PRM_JAGGY_PLAN, [](double x) { return x > 1000 && x < 1020 ? -7.0f : 1.0f; });
    const VParameter& profile = SetSeries(PRM_JAGGY_PROFILE, [](double) { return 2.0f; });
    // Wider than the stretch of -7 by 10 m at both ends, so that it also takes in the two jumps of
    // the series.
    const std::vector<VBasicOverstepPtr> horizontal = {MakeTestOverstep(990, 1030, 0.4, 40)};
    // Start and end on one point: no value under it.
    const std::vector<VBasicOverstepPtr> vertical = {MakeTestOverstep(5000, 5000, 0.3, 1),
                                                     MakeTestOverstep(6000, 6010, 0.5, 10)};
    // Covers the vertical overstep of 6000 to 6010, which therefore gets no row. One horizontal
    // and one vertical overstep remain.
    AddExit(5990, 6020);
    ASSERT_EQ(RunFrame(
                  [&](VTableWriterFrame& frame) {
                      return InsertJaggyAccelerationRows(frame, *ride, {horizontal, plan, vertical, profile});
                  }),
              L"");
    EXPECT_EQ(Rows("msr_jag_uskor"), 2);
    EXPECT_EQ(Value("msr_jag_uskor", "jag_max", "type_elem = 'гор.'"), 7);
    // The plan series jumps between 1 and -7 inside the overstep, so the figure has to be above 0.
    EXPECT_GT(Value("msr_jag_uskor", "jag_otvod_max", "type_elem = 'гор.'"), 0);
    // The middle of the overstep: (990 + 1030) / 2.
    EXPECT_EQ(Value("msr_jag_uskor", "abscoord", "type_elem = 'гор.'"), 1010);
    // The profile series is 2 there, but an overstep that starts and ends on one point takes 0
    // instead of a value from the series.
    EXPECT_EQ(Value("msr_jag_uskor", "jag_max", "type_elem = 'верт.'"), 0);
    EXPECT_EQ(Value("msr_jag_uskor", "penalty", "type_elem = 'верт.'"), 0);
    EXPECT_EQ(Rows("msr_jag_uskor", "prog_version is not null and speed_max <> 0"), 2);

    // The ride's own run: at its speeds no acceleration passes its norm, so no rows and no failure.
    EXPECT_EQ(Run(WriteJaggyAccelerationsToDatabase), L"");
    // The two rows inserted before are gone as well: the whole step clears the table, which the
    // insert function alone does not.
    EXPECT_EQ(Rows("msr_jag_uskor"), 0);
}

// Kilometre and picket records are prepared by hand, so that the rule on computed points can be
// told apart from the other columns.
TEST_F(ResultTables, StatisticsLeaveOutKilometresWithoutComputedPoints)
{
    Enter("statistics.c4f");
    VStatistics statistics;
    VStatData km1;
    km1.km = 1;
    km1.calc_points = 10;
    km1.all_points = 12;
    km1.sko_width = 1.25f;
    VStatData km2 = km1;
    km2.km = 2;
    // The second kilometre copies the first and differs in its number and this 0, so nothing else
    // can be the reason for leaving it out.
    km2.calc_points = 0;
    statistics.kms.records = {km1, km2};
    for (std::int16_t km : {1, 2})
        for (std::int16_t picket : {1, 2})
        {
            // Copied from the first kilometre, so the pickets of both kilometres have 10 computed
            // points. All four are written, although the record of kilometre 2 itself is left out.
            VStatData record = km1;
            record.km = km;
            record.picket = picket;
            record.sko_ngr_r = 0.5f;
            record.podukl_len_more_1_12_r = 33;
            statistics.pickets.records.push_back(record);
        }
    const auto write = [&](VProgressInterface* progress)
    {
        return InTransaction(
            [&](VIBTransaction& transaction)
            { return WriteStatisticsRecordsToDatabase(db, transaction, statistics, trailId, progress); });
    };
    EXPECT_EQ(write(nullptr), L"");
    EXPECT_EQ(Rows("msr_sssp_km"), 1);
    EXPECT_EQ(Value("msr_sssp_km", "sko_width", "km = 1"), 1.25);
    EXPECT_EQ(Rows("msr_sssp_picket"), 4);
    EXPECT_EQ(Rows("msr_sssp_picket", "km = 2 and sko_ngr_r = 0.5 and podukl_len_more_1_12_r = 33"), 2);
    // Counts the kilometre row and not the four picket rows.
    EXPECT_EQ(Column("stat_count", name), 1);

    // Cancelled at the second kilometre: its first kilometre is written, none of the pickets.
    VRecordingProgress cancel(1);
    EXPECT_EQ(write(&cancel), OperationCanceledMarker);
    EXPECT_EQ(Rows("msr_sssp_km"), 1);
    // The four picket rows of the run before are gone, because the tables are cleared before the
    // kilometres are written; the cancel came before the pickets had their turn.
    EXPECT_EQ(Rows("msr_sssp_picket"), 0);
}

// Builds the overstep lists of both arms and of the boxes with the real loaders, from made-up
// measurements and surroundings, then writes them with a conicity overstep and checks how the
// surroundings reach the columns.
TEST_F(ResultTables, BallastRowsTakeTheSleeperKindTheCurveAndTheConicityExtras)
{
    Enter("ballast.c4f");
    const VAbsCoordData& coords = ride->GetAbsCoord();
    VParameter arm;
    arm.Create(coords.GetCount(), 1, 600.0f);
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        arm.GetItem(i) = coords.GetItem(i) > 1200 && coords.GetItem(i) < 1210 ? 300.0f : 600.0f;
    // Gives the loader a point by frame index, with the coordinate of the ride and the value of
    // arm. It refers to both by reference, so they must live as long as it is called.
    const VPointAt pointAt = [&](std::uint64_t i)
    {
        VPoint point;
        point.InitFlagged(coords.GetItem(i), arm.GetItem(i), 0);
        return point;
    };
    // The boxes filled to 60 % over 1500-1510 m.
    const VPointAt fillAt = [&](std::uint64_t i)
    {
        const double x = coords.GetItem(i);
        VPoint point;
        point.InitFlagged(x, x > 1500 && x < 1510 ? 60.0 : 90.0, 0);
        return point;
    };
    // The surroundings are given as functions of the coordinate. They are constants here, so the
    // expected columns do not depend on where the overstep is found.
    VBallastPlace place{[](double) { return 600.0; }, [](double) { return 2; },    [](double) { return 1; },
                        [](double) { return 180.0; }, [](double) { return 50.0; }, [](double) { return 3; }};
    VFixedSituation curve;
    curve.planRadius = 600;
    VFixedSituation straight;
    VSideOverstepList left(-1);
    VSideOverstepList right(1);
    // 400 lies between the 300 of the narrow stretch and the 600 elsewhere, so one overstep is
    // found.
    ASSERT_TRUE(LoadBallastArmOversteps(left, coords.GetCount(), pointAt, 400, place, curve));
    // Changed between the loads: the left list is already filled and keeps the earlier kind, which
    // gives type 3, while the right list and the boxes come after it and get type 2.
    place.sleeperKindAt = [](double) { return 7; };
    ASSERT_TRUE(LoadBallastArmOversteps(right, coords.GetCount(), pointAt, 400, place, straight));
    VOverstepList fill;
    // The depth loader is given no limit; the drop from 90 to 60 alone has to yield the one
    // overstep checked below.
    ASSERT_TRUE(LoadBallastDepthOversteps(fill, coords.GetCount(), fillAt, place, straight));
    ASSERT_EQ(left.GetCount(), 1u);
    ASSERT_EQ(fill.GetCount(), 1u);

    auto conicity = MakeTestOverstep(2000, 2050, 0.45, 50);
    conicity->norma = 0.4;
    const std::vector<VBasicOverstepPtr> conicities = {conicity};
    // A constant series makes the greatest and the average cant the same 1.5. The right cant is
    // left out on purpose, so that its columns must be NULL.
    SetSeries(PRM_PPR_POD_LEFT, [](double) { return 1.5f; });
    VEquivalentConicityData extras;
    // Has to follow SetSeries, as the extras are gathered from the ride for the stretch of each
    // overstep.
    extras.Load(ride, conicities);
    const VBallastSources sources{left, right, fill, conicities, extras};
    EXPECT_EQ(InTransaction([&](VIBTransaction& transaction)
                            { return WriteBallastRecordsToDatabase(db, transaction, sources, trailId, nullptr); }),
              L"");

    const std::string leftSide = "enu_side_id = (select id from enu_side where s_name = 'Л')";
    EXPECT_EQ(Rows("msr_ballast_prism"), 2);
    EXPECT_EQ(Value("msr_ballast_prism", "enu_crosstie_type_id", leftSide), 3);
    // The left list was loaded with the curve of radius 600; the right one with the straight
    // situation, so its radius and riht are NULL.
    EXPECT_EQ(Value("msr_ballast_prism", "radius", leftSide), 600);
    EXPECT_EQ(Rows("msr_ballast_prism", leftSide + " and riht = 'прав.'"), 1);
    EXPECT_EQ(Value("msr_ballast_prism", "val_min", leftSide), 300);
    EXPECT_EQ(Value("msr_ballast_prism", "speed_max", leftSide), 120);
    const std::string rightSide = "enu_side_id = (select id from enu_side where s_name = 'П')";
    EXPECT_EQ(Value("msr_ballast_prism", "enu_crosstie_type_id", rightSide), 2);
    EXPECT_EQ(Rows("msr_ballast_prism", rightSide + " and radius is null and riht is null"), 1);
    EXPECT_EQ(Rows("msr_crosstie_box_fill", "enu_ballast_type_id = 1 and radius is null and prog_version is not null"),
              1);
    EXPECT_EQ(Value("msr_crosstie_box_fill", "val", ""), 60);
    EXPECT_EQ(Value("msr_crosstie_box_fill", "enu_crosstie_type_id", ""), 2);
    // The ride has the left cant, neither the right one nor the altitude.
    EXPECT_EQ(Rows("msr_equiv_taper", "abs(val - 0.45) < 1e-9 and abs(porog - 0.4) < 1e-9 and abscoord = 2025"), 1);
    EXPECT_EQ(Rows("msr_equiv_taper", "podukl_max_l = 1.5 and podukl_avg_l = 1.5"), 1);
    EXPECT_EQ(Rows("msr_equiv_taper", "podukl_max_r is null and podukl_avg_r is null and altitude is null"), 1);
    // Whether the ride has a width is left open; the two columns must just be NULL together or
    // filled together.
    EXPECT_EQ(Rows("msr_equiv_taper", "(width_avg is null) = (width_max is null)"), 1);
    // The expected number follows the ride: the latitude is present exactly when its channel was
    // loaded.
    EXPECT_EQ(Rows("msr_equiv_taper", "latitude is not null"), ride->IsLoaded(PRM_GPS_LATITUDE) ? 1 : 0);
}

// A chain of five elements covers the cases of the change of gradient: no element before, a curve,
// a straight after a curve, a straight after a straight and an element without length.
TEST_F(ResultTables, ProfileElementsTakeTheChangeOfGradientBetweenStraightsOnly)
{
    Enter("profile.c4f");
    VSlopeList elements;
    const auto add = [&](double from, double to, double h0, double h1, bool curve)
    {
        VSlope element;
        element.startX = from;
        element.endX = to;
        element.startHeight = h0;
        element.endHeight = h1;
        element.isCurve = curve;
        // Heights are in centimetres and coordinates in metres: the centre lies 30000 cm, or 300
        // m, above the start. For the curve of 1100 to 1300 it is at 1200, 100 m along, so the
        // radius is the hypotenuse of 100 and 300.
        element.centreX = curve ? (from + to) / 2 : 0;
        element.centreHeight = curve ? h0 + 30000 : 0;
        elements.Add(element);
    };
    add(1000, 1100, 0, 100, false);   // 10 per mille
    add(1100, 1300, 100, 100, true);  // a vertical curve
    add(1300, 1500, 100, 500, false); // 20 per mille
    add(1500, 1600, 500, 0, false);   // -50 per mille
    add(1600, 1600, 0, 0, false);     // no length
    ASSERT_EQ(RunFrame([&](VTableWriterFrame& frame) { return InsertProfileElementRows(frame, *ride, elements); }),
              L"");

    EXPECT_EQ(Rows("msr_profile_elem"), 5);
    // The two are the fourth and fifth elements, the ones that are straight and follow a straight.
    EXPECT_EQ(Rows("msr_profile_elem", "razn_ukl is not null"), 2);
    EXPECT_EQ(Value("msr_profile_elem", "uklon", "start_abs = 1000"), 10);
    // The first element has no gradient before it to compare with, so the column is NULL and not
    // the full 10.
    EXPECT_EQ(Value("msr_profile_elem", "razn_ukl", "start_abs = 1000"), NONE);
    EXPECT_EQ(Value("msr_profile_elem", "radius", "start_abs = 1000"), NONE);
    EXPECT_EQ(Rows("msr_profile_elem", "start_abs = 1100 and type_elem = 'кривая' and razn_ukl is null"), 1);
    EXPECT_NEAR(Value("msr_profile_elem", "radius", "start_abs = 1100"), std::hypot(100.0, 300.0), 1e-6);
    EXPECT_EQ(Rows("msr_profile_elem", "start_abs = 1300 and type_elem = 'прямая' and razn_ukl is null"), 1);
    // The gradient of this element less that of the one before: -50 - 20 = -70.
    EXPECT_EQ(Value("msr_profile_elem", "razn_ukl", "start_abs = 1500"), -70);
    // An element without length has no quotient of height and length; it takes gradient 0, and the
    // change is 0 - (-50) = 50.
    EXPECT_EQ(Rows("msr_profile_elem", "start_abs = 1600 and uklon = 0 and razn_ukl = 50"), 1);
    EXPECT_EQ(Rows("msr_profile_elem", "altitude_start is null and prog_version is not null"), 5);

    // A cancel stops at the element it comes at; the rows before it stay in the transaction.
    VRecordingProgress cancel(2);
    EXPECT_EQ(InTransaction(
                  [&](VIBTransaction& transaction)
                  {
                      return RunTableWriter(
                          [&]
                          {
                              VTableWriterFrame frame(db, transaction, trailId, &cancel);
                              // Removes the five rows of the first run, so the two counted below
                              // can come just from this one.
                              frame.Clear(L"", {"msr_profile_elem"}, "", "");
                              return InsertProfileElementRows(frame, *ride, elements);
                          });
                  }),
              OperationCanceledMarker);
    EXPECT_EQ(Rows("msr_profile_elem"), 2);
}

// The code under which a list is filed decides the side and the base of its rows, and the writer
// also empties msr_short_jag, a table it puts no rows into here.
TEST_F(ResultTables, ImpulseIrregularitiesTakeTheBaseAndTheSideOfTheirList)
{
    Enter("impulse.c4f");
    // Planted by hand so that the clearing has something to remove.
    Exec("insert into msr_short_jag (msr_trail_id, km) values (" + std::to_string(trailId) + ", '1')");
    auto first = MakeTestOverstep(1200, 1201, 0.8, 1);
    first->norma = 0.5;
    first->AddComment(L"рельс O'Brien");
    first->AddComment(L"стык");
    // The null pointer after the first overstep has to be skipped: three entries give two rows.
    const VImpulseOverstepLists lists = {{PRM_IMPULSE_RIGHT_OVERSTEP10, {first, nullptr}},
                                         {PRM_IMPULSE_LEFT_OVERSTEP02, {MakeTestOverstep(1500, 1500, 0.3, 0)}}};
    const auto write = [&](const VImpulseOverstepLists& source)
    {
        return InTransaction(
            [&](VIBTransaction& transaction)
            { return WriteImpulseIrregularityRecordsToDatabase(db, transaction, source, trailId, nullptr); });
    };
    EXPECT_EQ(write(lists), L"");
    EXPECT_EQ(Rows("msr_short_jag"), 0);
    EXPECT_EQ(Rows("msr_impulse_jag"), 2);
    const std::string right = "enu_side_id = (select id from enu_side where s_name = 'П')";
    // The middle of 1200 to 1201 is 1200.5, which is stored as 1201.
    EXPECT_EQ(Rows("msr_impulse_jag", right + " and range = 1 and val = 0.8 and porog = 0.5 and abscoord = 1201"), 1);
    // The two comments are joined by a blank, and the apostrophe of the first arrives unharmed.
    EXPECT_EQ(Rows("msr_impulse_jag", right + " and comment = 'рельс O''Brien стык'"), 1);
    const std::string left = "enu_side_id = (select id from enu_side where s_name = 'Л')";
    // An overstep without comments stores an empty text and not NULL.
    EXPECT_EQ(Rows("msr_impulse_jag", left + " and range = 0.2 and comment = ''"), 1);

    // A ride without impulse data keeps no rows.
    EXPECT_EQ(write({}), L"");
    // The two rows of the first writing are cleared even though there is nothing to put in their
    // place.
    EXPECT_EQ(Rows("msr_impulse_jag"), 0);
}

// Looks at the progress messages rather than the rows: the count must run on over both lists
// against their common total.
TEST_F(ResultTables, JaggyAccelerationProgressCountsTheVerticalOverstepsOnFromTheHorizontalOnes)
{
    Enter("jaggy progress.c4f");
    const VParameter& jaggy = SetSeries(PRM_JAGGY_PROFILE, [](double) { return 1.0f; });
    // The sizes are no multiples of 100 together: 250 ends the first list between two messages,
    // which shows where the second one starts to count.
    std::vector<VBasicOverstepPtr> horizontal;
    std::vector<VBasicOverstepPtr> vertical;
    for (int i = 0; i < 250; ++i)
        horizontal.push_back(MakeTestOverstep(100 + 10 * i, 105 + 10 * i, 0.1, 5));
    for (int i = 0; i < 120; ++i)
        vertical.push_back(MakeTestOverstep(100 + 10 * i, 105 + 10 * i, 0.1, 5));
    VRecordingProgress progress;
    ASSERT_EQ(InTransaction(
                  [&](VIBTransaction& transaction)
                  {
                      return RunTableWriter(
                          [&]
                          {
                              VTableWriterFrame frame(db, transaction, trailId, &progress);
                              return InsertJaggyAccelerationRows(frame, *ride, {horizontal, jaggy, vertical, jaggy});
                          });
                  }),
              L"");
    const std::wstring text = L"Загрузка ускорений вызванных неровностями :: запись ";
    // A message comes at every hundredth overstep of its own list, with the size of the horizontal
    // list added for the vertical ones: 0, 100 and 200, then 250 + 0 and 250 + 100. The total is
    // 250 + 120 = 370.
    EXPECT_EQ(progress.messages,
              (std::vector<std::wstring>{text + L"0 из 370", text + L"100 из 370", text + L"200 из 370",
                                         text + L"250 из 370", text + L"350 из 370"}));
    EXPECT_EQ(Rows("msr_jag_uskor"), 370);
}
