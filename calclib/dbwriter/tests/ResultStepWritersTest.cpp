// The statistics, impulse irregularity, sleeper and ballast and check section steps on the real server: a
// test-kit ride entered through the main-way writer, and rides whose computed channels a test sets.

#include "calclib/dbwriter/ResultStepWriters.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/OperatorMarksWriter.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/SideTrackExitsWriter.h"
#include "calclib/dbwriter/tests/DbWriterEnteredRide.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/VSidewayList.h"

#include <functional>
#include <stdexcept>

namespace
{
class ResultSteps : public DbWriter
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DbWriter::SetUp());
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
    }

    // The ride entered with the kinds; its data set open with the a-priori data from the database.
    void Enter(const std::string& fileName, const std::set<int>& kinds)
    {
        file = WriteRide(fileName);
        name = file.GetName();
        bool written = false;
        ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, kinds, written), L"");
        ASSERT_TRUE(written);
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        trailId = FindRideTrailId(db, transaction, file);
        db->Commit(transaction);
        ASSERT_GT(trailId, 0);
        ride = std::make_shared<VDataSet>();
        ASSERT_TRUE(ride->Open(file.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(ride->Load(PRM_ABS_COORD));
        ASSERT_TRUE(ride->GetAprinfo().LoadDirectionWay(*db, ride->GetDirectionCodeText(), ride->GetWayName(),
                                                        ride->GetRideBounds(), ride->GetRideDate()));
    }

    std::wstring Run(const VTableWriterFunction& writer)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        const std::wstring result = writer(db, transaction, ride, trailId, nullptr);
        db->Commit(transaction);
        return result;
    }

    // A float series of the ride, as if read from its file.
    void SetSeries(std::int32_t code, const std::function<float(double)>& value) { SetRideSeries(*ride, code, value); }

    std::int64_t Rows(const std::string& table, const std::string& condition = "1 = 1")
    {
        return Count("select count(*) from " + table + " where msr_trail_id = " + std::to_string(trailId) + " and " +
                         condition + " and cast(? as varchar(8)) <> ''",
                     L"x");
    }

    VFileName file;
    std::wstring name;
    std::int64_t trailId = 0;
    std::shared_ptr<VDataSet> ride;
};
} // namespace

TEST_F(ResultSteps, MainWayWriterEntersTheStatisticsAndCheckSectionsAndClearsTheEmptyLists)
{
    const std::set<int> kinds = {3, 19, 20, 21};
    Enter("steps.c4f", kinds);
    // The ride covers kilometres 1 to 8 of the passport (the fifth 1099 m long), every one computed, with their
    // pickets.
    EXPECT_EQ(Rows("msr_sssp_km"), 8);
    EXPECT_EQ(Rows("msr_sssp_km", "km = 4 and calc_points > 0 and sko_width >= 0"), 1);
    EXPECT_EQ(Rows("msr_sssp_picket"), 80);
    EXPECT_EQ(Column("stat_count", name), 8);
    EXPECT_EQ(Rows("msr_sssp_picket", "km = 5"), 11);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ? and stat_date is not null", name), 1);
    // The passport's check section on km 2 from 100 to 300 m.
    const std::int64_t sections = Rows("msr_check_sections");
    EXPECT_GE(sections, 1);
    EXPECT_EQ(Rows("msr_check_sections", "start_abs >= 2100 and end_abs <= 2300 and valid in (0, 1)"), sections);
    for (const wchar_t* text :
         {L"Занесение статистики для файла ", L"Занесение импульсных неровностей для файла ",
          L"Занесение параметров шпал и балласта для файла ", L"Занесение контрольных участков для файла "})
        EXPECT_TRUE(LogHas(text + name)) << WStringToString(text);

    // Rows of an earlier writing go; entering again leaves one set.
    Exec("insert into msr_impulse_jag (msr_trail_id, abscoord, val, len, range, porog) values (" +
         std::to_string(trailId) + ", 10, 1, 1, 1, 1)");
    Exec("insert into msr_equiv_taper (msr_trail_id, start_abs, end_abs, abscoord, val, porog) values (" +
         std::to_string(trailId) + ", 10, 20, 15, 1, 1)");
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, kinds, written), L"");
    EXPECT_EQ(Rows("msr_sssp_km"), 8);
    EXPECT_EQ(Rows("msr_sssp_picket"), 80);
    EXPECT_EQ(Rows("msr_check_sections"), sections);
    EXPECT_EQ(Rows("msr_impulse_jag"), 0);
    EXPECT_EQ(Rows("msr_equiv_taper"), 0);

    ASSERT_EQ(DeleteRideRecord(db, file), L"");
    for (const char* table : {"msr_sssp_km", "msr_sssp_picket", "msr_check_sections"})
        EXPECT_EQ(Rows(table), 0) << table;
}

