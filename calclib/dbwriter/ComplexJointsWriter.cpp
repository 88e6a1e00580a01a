#include "calclib/dbwriter/ComplexJointsWriter.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/GapsWriter.h"
#include "calclib/dbwriter/OverstepsWriter.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/VSidewayList.h"
#include "dblib/dblib/VIBBlobData.h"

#include <ibase.h>

namespace
{
// The counter moves: it has two counts at least and not all of them are the first.
bool IsOdometerUsable(const VTemplateParameter<std::uint32_t>& dpp)
{
    const std::uint64_t count = dpp.GetCount();
    if (count < 2)
        return false;
    const auto first = static_cast<std::int32_t>(dpp.GetItem(0));
    // The scan stops at the first count that differs, so a working counter costs a few reads and a
    // stuck one costs a full pass.
    for (std::uint64_t i = 1; i < count; ++i)
        if (static_cast<std::int32_t>(dpp.GetItem(i)) != first)
            return true;
    return false;
}

// The columns of the defect counts in the order of the record, the crushed heads taken first.
constexpr std::pair<std::int32_t VJointDefects::*, const char*> DEFECT_COLUMNS[] = {
    {&VJointDefects::deformed_head, "k_sm_gol_r"},
    {&VJointDefects::broken_bootstraps, "k_def_r_n"},
    {&VJointDefects::lost_bolts, "k_ots_st_b"},
    {&VJointDefects::ballast_splash, "k_vypl_bal"},
    {&VJointDefects::lost_bond, "k_ots_skrepl"},
    {&VJointDefects::lost_lining, "k_ots_podl"},
    {&VJointDefects::bad_joints, "k_neg_shp"},
    {&VJointDefects::rotated_joints, "k_otkl_epury"},
    {&VJointDefects::insuff_excess_ballast, "k_ned_izbyt_bal"},
    {&VJointDefects::snow_joint, "k_ne_vskr_styk"},
    {&VJointDefects::diff_elasticity, "k_raz_upr_osn"},
};

// Fills the row for one thread and leaves the insert to the caller. The thread must exist, since
// its side is read at once. Values that were not measured are left out of the row instead of being
// stored as zero. An attached picture is written to the database here, before the row itself.
void MakeJointRow(VTableWriterFrame& frame, VDbRowWriter& row, const VComplexJoint& joint, const VSideIds& sides,
                  std::int32_t side)
{
    const VJointSide& part = joint.GetSide(side);
    row.Assign("msr_railgap");
    row.AddInt("msr_trail_id", frame.GetTrailId());
    sides.Add(row, side == -1);
    if (HasMarkTemperature(part))
        row.AddDouble("temp", GetMarkTemperature(part), 6);
    const VWayCoord& passport = joint.GetAprCoord();
    const bool passportFirst = VCalcOptions::Instance().GetVar(L"JOINT_APR_COORD_PRORITY").GetValue() == L"Да";
    // The passport position wins only when the option says so and the position is filled in; km 0
    // with m 0 counts as not filled in. With the option on, a passport of km 12 m 350 is stored,
    // while 0 and 0 falls back to the position of the thread.
    const VWayCoord& coord = passportFirst && !(passport.km == 0 && passport.m == 0.0f) ? passport : part.wayCoord;
    row.AddInt("km", coord.km);
    row.AddDouble("m", coord.m, 6);
    // A joint is numbered by the odometer count of its frame.
    row.AddDouble("gap_id", static_cast<double>(part.dpp), 6);
    row.AddInt("enu_gaptype_id", part.jointKind);
    row.AddInt("enu_nakltype_id", part.jointBarKind);
    row.AddInt("enu_brace_type_id", part.fasteningKind);
    if (joint.HasEvaluation(side))
    {
        const VOverstepAnalysis& pit = joint.GetEvaluation(side);
        row.AddDouble("k_pros", pit.GetValue(), 6);
        row.AddInt("len_pros", static_cast<std::int64_t>(pit.GetLength()));
        // Degree 0 means no degree, and the column is then left out although the value and length
        // are stored.
        if (pit.GetDegree() != 0)
            row.AddInt("st_pros", static_cast<std::int64_t>(pit.GetDegree()));
    }
    if (joint.HasGapValue(side))
        row.AddDouble("k_zaz", joint.GetGapValue(side), 6);
    row.AddInt("has_ovrst_zaz", joint.HasMark(side) ? 1 : 0);
    // No step of a joint is an overstep.
    if (joint.GetVerticalStep(side) >= 0)
    {
        row.AddDouble("k_vs", joint.GetVerticalStep(side), 6);
        row.AddInt("has_ovrst_vs", 0);
    }
    if (joint.GetHorizontalStep(side) >= 0)
    {
        row.AddDouble("k_gs", joint.GetHorizontalStep(side), 6);
        row.AddInt("has_ovrst_gs", 0);
    }
    const VJointDefects& defects = joint.GetSideResult(side);
    if (defects.IsValid())
    {
        for (const auto& [count, column] : DEFECT_COLUMNS)
        {
            const std::int32_t value = defects.*count;
            // Broken bootstraps are stored only when there are some, unlike the other counts,
            // where a zero is written. A thread with 0 broken bootstraps and 0 lost bolts gets
            // k_ots_st_b = 0 and no k_def_r_n.
            if (count == &VJointDefects::broken_bootstraps && value <= 0)
                continue;
            row.AddDouble(column, static_cast<double>(value), 6);
        }
    }
    if (joint.HasSpeedLimit(side))
        row.AddInt("speed_limit", joint.GetSpeedLimit(side));
    if (joint.HasPicture(side))
    {
        const std::vector<std::uint8_t>& bytes = joint.GetPicture(side).data;
        ISC_QUAD id{};
        // The row carries only the id of the blob, so the bytes go first, in the same transaction
        // as the row.
        frame.GetDatabase().WriteBlob(id, frame.GetTransaction(), VIBBlobData(bytes.data(), bytes.size()));
        VIBField picture;
        picture.Assign(SQL_BLOB + 1, &id, 0);
        row.AddParameter("picture", picture);
        row.AddString("picture_mime_type", PictureMimeType(bytes));
    }
}
} // namespace

