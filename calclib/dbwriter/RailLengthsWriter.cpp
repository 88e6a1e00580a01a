/*
 * Replaces the ride's rows in msr_cutting with one row per usable rail of both threads. The writer
 * clears the table, loads the rail lists with the series around them, and walks the left list and
 * then the right one. Each rail passes a filter before its row is built and inserted through the
 * shared frame. The closing step refreshes cutting_count and cutting_date.
 */
#include "calclib/dbwriter/RailLengthsWriter.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"
#include "calclib/joints/VRails.h"
#include "calclib/situation/VSidewayList.h"

#include <cmath>

namespace
{
// The metre of a way coordinate without its fraction.
std::int64_t WholeMetres(float m)
{
    // Cuts towards zero and does not round, so 37.9 gives 37.
    return static_cast<std::int64_t>(std::trunc(m));
}

// The rail agrees with its joints and no part of it lies on a side track.
bool IsWritable(const VRailRecord& rail, const VSidewayList& sideways)
{
    if (!rail.IsStandardLength())
        return false;
    // A negative index cannot be used as a position. It has to be refused before the casts below,
    // which would turn -1 into a huge unsigned number.
    const std::int64_t from = rail.GetStartJoint().gap.index;
    const std::int64_t to = rail.GetEndJoint().gap.index;
    if (from < 0 || to < 0)
        return false;
    // The joints may come in either order, so the range is sorted first: indices 120 and 80 are
    // checked as 80 to 120.
    return !sideways.HasSidewayIn(static_cast<std::uint64_t>(std::min(from, to)),
                                  static_cast<std::uint64_t>(std::max(from, to)));
}

// Columns with s_ and bgap_id describe the start joint, those with e_ and egap_id the end joint.
// The row is assigned anew, so nothing of the rail before stays in it.
void MakeRailRow(VDbRowWriter& row, std::int64_t trailId, const VRailRecord& rail, const VSideIds& sides, bool left)
{
    const VJointSide& start = rail.GetStartJoint();
    const VJointSide& end = rail.GetEndJoint();
    row.Assign("msr_cutting");
    row.AddInt("msr_trail_id", trailId);
    sides.Add(row, left);
    row.AddInt("start_km", rail.GetStartCoord().km);
    row.AddInt("start_m", WholeMetres(rail.GetStartCoord().m));
    row.AddInt("end_km", rail.GetEndCoord().km);
    row.AddInt("end_m", WholeMetres(rail.GetEndCoord().m));
    row.AddDouble("len", rail.GetScaledValue(), 6);
    // Without a temperature mark the column is not added, so an unknown temperature is not stored
    // as a number.
    if (HasMarkTemperature(start))
        row.AddDouble("s_temp", GetMarkTemperature(start), 6);
    if (HasMarkTemperature(end))
        row.AddDouble("e_temp", GetMarkTemperature(end), 6);
    row.AddDouble("s_zaz", start.GetRoundedGap(), 6);
    row.AddDouble("e_zaz", end.GetRoundedGap(), 6);
    row.AddDouble("s_insulate", start.jointKind == 1 ? 1.0 : 0.0, 6);
    row.AddDouble("e_insulate", end.jointKind == 1 ? 1.0 : 0.0, 6);
    // A joint is numbered by the odometer count of its frame.
    row.AddInt("bgap_id", start.dpp);
    row.AddInt("egap_id", end.dpp);
}
} // namespace

std::wstring WriteRailLengthsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                        VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы длин рельсов", {"msr_cutting"}, "cutting_count", "cutting_date");
            frame.SetMessage(L"Загрузка длин рельсов");
            // A series that does not load is logged and the loop goes on, so one thread can still
            // be written without the other.
            for (const std::int32_t code : {PRM_RAIL_LEN_LEFT, PRM_RAIL_LEN_RIGHT, PRM_TEMP_LEFT, PRM_TEMP_RIGHT,
                                            PRM_RAILS_LEFT, PRM_RAILS_RIGHT})
                if (!ride->Load(code))
                    WriteLog(LogLevelWarn, ride->GetLastError());
            ride->Load(PRM_ABS_COORD);
            ride->Load(PRM_SIDEWAYS);

            const VRailList& left = ride->GetRailList(PRM_RAILS_LEFT);
            const VRailList& right = ride->GetRailList(PRM_RAILS_RIGHT);
            ProgressSetRange(progress, 0, static_cast<unsigned>(left.GetCount() + right.GetCount()));
            WriteLog(LogLevelDebug, L"Записей длин рельс: " + std::to_wstring(left.GetCount()) + L" левых, " +
                                        std::to_wstring(right.GetCount()) + L" правых");
            const VSidewayList& sideways = ride->GetSidewayList();
            const VSideIds sides(frame);
            VDbRowWriter row;
            // Runs on across both lists and counts the rails left out too, to match the range set
            // above. With 300 left and 310 right rails the last position is 609.
            std::size_t shown = 0;
            // The lists are paired by address with their side, so one loop serves both threads
            // without copying the records.
            for (const auto& [list, isLeft] : {std::pair{&left, true}, std::pair{&right, false}})
            {
                for (const VRailRecord& rail : list->records)
                {
                    ProgressSetPosition(progress, 0, static_cast<unsigned>(shown++));
                    if (!IsWritable(rail, sideways))
                        continue;
                    MakeRailRow(row, trailId, rail, sides, isLeft);
                    frame.Insert(row);
                }
            }
            frame.SetCounter("cutting_count", "cutting_date", "msr_cutting");
            return L"";
        });
}
