/*
 * Builds and runs the query for the objects bound to a ride's marks, and formats the rows as
 * labels, a visible range and an export. The trail text, the side list and the mode are fixed at
 * construction, so each Load runs the same statement. The getters find their values by column
 * position, so the select list and the getters must change together.
 */
#include "grlib/providers/VStationWayObjectData.h"

#include <cmath>
#include <cstdio>

#include "baselib/strlib/Strings.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/providers/NamedQueries.h"
#include "grlib/providers/ObjectExport.h"

namespace
{

// The ride's mark bound to a point of a function type: 1 and 2 are the way's two ends.
std::wstring EndMark(int functionType)
{
    // The sub-select is correlated through alias b, so it works only inside a statement that names
    // its STW_OPMARK row b. It yields null when the ride has no such mark.
    return L"(select first 1 m.ABSCOORD from STW_OPMARK m inner join STW_OPMARK_TO_POINT mp on mp.STW_OPMARK_ID=m.ID"
           L" inner join STW_FUNCTION_TO_POINT f on f.STW_POINT_TO_OBJECT_ID=mp.STW_POINT_TO_OBJECT_ID where"
           L" m.STW_TRAIL_ID=b.STW_TRAIL_ID and f.ENU_POINT_TYPE_ID=" +
           std::to_wstring(functionType) + L")";
}

std::wstring Statement(bool allObjects)
{
    // The two ends may lie in either order along the ride, hence minvalue and maxvalue: ends at
    // 900 and 200 keep the objects from 200 to 900. If one end is null, the range test passes for
    // every row.
    const std::wstring first = EndMark(1);
    const std::wstring second = EndMark(2);
    // Columns: 0 coordinate, 1 height, 2 length, 3 a constant 0, 4 label, 5 type number, 6 side, 7
    // picket, 8 metre. The left join on 1=1 keeps an object even when the picket procedure returns
    // no row for it.
    return std::wstring(L"select b.ABSCOORD, b.height, ") + (allObjects ? L"0" : L"coalesce(d.len,0)") +
           L", 0, iif(e.number in (33,34,35,36), e.stype, d.name), e.number, c.ENU_SIDE_ID, p.pk, p.m"
           L" from STW_OPMARK_TO_POINT a inner join STW_OPMARK b on b.ID=a.STW_OPMARK_ID inner join"
           L" STW_POINT_TO_OBJECT c on c.ID=a.STW_POINT_TO_OBJECT_ID inner join STW_OBJECT d on d.ID=c.STW_OBJECT_ID"
           L" inner join ENU_POINT_OBJECT_TYPE e on e.ID=c.ENU_POINT_OBJECT_TYPE_ID inner join stw_way w on"
           L" w.ID=c.STW_WAY_ID left join get_realpiket_piketazh(b.stw_trail_id, b.abscoord) p on 1=1"
           L" where b.STW_TRAIL_ID=(%TRAIL_ID%) and c.ENU_SIDE_ID in (%SIDE_ID%)" +
           (allObjects ? L""
                       : L" and e.number not in (100,101,102) and (" + first + L" is null or " + second +
                             L" is null or b.ABSCOORD between minvalue(" + first + L", " + second +
                             L") and maxvalue(" + first + L", " + second + L"))") +
           L" order by b.abscoord";
}

} // namespace

VStationWayObjectData::VStationWayObjectData(boost::shared_ptr<VIBDatabase> database,
                                             std::shared_ptr<VIBTransaction> transaction,
                                             std::shared_ptr<VDataSet> dataSet, bool allObjects,
                                             const std::wstring& sides)
    : VRideRowsData(std::move(database), std::move(transaction), std::move(dataSet), true),
      trail(TrailIdSelect(true, RideName())), allObjects(allObjects), sides(sides)
{
    // The members must be set before this call, since Load builds the statement from them.
    Load();
}

void VStationWayObjectData::Load()
{
    Query(ReplacePlaceholder(ReplacePlaceholder(Statement(allObjects), L"TRAIL_ID", trail), L"SIDE_ID", sides));
}

std::wstring VStationWayObjectData::GetLabel(std::uint64_t index) const
{
    const bool precise =
        VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"PRECISE_COORDINATES").ValueIs(L"Да");
    const double metre = Double(index, 8);
    char buffer[64];
    // The floor is needed because %0.0f rounds to nearest: picket 12 and metre 34.56 give ";12+34"
    // here, not ";12+35", and ";12+34.56" when precise.
    std::snprintf(buffer, sizeof buffer, precise ? ";%0.0f+%0.2f" : ";%0.0f+%0.0f", Double(index, 7),
                  precise ? metre : std::floor(metre));
    return Text(index, 4) + StringToWString(buffer);
}

std::wstring VStationWayObjectData::GetLabelX(std::uint64_t index) const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.0f", GetY(index));
    return StringToWString(buffer);
}

std::vector<std::uint64_t> VStationWayObjectData::GetVisibleRange(double left, double, double right, double) const
{
    auto inside = [&](double x) { return left <= x && x <= right; };
    // Testing the end as well keeps an object that begins before the window: one from 90 to 110
    // counts for a window from 100 to 200.
    return FirstAndLast([&](std::uint64_t i) { return inside(GetX(i)) || inside(GetX(i) + GetSizeX(i)); });
}

void VStationWayObjectData::SaveAsCSV(const std::wstring& file, const zel::interval<double>& range)
{
    SaveObjectsAsCsv(*this, dataSet->GetAprinfo(), file, range);
}
