/*
 * Replaces a ride's rows in the three rail profile tables and then updates the ride's counter.
 * WriteRailProfileToDatabase has the data set compute the areas and cant oversteps when the four
 * cant and inclination blocks are there, and hands the lists to WriteRailProfileRecords. That
 * function clears the tables first, computes the picket statistics, and inserts oversteps, areas
 * and pickets in this order under one running progress position. The counter comes last, after the
 * rows it covers. Oversteps on a side track and areas that fail the checks get no row.
 */
#include "calclib/dbwriter/RailProfileWriter.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VPPRStatistics.h"
#include "calclib/dbwriter/GapsWriter.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// A block of the area passes with a share of at most 50 percent.
bool SharesPass(const VPrNgrAreaDescr& area)
{
    // All four blocks have to pass: shares of 10, 50, 50 and 51 refuse the area at the last block,
    // while 50 in all four is accepted. The loop walks pointers, so no block is copied.
    for (const VPrNgrStatistics* block : {&area.pod_left, &area.pod_right, &area.nak_left, &area.nak_right})
        if (block->corrupt_percent > 50)
            return false;
    return true;
}

// The column name is put together from prefix, statistic and suffix: "pr" with "_l" gives
// pr_avg_l, pr_min_l and so on. Prefix and suffix must therefore match the column names of
// msr_sections_canting exactly.
void AddBlock(VDbRowWriter& row, const std::string& prefix, const std::string& suffix, const VPrNgrStatistics& block)
{
    row.AddDouble(prefix + "_avg" + suffix, block.mean, 6);
    row.AddDouble(prefix + "_min" + suffix, block.min, 6);
    row.AddDouble(prefix + "_max" + suffix, block.max, 6);
    row.AddDouble(prefix + "_less_1div60" + suffix, block.len_under_1_61, 6);
    row.AddDouble(prefix + "_more_1div12" + suffix, block.len_over_1_11, 6);
}

// Builds names as AddBlock does, but for msr_ppr_stat_picket: "ngr" with "_r" gives ngr_min_r,
// ngr_max_r, ngr_mo_r and ngr_sko_r.
void AddSpread(VDbRowWriter& row, const std::string& prefix, const std::string& suffix, const VPprSpread& spread)
{
    row.AddDouble(prefix + "_min" + suffix, spread.min, 6);
    row.AddDouble(prefix + "_max" + suffix, spread.max, 6);
    row.AddDouble(prefix + "_mo" + suffix, spread.mean, 6);
    row.AddDouble(prefix + "_sko" + suffix, spread.sko, 6);
}

// The suffix may be empty for a value that belongs to no single rail: "width" with "" gives
// width_avg and width_max.
void AddMeanMax(VDbRowWriter& row, const std::string& prefix, const std::string& suffix, const VPprMeanMax& value)
{
    row.AddDouble(prefix + "_avg" + suffix, value.mean, 6);
    row.AddDouble(prefix + "_max" + suffix, value.max, 6);
}
} // namespace

