/*
 * Writes the statistics of a ride as table rows, kilometres first and pickets second, through one
 * table frame working in the caller's transaction. A single row object is refilled for each
 * record: a Make function starts it with Assign and appends the columns, and the frame then
 * inserts it. The old rows are cleared before the first insert and the counter is set after the
 * last one, so a cancelled run returns before the counter step.
 */
#include "calclib/dbwriter/StatisticsWriter.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "calclib/signal/VStatistics.h"

namespace
{
// Appends the columns in the order of the list, all with the same last argument to AddDouble. The
// names are held as pointers to string literals, so the temporary list makes no string copies.
void AddDoubles(VDbRowWriter& row, std::initializer_list<std::pair<const char*, double>> columns)
{
    for (const auto& [name, value] : columns)
        row.AddDouble(name, value, 6);
}

// The tail of columns common to both tables. MakeKmRow and MakePicketRow both end with it, so a
// column added here has to exist in msr_sssp_km and in msr_sssp_picket.
void AddCounts(VDbRowWriter& row, const VStatData& record)
{
    AddDoubles(row, {{"start_abs", record.start_abs}, {"end_abs", record.end_abs}});
    row.AddInt("all_points", static_cast<std::int64_t>(record.all_points));
    row.AddInt("calc_points", static_cast<std::int64_t>(record.calc_points));
    row.AddInt("exclude_points", static_cast<std::int64_t>(record.exclude_points));
    AddDoubles(row, {{"sigma", record.sigma},
                     {"sssp", record.sssp},
                     {"sigma_hs", record.sigma_hs},
                     {"sssp_hs", record.sssp_hs},
                     {"plecho_val_min_l", record.plecho_val_min_l},
                     {"plecho_val_min_r", record.plecho_val_min_r},
                     {"plecho_len_less400_l", record.plecho_len_less400_l},
                     {"plecho_len_less400_r", record.plecho_len_less400_r},
                     {"podukl_len_less_1_60_l", record.podukl_len_less_1_60_l},
                     {"podukl_len_less_1_60_r", record.podukl_len_less_1_60_r},
                     {"podukl_len_from_1_60_to_1_30_l", record.podukl_len_from_1_60_to_1_30_l},
                     {"podukl_len_from_1_60_to_1_30_r", record.podukl_len_from_1_60_to_1_30_r},
                     {"podukl_len_from_1_30_to_1_15_l", record.podukl_len_from_1_30_to_1_15_l},
                     {"podukl_len_from_1_30_to_1_15_r", record.podukl_len_from_1_30_to_1_15_r},
                     {"podukl_len_from_1_15_to_1_12_l", record.podukl_len_from_1_15_to_1_12_l},
                     {"podukl_len_from_1_15_to_1_12_r", record.podukl_len_from_1_15_to_1_12_r},
                     {"podukl_len_more_1_12_l", record.podukl_len_more_1_12_l},
                     {"podukl_len_more_1_12_r", record.podukl_len_more_1_12_r}});
}

// The row still belongs to the previous record when it comes in, so Assign has to precede the
// columns. A kilometre gets 14 sko and mo values; the pr and ngr pairs are written for pickets
// only.
void MakeKmRow(VDbRowWriter& row, std::int64_t trailId, const VStatData& record)
{
    row.Assign("msr_sssp_km");
    row.AddInt("msr_trail_id", trailId);
    row.AddInt("km", record.km);
    AddDoubles(row, {{"sko_pit_l", record.sko_pit_l},
                     {"sko_pit_r", record.sko_pit_r},
                     {"sko_lvl", record.sko_lvl},
                     {"sko_lvl_diff", record.sko_lvl_diff},
                     {"sko_width", record.sko_width},
                     {"sko_rich_l", record.sko_rich_l},
                     {"sko_rich_r", record.sko_rich_r},
                     {"mo_pit_l", record.mo_pit_l},
                     {"mo_pit_r", record.mo_pit_r},
                     {"mo_lvl", record.mo_lvl},
                     {"mo_lvl_diff", record.mo_lvl_diff},
                     {"mo_width", record.mo_width},
                     {"mo_rich_l", record.mo_rich_l},
                     {"mo_rich_r", record.mo_rich_r}});
    AddCounts(row, record);
}

// Same build order as MakeKmRow, with the picket number added to the key columns and 22 sko and mo
// values instead of 14.
void MakePicketRow(VDbRowWriter& row, std::int64_t trailId, const VStatData& record)
{
    row.Assign("msr_sssp_picket");
    row.AddInt("msr_trail_id", trailId);
    row.AddInt("km", record.km);
    row.AddInt("picket", record.picket);
    AddDoubles(
        row,
        {{"sko_pit_l", record.sko_pit_l},       {"sko_pit_r", record.sko_pit_r}, {"sko_lvl", record.sko_lvl},
         {"sko_lvl_diff", record.sko_lvl_diff}, {"sko_width", record.sko_width}, {"sko_rich_l", record.sko_rich_l},
         {"sko_rich_r", record.sko_rich_r},     {"sko_pr_l", record.sko_pr_l},   {"sko_pr_r", record.sko_pr_r},
         {"sko_ngr_l", record.sko_ngr_l},       {"sko_ngr_r", record.sko_ngr_r}, {"mo_pit_l", record.mo_pit_l},
         {"mo_pit_r", record.mo_pit_r},         {"mo_lvl", record.mo_lvl},       {"mo_lvl_diff", record.mo_lvl_diff},
         {"mo_width", record.mo_width},         {"mo_rich_l", record.mo_rich_l}, {"mo_rich_r", record.mo_rich_r},
         {"mo_pr_l", record.mo_pr_l},           {"mo_pr_r", record.mo_pr_r},     {"mo_ngr_l", record.mo_ngr_l},
         {"mo_ngr_r", record.mo_ngr_r}});
    AddCounts(row, record);
}
} // namespace

