#include "calclib/dbwriter/PicketWearWriter.h"

#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPicketWear.h"

namespace
{
// Metres of the rail whose vertical wear is the threshold or more.
double LengthFrom(const std::map<std::int32_t, double>& distribution, std::int32_t threshold)
{
    double sum = 0;
    for (auto it = distribution.lower_bound(threshold); it != distribution.end(); ++it)
        sum += it->second;
    return RoundHalfUp(sum);
}

// The two columns "<kind>_avg<side>" and "<kind>_max<side>".
void AddPair(VDbRowWriter& row, const std::string& kind, const std::string& side, float mean, float max)
{
    row.AddDouble(kind + "_avg" + side, mean, 6);
    row.AddDouble(kind + "_max" + side, max, 6);
}

void AddVerticalLengths(VDbRowWriter& row, const std::map<std::int32_t, double>& distribution, const std::string& side)
{
    for (const std::int32_t threshold : {4, 10, 13})
        row.AddDouble("wear_vert_len_over" + std::to_string(threshold) + side, LengthFrom(distribution, threshold), 0);
}

void AddColumns(VDbRowWriter& row, const VPicketWear& record)
{
    const PicketStatSet& codes = record.codes;
    row.AddBool("has_curve", record.has_curve ? 1 : 0);
    if (codes.Contains(PRM_UNI_WEAR) && record.has_curve)
        AddPair(row, "wear", "", record.wear_avg, record.wear_max);
    if (codes.Contains(PRM_UNI_WEAR_UNLOADED) && record.has_curve)
        AddPair(row, "wear_unload", "", record.wear_unload_avg, record.wear_unload_max);
    if (codes.Contains(PRM_PPR_IZN_VERT_LEFT))
    {
        AddPair(row, "wear_vert", "_l", record.wear_vert_avg_l, record.wear_vert_max_l);
        AddVerticalLengths(row, record.wear_vert_distribution_l, "_l");
    }
    if (codes.Contains(PRM_PPR_IZN_VERT_RIGHT))
    {
        AddPair(row, "wear_vert", "_r", record.wear_vert_avg_r, record.wear_vert_max_r);
        AddVerticalLengths(row, record.wear_vert_distribution_r, "_r");
    }
    if (codes.Contains(PRM_PPR_IZN_INT_LEFT))
        AddPair(row, "wear_int", "_l", record.wear_int_avg_l, record.wear_int_max_l);
    if (codes.Contains(PRM_PPR_IZN_EXT_LEFT))
        AddPair(row, "wear_ext", "_l", record.wear_ext_avg_l, record.wear_ext_max_l);
    if (codes.Contains(PRM_PPR_IZN_LEFT))
        AddPair(row, "wear_sum", "_l", record.wear_sum_avg_l, record.wear_sum_max_l);
    if (codes.Contains(PRM_PPR_IZN_INT_RIGHT))
        AddPair(row, "wear_int", "_r", record.wear_int_avg_r, record.wear_int_max_r);
    if (codes.Contains(PRM_PPR_IZN_EXT_RIGHT))
        AddPair(row, "wear_ext", "_r", record.wear_ext_avg_r, record.wear_ext_max_r);
    if (codes.Contains(PRM_PPR_IZN_RIGHT))
        AddPair(row, "wear_sum", "_r", record.wear_sum_avg_r, record.wear_sum_max_r);
    const bool plan = codes.Contains(PRM_PLAN_ELEM_LIST);
    if (plan && codes.Contains(PRM_REDUCED_WEAR_LEFT))
    {
        if (record.priv_curve_count_l > 0)
            AddPair(row, "wear_priv_curve", "_l", record.wear_priv_curve_avg_l, record.wear_priv_curve_max_l);
        if (record.priv_pr_count_l > 0)
            AddPair(row, "wear_priv_pr", "_l", record.wear_priv_pr_avg_l, record.wear_priv_pr_max_l);
    }
    if (plan && codes.Contains(PRM_REDUCED_WEAR_RIGHT))
    {
        if (record.priv_curve_count_r > 0)
            AddPair(row, "wear_priv_curve", "_r", record.wear_priv_curve_avg_r, record.wear_priv_curve_max_r);
        if (record.priv_pr_count_r > 0)
            AddPair(row, "wear_priv_pr", "_r", record.wear_priv_pr_avg_r, record.wear_priv_pr_max_r);
    }
}
} // namespace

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
            const std::wstring failure = ComputePicketWear(*ride, records);
            if (!failure.empty())
                return failure;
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
                    if (frame.IsCancelled())
                        return OperationCanceledMarker;
                }
                const VPicketWear& record = records[i];
                row.Assign("msr_wear_picket");
                row.AddInt("msr_trail_id", trailId);
                row.AddInt("km", record.picket.km);
                row.AddInt("picket", record.picket.pk);
                row.AddDouble("start_abs", record.picket.base, 6);
                row.AddDouble("end_abs", record.picket.end, 6);
                AddColumns(row, record);
                frame.Insert(row);
            }
            return L"";
        });
}
