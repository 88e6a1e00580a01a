/*
 * Replaces the rows of msr_exit_side_railway for one trail with the exits found in the ride's
 * sideway list. The old rows are cleared first, then the coordinate, the sideways and the GPS
 * channels are loaded, and one row is inserted for each exit whose two ends lie inside the ride.
 * Start and end are frame indexes, turned into coordinates and GPS positions by reading the
 * channels at those indexes. Entries of another kind only move the progress.
 */
#include "calclib/dbwriter/SideTrackExitsWriter.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/GapsWriter.h"
#include "calclib/situation/VSidewayList.h"

#include <algorithm>

std::wstring WriteSideTrackExitsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                           std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                           VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы съездов на боковые пути", {"msr_exit_side_railway"}, "", "");
            frame.SetMessage(L"Загрузка съездов на боковые пути");
            ride->Load(PRM_ABS_COORD);
            const VSidewayList& sideways = LoadRideSideways(*ride);
            // Ties a GPS channel to its pair of columns, so that the loading loop and the row loop
            // work from the same table.
            struct VGpsColumns
            {
                std::int32_t code;
                const char* start;
                const char* end;
            };
            const VGpsColumns gps[] = {{PRM_GPS_LATITUDE, "latitude_start", "latitude_end"},
                                       {PRM_GPS_LONGITUDE, "longitude_start", "longitude_end"},
                                       {PRM_GPS_ALTITUDE, "altitude_start", "altitude_end"}};
            for (const VGpsColumns& columns : gps)
                ride->Load(columns.code);

            frame.SetRange(sideways.GetCount());
            frame.SetMessage(L"Занесение съездов на боковые пути");
            const VAbsCoordData& coord = ride->GetAbsCoord();
            VDbRowWriter row;
            for (const VSideway& entry : sideways.GetEntries())
            {
                // The step runs for every ride: an entry outside the ride's frames is left out, not fatal.
                if (entry.kind == SIDEWAY_EXIT && (entry.start >= coord.GetCount() || entry.end >= coord.GetCount()))
                    WriteLog(LogLevelWarn, L"Съезд на боковой путь пропущен: индекс (" +
                                               std::to_wstring(std::max(entry.start, entry.end)) +
                                               L") за пределами границ файла");
                else if (entry.kind == SIDEWAY_EXIT)
                {
                    // Both indexes are below the coordinate count here. With 1000 frames an exit
                    // 990..999 is written, while 990..1000 was skipped above.
                    row.Assign("msr_exit_side_railway");
                    row.AddInt("msr_trail_id", trailId);
                    row.AddDouble("start_abs", coord.GetItem(entry.start), 6);
                    row.AddDouble("end_abs", coord.GetItem(entry.end), 6);
                    row.AddProgramVersionAndDate("prog_version");
                    for (const VGpsColumns& columns : gps)
                    {
                        // GPS is optional: a channel that is not loaded leaves its two columns out
                        // of the row, and the exit is still stored.
                        if (!ride->IsLoaded(columns.code))
                            continue;
                        const VDoubleParameter& values = ride->GetDoubleParameter(columns.code);
                        // Each end is checked on its own, because the test above covers only the
                        // coordinate's length. With 950 latitude values an exit 940..960 gets
                        // latitude_start but no latitude_end.
                        if (entry.start < values.GetCount())
                            row.AddDoubleOrNull(columns.start, values.GetItem(entry.start), 6);
                        if (entry.end < values.GetCount())
                            row.AddDoubleOrNull(columns.end, values.GetItem(entry.end), 6);
                    }
                    frame.Insert(row);
                }
                // Skipped entries are stepped too, since the range was set from the whole list.
                ProgressStep(progress, 0);
            }
            return L"";
        });
}
