#include "calclib/dbwriter/SlopeChangesWriter.h"

#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/VUklonList.h"
#include "calclib/situation/VSidewayList.h"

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
            ride->Load(PRM_SIDEWAYS);
            if (ride->GetAprinfo().speedList.IsDefault())
                GetProgramLog().Write(VLogRecord(L"Скорость по приказу отсутствует; расчет изменений уклона будет "
                                                 L"произведен под скорость по умолчанию",
                                                 LogLevelWarn));
            frame.SetPosition(0);
            frame.SetMessage(L"Поиск максимальных изменений уклона");
            VUklonList changes;
            if (changes.Load(*ride))
            {
                const std::uint64_t count = changes.GetCount();
                frame.SetRange(count);
                const bool filter = ride->IsLoaded(PRM_ABS_COORD) && ride->IsLoaded(PRM_SIDEWAYS);
                const VAbsCoordData& coord = ride->GetAbsCoord();
                const VSidewayList& sideways = ride->GetSidewayList();
                VDbRowWriter row;
                for (std::uint64_t i = 0; i < count; ++i)
                {
                    if (progress != nullptr && i % 100 == 0)
                    {
                        frame.SetMessage(L"Загрузка макимальных изменений уклона :: запись " + std::to_wstring(i) +
                                         L" из " + std::to_wstring(count));
                        frame.SetPosition(i);
                        if (frame.IsCancelled())
                            return OperationCanceledMarker;
                    }
                    const VUklon& change = changes.GetItem(i);
                    if (filter && coord.GetCount() > 0 &&
                        sideways.IsOnSideway(coord.FindIndex(change.abscoord, VClamp::On)))
                        continue;
                    row.Assign("msr_uklon");
                    row.AddInt("msr_trail_id", trailId);
                    row.AddDouble("abscoord", change.abscoord, 6);
                    row.AddInt("name_len", change.name_len);
                    row.AddDouble("len", change.len, 6);
                    row.AddDouble("val", change.val, 6);
                    row.AddInt("porog", change.porog);
                    frame.Insert(row);
                }
                frame.SetPosition(count);
            }
            frame.SetCounter("uklon_count", "uklon_date", "msr_uklon");
            return L"";
        });
}
