/*
 * Loads the switches of a way and derives its station sections from them. Switches follow the
 * common path of SyncGorsExportPlaces, with rules that translate codes and frog marks into ids.
 * Station sections need three files joined by hand: a row of kv_stankm.xml gives the station's
 * axis, kv_stan.xml its name and kv_str.xml the switches whose outermost places become its start
 * and end. Each way out of that join which yields no section first tries to keep the stored one,
 * and the sync is finished only after the rows have been passed through.
 */
#include "brenk/gors/export/GorsExportSwitchLoaders.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/gors/export/GorsExportSectionLoaders.h"
#include "brenk/gors/export/VGorsExportLoader.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VGorsXmlReader.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <boost/format.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace
{
// The characters of ENU_CROSS_MARK.MARK and ADM_STATION.NAME: a longer text equals none of them.
constexpr std::size_t MarkLength = 32;
constexpr std::size_t StationNameLength = 255;

// Fixed text for the debug line of CoordinateLines; no exception is thrown or caught for a bad
// coordinate.
const char ConversionError[] = "bad lexical cast: source type value could not be interpreted as target";

// A whole number with an optional sign that fits 32 bits.
std::optional<std::int32_t> SignedInt32(const std::optional<std::wstring>& text)
{
    if (!text)
        return std::nullopt;
    // The plus is cut off only when a digit follows, so "+12" is read as 12, while "+" and "+-5"
    // reach the parser unchanged instead of being turned into "" and "-5".
    if (text->size() > 1 && (*text)[0] == L'+' && (*text)[1] >= L'0' && (*text)[1] <= L'9')
        return ParseWholeInt32(text->substr(1));
    return ParseWholeInt32(*text);
}

VGorsColumn RuleColumn(const std::string& column, const std::wstring& attribute,
                       std::function<std::optional<VGorsValue>(const std::optional<std::wstring>&)> rule)
{
    // The kind is fixed to Integer because the rules of this file deliver ids.
    VGorsColumn ruled = GorsExportNumber(column, attribute, VGorsValueKind::Integer);
    ruled.parse = std::move(rule);
    return ruled;
}

std::optional<VGorsValue> SideId(const std::optional<std::wstring>& code)
{
    // A missing or unreadable code gives none and drops the row, but a readable one always gives a
    // side: 2 becomes -1, 3 becomes 1, and any other number, such as 7, becomes 0.
    const auto side = SignedInt32(code);
    if (!side)
        return std::nullopt;
    return VGorsValue(std::int64_t{*side == 2 ? -1 : *side == 3 ? 1 : 0});
}

std::optional<VGorsValue> SwitchDirectionId(const std::optional<std::wstring>& code)
{
    const auto direction = SignedInt32(code);
    if (!direction)
        return std::nullopt;
    // Only 2 gives 1; any other whole number gives -1, so there is no third value for an unknown
    // code.
    return VGorsValue(std::int64_t{*direction == 2 ? 1 : -1});
}

// The ids of a query of one id column.
std::vector<std::int64_t> Ids(VGorsExportLoader& loader, const std::string& sql, const std::vector<VIBField>& params)
{
    // The lookups come once per row of an export: each text is prepared once in the transaction.
    VIBDataHandlerParameter rows;
    // The values must come in as parameters and not inside the text: the statement is kept by its
    // text, and a text that changes with each row would be prepared anew each time.
    loader.Database().QueryCachedWithParams(loader.Transaction(), sql, params, rows);
    std::vector<std::int64_t> ids;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ids.push_back(rows.GetField(row, 0).GetInt());
    return ids;
}

// A station of kv_stan.xml and a switch of kv_str.xml, as far as the station loader reads them.
struct VExportStation
{
    // All three are optional because an attribute may be absent; an absent code or id is compared
    // as such and equals another absent one.
    std::optional<std::wstring> code;
    std::optional<std::wstring> id;
    std::optional<std::wstring> name;
};

// The coordinates stay as text, so that one that is no whole number can be logged just as the
// export has it.
struct VExportSwitch
{
    std::optional<std::wstring> station;
    std::optional<std::wstring> km;
    std::optional<std::wstring> m;
};

// A kilometre and metre; ordered by the kilometre first.
using VPlace = std::pair<std::int32_t, std::int32_t>;

std::wstring Shown(const std::optional<std::wstring>& text)
{
    return text.value_or(L"NULL");
}

// Every row of an export file, read by the reader; false when it has no first row.
template <typename Row>
bool ReadAll(const std::wstring& path, std::vector<Row>& rows, Row (*read)(const VGorsXmlReader&))
{
    // Rows are appended to the vector. The reader stands on the first row once HasRow is true,
    // hence the reading before the first Next.
    VGorsXmlReader reader(path);
    if (!reader.HasRow())
        return false;
    do
        rows.push_back(read(reader));
    while (reader.Next());
    return true;
}

VExportStation ReadStation(const VGorsXmlReader& row)
{
    return {row.GetAttribute(L"ST_KOD"), row.GetAttribute(L"STAN_ID"), row.GetAttribute(L"NAME")};
}

VExportSwitch ReadSwitch(const VGorsXmlReader& row)
{
    return {row.GetAttribute(L"STAN_ID"), row.GetAttribute(L"KM"), row.GetAttribute(L"M")};
}

// The station of the name on the direction (see the header); none when there is none or the name is ambiguous.
std::optional<std::int64_t> StationOf(VGorsExportLoader& loader, std::int64_t directionId,
                                      const std::optional<std::wstring>& name)
{
    // Leaving here for a name that is too long saves a query that could find nothing.
    if (!name || name->size() > StationNameLength)
        return std::nullopt;
    // Asked for each station section of the export: prepared once in the transaction.
    VIBDataHandlerParameter rows;
    loader.Database().QueryCachedWithParams(
        loader.Transaction(),
        "select s.id, (select count(*) from tpl_station_section t join tpl_station_section_period p on p.id = "
        "t.tpl_station_section_period_id join adm_way w on w.id = p.adm_way_id where t.adm_station_id = s.id and "
        "w.adm_direction_id = ?) from adm_station s where s.name = ? order by s.id",
        {MakeInt64Param(directionId), MakeTextParam(*name)}, rows);
    // Stations that already have a section on the direction, in any period of any of its ways,
    // take precedence over namesakes elsewhere. With ids 4 and 9 and the counts 0 and 2 the answer
    // is 9; with 1 and 2 it is none, because both lie on the direction.
    std::vector<std::int64_t> onDirection;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        if (rows.GetField(row, 1).GetInt() > 0)
            onDirection.push_back(rows.GetField(row, 0).GetInt());
    if (onDirection.size() == 1)
        return onDirection.front();
    // No section on the direction yet, as on a first load: the name decides alone, but only if a
    // single station bears it. Ids 4 and 9 with the counts 0 and 0 give none, id 4 alone with 0
    // gives 4.
    if (onDirection.empty() && rows.GetRowCount() == 1)
        return rows.GetField(0, 0).GetInt();
    return std::nullopt;
}

void CoordinateLines(const wchar_t* what, const std::optional<std::wstring>& km, const std::optional<std::wstring>& m,
                     const std::optional<std::wstring>& stationCode, const std::optional<std::wstring>& stationId)
{
    // The operands fill the placeholders by position, so their order must follow the text. Shown
    // prints an absent attribute as NULL, which tells it from an empty one.
    VLogStream(LogLevelError) << (boost::wformat(L"%s в БД ГОР-С: km=\"%s\"; m=\"%s\"; st_kod=\"%s\".") % what %
                                  Shown(km) % Shown(m) % Shown(stationCode))
                                     .str();
    VLogStream(LogLevelDebug)
        << (boost::wformat(L"STAN_ID=\"%s\"; bad_lexical_cast: \"%s\".") % Shown(stationId) % ConversionError).str();
}
} // namespace

