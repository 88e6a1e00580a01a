// The complex joint evaluation of a ride in the database: one row per measured thread with the columns its
// evaluation has, the passport coordinate where it is known, and a ride whose odometer counter is unusable.

#include "calclib/dbwriter/ComplexJointsWriter.h"
#include "calclib/dbwriter/GapsWriter.h"
#include "calclib/dbwriter/tests/DbWriterEnteredRide.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// Sets only the gap and the measured coordinate. What a test leaves alone keeps its default, which
// is why the right thread's row is expected with a null temp.
VJointSide Side(std::int64_t frame, const VWayCoord& way)
{
    VJointSide side;
    side.gap = VZazor(frame, 3, 0);
    side.wayCoord = way;
    return side;
}

// Puts a degree and a speed restriction on a test overstep. The expected rows show the degree's
// effect: degree 0 leaves st_pros null, degree 2 is stored as 2.
VOverstepAnalysis Evaluation(double value, double length, std::size_t degree, VSpeeds restriction = {})
{
    auto overstep = MakeTestOverstep(100, 101, value, length);
    overstep->degree = degree;
    overstep->restrictionSpeeds = restriction;
    return VOverstepAnalysis(overstep);
}

// Three joints that cover the cases of a row per thread: the first has both sides, the second only
// the right one, the third neither. They give 2 + 1 + 0 = 3 rows.
VComplexJointList Joints()
{
    VJointSide left = Side(400, VWayCoord(1, 100));
    left.hasTemperature = true;
    // Expected in the table as 22, so the fraction shows that the temperature is rounded and not
    // cut.
    left.temperature = 21.6;
    left.dpp = 12;
    left.jointKind = 2;
    left.jointBarKind = 3;
    left.fasteningKind = 4;
    left.verticalStep = 0.5;
    VComplexJoint full(left, Side(420, VWayCoord(1, 105)));
    // Differs from the measured coordinate (1, 100), so the stored km tells which of the two was
    // used.
    full.aprCoord = VWayCoord(5, 100);
    full.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    // The length 7.9 is expected as len_pros = 7, cut and not rounded. The restriction of 60 lies
    // below the speeds 120 and 80 set above and is the value expected in speed_limit.
    full.SetPitEvaluation(Evaluation(1.5, 7.9, 0, VSpeeds(VSpeed(60), VSpeed(60))), -1);
    full.SetGapEvaluation(Evaluation(12, 1, 0), -1);
    VJointDefects& defects = full.GetSideResult(-1);
    // Keeps the index and side already set and fills the rest with different numbers, so that a
    // value stored in the wrong column shows up in the row check.
    defects = VJointDefects{defects.index, defects.side, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    VPicture picture;
    // The bytes start with the PNG signature, from which the test expects the type image/png. With
    // the one byte after it the picture has 9 bytes, the octet_length checked later.
    picture.data = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1};
    full.SetPicture(picture, -1);
    full.SetPitEvaluation(Evaluation(2, 5, 2), 1);
    // The right thread has no defect evaluation.
    full.GetSideResult(1) = VJointDefects{};

    VComplexJointList joints;
    joints.Add(full);
    joints.Add(VComplexJoint(VJointSide(), Side(12000, VWayCoord(3, 250))));
    joints.Add(VComplexJoint(VJointSide(), VJointSide()));
    return joints;
}

// Writes the joints built above instead of those of the ride file; only the trail id and the
// sideways come from the ride. The counter is a parameter, so a test can pass one that differs
// from the ride's own.
std::wstring WriteJoints(const boost::shared_ptr<VIBDatabase>& db, VEnteredRide& ride,
                         const VTemplateParameter<std::uint32_t>& dpp)
{
    const VComplexJointList joints = Joints();
    return RunWriter(db,
                     [&](VIBTransaction& transaction)
                     {
                         return WriteComplexJointRecordsToDatabase(
                             db, transaction, {dpp, joints, LoadRideSideways(*ride.data)}, ride.trailId, nullptr);
                     });
}
} // namespace

