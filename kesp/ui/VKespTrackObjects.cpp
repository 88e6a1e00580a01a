/*
 * Fills the object list from the track database, all queries running in one read-only transaction.
 * The ways come first, because the switch and station loaders look up the owner of each row among
 * the entries already in the list. An owner must match by way id and by coordinate: the way query
 * can give one way several entries with different ranges. Rows that find no owner are counted and
 * reported in one warning per loader, and the load goes on.
 */
#include "kesp/ui/VKespTrackObjects.h"

#include <chrono>
#include <cstdio>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/time/VDateTime.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"

bool DirWayEntry::Contains(const VWayCoord& position) const
{
    // A position at the joint of two ranges lies in both entries, so the loaders' first match in
    // list order decides which one owns it.
    return VWayCoord::IsNotBefore(position, way->wayRange.start) && VWayCoord::IsNotAfter(position, way->wayRange.end);
}

std::shared_ptr<VWayPoint> MakeWayPoint(std::int32_t kind, const VWayCoord& position)
{
    auto point = std::make_shared<VWayPoint>();
    point->kind = kind;
    point->position = position;
    return point;
}

namespace
{
using Clock = std::chrono::steady_clock;

// Seconds since the start, as the phase lines of the log give them: whole milliseconds, then seconds.
double SecondsSince(Clock::time_point start)
{
    // The integer division drops what is below a millisecond: 1234567890 ns gives 1234, then 1.234
    // s.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return static_cast<double>(nanoseconds / 1000000) / 1000;
}

// The day as zero-padded text, month 3 and day 7 ending in "-03-07", which the switch and station
// queries put between quotes as the bound of their validity periods.
std::string Today()
{
    const VDateTime now = VDateTime::Now();
    char text[32];
    std::snprintf(text, sizeof text, "%04i-%02i-%02i", now.year, now.month, now.day);
    return text;
}

// Reads two neighbouring columns, kilometre at the given index and metre right after it, so a
// query must select them side by side. LoadWays passes 4 for the start and 6 for the end.
VWayCoord Coord(const VIBDataHandlerParameter& rows, std::size_t row, std::size_t km)
{
    return VWayCoord(ReadInt(rows, row, km), static_cast<float>(ReadDouble(rows, row, km + 1)));
}

// Adds one entry per result row. The query's order becomes the list's order, which the owner
// searches of the other loaders follow.
void LoadWays(VIBDatabase& database, VIBTransaction& transaction, VTrackObjects& objects, bool buildRoutes,
              VProgressInterface& progress)
{
    VIBDataHandlerParameter rows;
    // The inner joins leave out a way without a coordinate row, so it never reaches the list and
    // its switches and stations are skipped later.
    database.ExecuteQuery(transaction,
                          "select distinct adm_way.id, adm_direction.code, adm_way.code, adm_direction.name, "
                          "gwp.start_km, gwp.start_m, gwp.end_km, gwp.end_m, adm_direction.enu_dir_type_id "
                          "from adm_way inner join adm_direction on adm_way.adm_direction_id = adm_direction.id "
                          "inner join GET_WAY_COORD_DP gwp on gwp.adm_way_id = adm_way.id "
                          "order by adm_direction.code, adm_way.code, gwp.start_km, gwp.start_m;",
                          rows);
    progress.SetMessage(0, L"Загрузка объектов: главные и станционные пути [" + std::to_wstring(rows.GetRowCount()) +
                               L"]");
    progress.SetPosition(0, 1);
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        DirWayEntry entry;
        entry.way = std::make_shared<VDirWay>();
        entry.way->wayId = rows.GetField(row, 0).GetInt();
        entry.way->directionCode = ReadText(rows, row, 1);
        entry.way->wayNumber = ReadText(rows, row, 2);
        entry.way->directionName = ReadText(rows, row, 3);
        entry.way->wayRange = VWaySection(Coord(rows, row, 4), Coord(rows, row, 6));
        // A null type and a number outside 0 to 2 both end as -1: 2 stays 2, 3 becomes -1.
        const std::int32_t type = rows.GetField(row, 8).IsNull() ? -1 : ReadInt(rows, row, 8);
        entry.way->directionType = type >= 0 && type <= 2 ? type : -1;
        // Without routes the three point pointers stay null and the points list stays empty. With
        // routes the named members and the list hold the same objects, so a coordinate typed into
        // the user point shows through both.
        if (buildRoutes)
        {
            entry.userPoint = MakeWayPoint(PointArbitrary, VWayCoord());
            entry.beginPoint = MakeWayPoint(PointWayStart, entry.way->wayRange.start);
            entry.endPoint = MakeWayPoint(PointWayEnd, entry.way->wayRange.end);
            entry.points = {entry.userPoint, entry.beginPoint, entry.endPoint};
        }
        objects.push_back(std::move(entry));
    }
}

