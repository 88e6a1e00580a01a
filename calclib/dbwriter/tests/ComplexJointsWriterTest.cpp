// The complex joint evaluation of a ride in the database: one row per measured thread with the columns its
// evaluation has, the passport coordinate where it is known, and a ride whose odometer counter is unusable.

#include "calclib/dbwriter/ComplexJointsWriter.h"
#include "calclib/dbwriter/tests/DbWriterEnteredRide.h"

namespace
{
std::vector<VComplexJointRecord> Joints()
{
    VComplexJointRecord full;
    full.passportCoord = VWayCoord(5, 100);
    VJointThread& left = full.threads[0];
    left.measured = true;
    left.frame = 400;
    left.way = VWayCoord(1, 100);
    left.temperature = 21.6;
    left.gapNumber = 12;
    left.jointType = 2;
    left.fishplateType = 3;
    left.fasteningType = 4;
    left.pit = VJointThread::VPit{1.5, 7.9, 0};
    left.gapValue = 12;
    left.hasGapOverstep = true;
    left.verticalStep = 0.5;
    left.defects = std::array<std::int32_t, 11>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    left.speedLimit = 60;
    left.picture = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1};
    VJointThread& right = full.threads[1];
    right.measured = true;
    right.frame = 420;
    right.way = VWayCoord(1, 105);
    right.pit = VJointThread::VPit{2, 5, 2};

    VComplexJointRecord oneThread;
    oneThread.threads[1].measured = true;
    oneThread.threads[1].frame = 12000;
    oneThread.threads[1].way = VWayCoord(3, 250);
    VComplexJointRecord none;
    return {full, oneThread, none};
}
} // namespace

TEST_F(DbWriter, ComplexJointRowsPerMeasuredThread)
{
    const VFileName file = WriteRide("joints.c4f");
    const std::wstring name = file.GetName();
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    const auto write = [&](const std::vector<VComplexJointRecord>& joints)
    {
        return RunWriter(
            db, [&](VIBTransaction& transaction)
            { return WriteComplexJointRecords(db, transaction, *ride.data, ride.trailId, nullptr, joints); });
    };
    ASSERT_EQ(write(Joints()), L"");
    ASSERT_EQ(write(Joints()), L"");
    EXPECT_EQ(RowsOf("msr_railgap", name), 3);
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
        for (std::uint64_t i = 0; i < dpp.GetCount(); ++i)
            dpp.GetItem(i) = 7;
        change.MarkChanged(PRM_DPP);
        ASSERT_TRUE(change.Save(L"")) << WStringToString(change.GetLastError());
        change.CloseFile();
    }
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_EQ(
        RunWriter(db, [&](VIBTransaction& transaction)
                  { return WriteComplexJointRecords(db, transaction, *ride.data, ride.trailId, nullptr, Joints()); }),
        L"");
    EXPECT_TRUE(LogHas(L"ДПП содержит некорректные данные"));
    EXPECT_EQ(RowsOf("msr_railgap", file.GetName()), 0);
}
