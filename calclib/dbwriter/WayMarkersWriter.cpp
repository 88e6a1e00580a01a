/*
 * Replaces the ride's rows of msr_way_marker with its markers of the enabled types. The old rows
 * go first, then the markers are loaded and inserted one by one, and at the end the server counts
 * them for msr_trail. A failed statement leaves the body as an exception, and RunTableWriter turns
 * it into the result.
 */
#include "calclib/dbwriter/WayMarkersWriter.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

std::wstring WriteWayMarkersToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                       std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                       VProgressInterface* progress)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы маркеров", {"msr_way_marker"}, "marker_count", "marker_date");
            frame.SetMessage(L"Загрузка маркеров");
            // The table is already cleared here, so a ride without markers ends with no rows, a
            // counter of 0 and an empty result.
            if (!ride->Load(PRM_WAY_MARKERS))
                return LoadFailureResult(ride->GetLastError());
            frame.SetMessage(L"Импорт маркеров");
            const auto& markers = ride->GetWayMarkerList().GetMarkers();
            frame.SetRange(markers.size());
            VDbRowWriter row;
            for (std::size_t i = 0; i < markers.size(); ++i)
            {
                frame.SetPosition(i);
                const VWayMarker& marker = markers[i];
                if (!IsWayMarkerTypeEnabled(marker.type))
                    continue;
                // Assign empties the reused row. Without it the adds would be ignored as
                // duplicates, and each insert would repeat the first marker.
                row.Assign("msr_way_marker");
                row.AddInt("msr_trail_id", trailId);
                // A code that enu_marker_type does not hold makes the sub-select NULL.
                row.AddBoundExpression("enu_marker_type_id", "select id from enu_marker_type where s_name=?",
                                       {Cp1251ToWString(marker.GetTypeCode())});
                // abscoord must be finite, or AddDouble throws; latitude and longitude may be
                // missing.
                row.AddDouble("abscoord", marker.abscoord, 6);
                row.AddDoubleOrNull("latitude", marker.latitude, 6);
                row.AddDoubleOrNull("longitude", marker.longitude, 6);
                row.AddInt("ident_object", marker.id);
                frame.Insert(row);
            }
            frame.SetCounter("marker_count", "marker_date", "msr_way_marker");
            return L"";
        });
}