void LoadSwitches(VIBDatabase& database, VIBTransaction& transaction, VTrackObjects& objects, const std::string& day,
                  VProgressInterface& progress)
{
    // Both period bounds are strict, so a period whose start or end date equals the day is not
    // selected. A switch without a matching type, side or direction row drops out in the joins and
    // is not counted as skipped.
    const std::string query =
        "select swp.adm_way_id, sw.km, sw.m, obj.stype, sw.num, side.s_name, dir.name2, sw.id from tpl_switch sw "
        "inner join enu_point_object_type obj on sw.enu_point_object_type_id=obj.id "
        "inner join enu_side side on sw.enu_side_id=side.id "
        "inner join enu_switch_dir dir on sw.enu_switch_dir_id=dir.id "
        "inner join tpl_switch_period swp on sw.tpl_switch_period_id=swp.id "
        "where swp.start_date < '" +
        day + "' and swp.end_date > '" + day + "' order by swp.adm_way_id, sw.km, sw.m;";
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, query.c_str(), rows);
    progress.SetMessage(0, L"Загрузка объектов: стрелки [" + std::to_wstring(rows.GetRowCount()) + L"]");
    progress.SetPosition(0, 3);
    std::size_t skipped = 0;
    // Points into the list itself. It stays valid across rows because this loop adds no entries,
    // only points inside them; adding an entry here could move them all.
    DirWayEntry* owner = nullptr;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const std::int64_t wayId = rows.GetField(row, 0).GetInt();
        const VWayCoord position = Coord(rows, row, 1);
        auto owns = [&](const DirWayEntry& entry) { return entry.way->wayId == wayId && entry.Contains(position); };
        // The rows come by way and coordinate: the way of the previous switch is the likely owner.
        if (owner == nullptr || !owns(*owner))
        {
            // Reset before the search, so that a switch without an owner is skipped and not hung
            // on the way of the previous one.
            owner = nullptr;
            for (DirWayEntry& entry : objects)
                if (owns(entry))
                {
                    owner = &entry;
                    break;
                }
        }
        if (owner == nullptr)
        {
            ++skipped;
            continue;
        }
        auto point = MakeWayPoint(PointSwitch, position);
        point->code = std::to_wstring(rows.GetField(row, 7).GetInt());
        // An empty number shows as "N/A"; number 12 gives "12 (side/direction)" with the two names
        // from the database.
        const std::wstring number = ReadText(rows, row, 4);
        point->description = (number.empty() ? std::wstring(L"N/A") : number) + L" (" + ReadText(rows, row, 5) + L"/" +
                             ReadText(rows, row, 6) + L")";
        // One object goes into both lists. As the switches are loaded before the stations, they
        // stand ahead of the station points in the common list.
        owner->switches.push_back(point);
        owner->points.push_back(point);
    }
    if (skipped > 0)
        VLogStream(LogLevelWarn) << L"Пропущено стрелок: " << skipped;
}

