// The full rail profile of a ride in the database: cant oversteps of both rails, the area evaluation with its
// filter, the picket statistics and the counter that adds up the first two tables.

#include "calclib/dbwriter/RailProfileWriter.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VPPRStatistics.h"
#include "calclib/dbwriter/tests/DbWriterEnteredRide.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// Checks the rows and the counter of the rail profile writers in two ways. The first test hands
// prepared oversteps and areas, built by VCantOverstep and Area, straight to the record writer, so
// that each filter and column meets a known number. The second puts cant channels into the ride
// file and lets the whole step find its oversteps and areas itself, then compares the tables with
// the lists left in the data set. In both, the ride has to be entered first, because the rows hang
// on its trail id.
class VCantOverstep : public VBasicOverstep
{
public:
    // The stretch reaches 5 m to both sides of the coordinate: 1500 gives 1495 to 1505. The
    // apostrophe in the comment text is there for the SQL quoting; the query below looks for it as
    // O''Neil.
    VCantOverstep(double at, double least, double greatest, double measured)
    {
        start = at - 5;
        end = at + 5;
        coord = at;
        minValue = least;
        maxValue = greatest;
        value = measured;
        comments = {L"ПР O'Neil"};
    }
    // The middle of the two extremes, not of measured points: 2 and 12 give the 7 expected in
    // val_avg.
    double GetAverageValue() const override { return (minValue + maxValue) / 2; }
};

// A 500 m area whose way coordinates stay on kilometre 2, with metres counted from 1000: a start
// of 1000 gives 2 km 0 m to 2 km 500 m. The share and the brace name are parameters because the
// filter of the writer is tested through them.
VPrNgrAreaDescr Area(double from, double share, const std::wstring& brace)
{
    VPrNgrAreaDescr area;
    area.start = from;
    area.end = from + 500;
    area.start_way = VWayCoord(2, static_cast<float>(from - 1000));
    area.end_way = VWayCoord(2, static_cast<float>(from - 500));
    area.rails_type = 3;
    area.rails_type_name = L"Р65";
    area.brace_type = 4;
    area.brace_type_name = brace;
    area.max_speed = 120;
    // The numbers differ from one another so that swapped columns show: 4, 5 and 6 come back as
    // pr_min_l, pr_avg_l and pr_max_l, 10 as pr_more_1div12_l and 20 as pr_less_1div60_l. The
    // share sits fourth, between the two groups.
    area.pod_left = {4, 5, 6, share, 10, 20};
    return area;
}
} // namespace

// Runs the record writer with prepared lists, then the whole step on the same ride, so the second
// half also shows that rows of an earlier writing are replaced.
TEST_F(DbWriter, RailProfileRowsAndTheirCounter)
{
    const VFileName file = WriteRide("rail profile.c4f");
    const std::wstring name = file.GetName();
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    // Each rejected area fails for one reason: the second by its share of 50.1 alone, the third by
    // its empty brace name alone, as its share is 0.
    const std::vector<VPrNgrAreaDescr> areas = {Area(1000, 50.0, L"КБ"), Area(2000, 50.1, L"КБ"), Area(3000, 0, L"")};
    // The left greatest value, 12, lies above 100/11, about 9.09, and is expected in val_max; the
    // right one, 8, lies below it. The two lists thus take both branches of that choice.
    const std::vector<VBasicOverstepPtr> left = {boost::make_shared<VCantOverstep>(1500, 2, 12, 12)};
    const std::vector<VBasicOverstepPtr> right = {boost::make_shared<VCantOverstep>(2500, 3, 8, 3)};
    ASSERT_EQ(RunWriter(db,
                        [&](VIBTransaction& transaction) {
                            return WriteRailProfileRecords(db, transaction, *ride.data, ride.trailId, nullptr, areas,
                                                           left, right);
                        }),
              L"");
    // The expected number of picket rows comes from the same data set. It must be above 0, or the
    // comparison with the table could hold for two empty results.
    std::vector<VPPRStatPk> pickets;
    GetPPRStatPickets(*ride.data, ride.data->GetSidewayList(), pickets);
    EXPECT_GT(pickets.size(), 0u);

    EXPECT_EQ(RowsOf("msr_ovr_canting", name), 2);
    EXPECT_EQ(Count("select count(*) from msr_ovr_canting c join msr_trail r on c.msr_trail_id = r.id "
                    "join enu_side s on s.id = c.enu_side_id where r.filename = ? and s.s_name = 'Л' "
                    "and c.val_max = 12 and c.val_min = 2 and c.val_avg = 7 and c.comment = 'ПР O''Neil'",
                    name),
              1);
    // The right rail's greatest value stays below 100/11: its val_max is its value, the least one.
    EXPECT_EQ(Count("select count(*) from msr_ovr_canting c join msr_trail r on c.msr_trail_id = r.id "
                    "join enu_side s on s.id = c.enu_side_id where r.filename = ? and s.s_name = 'П' "
                    "and c.val_max = 3 and c.val_min = 3",
                    name),
              1);
    // Only the area whose share is exactly 50 and that names both types is written.
    EXPECT_EQ(RowsOf("msr_sections_canting", name), 1);
    EXPECT_EQ(Count("select count(*) from msr_sections_canting c join msr_trail r on c.msr_trail_id = r.id "
                    "where r.filename = ? and c.start_km = 2 and c.start_m = 0 and c.pr_avg_l = 5 and c.pr_min_l = 4"
                    " and c.pr_max_l = 6 and c.pr_less_1div60_l = 20 and c.pr_more_1div12_l = 10 and c.speed_max = 120"
                    " and c.enu_rails_type_id = 3 and c.enu_brace_type_id = 4",
                    name),
              1);
    EXPECT_EQ(RowsOf("msr_ppr_stat_picket", name), static_cast<std::int64_t>(pickets.size()));
    // Two oversteps and one area make 3; the picket rows are not part of this counter.
    EXPECT_EQ(Column("pr_ngr_count", name), 3);

    // The step over a ride without the cant blocks keeps only the picket rows.
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WriteRailProfileToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    // Counts cannot be negative, so a sum of 0 proves both tables empty.
    EXPECT_EQ(RowsOf("msr_ovr_canting", name) + RowsOf("msr_sections_canting", name), 0);
    // The same number as before, not twice it: the second writing replaced the picket rows of the
    // first.
    EXPECT_EQ(RowsOf("msr_ppr_stat_picket", name), static_cast<std::int64_t>(pickets.size()));
    EXPECT_EQ(Column("pr_ngr_count", name), 0);
}

