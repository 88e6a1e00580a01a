/*
 * Builds station boundaries from two packages: the run's own rows give the stations and their
 * axes, a second file gives the switches. The switches are first read whole into a map of extents
 * by station, direction and way, because each station row needs the finished extents. Each station
 * is then found or added, and each way of its direction with switches at two different places gets
 * its section at once. A way with switches at one place gets its other end by mirroring that place
 * about the axis, and such sections wait until all station rows are read.
 */
#include "brenk/gors/package/GorsStationImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/gors/package/GorsRowValues.h"
#include "brenk/passport/DefaultNod.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"

#include <boost/format.hpp>

#include <cmath>
#include <deque>
#include <map>
#include <utility>

namespace
{

constexpr std::int32_t StationType = 1;
constexpr std::int32_t SectionPointObjectType = 100;

// Run cuts the length of ".00.xml" off the name of the file found, so another file name has to
// keep that ending.
const wchar_t SwitchFile[] = L"STR.00.xml";

// The first and the last switch of a station on a way.
struct VSwitchExtent
{
    // Both ends are equal while the switches of the way lie at one place; WriteStations tells the
    // mirrored case by that.
    VWayCoord first;
    VWayCoord last;
};

// Station code to (direction code, way code) to the extent of its switches there.
using VSwitchExtents = std::map<std::int32_t, std::map<std::pair<std::wstring, std::wstring>, VSwitchExtent>>;

// One section ready to be stored. WriteStations fills it in braces, so the order of the fields is
// part of its use: swapping two of the same type would still compile. The codes serve the
// messages, the ids and positions go into the row.
struct VStationSection
{
    std::wstring stationCode;
    std::wstring directionCode;
    std::wstring wayCode;
    std::int64_t stationId = 0;
    std::int64_t periodId = 0;
    VWayCoord start;
    VWayCoord end;
    std::int32_t axisKm = 0;
    std::int32_t axisM = 0;
};

// A decimal number written with a point or a comma.
std::optional<float> DecimalNumber(const std::optional<std::wstring>& text)
{
    // A missing text and an unreadable one both give no number, so callers handle them in one
    // branch. "12,5" and "12.5" both give 12.5.
    const auto number = text ? ParseDecimalText(*text) : std::nullopt;
    if (!number)
        return std::nullopt;
    return static_cast<float>(*number);
}

std::optional<std::int32_t> Whole(const std::optional<std::wstring>& text)
{
    return text ? ParseWholeInt32(*text) : std::nullopt;
}

// An audit row at the station's axis, also in the program log at the level of its kind.
void ReportAtAxis(VGorsImportRun& run, VSrvKind kind, const VStationSection& section, const std::wstring& message)
{
    // Kinds other than error and warning go to the log at debug level.
    VLogStream(kind == VSrvKind::Error     ? LogLevelError
               : kind == VSrvKind::Warning ? LogLevelWarn
                                           : LogLevelDebug)
        << message;
    run.Reporter().ReportAtKm(kind, srv_code::BoundaryInvalid, section.axisKm, section.axisM, message, section.directionCode,
                              section.wayCode);
}

// Holds the state of one import. The ids and the extents must be set before WriteStations runs,
// which is why Run alone is public and fixes the order.
class VStationImport
{
public:
    explicit VStationImport(VGorsImportRun& run) : run(run) {}