std::wstring WriteComplexJointRecordsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                                const VComplexJointSources& sources, std::int64_t trailId,
                                                VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы комплексной оценки стыков", {"msr_railgap"}, "railgap_count", "railgap_date");
            // The counter is also the source of gap_id, so with a stuck or empty one the joints
            // could not be told apart by number. The writing stops here with the table cleared,
            // and the counter is still set so that it matches the empty table.
            if (!IsOdometerUsable(sources.dpp))
            {
                WriteLog(LogLevelWarn, L"ДПП содержит некорректные данные");
                frame.SetCounter("railgap_count", "railgap_date", "msr_railgap");
                return L"";
            }
            frame.SetMessage(L"Загрузка комплексной оценки стыка");
            const std::size_t count = sources.joints.GetCount();
            ProgressSetRange(progress, 0, static_cast<unsigned>(count));
            const VSideIds sides(frame);
            VDbRowWriter row;
            for (std::size_t j = 0; j < count; ++j)
            {
                const VComplexJoint& joint = sources.joints.GetJoint(j);
                for (const std::int32_t side : {-1, 1})
                {
                    if (joint.HasSide(side))
                    {
                        // A negative index means the gap has no frame to test against the side
                        // tracks; such a thread is kept.
                        const std::int64_t index = joint.GetSide(side).gap.index;
                        if (index >= 0 && sources.sideways.IsOnSideway(static_cast<std::uint64_t>(index)))
                            continue;
                        MakeJointRow(frame, row, joint, sides, side);
                        frame.Insert(row);
                    }
                    if (progress != nullptr && j % 17 == 0)
                    {
                        ProgressSetPosition(progress, 0, static_cast<unsigned>(j));
                        ProgressSetMessage(progress, 0,
                                           L"Загрузка комплексной оценки стыка :: запись " + std::to_wstring(j + 1) +
                                               L" из " + std::to_wstring(count));
                    }
                }
            }
            frame.SetCounter("railgap_count", "railgap_date", "msr_railgap");
            return L"";
        });
}

std::wstring WriteComplexJointsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress)
{
    // A joint evaluation that does not load leaves the table cleared and empty.
    const bool evaluated = ride->Load(PRM_COMPLEX_JOINTS);
    if (!evaluated)
        LogLoadFailure(ride->GetLastError());
    // A counter that does not load is one without counts: the writer only clears the table.
    VTemplateParameter<std::uint32_t> missing;
    // The counter may already be loaded by an earlier step, so it is loaded only when absent, and
    // a failure is logged without ending the writing.
    if (!ride->IsLoaded(PRM_DPP) && !ride->Load(PRM_DPP))
        WriteLog(LogLevelWarn, ride->GetLastError());
    const VTemplateParameter<std::uint32_t>& dpp = ride->IsLoaded(PRM_DPP) ? ride->GetUlongParameter(PRM_DPP) : missing;
    // A named empty list lets the evaluated and the failed case go through the same call; with it
    // the writer clears the table and inserts nothing.
    const VComplexJointList none;
    const VComplexJointList& joints = evaluated ? ride->GetComplexJointList() : none;
    return WriteComplexJointRecordsToDatabase(database, transaction, {dpp, joints, LoadRideSideways(*ride)}, trailId,
                                              progress);
}