std::wstring WriteStatisticsRecordsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                              const VStatistics& statistics, std::int64_t trailId,
                                              VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблиц со статистической информацией", {"msr_sssp_km", "msr_sssp_picket"},
                        "stat_count", "stat_date");
            frame.SetMessage(L"Загрузка статистической информации");
            WriteLog(LogLevelDebug, L"Загрузка статистической информации");
            WriteLog(LogLevelDebug, L"Занесение статистической информации");
            // The range counts every record, also the kilometres skipped below. With 10
            // kilometres, 2 of them without computed points, and 100 pickets, the range is 110 but
            // only 108 steps are made; the SetPosition after the loops closes the gap.
            const std::uint64_t total = statistics.pickets.GetCount() + statistics.kms.GetCount();
            frame.SetRange(total);
            VDbRowWriter row;
            for (const VStatData& record : statistics.kms.records)
            {
                // Asked before the skip test, so a long run of skipped kilometres can still be
                // cancelled.
                if (frame.IsCancelled())
                    return OperationCanceledMarker;
                // Applies to kilometres only: a picket with no computed points still gets its row
                // in the second loop.
                if (record.calc_points == 0)
                    continue;
                MakeKmRow(row, trailId, record);
                frame.Insert(row);
                ProgressStep(progress, 0);
                ProgressUpdate(progress);
            }
            // A start value meaning that no kilometre has been announced yet, so the first picket
            // sets the message.
            std::int32_t km = -1;
            for (const VStatData& record : statistics.pickets.records)
            {
                // The message changes only when the kilometre does: pickets of kilometres 5, 5, 6
                // set it twice. This relies on the pickets being grouped by kilometre; without a
                // progress object the text is not built at all.
                if (progress != nullptr && record.km != km)
                {
                    km = record.km;
                    frame.SetMessage(L"Загрузка статистической информации :: " + std::to_wstring(km) + L" км");
                }
                if (frame.IsCancelled())
                    return OperationCanceledMarker;
                MakePicketRow(row, trailId, record);
                frame.Insert(row);
                ProgressStep(progress, 0);
            }
            // Brings the bar to its end whatever number of kilometres was skipped.
            frame.SetPosition(total);
            frame.SetCounter("stat_count", "stat_date", "msr_sssp_km");
            return L"";
        });
}
