/*
 * Fills msr_wear_picket with the wear figures of a ride, a row for each picket record.
 * WritePicketWearToDatabase clears the table through the frame, has ComputePicketWear build all
 * the records in memory, then turns them one by one into a row with MakePicketWearRow and inserts
 * it. Which wear columns a row gets is decided by two constant tables, matched against the
 * parameter codes and the curve flag or frame counts of the record. A wear that does not apply is
 * left out of the row instead of being written as zero.
 */
#include "calclib/dbwriter/PicketWearWriter.h"

#include "baselib/numeric/NumericFunctions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPicketWear.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"

namespace
{
// A wear kind of the row: its parameter, whether it counts on curves only, its columns and fields, and for the
// vertical wear the distribution of the rail with the columns of its lengths.
struct VWearPair
{
    // The columns of this entry are written only if the record's codes contain this parameter.
    std::int32_t code;
    bool curvesOnly;
    const char* avg;
    const char* max;
    // Pointers to members let one loop read a different field of the record for each table entry.
    float VPicketWear::*avgField;
    float VPicketWear::*maxField;
    // Null for a wear without length columns. An entry that sets it must also name the three
    // columns below, since they are used whenever it is not null.
    std::map<std::int32_t, double> VPicketWear::*distribution = nullptr;
    const char* over4 = nullptr;
    const char* over10 = nullptr;
    const char* over13 = nullptr;
};

// Entries are filled by position, so their values must follow the member order of VWearPair;
// swapping two column names or two fields still compiles but stores values in the wrong column.
const VWearPair WEAR_PAIRS[] = {
    {PRM_UNI_WEAR, true, "wear_avg", "wear_max", &VPicketWear::wear_avg, &VPicketWear::wear_max},
    {PRM_UNI_WEAR_UNLOADED, true, "wear_unload_avg", "wear_unload_max", &VPicketWear::wear_unload_avg,
     &VPicketWear::wear_unload_max},
    {PRM_PPR_IZN_VERT_LEFT, false, "wear_vert_avg_l", "wear_vert_max_l", &VPicketWear::wear_vert_avg_l,
     &VPicketWear::wear_vert_max_l, &VPicketWear::wear_vert_distribution_l, "wear_vert_len_over4_l",
     "wear_vert_len_over10_l", "wear_vert_len_over13_l"},
    {PRM_PPR_IZN_VERT_RIGHT, false, "wear_vert_avg_r", "wear_vert_max_r", &VPicketWear::wear_vert_avg_r,
     &VPicketWear::wear_vert_max_r, &VPicketWear::wear_vert_distribution_r, "wear_vert_len_over4_r",
     "wear_vert_len_over10_r", "wear_vert_len_over13_r"},
    {PRM_PPR_IZN_INT_LEFT, false, "wear_int_avg_l", "wear_int_max_l", &VPicketWear::wear_int_avg_l,
     &VPicketWear::wear_int_max_l},
    {PRM_PPR_IZN_EXT_LEFT, false, "wear_ext_avg_l", "wear_ext_max_l", &VPicketWear::wear_ext_avg_l,
     &VPicketWear::wear_ext_max_l},
    {PRM_PPR_IZN_LEFT, false, "wear_sum_avg_l", "wear_sum_max_l", &VPicketWear::wear_sum_avg_l,
     &VPicketWear::wear_sum_max_l},
    {PRM_PPR_IZN_INT_RIGHT, false, "wear_int_avg_r", "wear_int_max_r", &VPicketWear::wear_int_avg_r,
     &VPicketWear::wear_int_max_r},
    {PRM_PPR_IZN_EXT_RIGHT, false, "wear_ext_avg_r", "wear_ext_max_r", &VPicketWear::wear_ext_avg_r,
     &VPicketWear::wear_ext_max_r},
    {PRM_PPR_IZN_RIGHT, false, "wear_sum_avg_r", "wear_sum_max_r", &VPicketWear::wear_sum_avg_r,
     &VPicketWear::wear_sum_max_r},
};

// A reduced wear of the row, of one rail on curves or on straights: its parameter, the field counting the picket's
// frames that have it, its columns and fields.
struct VReducedWear
{
    std::int32_t code;
    // Zero here means there is nothing to average, and both columns are left out.
    std::uint64_t VPicketWear::*countField;
    const char* avg;
    const char* max;
    float VPicketWear::*avgField;
    float VPicketWear::*maxField;
};

// Each parameter appears twice, for curves and for straights, with its own counter, so a picket
// holding both kinds of frames gets both pairs of columns.
const VReducedWear REDUCED_WEARS[] = {
    {PRM_REDUCED_WEAR_LEFT, &VPicketWear::priv_curve_count_l, "wear_priv_curve_avg_l", "wear_priv_curve_max_l",
     &VPicketWear::wear_priv_curve_avg_l, &VPicketWear::wear_priv_curve_max_l},
    {PRM_REDUCED_WEAR_LEFT, &VPicketWear::priv_pr_count_l, "wear_priv_pr_avg_l", "wear_priv_pr_max_l",
     &VPicketWear::wear_priv_pr_avg_l, &VPicketWear::wear_priv_pr_max_l},
    {PRM_REDUCED_WEAR_RIGHT, &VPicketWear::priv_curve_count_r, "wear_priv_curve_avg_r", "wear_priv_curve_max_r",
     &VPicketWear::wear_priv_curve_avg_r, &VPicketWear::wear_priv_curve_max_r},
    {PRM_REDUCED_WEAR_RIGHT, &VPicketWear::priv_pr_count_r, "wear_priv_pr_avg_r", "wear_priv_pr_max_r",
     &VPicketWear::wear_priv_pr_avg_r, &VPicketWear::wear_priv_pr_max_r},
};

void AddPair(VDbRowWriter& row, const char* avg, const char* max, float avgValue, float maxValue)
{
    row.AddDouble(avg, avgValue, 6);
    row.AddDouble(max, maxValue, 6);
}

// The lengths are cumulative, not separate bands. With {3: 5, 4: 2, 10: 1, 13: 4} they come out as
// 7, 5 and 4: the entry at 13 counts in all three.
void AddLengths(VDbRowWriter& row, const std::map<std::int32_t, double>& distribution, const char* over4,
                const char* over10, const char* over13)
{
    row.AddDouble(over4, WearLengthAtLeast(distribution, 4), 0);
    row.AddDouble(over10, WearLengthAtLeast(distribution, 10), 0);
    row.AddDouble(over13, WearLengthAtLeast(distribution, 13), 0);
}
} // namespace

