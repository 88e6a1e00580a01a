// The project speed step of the main-way writer over a synthetic ride: the ride's own statistics and plan
// irregularities, computed by its data set, under the variant of its way.

#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/CurvesWriterFixture.h"

#include <algorithm>
#include <cmath>

namespace
{
class ProjectSpeedStep : public CurvesWriter
{
protected:
    // The first row of a query of three numbers about the ride of the name.
    std::vector<double> Numbers(const std::string& sql, const std::wstring& name)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        VIBField param;
        const std::string bytes = WStringToCp1251(name);
        param.Assign(SQL_TEXT, bytes.c_str(), static_cast<int>(bytes.size()));
        VIBDataHandlerParameter result;
        db->QueryWithParams(transaction, sql.c_str(), {param}, result);
        db->Commit(transaction);
        std::vector<double> numbers;
        if (result.GetRowCount() > 0)
            for (std::size_t c = 0; c < 3; ++c)
                numbers.push_back(result.GetField(0, c).IsNull() ? NAN : result.GetField(0, c).GetDouble());
        return numbers;
    }
};

TEST_F(ProjectSpeedStep, RideIsEvaluatedByTheVariantsOfItsWay)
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
} // namespace