// Here nothing is handed to the writer: the step has to get its oversteps and areas from the
// channels stored in the file.
TEST_F(DbWriter, RailProfileStepWritesTheCantOverstepsAndAreasOfTheRide)
{
    const VFileName file = WriteRide("rail cant.c4f");
    const std::wstring name = file.GetName();
    {
        // The ППР channels: a cant of 1/20 on both rails with a steep stretch of 20 m on each, the inclination in
        // norm.
        VDataSet stored;
        ASSERT_TRUE(stored.Open(file.GetFullName(), VFileOpenMode::Read));
        // The channels below are given as functions of the coordinate, so the coordinate series
        // has to be there first.
        ASSERT_TRUE(stored.Load(PRM_ABS_COORD));
        // Gives 12 strictly within 10 m of the point and 5 elsewhere: for 1500 the steep stretch
        // lies between 1490 and 1510. In these units 1/20 is 5, that is 100/20, so 12 is about
        // 1/8.3.
        const auto cant = [](double steepAt)
        { return [steepAt](double x) { return std::abs(x - steepAt) < 10 ? 12.0f : 5.0f; }; };
        SetRideSeries(stored, PRM_PPR_POD_LEFT, cant(1500));
        SetRideSeries(stored, PRM_PPR_POD_RIGHT, cant(2500));
        SetRideSeries(stored, PRM_PPR_NAK_LEFT, [](double) { return 5.0f; });
        SetRideSeries(stored, PRM_PPR_NAK_RIGHT, [](double) { return 5.0f; });
        // The channels must be in the file before EnterRide, which gets the ride by its file. The
        // inner scope also ends this data set before then.
        ASSERT_TRUE(stored.Save(L"")) << WStringToString(stored.GetLastError());
    }
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WriteRailProfileToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");

    // The rows are those of the lists the step loaded.
    VDataSetOversteps& oversteps = ride.data->GetOversteps();
    // The sizes are taken after the step has run, since it is the step that fills these lists.
    const std::size_t left = oversteps.Get(PRM_CANTING_LEFT_OVERSTEPS).oversteps.size();
    const std::size_t right = oversteps.Get(PRM_CANTING_RIGHT_OVERSTEPS).oversteps.size();
    ASSERT_GE(left, 1u);
    ASSERT_GE(right, 1u);
    // The window is the steep stretch of 1490 to 1510 with 10 m to spare at both ends, as the
    // found overstep need not sit exactly on its middle.
    EXPECT_EQ(Count("select count(*) from msr_ovr_canting c join msr_trail r on c.msr_trail_id = r.id "
                    "join enu_side s on s.id = c.enu_side_id where r.filename = ? and s.s_name = 'Л' "
                    "and c.abscoord between 1480 and 1520 and c.val_max = 12",
                    name),
              1);
    EXPECT_EQ(Count("select count(*) from msr_ovr_canting c join msr_trail r on c.msr_trail_id = r.id "
                    "join enu_side s on s.id = c.enu_side_id where r.filename = ? and s.s_name = 'П' "
                    "and c.abscoord between 2480 and 2520",
                    name),
              1);
    EXPECT_EQ(RowsOf("msr_ovr_canting", name), static_cast<std::int64_t>(left + right));
    const std::vector<VPrNgrAreaDescr>& areas = ride.data->GetPrNgrAreas().GetRecords();
    // Guards the comparison below against a ride without areas, where 0 rows would prove nothing
    // about the filter.
    ASSERT_FALSE(areas.empty());
    // Repeats the filter of the writer on the loaded areas: both type names present and all four
    // shares at most 50, with 50 itself still accepted. A change of the rule in the writer has to
    // be made here too.
    const auto written =
        std::count_if(areas.begin(), areas.end(),
                      [](const VPrNgrAreaDescr& area)
                      {
                          return !area.rails_type_name.empty() && !area.brace_type_name.empty() &&
                                 area.pod_left.corrupt_percent <= 50 && area.pod_right.corrupt_percent <= 50 &&
                                 area.nak_left.corrupt_percent <= 50 && area.nak_right.corrupt_percent <= 50;
                      });
    EXPECT_EQ(RowsOf("msr_sections_canting", name), written);
    EXPECT_EQ(Column("pr_ngr_count", name), static_cast<std::int64_t>(left + right) + written);
}