TEST_F(ResultSteps, ImpulseStepEntersTheDetectedIrregularitiesOfBothRailsAndTheKilometreFigures)
{
    Enter("impulse.c4f", {});
    // A 4 mm dip of both running surfaces over 3000-3001 m on every band.
    for (std::int32_t code : {PRM_NER_SHORT_LEFT, PRM_NER_SHORT_RIGHT, PRM_NER_MID_LEFT, PRM_NER_MID_RIGHT,
                              PRM_NER_LONG_LEFT, PRM_NER_LONG_RIGHT})
        SetSeries(code, [](double x) { return x >= 3000 && x <= 3001 ? 4.0f : 0.0f; });
    ASSERT_EQ(Run(WriteImpulseIrregularitiesToDatabase), L"");
    const std::string left = "enu_side_id = (select id from enu_side where s_name = 'Л')";
    const std::string right = "enu_side_id = (select id from enu_side where s_name = 'П')";
    const std::string dip = " and range = 1 and abscoord between 2999 and 3002 and val >= 4";
    EXPECT_EQ(Rows("msr_impulse_jag", left + dip), 1);
    EXPECT_EQ(Rows("msr_impulse_jag", right + dip), 1);
    EXPECT_EQ(Rows("msr_impulse_jag"), 2);
    // One row of the short-wave figures per kilometre of the ride.
    EXPECT_EQ(Rows("msr_short_jag"), 8);
    EXPECT_EQ(Rows("msr_short_jag", "km = '3' and run_count_short >= 0 and prog_version is not null"), 1);
}

TEST_F(ResultSteps, BallastStepEntersTheArmAndTheConicityOverstepsAndGoesOnWithoutBoxDepths)
{
    Enter("ballast steps.c4f", {});
    SetSeries(PRM_BALLAST_ARM_LEFT, [](double x) { return x > 4000 && x < 4010 ? 300.0f : 600.0f; });
    SetSeries(PRM_BALLAST_ARM_RIGHT, [](double) { return 600.0f; });
    SetSeries(PRM_EQUIVALENT_CONICITY, [](double x) { return x > 6000 && x < 6050 ? 0.6f : 0.1f; });
    ASSERT_EQ(Run(WriteBallastToDatabase), L"");
    EXPECT_EQ(Rows("msr_ballast_prism"), 1);
    EXPECT_EQ(Rows("msr_ballast_prism", "enu_side_id = (select id from enu_side where s_name = 'Л') and "
                                        "start_abs > 3990 and end_abs < 4020 and val_min = 300"),
              1);
    // The ride has no box depths: the failed load is logged, the step goes on.
    EXPECT_TRUE(LogHas(L"Глубина заполнения шпальных ящиков"));
    EXPECT_EQ(Rows("msr_crosstie_box_fill"), 0);
    EXPECT_EQ(Rows("msr_equiv_taper", "abscoord between 6000 and 6050 and val >= 0.6"), 1);
    EXPECT_EQ(Rows("msr_equiv_taper"), 1);
}

TEST_F(DbWriter, EntriesOutsideTheRideFramesAreSkippedWithAWarning)
{
    const VFileName file = WriteRide("bad frame index.c4f");
    const std::wstring name = file.GetName();
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    const std::uint64_t frames = ride.data->GetAbsCoord().GetCount();
    const VAbsCoordData& coord = ride.data->GetAbsCoord();

    // Two exits to side tracks, the second ending past the last frame.
    VSidewayList& sideways = ride.data->GetSidewayList();
    sideways.Add({coord.FindIndex(1000, VClamp::On), coord.FindIndex(1200, VClamp::On), SIDEWAY_EXIT});
    sideways.Add({coord.FindIndex(3000, VClamp::On), frames + 10, SIDEWAY_EXIT});
    sideways.loaded = true;
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WriteSideTrackExitsToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    EXPECT_EQ(RowsOf("msr_exit_side_railway", name), 1);
    EXPECT_TRUE(LogHas(L"Съезд на боковой путь пропущен: индекс (" + std::to_wstring(frames + 10) + L")"));

    // Two sleeper labels, the first read past the last frame.
    ASSERT_TRUE(ride.data->Load(PRM_OP_MARKS));
    VSpalaMarkerList& sleepers = ride.data->GetSpalaMarkerList();
    sleepers.Add({frames, 0x1234});
    sleepers.Add({100, 0x5678});
    sleepers.loaded = true;
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WriteOperatorMarksToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    EXPECT_EQ(RowsOf("msr_spala_marker", name), 1);
    EXPECT_EQ(Column("spala_marker_count", name), 1);
    EXPECT_TRUE(LogHas(L"Метка шпалы 0 пропущена: индекс (" + std::to_wstring(frames) + L")"));
}

// The fixture's statements, queries and writer runs leave no transaction open on the connection when the server
// refuses them or the writer throws.
TEST_F(DbWriter, WorkThatThrowsLeavesNoTransactionOpen)
{
    struct Case
    {
        const char* name;
        std::function<void()> work;
    };
    const Case cases[] = {
        {"a refused statement", [this] { Exec("insert into no_such_table (id) values (1)"); }},
        {"a refused query", [this] { QueryByName("select count(*) from no_such_table where name = ?", L"а"); }},
        {"a writer that throws",
         [this] { RunWriter(db, [](VIBTransaction&) -> std::wstring { throw std::runtime_error("writer failed"); }); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(c.work());
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    }
}
