// The a-priori data of a station ride: the range of the ride and the kilometres of the station way from the
// marks bound to the way's points, one speed section, the defaults and the profile marks.

#include "calclib/aprinfo/VAprinfoStationLoader.h"

#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <algorithm>
#include <optional>

namespace
{
constexpr std::int32_t DEFAULT_PICKET_COUNT = 10;
constexpr std::int32_t DEFAULT_PICKET_LENGTH = 100; // metres
constexpr std::int32_t STATION_SPEED = 40;          // km/h

// The marks of the ride bound to points of one function on the way of the park of the station.
const char* const MARK_QUERY_JOINS =
    " from stw_opmark o "
    "inner join stw_trail tr on o.stw_trail_id = tr.id "
    "inner join stw_opmark_to_point op on op.stw_opmark_id = o.id "
    "inner join stw_point_to_object pt on pt.id = op.stw_point_to_object_id "
    "inner join stw_function_to_point f on f.stw_point_to_object_id = pt.id "
    "inner join enu_point_type ept on ept.id = f.enu_point_type_id "
    "inner join stw_way w on w.id = pt.stw_way_id "
    "inner join stw_park pk on pk.id = w.stw_park_id "
    "inner join adm_station st on st.id = pk.adm_station_id "
    "where tr.filename = ? and ept.name = ? and w.code = ? and pk.name = ? and st.code = ?";

struct VStationQuery
{
    VIBDatabase& database;
    VIBTransaction& transaction;
    std::vector<VIBField> ride;

    // The rows, or none when the query fails.
    std::optional<VIBDataHandlerParameter> Marks(const std::string& columns, const wchar_t* pointType,
                                                 const char* condition = "") const
    {
        std::vector<VIBField> params = ride;
        params.insert(params.begin() + 1, MakeTextParam(pointType));
        VIBDataHandlerParameter rows;
        try
        {
            database.QueryWithParams(transaction, ("select " + columns + MARK_QUERY_JOINS + condition).c_str(), params,
                                     rows);
        }
        catch (...)
        {
            return std::nullopt;
        }
        return rows;
    }
};

} // namespace

std::map<std::int32_t, std::int32_t> LoadStationPickets(VIBDatabase& database, VIBTransaction& transaction,
                                                        std::int64_t stationWayId, std::int32_t km)
{
    std::map<std::int32_t, std::int32_t> pickets;
    VIBDataHandlerParameter rows;
    try
    {
        const std::string statement =
            "select piket, len from stw_nst_picket where stw_way_id = " + std::to_string(stationWayId) +
            " and km = " + std::to_string(km) + ";";
        database.ExecuteQuery(transaction, statement.c_str(), rows);
    }
    catch (...)
    {
        // The caller's load ends with the kilometre of no length that an empty map gives, and its scope rolls back.
        return {};
    }
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        pickets.try_emplace(static_cast<std::int32_t>(rows.GetField(row, 0).GetInt()),
                            static_cast<std::int32_t>(rows.GetField(row, 1).GetInt()));
    const std::int32_t last = std::max(DEFAULT_PICKET_COUNT, pickets.empty() ? 0 : pickets.rbegin()->first);
    for (std::int32_t number = 1; number <= last; ++number)
        pickets.try_emplace(number, DEFAULT_PICKET_LENGTH);
    return pickets;
}

