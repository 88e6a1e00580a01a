/*
 * Builds reference markers from two sources, the passport records in memory and the marker table
 * of the database. Each function fills a VWayMarker, passes it to AddUnique, which may drop it,
 * and closes the list with Finish. Neither clears the list first, so markers already in it take
 * part in the search for repeats and win over new ones.
 */
#include "calclib/aprinfo/VWayMarkerCollectors.h"

#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/VIBTransaction.h"

#include <cstdlib>

namespace
{
// Passport angles and positions are in degrees, while markers and the id functions work in
// radians.
constexpr double RadiansPerDegree = 0.017453292519943295;

// Leaves the index at -1 and the position at 0; GNSS marks get their position afterwards.
VWayMarker PassportMarker(std::int32_t type, double abscoord, std::int64_t id, const VDateTime& now)
{
    VWayMarker marker;
    marker.type = type;
    marker.abscoord = abscoord;
    marker.id = id;
    marker.timestamp = now;
    marker.source = L"паспорт";
    return marker;
}

// A tag text such as "1A2B" read as a hexadecimal number; what is not a number reads as 0.
std::int64_t HexTagId(const std::wstring& text)
{
    // "1A2B" gives 6699. Reading stops at the first character that is not a hexadecimal digit, and
    // a number too big for 64 bits becomes the largest unsigned value, which is -1 after the cast.
    return static_cast<std::int64_t>(std::wcstoull(text.c_str(), nullptr, 16));
}

// The stored identifier is text in the table; a value that is not a number reads as 0.
std::int64_t StoredId(const VIBField& field)
{
    if (field.IsNull())
        return 0;
    // The conversion would stop at a digit grouping mark; the classic locale has none.
    return std::wcstoll(field.GetText(std::locale::classic()).c_str(), nullptr, 10);
}

double DoubleOrZero(const VIBField& field)
{
    return field.IsNull() ? 0.0 : field.GetDouble();
}
} // namespace

bool CollectPassportMarkers(VWayMarkerList& list, const VAprinfo& aprinfo)
{
    // Taken once, so all markers of one collection carry the same time.
    const VDateTime now = VDateTime::Now();
    for (const VAprinfoKmRecord& km : aprinfo.kmList.GetRecords())
        list.AddUnique(PassportMarker(1, km.base, km.km, now));
    for (const VAprinfoPlanCurve& curve : aprinfo.crvPassport.curvePlanList.GetRecords())
    {
        if (!curve.isThere)
            continue;
        // Both ends share this id and differ by type and coordinate. An angle of 30 degrees gives
        // 5236.
        const std::int64_t id = AngleToMarkerId(curve.GetAngle() * RadiansPerDegree);
        list.AddUnique(PassportMarker(2, curve.base, id, now));
        list.AddUnique(PassportMarker(3, curve.end, id, now));
    }
    for (const VAprinfoRFID& tag : aprinfo.rfidList.GetRecords())
        list.AddUnique(PassportMarker(5, tag.coord, HexTagId(tag.name), now));
    for (const VAprinfoGNSSLabel& mark : aprinfo.gnssList.GetRecords())
    {
        VWayMarker marker = PassportMarker(8, mark.coord, 0, now);
        marker.latitude = mark.latitude * RadiansPerDegree;
        marker.longitude = mark.longitude * RadiansPerDegree;
        // Computed from the radians set above, and before AddUnique, which compares ids.
        marker.id = GnssMarkerId(marker.latitude, marker.longitude);
        list.AddUnique(marker);
    }
    list.Finish();
    return true;
}

bool LoadWayMarkersFromDatabase(VWayMarkerList& list, VIBDatabase& database, const std::wstring& dirCode,
                                const std::wstring& wayCode)
{
    // The column order is tied to the field numbers 0 to 5 read below, and the two parameters are
    // bound as direction, then way. The newest ride must come first because AddUnique keeps the
    // first marker of an object; Finish then sorts by coordinate.
    static const char* const query =
        "select m.abscoord, m.ident_object, t.id, m.latitude, m.longitude, r.date_trail "
        "from msr_way_marker m "
        "inner join enu_marker_type t on t.id = m.enu_marker_type_id "
        "inner join msr_trail r on r.id = m.msr_trail_id "
        "inner join adm_way w on w.id = r.adm_way_id "
        "inner join adm_direction d on d.id = w.adm_direction_id "
        "where r.reference_file = 1 and d.code = ? and w.code = ? "
        "order by r.date_trail desc, m.abscoord";
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, query, {MakeTextParam(dirCode), MakeTextParam(wayCode)}, rows);
    // The rows are evaluated after the commit, so the transaction does not stay open during the
    // comparisons.
    guard.Commit();
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VWayMarker marker;
        marker.abscoord = DoubleOrZero(rows.GetField(row, 0));
        marker.id = StoredId(rows.GetField(row, 1));
        // Needs no null test: the inner join matches on this column, so it has a value in every
        // row.
        marker.type = static_cast<std::int32_t>(rows.GetField(row, 2).GetInt());
        marker.latitude = DoubleOrZero(rows.GetField(row, 3));
        marker.longitude = DoubleOrZero(rows.GetField(row, 4));
        const VIBField& date = rows.GetField(row, 5);
        marker.timestamp = date.IsNull() ? VDateTime() : VDateTime::FromTm(date.ToDateTime());
        marker.source = L"факт";
        list.AddUnique(marker);
    }
    list.Finish();
    return true;
}