    // Checks the switch file, the road and its NOD before anything is read or written. The first
    // check that fails ends the import through End with one message and zero counts.
    void Run()
    {
        const auto switches = FindPackageFile(platform::ToPath(run.Context().folder), SwitchFile);
        if (!switches)
            return End(srv_code::FileMissing, std::wstring(L"Файл ") + SwitchFile + L" не существует.");
        std::wstring name = platform::ToWide(switches->filename());
        // "STR.00.xml" has 10 characters and the ending 7, which leaves "STR" as the name for the
        // reader.
        name.resize(name.size() - std::wstring(L".00.xml").size());
        VBpdPackageReader reader(run.Context().folder, name);
        if (!reader.IsValid())
            return End(srv_code::FileNotLoaded, (boost::wformat(L"Файл %s не загружен") % SwitchFile).str());
        run.ReportLeftOutFiles(reader);
        const std::wstring roadCode = run.Reader().GetRoadCode();
        // The value comes back as text; if it does not parse as a whole number, the road counts as
        // absent and the import ends.
        const std::wstring road = QueryFirstValue(run.Context().database, run.Transaction(),
                                                  "select first 1 id from adm_road where code = ?",
                                                  {MakeTextParam(roadCode)});
        const auto roadId = ParseWholeInt64(road);
        if (!roadId)
            return End(srv_code::RoadCodeInvalid, L"Дорога с номером " + roadCode + L" отсутствует в БД ВЕЛТА");
        const auto nodId = FindDefaultNod(run.Context().database, run.Transaction(), *roadId);
        if (!nodId)
            return End(srv_code::NodUnknown, NodMissingText);
        // The locals of the same names hide the fields, so this-> is needed here.
        this->roadId = *roadId;
        this->nodId = *nodId;
        ReadSwitches(reader);
        WriteStations();
    }

private:
    // Closes the run, so nothing may follow it: callers return at once. The successful path closes
    // the run at the end of WriteStations instead.
    void End(int code, const std::wstring& message)
    {
        run.Reject(VSrvKind::Error, code, message);
        run.Finish(L"границ станций", 0, 0);
    }

