/*
 * Refills msr_uskor for one ride inside a RunTableWriter call. The old rows are cleared first,
 * then the signals are loaded, the maxima are computed from them by a VUskorList, and one row is
 * inserted for each maximum that does not lie on a side track. Since clearing comes before
 * loading, a ride without the needed signals ends with an empty table and an empty result text.
 */
#include "calclib/dbwriter/BodyAccelerationsWriter.h"

#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/VBodyAcceleration.h"
#include "calclib/situation/VSidewayList.h"

std::wstring WriteBodyAccelerationsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                              std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                              VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы макс. ускорений", {"msr_uskor"}, "", "");
            // A missing ordered speed is only logged; the writing goes on.
            if (ride->GetAprinfo().speedList.IsDefault())
                GetProgramLog().Write(VLogRecord(L"Скорость по приказу отсутствует; расчет ускорений будет "
                                                 L"произведен под скорость по умолчанию",
                                                 LogLevelWarn));
            frame.SetMessage(L"Загрузка максимальных ускорений кузова");
            // These two loads may fail: they serve the side-track filter, which is switched off
            // below without them.
            ride->Load(PRM_ABS_COORD);
            ride->Load(PRM_SIDEWAYS);
            // The three signals the maxima are made of are required, and the first that does not
            // load ends the writing.
            for (const std::int32_t code :
                 {std::int32_t{PRM_USK_VERT}, std::int32_t{PRM_USK_HOR}, std::int32_t{PRM_SPEED}})
                if (!ride->Load(code))
                    return L"";
            VUskorList maxima;
            if (!maxima.Load(ride->GetAbsCoord(), ride->GetParameter(PRM_USK_VERT), ride->GetParameter(PRM_USK_HOR),
                             ride->GetParameter(PRM_SPEED), nullptr))
                return L"";
            const std::size_t count = maxima.GetCount();
            frame.SetRange(count);
            const bool filter = ride->IsLoaded(PRM_ABS_COORD) && ride->IsLoaded(PRM_SIDEWAYS);
            const VAbsCoordData& coord = ride->GetAbsCoord();
            const VSidewayList& sideways = ride->GetSidewayList();
            VDbRowWriter row;
            for (std::size_t i = 0; i < count; ++i)
            {
                // Cancelling is asked for at every hundredth maximum and not at all without a
                // progress object; 250 maxima give checks at 0, 100 and 200.
                if (progress != nullptr && i % 100 == 0)
                {
                    frame.SetMessage(L"Загрузка максимальных ускорений кузова :: запись " + std::to_wstring(i) +
                                     L" из " + std::to_wstring(count));
                    frame.SetPosition(i);
                    if (frame.IsCancelled())
                        return OperationCanceledMarker;
                }
                const VUskor& maximum = maxima.GetItem(i);
                // The side-track list works on frame indexes, so the coordinate is turned into one
                // first, which needs at least one coordinate.
                if (filter && coord.GetCount() > 0 &&
                    sideways.IsOnSideway(coord.FindIndex(maximum.max_coord, VClamp::On)))
                    continue;
                row.Assign("msr_uskor");
                row.AddInt("msr_trail_id", trailId);
                row.AddDouble("abscoord", maximum.max_coord, 6);
                row.AddDouble("val", maximum.max_value, 6);
                row.AddDouble("len", maximum.event_length, 6);
                row.AddInt("speed_fact", maximum.speed_at_max);
                row.AddInt("enu_uskor_type_id", maximum.is_horizontal ? 1 : 0);
                row.AddDouble("porog", maximum.threshold, 6);
                frame.Insert(row);
            }
            frame.SetPosition(count);
            return L"";
        });
}
