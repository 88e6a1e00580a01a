// Steps of the main-way writer over what the data set of a synthetic ride computes: the project speed step over
// the ride's own statistics and plan irregularities, and the plan irregularity oversteps with their ramps.

#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/TrackIrregularityWriters.h"
#include "calclib/dbwriter/tests/CurvesWriterFixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
class RideComputedSteps : public CurvesWriter
{
protected:
    // The first row of a query of three numbers about the ride of the name.
    std::vector<double> Numbers(const std::string& sql, const std::wstring& name)
    {
        const VIBDataHandlerParameter result = QueryByName(sql, name);
        std::vector<double> numbers;
        if (result.GetRowCount() > 0)
            for (std::size_t c = 0; c < 3; ++c)
                numbers.push_back(result.GetField(0, c).IsNull() ? NAN : result.GetField(0, c).GetDouble());
        return numbers;
    }
};

TEST_F(RideComputedSteps, RideIsEvaluatedByTheVariantsOfItsWay)
{
    const VFileName file = WriteMarkedRide("project speed step.c4f");
    {
        // The gradient of the car's inclinometer, which the profile irregularities come from: 2 ‰ with a swell.
        VDataSet data;
        ASSERT_TRUE(data.Open(file.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        const VAbsCoordData& coord = data.GetAbsCoord();
        VParameter& gradient = data.GetParameter(PRM_GRADIENT);
        gradient.Create(coord.GetCount(), 0, 0.0f);
        for (std::uint64_t i = 0; i < coord.GetCount(); ++i)
            gradient.GetItem(i) = static_cast<float>(2 + std::sin(coord.GetItem(i) / 50));
        gradient.ResetCaches();
        data.MarkChanged(PRM_GRADIENT);
        ASSERT_TRUE(data.Save(L"")) << WStringToString(data.GetLastError());
    }
    Exec("insert into speed_project (id, adm_way_id, var_name, start_km, start_m, end_km, end_m) values "
         "(800, 1, 'Проект', 2, 0, 5, 0)");
    Exec("insert into speed_speeds (speed_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values "
         "(800, 1, 0, 9, 0, 140, 90)");
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {17}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_EQ(Column("planspd_count", file.GetName()), 1);
    EXPECT_EQ(RowsOf("speed_sections", file.GetName()), 1);
    const std::string kms = "select count(*) from speed_km_estim k join speed_sections s on k.speed_sections_id = "
                            "s.id join msr_trail r on s.msr_trail_id = r.id where r.filename = ?";
    EXPECT_EQ(Count(kms, file.GetName()), 4);
    // Statistics of the ride: every kilometre has its mean deviation of the level.
    EXPECT_EQ(Count(kms + " and k.sssp is not null and k.num_km between 2 and 5", file.GetName()), 4);

    // The largest plan irregularity of kilometre 3 is that of the ride's own JAGGY_PLAN there.
    const std::vector<double> km3 =
        Numbers("select k.start_abs, k.end_abs, k.ner_plan from speed_km_estim k join speed_sections s on "
                "k.speed_sections_id = s.id join msr_trail r on s.msr_trail_id = r.id where r.filename = ? and "
                "k.num_km = 3",
                file.GetName());
    ASSERT_EQ(km3.size(), 3u);
    VDataSet ride;
    ASSERT_TRUE(ride.Open(file.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(ride.Load(PRM_JAGGY_PLAN)) << WStringToString(ride.GetLastError());
    const VParameter& jaggy = ride.GetParameter(PRM_JAGGY_PLAN);
    const VAbsCoordData& coord = ride.GetAbsCoord();
    double largest = 0;
    for (std::uint64_t i = coord.FindIndex(km3[0], VClamp::On); i < coord.FindIndex(km3[1], VClamp::On); ++i)
        largest = std::max(largest, static_cast<double>(std::fabs(jaggy.GetItem(i))));
    EXPECT_GT(largest, 0);
    EXPECT_NEAR(km3[2], largest, 1e-5);

    // Without the data kind the step leaves the earlier evaluation alone.
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {1}, written), L"");
    EXPECT_EQ(RowsOf("speed_sections", file.GetName()), 1);
}

TEST_F(RideComputedSteps, PlanIrregularityOverstepsAreStoredWithTheirRamp)
{
    const VFileName file = WriteMarkedRide("plan irregularities.c4f");
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {}, written), L"");
    const std::int64_t trail = Count("select id from msr_trail where filename = ?", file.GetName());
    std::shared_ptr<VDataSet> ride = OpenRide(file);
    ASSERT_TRUE(ride->Load(PRM_ABS_COORD));
    // 150 km/h over the ride, and a 60 mm dip of the irregularities over 40 m of straight track at 3000 m.
    VAprinfo& aprinfo = ride->GetAprinfo();
    VAprinfoSpeedRecord fast;
    fast.base = aprinfo.absCoordBase;
    fast.end = aprinfo.absCoordEnd;
    fast.spd = VSpeeds(VSpeed(150), VSpeed(90));
    ASSERT_TRUE(aprinfo.SetSpeedList({fast}, 5, L""));
    VParameter& jaggy = ride->GetParameter(PRM_JAGGY_PLAN);
    const VAbsCoordData& coord = ride->GetAbsCoord();
    jaggy.Create(coord.GetCount(), 0, 0.0f);
    for (std::uint64_t i = 0; i < coord.GetCount(); ++i)
    {
        const double x = coord.GetItem(i);
        if (x > 3000 && x < 3040)
            jaggy.GetItem(i) = static_cast<float>(-60 * std::sin(std::numbers::pi * (x - 3000) / 40));
    }
    jaggy.ResetCaches();

    VIBTransaction transaction;
    db->StartTransaction(transaction);
    ASSERT_EQ(WritePlanProfileJagsToDatabase(db, transaction, ride, trail, nullptr), L"");
    db->Commit(transaction);
    const std::vector<double> row =
        Numbers("select p.jag, p.otvod, p.abscoord from msr_jag_plan_profile p join msr_trail r on p.msr_trail_id = "
                "r.id where r.filename = ? and p.type_elem = 'план'",
                file.GetName());
    ASSERT_EQ(row.size(), 3u);
    EXPECT_NEAR(row[0], -60, 1e-3);
    // The steepest slope over the 30 m ramp base: (J(x + 15) - J(x - 15)) / 30 at its greatest.
    EXPECT_GT(row[1], 1.5);
    EXPECT_LT(row[1], 60 * std::numbers::pi / 40);
    EXPECT_EQ(row[2], 3020);
    // The degree letter and the comment of the bridge the passport of the way has there.
    ASSERT_NE(aprinfo.GetBridgeAt(3020), 0);
    EXPECT_EQ(Count("select count(*) from msr_jag_plan_profile where type_elem = 'план' and description = 'П [мост]' "
                    "and msr_trail_id = " +
                        std::to_string(trail) + " and cast(? as varchar(8)) <> ''",
                    L"x"),
              1);
}
} // namespace
