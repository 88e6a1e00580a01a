/*
 * Lists the kilometre posts of one ride through a single joined query. The constructor builds the
 * trail text once, and each Load puts it into the statement and runs it again.
 */
#include "grlib/providers/VStationWayKmData.h"

#include "grlib/providers/NamedQueries.h"

namespace
{
// The getters rely on the column positions: 0 coordinate, 4 name, 5 type number, 6 side.
const wchar_t* const KilometrePosts =
    L"SELECT b.ABSCOORD, b.height, 0, 0, d.NAME, e.number, c.ENU_SIDE_ID FROM STW_OPMARK_TO_POINT a inner join "
    L"STW_OPMARK b on b.ID=a.STW_OPMARK_ID inner join STW_POINT_TO_OBJECT c on c.ID=a.STW_POINT_TO_OBJECT_ID inner "
    L"join STW_OBJECT d on d.ID=c.STW_OBJECT_ID inner join ENU_POINT_OBJECT_TYPE e on "
    L"e.ID=c.ENU_POINT_OBJECT_TYPE_ID where b.STW_TRAIL_ID=(%TRAIL_ID%) and e.number=101 order by b.abscoord";
}

VStationWayKmData::VStationWayKmData(boost::shared_ptr<VIBDatabase> database,
                                     std::shared_ptr<VIBTransaction> transaction, std::shared_ptr<VDataSet> dataSet)
    : VRideRowsData(std::move(database), std::move(transaction), std::move(dataSet), true),
      trail(TrailIdSelect(true, RideName()))
{
    Load();
}

void VStationWayKmData::Load()
{
    Query(ReplacePlaceholder(KilometrePosts, L"TRAIL_ID", trail));
}
