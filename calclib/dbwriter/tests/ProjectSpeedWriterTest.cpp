// The evaluation of a synthetic ride by the project speed variants of its way, on the scratch suite database.

#include "calclib/dbwriter/ProjectSpeedWriter.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/CurvesWriterFixture.h"
#include "calclib/signal/VStatistics.h"

namespace
{
class ProjectSpeedWriter : public CurvesWriter
{
protected:
    // Kilometre records of the ride's kilometres 1 to 9: sssp the kilometre number, the zero-line deviations 3
    // and -2.
    static VStatistics Statistics(const VAprinfo& aprinfo)
    {
        VStatistics statistics;
        for (std::int16_t km = 1; km <= 9; ++km)
        {
            VStatData record;
            record.km = km;
            record.start_abs = aprinfo.GetAbsCoord(VWayCoord(km, 0));
            record.end_abs = aprinfo.GetAbsCoord(VWayCoord(km + 1, 0));
            record.sssp = km;
            record.zl_dev_max = 3;
            record.zl_dev_min = -2;
            statistics.kms.records.push_back(record);
        }
        statistics.kms.loaded = true;
        return statistics;
    }

    std::wstring Evaluate(const VFileName& file, std::int64_t trail, std::shared_ptr<VDataSet>& ride)
    {
        ride = OpenRide(file);
        // The irregularities as the detector chain leaves them in the ride: 2 mm of plan, 0.3 mm of profile.
        for (const auto& [code, value] :
             {std::pair{std::int32_t{PRM_JAGGY_PLAN}, 2.0f}, std::pair{std::int32_t{PRM_JAGGY_PROFILE}, 0.3f}})
        {
            VParameter& series = ride->GetParameter(code);
            series.Create(ride->GetAbsCoord().GetCount(), 1, value);
            series.loaded = true;
            ride->MarkChanged(code);
        }
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        const std::wstring result =
            WriteProjectSpeedEvaluationRecords(db, transaction, ride, Statistics(ride->GetAprinfo()), trail, nullptr);
        db->Commit(transaction);
        return result;
    }
    std::int64_t Rows(const std::string& sql) { return Count(sql + " and cast(? as varchar(8)) <> ''", L"x"); }
};

TEST_F(ProjectSpeedWriter, VariantOfTheWayIsEvaluatedByKilometreAndCurve)
{
    const VFileName file = WriteMarkedRide("project speeds.c4f");
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {}, written), L"");
    const std::int64_t trail = Count("select id from msr_trail where filename = ?", file.GetName());
    // Two stretches 10 m apart on kilometres 1 to 8, and a variant far from the ride.
    Exec("insert into speed_project (id, adm_way_id, var_name, start_km, start_m, end_km, end_m) values "
         "(700, 1, 'Проект', 1, 0, 8, 0)");
    Exec("insert into speed_speeds (speed_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values "
         "(700, 1, 0, 4, 0, 100, 70)");
    Exec("insert into speed_speeds (speed_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values "
         "(700, 4, 10, 9, 0, 60, 50)");
    Exec("insert into speed_project (id, adm_way_id, var_name, start_km, start_m, end_km, end_m) values "
         "(701, 1, 'Далеко', 500, 0, 510, 0)");

    std::shared_ptr<VDataSet> ride;
    ASSERT_EQ(Evaluate(file, trail, ride), L"");
    const std::string trailId = std::to_string(trail);
    EXPECT_EQ(Rows("select count(*) from speed_sections where speed_project_id = 700 and msr_trail_id = " + trailId),
              1);
    EXPECT_EQ(Rows("select count(*) from speed_sections where speed_project_id = 701"), 0);
    EXPECT_EQ(Column("planspd_count", file.GetName()), 1);
    // Every kilometre of the variant, with the figures of its statistics.
    const std::string kms = "select count(*) from speed_km_estim k join speed_sections s on k.speed_sections_id = "
                            "s.id where s.msr_trail_id = " +
                            trailId;
    EXPECT_EQ(Rows(kms), 8);
    EXPECT_EQ(Rows(kms + " and k.num_km = 3 and k.sssp = 3 and k.otkl_level_plus = 3 and k.otkl_level_minus = -2 "
                         "and k.ner_prof between 2.99 and 3.01 and k.ner_plan = 2 and k.otkl_shk_minus <= 0"),
              1);
    // Both curves lie on the variant.
    EXPECT_EQ(Rows("select count(*) from speed_curve_estim c join speed_sections s on c.speed_sections_id = s.id "
                   "where s.msr_trail_id = " +
                   trailId),
              2);
    // The ride keeps its own speeds by order for the steps after this one.
    const VSpeed passport = OpenRide(file)->GetAprinfo().GetSpeed(PassengerCategory, 1000);
    EXPECT_EQ(ride->GetAprinfo().GetSpeed(PassengerCategory, 1000), passport);
    EXPECT_NE(passport.GetValue(), 100);

    // Entered again: the old sections go; a variant without speeds stops the writer with its text.
    Exec("insert into speed_project (id, adm_way_id, var_name, start_km, start_m, end_km, end_m) values "
         "(702, 1, 'Пустой', 2, 0, 3, 0)");
    EXPECT_EQ(Evaluate(file, trail, ride), L"Список план.скоростей пуст");
    EXPECT_EQ(ride->GetAprinfo().GetSpeed(PassengerCategory, 1000), passport);
    EXPECT_EQ(Column("planspd_count", file.GetName()), 0);
}
} // namespace