// The threshold itself is included, because lower_bound finds the first key not less than it. An
// empty distribution gives a sum of zero.
double WearLengthAtLeast(const std::map<std::int32_t, double>& distribution, std::int32_t threshold)
{
    double sum = 0;
    for (auto entry = distribution.lower_bound(threshold); entry != distribution.end(); ++entry)
        sum += entry->second;
    // Rounding is applied once to the total, so short lengths add up before their fractions are
    // lost.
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
    for (const VWearPair& pair : WEAR_PAIRS)
    {
        // A picket without a curve skips the curves-only entries even when their parameter is
        // present.
        if (!codes.Contains(pair.code) || (pair.curvesOnly && !record.has_curve))
            continue;
        AddPair(row, pair.avg, pair.max, record.*pair.avgField, record.*pair.maxField);
        if (pair.distribution != nullptr)
            AddLengths(row, record.*pair.distribution, pair.over4, pair.over10, pair.over13);
    }
    // The reduced wears are split into curves and straights, so none is written without the plan
    // element list. They must stay the last step, as this return ends the row.
    if (!codes.Contains(PRM_PLAN_ELEM_LIST))
        return;
    for (const VReducedWear& wear : REDUCED_WEARS)
        if (codes.Contains(wear.code) && record.*wear.countField > 0)
            AddPair(row, wear.avg, wear.max, record.*wear.avgField, record.*wear.maxField);
}

std::wstring WritePicketWearToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                       std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                       VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            // Clearing comes before the inserts, so that a repeated run does not add its rows to
            // those of the previous one.
            frame.Clear(L"Очистка таблицы попикетных износов", {"msr_wear_picket"}, "", "");
            frame.SetMessage(L"Загрузка попикетных износов");
            std::vector<VPicketWear> records;
            // A non-empty text is an error and is returned before any row is inserted.
            const std::wstring error = ComputePicketWear(*ride, records);
            if (!error.empty())
                return error;
            const std::size_t count = records.size();
            frame.SetRange(count);
            // One row object serves all records; MakePicketWearRow begins each with Assign.
            VDbRowWriter row;
            for (std::size_t i = 0; i < count; ++i)
            {
                // Cancelling is checked before the record is inserted. Rows already inserted are
                // not removed here; the marker tells the caller that the load is incomplete.
                if (ShowRecordAndCheckCancel(frame, L"Загрузка попикетных износов :: запись ", i, i, count))
                    return OperationCanceledMarker;
                MakePicketWearRow(row, trailId, records[i]);
                frame.Insert(row);
            }
            return L"";
        });
}
