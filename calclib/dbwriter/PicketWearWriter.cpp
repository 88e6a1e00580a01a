#include "calclib/dbwriter/PicketWearWriter.h"

#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPicketWear.h"

namespace
{
void AddPair(VDbRowWriter& row, const char* avg, const char* max, float avgValue, float maxValue)
{
    row.AddDouble(avg, avgValue, 6);
    row.AddDouble(max, maxValue, 6);
}

void AddLengths(VDbRowWriter& row, const std::map<std::int32_t, double>& distribution, const char* over4,
                const char* over10, const char* over13)
{
    row.AddDouble(over4, WearLengthAtLeast(distribution, 4), 0);
    row.AddDouble(over10, WearLengthAtLeast(distribution, 10), 0);
    row.AddDouble(over13, WearLengthAtLeast(distribution, 13), 0);
}
} // namespace

double WearLengthAtLeast(const std::map<std::int32_t, double>& distribution, std::int32_t threshold)
{
    double sum = 0;
    for (auto entry = distribution.lower_bound(threshold); entry != distribution.end(); ++entry)
        sum += entry->second;
    return RoundHalfUp(sum);
}

void MakePicketWearRow(VDbRowWriter& row, std::int64_t trailId, const VPicketWear& record)
{
    const PicketStatSet& codes = record.codes;
    row.Assign("msr_wear_picket");
    row.AddInt("msr_trail_id", trailId);
    row.AddInt("km", record.picket.km);
    row.AddInt("picket", record.picket.pk);
    row.AddDouble("start_abs", record.picket.base, 6);
    row.AddDouble("end_abs", record.picket.end, 6);
    row.AddBool("has_curve", record.has_curve ? 1 : 0);
    if (codes.Contains(PRM_UNI_WEAR) && record.has_curve)
        AddPair(row, "wear_avg", "wear_max", record.wear_avg, record.wear_max);
    if (codes.Contains(PRM_UNI_WEAR_UNLOADED) && record.has_curve)
        AddPair(row, "wear_unload_avg", "wear_unload_max", record.wear_unload_avg, record.wear_unload_max);
    if (codes.Contains(PRM_PPR_IZN_VERT_LEFT))
    {
        AddPair(row, "wear_vert_avg_l", "wear_vert_max_l", record.wear_vert_avg_l, record.wear_vert_max_l);
        AddLengths(row, record.wear_vert_distribution_l, "wear_vert_len_over4_l", "wear_vert_len_over10_l",
                   "wear_vert_len_over13_l");
    }
    if (codes.Contains(PRM_PPR_IZN_VERT_RIGHT))
    {
        AddPair(row, "wear_vert_avg_r", "wear_vert_max_r", record.wear_vert_avg_r, record.wear_vert_max_r);
        AddLengths(row, record.wear_vert_distribution_r, "wear_vert_len_over4_r", "wear_vert_len_over10_r",
                   "wear_vert_len_over13_r");
    }
    if (codes.Contains(PRM_PPR_IZN_INT_LEFT))
        AddPair(row, "wear_int_avg_l", "wear_int_max_l", record.wear_int_avg_l, record.wear_int_max_l);
    if (codes.Contains(PRM_PPR_IZN_EXT_LEFT))
        AddPair(row, "wear_ext_avg_l", "wear_ext_max_l", record.wear_ext_avg_l, record.wear_ext_max_l);
    if (codes.Contains(PRM_PPR_IZN_LEFT))
        AddPair(row, "wear_sum_avg_l", "wear_sum_max_l", record.wear_sum_avg_l, record.wear_sum_max_l);
    if (codes.Contains(PRM_PPR_IZN_INT_RIGHT))
        AddPair(row, "wear_int_avg_r", "wear_int_max_r", record.wear_int_avg_r, record.wear_int_max_r);
    if (codes.Contains(PRM_PPR_IZN_EXT_RIGHT))
        AddPair(row, "wear_ext_avg_r", "wear_ext_max_r", record.wear_ext_avg_r, record.wear_ext_max_r);
    if (codes.Contains(PRM_PPR_IZN_RIGHT))
        AddPair(row, "wear_sum_avg_r", "wear_sum_max_r", record.wear_sum_avg_r, record.wear_sum_max_r);
    const bool plan = codes.Contains(PRM_PLAN_ELEM_LIST);
    if (plan && codes.Contains(PRM_REDUCED_WEAR_LEFT))
    {
        if (record.priv_curve_count_l > 0)
            AddPair(row, "wear_priv_curve_avg_l", "wear_priv_curve_max_l", record.wear_priv_curve_avg_l,
                    record.wear_priv_curve_max_l);
        if (record.priv_pr_count_l > 0)
            AddPair(row, "wear_priv_pr_avg_l", "wear_priv_pr_max_l", record.wear_priv_pr_avg_l,
                    record.wear_priv_pr_max_l);
    }
    if (plan && codes.Contains(PRM_REDUCED_WEAR_RIGHT))
    {
        if (record.priv_curve_count_r > 0)
            AddPair(row, "wear_priv_curve_avg_r", "wear_priv_curve_max_r", record.wear_priv_curve_avg_r,
                    record.wear_priv_curve_max_r);
        if (record.priv_pr_count_r > 0)
            AddPair(row, "wear_priv_pr_avg_r", "wear_priv_pr_max_r", record.wear_priv_pr_avg_r,
                    record.wear_priv_pr_max_r);
    }
}

std::wstring WritePicketWearToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                       std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                       VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы попикетных износов", {"msr_wear_picket"}, "", "");
            frame.SetMessage(L"Загрузка попикетных износов");
            std::vector<VPicketWear> records;
            const std::wstring error = ComputePicketWear(*ride, records);
            if (!error.empty())
                return error;
            const std::size_t count = records.size();
            frame.SetRange(count);
            VDbRowWriter row;
            for (std::size_t i = 0; i < count; ++i)
            {
                if (progress != nullptr && i % 100 == 0)
                {
                    frame.SetMessage(L"Загрузка попикетных износов :: запись " + std::to_wstring(i) + L" из " +
                                     std::to_wstring(count));
                    frame.SetPosition(i);
                }
                if (frame.IsCancelled())
                    return OperationCanceledMarker;
                MakePicketWearRow(row, trailId, records[i]);
                frame.Insert(row);
            }
            return L"";
        });
}