void LoadSwitches(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    // Comes before the period lookup, which may create a period, so that a missing file changes
    // nothing.
    if (!loader.HasFile(L"kv_str.xml"))
        return;
    const std::string periodTable = "TPL_SWITCH_PERIOD";
    const auto period = loader.FindOrCreateCurrentPeriod(wayKey, periodTable);
    if (!period)
        return;
    // Looked up once for the whole file, as it is the same for each switch. If the query yields no
    // whole number, the column is filled with null and the switches are loaded all the same.
    const auto pointType = ParseWholeInt64(QueryFirstValue(loader.SharedDatabase(), loader.Transaction(),
                                                           "select id from enu_point_object_type where number = 100"));
    // The frog mark ids by mark text; none for a mark that several rows hold.
    auto marks = std::make_shared<std::map<std::wstring, std::optional<VGorsValue>>>();
    // The rule is stored in a column and needs the loader for its queries; the pointer stays good
    // because the columns live no longer than this call.
    VGorsExportLoader* source = &loader;
    const auto markId = [marks, source](const std::optional<std::wstring>& type) -> std::optional<VGorsValue>
    {
        if (!type)
            return VGorsValue();
        // Replaced before the lookup, so both texts share one entry of the map and one query.
        const std::wstring mark = *type == L"Гр.пути" ? L"Обрыв" : *type;
        if (mark.size() > MarkLength)
            return VGorsValue();
        const auto known = marks->find(mark);
        if (known != marks->end())
            return known->second;
        const auto ids =
            Ids(*source, "select id from enu_cross_mark where mark = ? order by id", {MakeTextParam(mark)});
        // No row gives null and the switch is loaded without a mark; one row gives its id; several
        // give none, which drops the row and keeps the stored switches at its kilometre and metre.
        std::optional<VGorsValue> id = ids.empty()       ? VGorsValue()
                                       : ids.size() == 1 ? std::optional(VGorsValue(ids[0]))
                                                         : std::nullopt;
        // Null and none are remembered as well, so an unknown or ambiguous mark is also asked for
        // only once per load.
        marks->emplace(mark, id);
        return id;
    };
    VGorsColumn number = GorsExportNumber("num", L"NOM", VGorsValueKind::Text);
    number.length = 32;
    const std::vector<VGorsColumn> columns{
        GorsExportNumber("km", L"KM", VGorsValueKind::Integer),
        GorsExportNumber("m", L"M", VGorsValueKind::Real),
        RuleColumn("enu_side_id", L"H_ID_OTB", SideId),
        RuleColumn("enu_switch_dir_id", L"H_ID_POSH", SwitchDirectionId),
        number,
        GorsExportFixed("enu_point_object_type_id", pointType ? VGorsValue(*pointType) : VGorsValue()),
        RuleColumn("enu_cross_mark_id", L"TYPE", markId)};
    // The place is the first 2 columns, km and m, so these must stay at the head of the list. A
    // switch with an unreadable side code thus keeps what is stored at its point.
    SyncGorsExportPlaces(loader, gorsWayId, wayKey, loader.FilePath(L"kv_str.xml"), "TPL_SWITCH", periodTable, *period,
                         columns, 2);
}