TEST_F(DbWriter, ComplexJointRowsPerMeasuredThread)
{
    const VFileName file = WriteRide("joints.c4f");
    const std::wstring name = file.GetName();
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    ASSERT_TRUE(ride.data->Load(PRM_DPP));
    // Set before the writes, since the rows of the first joint are expected at its passport
    // coordinate, km 5.
    VCalcOptions::Instance().GetVar(L"JOINT_APR_COORD_PRORITY").SetValue(L"Да");
    const VUlongParameter& dpp = ride.data->GetUlongParameter(PRM_DPP);
    ASSERT_EQ(WriteJoints(db, ride, dpp), L"");
    // The second write must replace the rows of the first: the count below stays 3 and does not
    // become 6.
    ASSERT_EQ(WriteJoints(db, ride, dpp), L"");
    EXPECT_EQ(RowsOf("msr_railgap", name), 3);
    // Counts the ride's rows of one thread that meet the whole condition. A result of 1 therefore
    // means that all the listed values stand together in a single row.
    const auto rows = [&](const std::string& side, const std::string& condition)
    {
        return Count("select count(*) from msr_railgap g join enu_side s on s.id = g.enu_side_id where "
                     "g.msr_trail_id = (select id from msr_trail where filename = ?) and s.s_name = '" +
                         side + "' and " + condition,
                     name);
    };
    EXPECT_EQ(rows("Л", "km = 5 and m = 100 and temp = 22 and gap_id = 12 and enu_gaptype_id = 2 and "
                        "enu_nakltype_id = 3 and enu_brace_type_id = 4 and k_pros = 1.5 and len_pros = 7 and "
                        "st_pros is null and k_zaz = 12 and has_ovrst_zaz = 1 and k_vs = 0.5 and has_ovrst_vs = 0 "
                        "and k_gs is null and has_ovrst_gs is null and k_sm_gol_r = 9 and k_def_r_n is null and "
                        "k_ots_st_b = 1 and k_raz_upr_osn = 10 and speed_limit = 60 and "
                        "picture_mime_type = 'image/png' and octet_length(picture) = 9"),
              1);
    EXPECT_EQ(rows("П", "km = 5 and st_pros = 2 and temp is null and k_sm_gol_r is null and picture is null"), 1);
    // No passport coordinate: the measured one.
    EXPECT_EQ(rows("П", "km = 3 and m = 250 and k_pros is null and has_ovrst_zaz = 0"), 1);
}

TEST_F(DbWriter, ComplexJointsNeedAMovingOdometer)
{
    const VFileName file = WriteRide("constant dpp.c4f");
    {
        VDataSet change;
        ASSERT_TRUE(change.Open(file.GetFullName(), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(change.Load(PRM_DPP));
        VUlongParameter& dpp = change.GetUlongParameter(PRM_DPP);
        // One value everywhere makes a counter that never moves. The change is saved and the file
        // closed before the ride is entered, so the entered ride holds the constant counter.
        for (std::uint64_t i = 0; i < dpp.GetCount(); ++i)
            dpp.GetItem(i) = 7;
        change.MarkChanged(PRM_DPP);
        ASSERT_TRUE(change.Save(L"")) << WStringToString(change.GetLastError());
        change.CloseFile();
    }
    VEnteredRide ride = EnterRide(db, file);
    // A counter of two values, 0 and 5, is enough to count as moving.
    VTemplateParameter<std::uint32_t> moving;
    moving.Create(2, 1, 0);
    moving.GetItem(1) = 5;
    ASSERT_EQ(WriteJoints(db, ride, moving), L"");
    // Rows must be there before the second writer runs; otherwise the final count of 0 would not
    // prove that it cleared the table.
    ASSERT_EQ(RowsOf("msr_railgap", file.GetName()), 3);
    // The step writer reads the ride's own counter: the table is cleared and nothing is written.
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WriteComplexJointsToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    EXPECT_TRUE(LogHas(L"ДПП содержит некорректные данные"));
    EXPECT_EQ(RowsOf("msr_railgap", file.GetName()), 0);
}

TEST_F(DbWriter, EvaluatedJointsOfARideFileGiveTheirRows)
{
    const VFileName file = WriteRide("evaluated joints.c4f");
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        VDataSet evaluate;
        ASSERT_TRUE(evaluate.Open(file.GetFullName(), VFileOpenMode::Read));
        // Loads the data the evaluation works on before it is called; a parameter that fails to
        // load ends the test with the data set's own error text.
        for (std::int32_t code : {PRM_DPP, PRM_APRINFO, PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_PIT_LEFT, PRM_PIT_RIGHT})
            ASSERT_TRUE(evaluate.Load(code)) << WStringToString(evaluate.GetLastError());
        ASSERT_TRUE(EvaluateComplexJoints(evaluate));
        evaluate.MarkChanged(PRM_COMPLEX_JOINTS);
        ASSERT_TRUE(evaluate.Save(L"")) << WStringToString(evaluate.GetLastError());
    }
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WriteComplexJointsToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    // The expected number is taken from the ride's own joint list, so the list has to be loaded by
    // now.
    ASSERT_TRUE(ride.data->IsLoaded(PRM_COMPLEX_JOINTS));
    std::int64_t sides = 0;
    // A joint adds one for each side it has, so a joint measured on both threads stands for two
    // rows.
    for (const VComplexJoint& joint : ride.data->GetComplexJointList().joints)
        sides += (joint.HasSide(-1) ? 1 : 0) + (joint.HasSide(1) ? 1 : 0);
    // A floor for the count: without it, an evaluation that found no joints would pass as 0 equal
    // to 0.
    EXPECT_GT(sides, 700);
    EXPECT_EQ(RowsOf("msr_railgap", file.GetName()), sides);
}
