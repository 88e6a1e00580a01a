#include "calclib/dbwriter/ComplexJointsWriter.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/GapsWriter.h"
#include "calclib/dbwriter/OverstepsWriter.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/VSidewayList.h"
#include "dblib/dblib/VIBBlobData.h"

#include <cmath>

namespace
{
void Log(const std::wstring& text, int level)
{
    GetProgramLog().Write(VLogRecord(text, level));
}

// The odometer counter has at least two values and not all of them equal.
bool DppIsUsable(const VUlongParameter& dpp)
{
    if (dpp.GetCount() < 2)
        return false;
    const std::uint32_t first = dpp.GetItem(0);
    for (std::uint64_t i = 1; i < dpp.GetCount(); ++i)
        if (dpp.GetItem(i) != first)
            return true;
    return false;
}

// The column of each defect count in the record's order; the crushed heads go first into the row.
constexpr const char* DefectColumns[11] = {"k_def_r_n",      "k_ots_st_b", "k_vypl_bal",   "k_ots_skrepl",
                                           "k_ots_podl",     "k_neg_shp",  "k_otkl_epury", "k_ned_izbyt_bal",
                                           "k_ne_vskr_styk", "k_sm_gol_r", "k_raz_upr_osn"};
constexpr std::size_t CrushedHeads = 9;
constexpr std::size_t DefectiveFishplates = 0;

void AddThread(VDbRowWriter& row, VTableWriterFrame& frame, const VComplexJointRecord& joint,
               const VJointThread& thread, bool left, std::int64_t trailId)
{
    row.Assign("msr_railgap");
    row.AddInt("msr_trail_id", trailId);
    row.AddExpression("enu_side_id", left ? "(select id from enu_side where s_name='Л')"
                                          : "(select id from enu_side where s_name='П')");
    if (thread.temperature)
        row.AddDouble("temp", std::round(*thread.temperature), 6);
    const bool passport = VCalcOptions::Instance().GetVar(L"JOINT_APR_COORD_PRORITY").ValueIs(L"Да") &&
                          !(joint.passportCoord.km == 0 && joint.passportCoord.m == 0.0f);
    const VWayCoord& way = passport ? joint.passportCoord : thread.way;
    row.AddInt("km", way.km);
    row.AddDouble("m", way.m, 6);
    row.AddDouble("gap_id", static_cast<double>(thread.gapNumber), 6);
    row.AddInt("enu_gaptype_id", thread.jointType);
    row.AddInt("enu_nakltype_id", thread.fishplateType);
    row.AddInt("enu_brace_type_id", thread.fasteningType);
    if (thread.pit)
    {
        row.AddDouble("k_pros", thread.pit->value, 6);
        row.AddInt("len_pros", static_cast<std::int64_t>(std::trunc(thread.pit->length)));
        if (thread.pit->degree != 0)
            row.AddInt("st_pros", static_cast<std::int64_t>(thread.pit->degree));
    }
    if (thread.gapValue)
        row.AddDouble("k_zaz", *thread.gapValue, 6);
    row.AddInt("has_ovrst_zaz", thread.hasGapOverstep ? 1 : 0);
    if (thread.verticalStep >= 0)
    {
        row.AddDouble("k_vs", thread.verticalStep, 6);
        row.AddInt("has_ovrst_vs", 0);
    }
    if (thread.horizontalStep >= 0)
    {
        row.AddDouble("k_gs", thread.horizontalStep, 6);
        row.AddInt("has_ovrst_gs", 0);
    }
    if (thread.defects)
    {
        const auto& counts = *thread.defects;
        row.AddDouble(DefectColumns[CrushedHeads], counts[CrushedHeads], 6);
        for (std::size_t i = 0; i < counts.size(); ++i)
        {
            if (i == CrushedHeads || (i == DefectiveFishplates && counts[i] <= 0))
                continue;
            row.AddDouble(DefectColumns[i], counts[i], 6);
        }
    }
    if (thread.speedLimit)
        row.AddInt("speed_limit", *thread.speedLimit);
    if (!thread.picture.empty())
    {
        ISC_QUAD id{};
        frame.GetDatabase().WriteBlob(id, frame.GetTransaction(),
                                      VIBBlobData(thread.picture.data(), thread.picture.size()));
        VIBField blob;
        blob.Assign(SQL_BLOB + 1, &id, sizeof(id));
        row.AddParameter("picture", blob);
        row.AddString("picture_mime_type", PictureMimeType(thread.picture));
    }
}
} // namespace

std::wstring WriteComplexJointRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                      VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                      const std::vector<VComplexJointRecord>& joints)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы комплексной оценки стыков", {"msr_railgap"}, "", "");
            if (!ride.IsLoaded(PRM_DPP) && !ride.Load(PRM_DPP))
            {
                Log(ride.GetLastError(), LogLevelWarn);
                return L"";
            }
            if (!DppIsUsable(ride.GetUlongParameter(PRM_DPP)))
            {
                Log(L"ДПП содержит некорректные данные", LogLevelWarn);
                return L"";
            }
            frame.SetMessage(L"Загрузка комплексной оценки стыка");
            if (!ride.IsLoaded(PRM_ABS_COORD))
                ride.Load(PRM_ABS_COORD);
            const VSidewayList& sideways = LoadRideSideways(ride);
            frame.SetRange(joints.size());
            VDbRowWriter row;
            for (std::size_t j = 0; j < joints.size(); ++j)
                for (std::size_t side = 0; side < 2; ++side)
                {
                    const VJointThread& thread = joints[j].threads[side];
                    if (thread.measured)
                    {
                        if (sideways.IsOnSideway(thread.frame))
                            continue;
                        AddThread(row, frame, joints[j], thread, side == 0, trailId);
                        frame.Insert(row);
                    }
                    if (progress != nullptr && j % 17 == 0)
                    {
                        ProgressSetPosition(progress, 0, static_cast<unsigned>(j));
                        ProgressSetMessage(progress, 0,
                                           L"Загрузка комплексной оценки стыка :: запись " + std::to_wstring(j + 1) +
                                               L" из " + std::to_wstring(joints.size()));
                    }
                }
            return L"";
        });
}

std::wstring WriteComplexJointsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress)
{
    // The data set gives the joint evaluation only once it loads COMPLEX_JOINTS; without it the table is
    // cleared and stays empty.
    if (!ride->Load(PRM_COMPLEX_JOINTS))
        Log(ride->GetLastError(), LogLevelError);
    return WriteComplexJointRecords(database, transaction, *ride, trailId, progress, {});
}
