/*
 * Finds the largest slope changes of a ride and stores them in msr_uklon in place of the trail's
 * earlier rows. The writer clears the table, loads what the search and the side track filter need,
 * and lets the list compute itself from the ride. The finished list then goes to the row inserter,
 * which sets the counters after the last row.
 */
#include "calclib/dbwriter/SlopeChangesWriter.h"

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VUklonList.h"
#include "calclib/dbwriter/RecordWriterHelpers.h"

std::wstring InsertSlopeChangeRows(VTableWriterFrame& frame, VDataSet& ride, const VUklonList& changes)
{
    const std::uint64_t count = changes.GetCount();
    frame.SetRange(count);
    VDbRowWriter row;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        // A cancel leaves before the counters are set; the caller gets the marker as the result.
        if (ShowRecordAndCheckCancel(frame, L"Загрузка макимальных изменений уклона :: запись ", i, i, count))
            return OperationCanceledMarker;
        const VUklon& change = changes.GetItem(i);
        // The table can hold fewer rows than the list: of 10 changes with 2 on exits, 8 are
        // inserted, while the progress range stays 10.
        if (IsOnSideTrackExit(ride, change.abscoord))
            continue;
        row.Assign("msr_uklon");
        row.AddInt("msr_trail_id", frame.GetTrailId());
        row.AddDouble("abscoord", change.abscoord, 6);
        row.AddInt("name_len", change.name_len);
        row.AddDouble("len", change.len, 6);
        row.AddDouble("val", change.val, 6);
        row.AddInt("porog", change.porog);
        frame.Insert(row);
    }
    // The loop last reports count - 1, so the bar is brought to its end here.
    frame.SetPosition(count);
    frame.SetCounter("uklon_count", "uklon_date", "msr_uklon");
    return L"";
}

std::wstring WriteSlopeChangesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                         std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                         VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы макс. изменений уклона", {"msr_uklon"}, "uklon_count", "uklon_date");
            ride->Load(PRM_ABS_COORD);
            // Needed by IsOnSideTrackExit, which finds no exits without the sideway list and would
            // let every change through.
            ride->Load(PRM_SIDEWAYS);
            WarnOfDefaultSpeeds(*ride, L"изменений уклона");
            frame.SetMessage(L"Поиск максимальных изменений уклона");
            frame.SetPosition(0);
            // Without ABS_COORD or GRADIENT the list stays empty: the counters are still set.
            VUklonList changes;
            changes.Load(*ride);
            return InsertSlopeChangeRows(frame, *ride, changes);
        });
}