    // Gathers the extents. The attributes are read before the first call of Next, so the reader
    // must already stand on a row when it is handed over.
    void ReadSwitches(VBpdPackageReader& reader)
    {
        do
        {
            const std::wstring direction = reader.GetAttribute(L"up_nom").value_or(std::wstring());
            const std::wstring way = reader.GetAttribute(L"put_nom").value_or(std::wstring());
            const auto stationText = reader.GetAttribute(L"st_kod");
            const auto station = Whole(stationText);
            // Comes before the direction filter, so a wrong station code is reported for any
            // direction, a wrong kilometre or metre only for directions that are kept.
            if (!station)
            {
                run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                           L"У стрелки ошибочный код станции: " + stationText.value_or(L"NULL"), direction, way);
                // In a do-while loop continue jumps to the condition, so the reader still moves to
                // the next switch.
                continue;
            }
            if (!run.KeepsDirection(direction))
                continue;
            const auto kmText = reader.GetAttribute(L"km");
            const auto km = Whole(kmText);
            if (!km)
            {
                run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                           L"У стрелки ошибочный километр: " + kmText.value_or(L"NULL"), direction, way);
                continue;
            }
            const auto mText = reader.GetAttribute(L"m");
            const auto m = DecimalNumber(mText);
            if (!m)
            {
                run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                           L"У стрелки ошибочный метр: " + mText.value_or(L"NULL"), direction, way);
                continue;
            }
            const VWayCoord position(*km, *m);
            // Creates the station's entry on its first valid switch. As a way is added right
            // after, no station in the map is without ways.
            auto& ways = extents[*station];
            // An existing extent is left as it is and returned, and the branch below widens it.
            // Switches at metres 200, 900 and 500 of one kilometre give 200 as first and 900 as
            // last, whatever their order in the file.
            const auto [extent, added] = ways.try_emplace({direction, way}, VSwitchExtent{position, position});
            if (!added)
            {
                extent->second.first = std::min(extent->second.first, position);
                extent->second.last = std::max(extent->second.last, position);
            }
        } while (reader.Next());
    }

    // Walks the station rows and stores the sections. Each refused row or way adds one to
    // attempted before it is left, and Write adds one for each section it tries, so a station with
    // three ways counts three.
    void WriteStations()
    {
        VIBStatement station(run.Context().database, run.Transaction(), "ADM_STATION");
        station.AddInt64("adm_road_id", IB_PARAM_REQUIRED);
        station.AddInt64("adm_nod_id", IB_PARAM_NULLABLE);
        station.AddInt32("enu_station_type_id", IB_PARAM_REQUIRED);
        station.AddVarchar("code", IB_PARAM_REQUIRED, 255);
        station.AddVarchar("name", IB_PARAM_REQUIRED, 255);
        station.Init();
        // These three values are the same for every station added, so they are set once;
        // FindOrAddStation sets only code and name.
        station.SetParamInt64("adm_road_id", roadId);
        station.SetParamInt64("adm_nod_id", nodId);
        station.SetParamInt32("enu_station_type_id", StationType);
        VIBStatement section(run.Context().database, run.Transaction(), "TPL_STATION_SECTION");
        section.AddInt32("enu_point_object_type_id", IB_PARAM_REQUIRED);
        section.AddInt64("adm_station_id", IB_PARAM_REQUIRED);
        section.AddInt64("tpl_station_section_period_id", IB_PARAM_REQUIRED);
        for (const char* column : {"start_km", "start_m", "end_km", "end_m", "axis_km", "axis_m"})
            section.AddInt32(column, IB_PARAM_REQUIRED);
        section.Init();
        section.SetParamInt32("enu_point_object_type_id", SectionPointObjectType);
        run.SetRowPosition(0, 0);

        // Each entry is a full copy of its ids, codes and positions, since the run has moved past
        // its row by the time it is stored.
        std::deque<VStationSection> deferred;
        while (run.NextRow())
        {
            const std::wstring direction = run.DirectionCode();
            const std::wstring way = run.WayCode();
            const auto codeText = run.Attribute(L"code");
            // The code must be a whole number, because the extents are keyed by number. The text
            // itself goes on to the station query and the new station row.
            if (!Whole(codeText))
            {
                run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                           L"Ошибочный код станции: " + codeText.value_or(L"NULL"), direction, way);
                ++attempted;
                continue;
            }
            // A wrong axis is not refused yet: the station is still found or added, and the
            // refusal follows for each way below.
            const auto axisKm = Whole(run.Attribute(L"km"));
            const auto axisM = Whole(run.Attribute(L"m"));
            // An unreadable kilometre or metre counts as 0 in the position of the row's messages.
            run.SetRowPosition(axisKm.value_or(0), axisM.value_or(0));
            // Runs before the switches are looked up, so a new station is stored even when no
            // boundary can be given for it.
            const auto stationId = FindOrAddStation(station, *codeText, direction, way);
            if (!stationId)
            {
                ++attempted;
                continue;
            }
            // The code is known to parse here, as rows with a wrong one have been left above.
            const auto switches = extents.find(*Whole(codeText));
            if (switches == extents.end())
            {
                const std::wstring message =
                    L"Не удалось определить границы станции с кодом " + *codeText + L" (нет стрелок в БД ГОРС)";
                VLogStream(LogLevelError) << message;
                // Without a readable axis the audit row is written with no place.
                if (axisKm && axisM)
                    run.Reporter().ReportAtKm(VSrvKind::Error, srv_code::NoSwitches, *axisKm, *axisM, message);
                else
                    run.Reporter().Report(VSrvKind::Error, srv_code::NoSwitches, message);
                ++attempted;
                continue;
            }
            for (const auto& [key, extent] : switches->second)
            {
                const auto& [switchDirection, switchWay] = key;
                // The extents of a station can cover several directions; those of other directions
                // are passed over without a message or a count.
                if (switchDirection != direction)
                    continue;
                // A boundary refused keeps the way's stored boundaries about the station's switches.
                const VGorsStretch switchesPlace{extent.first.km, extent.first.m, extent.last.km, extent.last.m};
                const VPeriodTable table = PeriodTableOf("TPL_STATION_SECTION");
                if (!axisKm || !axisM)
                {
                    // Names one attribute only: the kilometre if it is wrong, even when the metre
                    // is wrong too, otherwise the metre.
                    run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                               (axisKm ? L"Ошибочный метр оси станции: " + run.Attribute(L"m").value_or(L"NULL")
                                       : L"Ошибочный километр оси станции: " + run.Attribute(L"km").value_or(L"NULL")) +
                                   L". Код станции: " + *codeText,
                               direction, switchWay);
                    run.RefuseRow(table, direction, switchWay, switchesPlace);
                    ++attempted;
                    continue;
                }
                const auto period = run.Period(table, direction, switchWay);
                if (!period)
                {
                    ++attempted;
                    continue;
                }
                // Start and end are first the extent itself; the mirrored case below overwrites
                // both.
                VStationSection found{*codeText, direction, switchWay, *stationId, *period, extent.first,
                                      extent.last, *axisKm, *axisM};
                // Two different places bound the section by themselves, so it is stored at once
                // without the axis being used for its ends.
                if (extent.first != extent.last)
                {
                    Write(section, found);
                    continue;
                }
                // With the axis at 5000 m along the way and the switch at 4600 m, the mirror lies
                // at 5400 m and the section runs from 4600 to 5400.
                const VWayCoord axis(*axisKm, static_cast<float>(*axisM));
                const VWayCoord mirror =
                    GetMirrorCoord(run.Context(), run.Transaction(), direction, switchWay, extent.first, axis);
                // The negative test catches InvalidWayCoord as well as a place before zero. A
                // mirror equal to the switch would give a section without length.
                if (mirror.km < 0 || mirror.m < 0 || mirror == extent.first)
                {
                    ReportAtAxis(run, VSrvKind::Error, found,
                                 L"Не удалось определить границы станции с кодом " + *codeText + L" на пути " +
                                     switchWay + L" направления " + direction + L" (в БД ГОРС только одна стрелка)");
                    ReportAtAxis(run, VSrvKind::Debug, found,
                                 (boost::wformat(L"MirroredCoord: %s | Coord: %s | Axis: %s") % KmPosText(mirror) %
                                  KmPosText(extent.first) % KmPosText(axis))
                                     .str());
                    run.RefuseRow(table, direction, switchWay, switchesPlace);
                    ++attempted;
                    continue;
                }
                // The mirror can fall on either side of the switch, so the two are sorted.
                found.start = std::min(mirror, extent.first);
                found.end = std::max(mirror, extent.first);
                deferred.push_back(found);
            }
        }
        // The warning is reported before the row is written, so it stands even if the write fails.
        for (const VStationSection& found : deferred)
        {
            ReportAtAxis(run, VSrvKind::Warning, found,
                         L"Границы станции с кодом " + found.stationCode + L" на пути " + found.wayCode +
                             L" направления " + found.directionCode + L" вычислены по стрелке и оси!");
            Write(section, found);
        }
        run.Finish(L"границ станций", written, attempted);
    }

    // The station's id: found under the road and its NOD, or added.
    std::optional<std::int64_t> FindOrAddStation(VIBStatement& station, const std::wstring& code,
                                                 const std::wstring& direction, const std::wstring& way)
    {
        // Used both before and after the insert. It matches code, road and NOD together, so a
        // station with the same code under another NOD does not count as existing.
        const auto existing = [&]
        {
            return ParseWholeInt64(QueryFirstValue(
                run.Context().database, run.Transaction(),
                "select id from adm_station where code = ? and adm_road_id = ? and adm_nod_id = ?",
                {MakeTextParam(code), MakeInt64Param(roadId), MakeInt64Param(nodId)}));
        };
        if (const auto id = existing())
            return id;
        // The name is looked up by the station's code; without one no station is added and its
        // boundaries are not handled.
        const auto name = run.Context().directionNames.find(code);
        if (name == run.Context().directionNames.end())
        {
            run.Reject(VSrvKind::Error, srv_code::StationNameless,
                       L"Не удается создать станцию с кодом " + code + L" на направлении " + direction +
                           L". Нет названия в БПД ГОРС.",
                       direction, way);
            return std::nullopt;
        }
        if (!run.SetText(station, "code", code, direction, way) ||
            !run.SetText(station, "name", name->second, direction, way))
            return std::nullopt;
        // The insert gives no id here, so the new row is queried again. A failed insert and a row
        // not found afterwards both lead to the message below.
        if (run.Execute(station, direction, {}))
            if (const auto id = existing())
                return id;
        run.Reject(VSrvKind::Error, srv_code::StationNotAdded,
                   L"Не удалось добавить станцию с кодом " + code + L" на направлении " + direction, direction, {});
        return std::nullopt;
    }

    // Stores one section, at once or from the deferred list.
    void Write(VIBStatement& section, const VStationSection& found)
    {
        // Sets the position anew, because for a deferred section the run still has the position of
        // the last station row.
        run.SetRowPosition(found.axisKm, found.axisM);
        section.SetParamInt64("adm_station_id", found.stationId);
        section.SetParamInt64("tpl_station_section_period_id", found.periodId);
        section.SetParamInt32("start_km", found.start.km);
        // The columns take whole metres: 120.5 becomes 121, as lround rounds halves away from
        // zero.
        section.SetParamInt32("start_m", static_cast<std::int32_t>(std::lround(found.start.m)));
        section.SetParamInt32("end_km", found.end.km);
        section.SetParamInt32("end_m", static_cast<std::int32_t>(std::lround(found.end.m)));
        section.SetParamInt32("axis_km", found.axisKm);
        section.SetParamInt32("axis_m", found.axisM);
        // Counted before the insert, so a failed one shows as attempted but not written.
        ++attempted;
        run.ReplacingPeriod(PeriodTableOf("TPL_STATION_SECTION"), found.periodId);
        if (run.Execute(section, found.directionCode, found.wayCode))
            ++written;
    }

    VGorsImportRun& run;
    // Filled by ReadSwitches and only read afterwards.
    VSwitchExtents extents;
    std::int64_t roadId = 0;
    std::int64_t nodId = 0;
    // The boundaries that the package gives (each found, or refused with its audit row) and those written.
    std::int32_t attempted = 0;
    std::int32_t written = 0;
};