void LoadStationSections(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    if (!loader.HasFile(L"kv_stankm.xml") || !loader.HasFile(L"kv_stan.xml"))
        return;
    const std::string periodTable = "TPL_STATION_SECTION_PERIOD";
    const auto period = loader.FindOrCreateCurrentPeriod(wayKey, periodTable);
    if (!period)
        return;
    // Both files are read whole beforehand, because each station row searches them again. If
    // either has no rows, the load ends before a sync exists and the stored sections stay.
    std::vector<VExportStation> stations;
    std::vector<VExportSwitch> switches;
    // A missing kv_str.xml raises the reader's error.
    if (!ReadAll(loader.FilePath(L"kv_stan.xml"), stations, ReadStation) ||
        !ReadAll(loader.FilePath(L"kv_str.xml"), switches, ReadSwitch))
        return;
    // Reached from the period through its way. Without a direction no station can be resolved, and
    // each row then takes the path of an unknown station.
    const auto directionId = ParseWholeInt64(QueryFirstValue(
        loader.SharedDatabase(), loader.Transaction(),
        "select w.adm_direction_id from tpl_station_section_period p join adm_way w on w.id = p.adm_way_id "
        "where p.id = ?",
        {MakeInt64Param(*period)}));
    // The order of the seven names is the order of the values given to Take below. The object type
    // stands in a separate list and is passed as Take's second argument.
    VGorsTableSync sync(loader, "TPL_STATION_SECTION", periodTable, *period,
                        {"adm_station_id", "start_km", "start_m", "end_km", "end_m", "axis_km", "axis_m"},
                        {"enu_point_object_type_id"});
    const bool rows = ForEachWayRow(
        loader, loader.FilePath(L"kv_stankm.xml"), gorsWayId,
        [&](const VGorsExportRow& row)
        {
            const auto code = row.GetAttribute(L"ST_KOD");
            const auto id = row.GetAttribute(L"STAN_ID");
            const auto axisKm = SignedInt32(row.GetAttribute(L"KM"));
            const auto axisM = SignedInt32(row.GetAttribute(L"M"));
            // Declared ahead of keepStored, which captures it by reference: the same lambda keeps
            // by the axis before the station is resolved and by the station afterwards.
            std::optional<std::int64_t> stationId;
            // A station that is not loaded keeps its stored section: by the station when it is known, else by the
            // axis.
            const auto keepStored = [&]
            {
                // The station is the better key, since it finds the section even if the axis has
                // moved in the export. With neither a station nor a readable axis there is nothing
                // to search by, and the call does nothing.
                if (stationId)
                    sync.KeepStoredAt({"adm_station_id"}, {VGorsValue(*stationId)});
                else if (axisKm && axisM)
                    sync.KeepStoredAt({"axis_km", "axis_m"},
                                      {VGorsValue(std::int64_t{*axisKm}), VGorsValue(std::int64_t{*axisM})});
            };
            // Code and id must both agree; the first such row of kv_stan.xml supplies the name.
            const auto station =
                std::find_if(stations.begin(), stations.end(),
                             [&](const VExportStation& item) { return item.code == code && item.id == id; });
            if (station == stations.end())
            {
                keepStored();
                return;
            }
            stationId = directionId ? StationOf(loader, *directionId, station->name) : std::nullopt;
            if (!stationId)
            {
                VLogStream(LogLevelError)
                    << (boost::wformat(L"Станция \"%s\" на направлении \"%s\" не существует в БД ВЕЛТА.") %
                        Shown(station->name) % wayKey)
                           .str();
                VLogStream(LogLevelDebug)
                    << (boost::wformat(L"ST_KOD=\"%s\"; STAN_ID=\"%s\".") % Shown(code) % Shown(id)).str();
                keepStored();
                return;
            }
            // Start values that any real switch replaces: the largest place for the minimum, -1
            // for the maximum. Pairs compare by kilometre and then by metre, so switches at 12 km
            // 950 m, 13 km 40 m and 12 km 300 m give the start 12 km 300 m and the end 13 km 40 m.
            VPlace start{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()};
            VPlace end{-1, -1};
            for (const VExportSwitch& item : switches)
            {
                // Switches are chosen by STAN_ID alone; the way id plays no part here.
                if (item.station != id)
                    continue;
                const auto km = SignedInt32(item.km);
                const auto m = km ? SignedInt32(item.m) : std::nullopt;
                // A switch with a bad coordinate is logged and left out, while the station's other
                // switches still set the bounds.
                if (!km || !m)
                {
                    CoordinateLines(L"Ошибочная координата", item.km, item.m, code, id);
                    continue;
                }
                end = std::max(end, VPlace{*km, *m});
                start = std::min(start, VPlace{*km, *m});
            }
            // With kilometres from 0 upwards, -1 remains only if no switch of the station had a
            // readable place. Without this test the start values themselves would go into the
            // table as a section.
            if (end.first == -1)
            {
                VLogStream(LogLevelError)
                    << (boost::wformat(L"Не удалось определить границы станции \"%s\": нет стрелок в БД ГОР-С.") %
                        Shown(station->name))
                           .str();
                VLogStream(LogLevelDebug)
                    << (boost::wformat(L"NAME=\"%s\"; STAN_ID=\"%s\".") % Shown(station->name) % Shown(id)).str();
                keepStored();
                return;
            }
            // Tested only now, so that the bounds are examined and their errors logged even for a
            // station with a bad axis. The station is known here, so keepStored goes by its id.
            if (!axisKm || !axisM)
            {
                CoordinateLines(L"Ошибочная координата оси станции", row.GetAttribute(L"KM"), row.GetAttribute(L"M"),
                                code, id);
                keepStored();
                return;
            }
            const auto whole = [](std::int32_t value) { return VGorsValue(std::int64_t{value}); };
            // A row that the sync refuses is treated like the failures above and keeps the stored
            // section of the station.
            if (!sync.Take({*stationId, whole(start.first), whole(start.second), whole(end.first), whole(end.second),
                            whole(*axisKm), whole(*axisM)},
                           {VGorsValue(std::int64_t{35})}))
                keepStored();
        });
    // Finishing is tied to a first row in kv_stankm.xml: an empty file leaves the sync open and so
    // does not count as a way without stations.
    if (rows)
        sync.Finish();
}