void LoadStations(VIBDatabase& database, VIBTransaction& transaction, VTrackObjects& objects, const std::string& day,
                  VProgressInterface& progress)
{
    const std::string query = "select ssp.adm_way_id, st.name, st.code, ss.start_km, ss.start_m, "
                              "ss.axis_km, ss.axis_m, ss.end_km, ss.end_m "
                              "from tpl_station_section ss inner join adm_station st "
                              "on ss.adm_station_id = st.id "
                              "inner join tpl_station_section_period ssp "
                              "on ss.tpl_station_section_period_id = ssp.id "
                              "where ssp.start_date < '" +
                              day + "' and ssp.end_date > '" + day + "' order by ssp.adm_way_id, ss.start_km, ss.start_m;";
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, query.c_str(), rows);
    progress.SetMessage(0, L"Загрузка объектов: участки станций [" + std::to_wstring(rows.GetRowCount()) + L"]");
    progress.SetPosition(0, 5);
    std::size_t skipped = 0;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const std::int64_t wayId = rows.GetField(row, 0).GetInt();
        const VWayCoord start = Coord(rows, row, 3);
        const VWayCoord axis = Coord(rows, row, 5);
        const VWayCoord end = Coord(rows, row, 7);
        DirWayEntry* owner = nullptr;
        // One of the three points inside the range is enough. A section from 9 km 900 m to 10 km
        // 300 m belongs to a way that starts at 10 km 0 m, so a station point may lie outside its
        // entry's range.
        for (DirWayEntry& entry : objects)
            if (entry.way->wayId == wayId && (entry.Contains(start) || entry.Contains(axis) || entry.Contains(end)))
            {
                owner = &entry;
                break;
            }
        if (owner == nullptr)
        {
            ++skipped;
            continue;
        }
        auto station = std::make_shared<VKespStation>();
        station->name = ReadText(rows, row, 1);
        station->code = ReadText(rows, row, 2);
        // Makes a point labelled with this row's station and also appends it to the owner's common
        // list, so the order of the three calls below is the order of the points there.
        auto point = [&](std::int32_t kind, const VWayCoord& position)
        {
            auto made = MakeWayPoint(kind, position);
            made->name = station->name;
            made->code = station->code;
            owner->points.push_back(made);
            return made;
        };
        station->start = point(PointStationStart, start);
        station->axis = point(PointStationAxis, axis);
        station->end = point(PointStationEnd, end);
        owner->stations.push_back(station);
    }
    if (skipped > 0)
        VLogStream(LogLevelWarn) << L"Пропущено участков станций: " << skipped;
}
} // namespace

bool LoadTrackObjects(VIBDatabase& database, VTrackObjects& objects, bool buildRoutes, VProgressInterface& progress,
                      wxWindow* parent)
{
    // Cleared outside the error handling, so after a failed load the list holds nothing from an
    // earlier one.
    objects.clear();
    return ShowingErrors(
        parent,
        [&]
        {
            auto start = Clock::now();
            progress.SetMessage(0, L"Загрузка объектов: главные и станционные пути");
            // Even positions are set here before a query, odd ones by the loader once its row
            // count is known. Without routes the count stops at 1.
            progress.SetRange(0, 6);
            progress.SetPosition(0, 0);
            // Taken once, so that switches and stations are selected for the same day even when
            // the load runs past midnight.
            const std::string day = Today();
            VIBTransaction transaction;
            database.StartReadOnlyTransaction(transaction);
            VIBTransactionGuard guard(database, transaction);
            LoadWays(database, transaction, objects, buildRoutes, progress);
            VLogStream(LogLevelInfo) << L"Загрузка главных путей, сек: " << SecondsSince(start);
            if (buildRoutes)
            {
                progress.SetMessage(0, L"Загрузка объектов: стрелки");
                progress.SetPosition(0, 2);
                start = Clock::now();
                LoadSwitches(database, transaction, objects, day, progress);
                VLogStream(LogLevelInfo) << L"Загрузка стрелок, сек: " << SecondsSince(start);
                progress.SetMessage(0, L"Загрузка объектов: участки станций");
                progress.SetPosition(0, 4);
                start = Clock::now();
                LoadStations(database, transaction, objects, day, progress);
                VLogStream(LogLevelInfo) << L"Загрузка станций, сек: " << SecondsSince(start);
            }
            progress.SetMessage(0, L"Загрузка объектов: завершение операции");
            // Reached only when every loader has returned; an exception leaves the lambda before
            // it and the transaction to the guard.
            guard.Commit();
        });
}