void ImportStations(VGorsImportRun& run)
{
    // A new object for each run, so the extents and both counters start empty.
    VStationImport(run).Run();
}

// Whether the station row's code and axis pass the checks of WriteStations (VGorsImporter::tries): a row that they
// refuse writes no boundary, at most its station where that is new.
bool TriesStation(const VBpdPackageReader& row)
{
    return WholeAttributes(row, {L"CODE", L"KM", L"M"});
}

// The text of a coordinate conversion failure of no known kind.
const wchar_t UnknownFailure[] = L"unknown exception";
} // namespace

// Works in distances along the way: both positions are converted to them, the point is reflected
// about the axis, and the result is converted back. A way missing from the context throws to the
// caller, while a failed conversion is logged and gives InvalidWayCoord.
VWayCoord GetMirrorCoord(VGorsImportContext& context, VIBTransaction& transaction, const std::wstring& directionCode,
                         const std::wstring& wayCode, const VWayCoord& point, const VWayCoord& axis)
{
    // The ways are keyed by direction code and way code joined with " - ", so the separator has to
    // match the one used when the map is filled.
    const auto way = context.ways.find(directionCode + L" - " + wayCode);
    if (way == context.ways.end())
        throw VSIMPLE_EXCEPTION(L"AdmWayId error", L"ERROR");
    const std::wstring wayId = std::to_wstring(way->second);
    double pointAbs = 0;
    double axisAbs = 0;
    // Catching everything here limits a failed conversion to the one section; the caller then
    // refuses it and goes on.
    try
    {
        pointAbs = GetAbsCoordFast(context.database, transaction, wayId, point);
        axisAbs = GetAbsCoordFast(context.database, transaction, wayId, axis);
    }
    catch (...)
    {
        VLogStream(LogLevelError) << L"Невозможно получить симметричную координату для " << KmPosText(point)
                                  << L" относительно " << KmPosText(axis) << L" на пути " << wayCode
                                  << L" направления " << directionCode;
        WriteLog(LogLevelError, CurrentExceptionText(VErrorText::FullText, UnknownFailure));
        return InvalidWayCoord;
    }
    // The mirror would be the point itself, which bounds nothing.
    if (pointAbs == axisAbs)
        return InvalidWayCoord;
    try
    {
        // With the axis at 5000 and the point at 4600 this asks for 5400. With the axis at 100 and
        // the point at 500 it asks for -300, a distance before the start of the way.
        return GetRealCoordFast(context.database, transaction, wayId, 2 * axisAbs - pointAbs);
    }
    catch (...)
    {
        WriteLog(LogLevelError, L"GetMirrorCoord: " + CurrentExceptionText(VErrorText::FullText, UnknownFailure));
    }
    // Reached only after the conversion back has failed and been logged.
    return InvalidWayCoord;
}

const VGorsImporter& GorsStationImporter()
{
    static const VGorsImporter importer{L"GORS_ImportStationsSW",
                                        L"stankm",
                                        L"Станции",
                                        L"Подготовка к загрузке границ станций...",
                                        L"Импорт границ станций: ",
                                        ImportStations,
                                        nullptr,
                                        nullptr,
                                        TriesStation};
    return importer;
}