std::wstring WriteRailProfileRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                     VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                     const std::vector<VPrNgrAreaDescr>& areas,
                                     const std::vector<VBasicOverstepPtr>& cantLeft,
                                     const std::vector<VBasicOverstepPtr>& cantRight)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            // The old rows go before anything is loaded, so a ride that yields no new records ends
            // with empty tables. The two empty strings are the counter and date columns; the
            // counter is left to the end of the writing.
            frame.Clear(L"Очистка таблиц оценки ППР",
                        {"msr_sections_canting", "msr_ovr_canting", "msr_ppr_stat_picket"}, "", "");
            // The result of this load is not tested here. The check of IsLoaded below takes care
            // of it: without coordinates the side-track filter is off and the oversteps are
            // written unfiltered.
            if (!ride.IsLoaded(PRM_ABS_COORD))
                ride.Load(PRM_ABS_COORD);
            const VSidewayList& sideways = LoadRideSideways(ride);
            // Has to be evaluated after both loads above, since it records what they achieved.
            const bool checkSideways = ride.IsLoaded(PRM_ABS_COORD) && ride.IsLoaded(PRM_SIDEWAYS);

            frame.SetMessage(L"Загрузка попикетных величин измерений ППР");
            std::vector<VPPRStatPk> pickets;
            // A failure here does not end the step. It is logged, and the oversteps and areas are
            // still written, together with whatever pickets the call left in the vector.
            const std::wstring pprError = GetPPRStatPickets(ride, sideways, pickets);
            if (!pprError.empty())
                WriteLog(LogLevelError, L"Ошибка при загрузке ППР: " + pprError);

            frame.SetMessage(L"Импорт отступлений подуклонки");
            // The range is taken from the full lists, before the filters below. A skipped record
            // does not advance the position, so with 100 records and 10 of them skipped the
            // position ends at 90.
            frame.SetRange(areas.size() + cantLeft.size() + cantRight.size() + pickets.size());
            std::uint64_t position = 0;
            // Queries the side ids once, ahead of the loops. A failed query leaves this lambda as
            // a VTableWriterFailure.
            const VSideIds sides(frame);
            VDbRowWriter row;
            const VAbsCoordData& coord = ride.GetAbsCoord();
            // The pairs hold pointers, so the overstep lists are not copied. The flag next to each
            // list selects the side id of its rows.
            for (const auto& [list, left] : {std::pair{&cantLeft, true}, std::pair{&cantRight, false}})
                for (const VBasicOverstepPtr& overstep : *list)
                {
                    const VBasicOverstep& o = *overstep;
                    // The count is tested before it is used, because with no points count minus
                    // one is no valid index. The minimum keeps the index on the last point: with
                    // 1000 points an index of 1000 becomes 999.
                    if (checkSideways && coord.GetCount() != 0 &&
                        sideways.IsOnSideway(std::min(coord.FindIndex(o.GetCoord(), VClamp::On), coord.GetCount() - 1)))
                        continue;
                    row.Assign("msr_ovr_canting");
                    row.AddInt("msr_trail_id", trailId);
                    sides.Add(row, left);
                    row.AddDouble("start_abs", o.GetStart(), 6);
                    row.AddDouble("end_abs", o.GetEnd(), 6);
                    row.AddDouble("abscoord", o.GetCoord(), 6);
                    row.AddDouble("val_avg", o.GetAverageValue(), 6);
                    row.AddDouble("val_max", left ? o.GetMaxValue() : o.GetValue(), 6);
                    row.AddDouble("val_min", o.GetMinValue(), 6);
                    row.AddWideString("comment", o.GetCommentText());
                    frame.Insert(row);
                    frame.SetPosition(++position);
                }

            frame.SetMessage(L"Импорт оценки ПР/НПК");
            for (const VPrNgrAreaDescr& area : areas)
            {
                // The type names serve here as a test that both types are known; the row itself
                // stores their ids. An area lacking either name is passed over like one whose
                // shares are too high.
                if (area.rails_type_name.empty() || area.brace_type_name.empty() || !SharesPass(area))
                    continue;
                row.Assign("msr_sections_canting");
                row.AddInt("msr_trail_id", trailId);
                row.AddInt("enu_rails_type_id", area.rails_type);
                row.AddInt("enu_brace_type_id", area.brace_type);
                row.AddInt("speed_max", area.max_speed);
                row.AddInt("start_km", area.start_way.km);
                row.AddDouble("start_m", area.start_way.m, 6);
                row.AddInt("end_km", area.end_way.km);
                row.AddDouble("end_m", area.end_way.m, 6);
                // The pod blocks go to the "pr" columns and the nak blocks to the "ngr" columns;
                // the picket rows below use the same assignment.
                AddBlock(row, "pr", "_l", area.pod_left);
                AddBlock(row, "pr", "_r", area.pod_right);
                AddBlock(row, "ngr", "_l", area.nak_left);
                AddBlock(row, "ngr", "_r", area.nak_right);
                frame.Insert(row);
                frame.SetPosition(++position);
            }

            frame.SetMessage(L"Импорт попикетной статистики измерений ППР");
            for (const VPPRStatPk& picket : pickets)
            {
                row.Assign("msr_ppr_stat_picket");
                row.AddInt("msr_trail_id", trailId);
                row.AddProgramVersionAndDate("prog_version");
                row.AddInt("km", picket.picket.km);
                row.AddInt("picket", picket.picket.pk);
                for (const auto& [name, value] :
                     {std::pair{"wear_vert", &picket.wear_vert_l}, std::pair{"wear_ext", &picket.wear_ext_l},
                      std::pair{"wear_int", &picket.wear_int_l}, std::pair{"wear_sum", &picket.wear_sum_l}})
                    AddMeanMax(row, name, "_l", *value);
                // The right rail repeats the column prefixes of the left one, and the suffix alone
                // keeps the columns apart: wear_vert_avg_l against wear_vert_avg_r.
                for (const auto& [name, value] :
                     {std::pair{"wear_vert", &picket.wear_vert_r}, std::pair{"wear_ext", &picket.wear_ext_r},
                      std::pair{"wear_int", &picket.wear_int_r}, std::pair{"wear_sum", &picket.wear_sum_r}})
                    AddMeanMax(row, name, "_r", *value);
                AddMeanMax(row, "width", "", picket.width);
                AddSpread(row, "pr", "_l", picket.pod_l);
                AddSpread(row, "pr", "_r", picket.pod_r);
                AddSpread(row, "ngr", "_l", picket.nak_l);
                AddSpread(row, "ngr", "_r", picket.nak_r);
                frame.Insert(row);
                frame.SetPosition(++position);
            }

            // Must stay behind the loops that insert into the two tables named here, as the
            // counter is meant to reflect their new rows.
            frame.SetCounterOfTables("pr_ngr_count", "pr_ngr_date", {"msr_ovr_canting", "msr_sections_canting"});
            return L"";
        });
}