bool VAprinfo::LoadStationWay(VIBDatabase& database, const std::wstring& stationName, const std::wstring& stationCode,
                              const std::wstring& park, const std::wstring& way, const std::wstring& file)
{
    // Also after a failed load, which may have left kilometres behind.
    Clear();
    if (!database.IsConnected())
    {
        message = L"Отсутствует соединение с БД";
        return false;
    }
    stName = stationName;
    stCode = stationCode;
    parkName = park;
    wayName = way;
    fileName = file;
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    auto fail = [&](const wchar_t* text, bool isError)
    {
        message = text;
        if (isError)
            error = true;
        return false;
    };

    VIBDataHandlerParameter trail;
    try
    {
        database.QueryWithParams(transaction, "select start_abs, end_abs from stw_trail where filename = ?",
                                 {MakeTextParam(file)}, trail);
    }
    catch (...)
    {
        return fail(L"Ошибка при получении границ поездки", true);
    }
    if (trail.GetRowCount() == 0)
        return fail(L"Отсутствует информация о поездке", false);
    if (trail.GetRowCount() > 1)
        return fail(L"Не уникальная запись о поездке", false);
    double first = trail.GetField(0, 0).GetDouble();
    double second = trail.GetField(0, 1).GetDouble();

    const VStationQuery query{
        database,
        transaction,
        {MakeTextParam(file), MakeTextParam(way), MakeTextParam(park), MakeTextParam(stationCode)}};
    const auto start = query.Marks("o.abscoord", L"Начало пути");
    if (!start)
        return fail(L"Ошибка при получении точки начала пути", true);
    if (start->GetRowCount() > 1)
        return fail(L"Не уникальная точка начала пути", false);
    if (start->GetRowCount() == 1)
    {
        const auto end = query.Marks("o.abscoord", L"Конец пути");
        if (!end)
            return fail(L"Ошибка при получении точки конца пути", true);
        if (end->GetRowCount() > 1)
            return fail(L"Не уникальная точка конца пути", false);
        if (end->GetRowCount() == 1)
        {
            first = start->GetField(0, 0).GetDouble();
            second = end->GetField(0, 0).GetDouble();
        }
    }
    absCoordBase = std::min(first, second);
    absCoordEnd = std::max(first, second);
    const std::int32_t direction = first > second ? -1 : 1;

    const auto reference = query.Marks("o.abscoord, pt.km, pt.m, pt.stw_way_id", L"Точка привязки пикетажа",
                                       " and pt.km is not null and pt.m is not null");
    if (!reference)
        return fail(L"Ошибка при получении точки привязки пикетажа", true);
    if (reference->GetRowCount() > 1)
        return fail(L"Не уникальная точка привязки пикетажа", false);
    double anchor = absCoordBase;
    std::int32_t anchorKm = 0;
    float anchorMetre = 0;
    std::int64_t stationWayId = -1;
    if (reference->GetRowCount() == 1)
    {
        anchor = reference->GetField(0, 0).GetDouble();
        anchorKm = static_cast<std::int32_t>(reference->GetField(0, 1).GetInt());
        anchorMetre = static_cast<float>(reference->GetField(0, 2).GetDouble());
        stationWayId = reference->GetField(0, 3).GetInt();
    }
    absCoordBase = std::min(absCoordBase, anchor);
    absCoordEnd = std::max(absCoordEnd, anchor);

    // A kilometre without length would stop the walk over the range where it is.
    std::vector<VAprinfoKmRecord> kms;
    auto make = [&](std::int32_t km, double edge, VKmAnchor side)
    {
        VAprinfoKmRecord record;
        record.km = km;
        record.base = edge;
        record.end = edge;
        record.BuildPicketsFromLengths(LoadStationPickets(database, transaction, stationWayId, km), direction, side);
        if (!(record.end > record.base))
            return false;
        kms.push_back(record);
        return true;
    };
    const bool laidFromBegin = direction > 0;
    if (!make(anchorKm, laidFromBegin ? anchor - anchorMetre : anchor + anchorMetre,
              laidFromBegin ? VKmAnchor::AtBegin : VKmAnchor::AtEnd))
        return fail(L"Нулевая длина километра станционного пути", true);
    double lowest = kms.front().base;
    double highest = kms.front().end;
    for (std::int32_t km = anchorKm - direction; lowest > absCoordBase; km -= direction)
    {
        if (!make(km, lowest, VKmAnchor::AtEnd))
            return fail(L"Нулевая длина километра станционного пути", true);
        lowest = kms.back().base;
    }
    for (std::int32_t km = anchorKm + direction; highest < absCoordEnd; km += direction)
    {
        if (!make(km, highest, VKmAnchor::AtBegin))
            return fail(L"Нулевая длина километра станционного пути", true);
        highest = kms.back().end;
    }
    std::sort(kms.begin(), kms.end());
    for (VAprinfoKmRecord& record : kms)
        kmList.Add(std::move(record));
    try
    {
        guard.Commit();
    }
    catch (...)
    {
        return fail(L"Ошибка при получении границ поездки", true);
    }

    section = VWaySection(GetWayCoord(absCoordBase), GetWayCoord(absCoordEnd));
    VAprinfoSpeedRecord speed;
    speed.base = absCoordBase;
    speed.end = absCoordEnd;
    speed.spd = VSpeeds(VSpeed(STATION_SPEED), VSpeed(STATION_SPEED), VSpeed(STATION_SPEED));
    speedList.Add(speed);
    CompleteDefaults();
    isLoaded = true;
    message.clear();
    mode = L"Станционные пути";
    LoadStationProfileMarks(database, file);
    return true;
}

bool VAprinfo::LoadStationProfileMarks(VIBDatabase& database, const std::wstring& file)
{
    if (!isLoaded)
        return false;
    if (!database.IsConnected())
    {
        message = L"Отсутствует соединение с БД";
        return false;
    }
    const char* const statement = "select o.abscoord, pt.height from stw_opmark o "
                                  "inner join stw_trail tr on o.stw_trail_id = tr.id "
                                  "inner join stw_opmark_to_point op on op.stw_opmark_id = o.id "
                                  "inner join stw_point_to_object pt on pt.id = op.stw_point_to_object_id "
                                  "where tr.filename = ? and pt.height is not null order by o.abscoord";
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    VIBDataHandlerParameter rows;
    try
    {
        database.QueryWithParams(transaction, statement, {MakeTextParam(file)}, rows);
        guard.Commit();
    }
    catch (...)
    {
        message += FormatDatabaseError(StringToWString(statement),
                                       L"Ошибка при получении списка меток профиля для станционного пути") +
                   L"\n";
        error = true;
        rows = VIBDataHandlerParameter();
    }
    if (rows.GetRowCount() < 2)
        message += L"Число меток профиля для станционного пути меньше двух\n";
    profList.Clear();
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VAprinfoProfLabel mark;
        mark.coord = rows.GetField(row, 0).GetDouble();
        mark.value = static_cast<float>(rows.GetField(row, 1).GetDouble());
        profList.Add(mark);
    }
    return true;
}