std::wstring WriteRailProfileToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                        VProgressInterface* progress)
{
    // All four blocks are needed for the evaluation. If one is missing, the loading is skipped but
    // the writer below still runs, so the old rows are cleared and the picket statistics are
    // attempted.
    if (ride->HasBlock(PRM_PPR_POD_LEFT) && ride->HasBlock(PRM_PPR_POD_RIGHT) && ride->HasBlock(PRM_PPR_NAK_LEFT) &&
        ride->HasBlock(PRM_PPR_NAK_RIGHT))
    {
        ProgressSetMessage(progress, 0, L"Загрузка оценки ПР/НПК");
        // The data set gives the areas and the cant oversteps only once it computes their codes.
        for (const std::int32_t code : {PRM_PR_NGR_AREAS, PRM_CANTING_LEFT_OVERSTEPS, PRM_CANTING_RIGHT_OVERSTEPS})
            if (!ride->Load(code))
            {
                // The first code that fails ends the step before the writer is called, so the rows
                // of an earlier writing stay in the tables.
                WriteLog(LogLevelError, ride->GetLastError());
                return ride->GetLastError();
            }
    }
    // Without the four blocks the lists are what the data set holds: empty unless an earlier step computed them.
    VDataSetOversteps& oversteps = ride->GetOversteps();
    // The two vectors are temporaries that live until the call returns, which is long enough for a
    // writer that takes them by reference.
    return WriteRailProfileRecords(database, transaction, *ride, trailId, progress, ride->GetPrNgrAreas().GetRecords(),
                                   OverstepVector(oversteps.Get(PRM_CANTING_LEFT_OVERSTEPS)),
                                   OverstepVector(oversteps.Get(PRM_CANTING_RIGHT_OVERSTEPS)));
}
