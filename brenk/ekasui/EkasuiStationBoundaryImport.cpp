#include "brenk/ekasui/EkasuiStationBoundaryImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VWayCoord.h"
#include "brenk/ekasui/EkasuiStationFile.h"
#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/ekasui/VEkasuiRoadRows.h"
#include "brenk/ekasui/VEkasuiRowSavepoint.h"
#include "brenk/passport/DefaultNod.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <boost/format.hpp>

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace
{
const wchar_t Missing[] = L"NULL";
// The enumeration ids that the rows carry: an ordinary station, a station boundary.
constexpr std::int32_t StationType = 1;
constexpr std::int32_t BoundaryObjectType = 100;

// The kilometre and metre of an audit row; none when the row has no readable one.
using VPosition = std::optional<std::pair<std::int32_t, std::int32_t>>;

VPosition PositionOf(const std::wstring& km, const std::wstring& m)
{
    const auto kmValue = ParseWholeInt32(km);
    const auto mValue = ParseWholeInt32(m);
    if (kmValue && mValue)
        return std::pair{*kmValue, *mValue};
    return std::nullopt;
}

// Metres rounded to the nearest whole metre, halves away from zero.
std::int32_t WholeMetres(float m)
{
    return static_cast<std::int32_t>(std::lround(m));
}

// The first and last switch of a station on a way.
struct VSpan
{
    VWayCoord first;
    VWayCoord last;
};

// By the station code: by direction and way code, the span of the station's switches there.
using VSwitchSpans = std::map<std::int32_t, std::map<std::pair<std::wstring, std::wstring>, VSpan>>;

// A station row of STANKM.xml: its station code (the parsed number as text), direction, way, ROWSTAMP and the
// position of its audit rows (its axis).
struct VStationRow
{
    std::wstring code;
    std::wstring direction;
    std::wstring way;
    std::wstring rowstamp;
    std::wstring storedRowstamp;
    VPosition position;
};

// A boundary to store: its station, way and period, its bounds and axis, its source id and stamp.
struct VBoundary
{
    std::wstring code;
    std::wstring direction;
    std::wstring way;
    std::int64_t station = 0;
    std::int64_t period = 0;
    VWayCoord start;
    VWayCoord end;
    std::int32_t axisKm = 0;
    std::int32_t axisM = 0;
    std::optional<std::int64_t> stamp;
    std::int32_t id = 0;
    std::wstring rowstamp;
    std::wstring storedRowstamp;
    // The last boundary that its station row left for the end: the row counts as processed once it is stored.
    bool lastOfRow = false;
};

// The absence of either file of the station boundaries.
std::optional<std::wstring> StationBoundaryFilesMissing(const std::wstring& folder)
{
    const auto path = platform::ToPath(folder);
    if (FindPackageFile(path, L"STR.xml") && FindPackageFile(path, StationBoundaryEntity().file))
        return std::nullopt;
    return L"Файлы STANKM.xml и/или STR.xml не существуют.";
}

class VStationBoundaryRun
{
public:
    VStationBoundaryRun(VEkasuiImportContext& context, VIBTransaction& transaction)
        : context(context), entity(StationBoundaryEntity()), transaction(transaction),
          reporter(context.updateMode, context.importNumber, WStringToString(entity.entity), context.database,
                   transaction, &context.ways, &context.auditRefused),
          periodTable(PeriodTableOf(entity.table)), rowSavepoint(*context.database, transaction)
    {
    }

    void Run()
    {
        // A package file that does not load shows nothing of the toolkit's own.
        wxLogNull quiet;
        if (Open())
        {
            Prepare();
            for (bool more = true; more; more = opened.reader->Next())
            {
                context.StopIfAsked();
                const std::size_t queued = deferred.size();
                StationRow();
                if (deferred.size() == queued)
                    context.Progress().Advance();
                else
                    deferred.back().lastOfRow = true;
            }
            ExpectReadWhole(opened);
            StoreDeferred();
            // The count line counts the boundaries, not the station rows.
            opened.total = attempted;
            FinishEkasuiEntityFile(context, transaction, reporter, entity, opened, inserted);
        }
        context.database->Commit(transaction);
    }

private:
    std::optional<std::wstring> Attribute(const std::wstring& name) const { return opened.reader->GetAttribute(name); }
    std::wstring Text(const std::wstring& name) const { return Attribute(name).value_or(Missing); }

    bool EndEarly(int code, const std::wstring& message)
    {
        // A file that does not load is named in the summary too: the stored boundaries stay as they were.
        if (code == srv_code::FileNotLoaded)
            context.AppendSummary(L"Файл STR.xml не загружен.");
        VLogStream(LogLevelError) << message;
        reporter.Report(VSrvKind::Error, code, message);
        return false;
    }

    void Audit(const VPosition& position, VSrvKind kind, int code, const std::wstring& message,
               const std::wstring& direction, const std::wstring& way, const std::string& sql = {},
               const std::wstring& rowstamp = {})
    {
        if (position)
            reporter.ReportAtKm(kind, code, position->first, position->second, message, direction, way, sql, rowstamp);
        else
            reporter.Report(kind, code, message, direction, way, sql, rowstamp);
    }

    // Both files, the frame's opening of STANKM.xml, the road's default NOD and the switch spans of STR.xml.
    bool Open()
    {
        const auto folder = platform::ToPath(context.folder);
        const auto switchPath = FindPackageFile(folder, L"STR.xml");
        if (const auto missing = StationBoundaryFilesMissing(context.folder))
            return EndEarly(srv_code::FileMissing, *missing);
        auto file = OpenEkasuiEntityFile(context, transaction, reporter, entity);
        if (!file)
            return false;
        opened = std::move(*file);
        VEkasuiXmlReader switches(platform::ToWide(*switchPath), L"STR_result", L"str", VEkasuiFields::Attributes);
        if (!switches.IsValid())
            return EndEarly(srv_code::FileNotLoaded, L"Файл STR.xml не загружен.");
        const auto nod = FindDefaultNod(context.database, transaction, opened.roadId);
        if (!nod)
            return EndEarly(srv_code::NodUnknown, NodMissingText);
        nodId = *nod;
        ReadSpans(switches);
        // Spans of a file that breaks off would be short of its later switches.
        if (!switches.GetError().empty())
            return EndEarly(srv_code::FileNotLoaded, L"Файл STR.xml не загружен. " + switches.GetError());
        return true;
    }

    // The first pass: every switch that its checks and the direction filter let through widens the span of its
    // station on its way; a switch deleted in EKASUI no longer belongs to the station.
    void ReadSpans(VEkasuiXmlReader& switches)
    {
        for (bool more = true; more; more = switches.Next())
        {
            context.StopIfAsked();
            const auto text = [&switches](const wchar_t* name)
            { return switches.GetAttribute(name).value_or(Missing); };
            const std::wstring direction = switches.GetAttribute(L"UP_NOM").value_or(std::wstring());
            const std::wstring way = switches.GetAttribute(L"PUT_NOM").value_or(std::wstring());
            const std::wstring rowstamp = text(L"ROWSTAMP");
            const VPosition position = PositionOf(text(L"KM"), text(L"M"));
            const auto reject = [&](const std::wstring& message)
            {
                VLogStream(LogLevelError) << message << L" RS: " << rowstamp;
                Audit(position, VSrvKind::Error, srv_code::InvalidValue, message, direction, way, {},
                      StoredRowstamp(rowstamp));
            };
            const auto station = ParseWholeInt32(text(L"ST_KOD"));
            if (!station)
            {
                reject(L"У стрелки ошибочный код станции: " + text(L"ST_KOD"));
                continue;
            }
            if (!KeepsDirection(direction, way) || switches.GetAttribute(L"ISDELETE") == L"1")
                continue;
            const auto km = ParseWholeInt32(text(L"KM"));
            if (!km)
            {
                reject(L"У стрелки ошибочный километр: " + text(L"KM"));
                continue;
            }
            const auto m = ParseDecimalText(switches.GetNumberText(L"M").value_or(Missing));
            if (!m || !std::isfinite(static_cast<float>(*m)))
            {
                reject(L"У стрелки ошибочный метр: " + text(L"M"));
                continue;
            }
            const VWayCoord switchPosition(*km, static_cast<float>(*m));
            const auto [span, first] =
                spans[*station].try_emplace({direction, way}, VSpan{switchPosition, switchPosition});
            if (!first)
            {
                span->second.first = std::min(span->second.first, switchPosition);
                span->second.last = std::max(span->second.last, switchPosition);
            }
        }
    }

    bool KeepsDirection(const std::wstring& direction, const std::wstring& way)
    {
        return context.TakesDirection(direction, way, reporter);
    }

    // The two inserts, with the values that stay for the run.
    void Prepare()
    {
        stationInsert = std::make_unique<VIBStatement>(context.database, transaction, "ADM_STATION");
        stationInsert->AddInt64("adm_road_id", IB_PARAM_REQUIRED);
        stationInsert->AddInt64("adm_nod_id", IB_PARAM_NULLABLE);
        stationInsert->AddInt32("enu_station_type_id", IB_PARAM_REQUIRED);
        stationInsert->AddVarchar("code", IB_PARAM_REQUIRED, 255);
        stationInsert->AddVarchar("name", IB_PARAM_REQUIRED, 255);
        stationInsert->AddInt32("id", IB_PARAM_RETURNED);
        stationInsert->Init();
        stationInsert->SetParamInt64("adm_road_id", opened.roadId);
        stationInsert->SetParamInt64("adm_nod_id", nodId);
        stationInsert->SetParamInt32("enu_station_type_id", StationType);

        sectionInsert = std::make_unique<VIBStatement>(context.database, transaction, entity.table);
        sectionInsert->AddInt32("enu_point_object_type_id", IB_PARAM_REQUIRED);
        sectionInsert->AddInt64("adm_station_id", IB_PARAM_REQUIRED);
        sectionInsert->AddInt64("tpl_station_section_period_id", IB_PARAM_REQUIRED);
        for (const char* column : {"start_km", "start_m", "end_km", "end_m", "axis_km", "axis_m"})
            sectionInsert->AddInt32(column, IB_PARAM_REQUIRED);
        sectionInsert->AddInt64("rowstamp", IB_PARAM_NULLABLE);
        sectionInsert->AddInt32("bpd_id", IB_PARAM_REQUIRED);
        sectionInsert->Init();
        sectionInsert->SetParamInt32("enu_point_object_type_id", BoundaryObjectType);
    }

    // The second pass over one station row: its station (found or created), then a boundary on each way of the
    // row's direction where the station has switches.
    void StationRow()
    {
        VStationRow row;
        row.direction = Attribute(L"UP_NOM").value_or(std::wstring());
        row.way = Attribute(L"PUT_NOM").value_or(std::wstring());
        row.rowstamp = Text(L"ROWSTAMP");
        row.storedRowstamp = StoredRowstamp(row.rowstamp);
        row.position = PositionOf(Text(L"KM"), Text(L"M"));
        const auto number = ParseWholeInt32(Text(L"CODE"));
        if (!number)
        {
            const std::wstring message = L"Ошибочный код станции: " + Text(L"CODE");
            VLogStream(LogLevelError) << message;
            VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
            Audit(row.position, VSrvKind::Error, srv_code::InvalidValue, message, row.direction, row.way, {},
                  row.storedRowstamp);
            return;
        }
        row.code = std::to_wstring(*number);
        const auto station = Station(row);
        if (!station)
            return;
        const auto stationSpans = spans.find(*number);
        if (stationSpans == spans.end())
        {
            const std::wstring message =
                L"Не удалось определить границы станции с кодом " + row.code + L" (нет стрелок в БД ЕКАСУИ)";
            VLogStream(LogLevelError) << message;
            VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
            Audit(row.position, VSrvKind::Error, srv_code::NoSwitches, message, {}, {}, {}, row.storedRowstamp);
            return;
        }
        // The ways of other directions belong to other rows of the station.
        for (const auto& [key, span] : stationSpans->second)
            if (key.first == row.direction)
                Boundary(row, *station, key.second, span);
    }

    // The ADM_STATION id of the row's station under the road's default NOD, the station created from the name
    // that the package's UP.xml gives it; none (reported) when it can be neither found nor created.
    std::optional<std::int64_t> Station(const VStationRow& row)
    {
        if (const auto found = ParseWholeInt64(QueryFirstValueCached(
                *context.database, transaction,
                "select first 1 id from adm_station where code = ? and adm_road_id = ? and adm_nod_id = ?",
                {MakeTextParam(row.code), MakeInt64Param(opened.roadId), MakeInt64Param(nodId)})))
            return found;
        const auto name = context.directionNames.find(row.code);
        if (name == context.directionNames.end())
        {
            const std::wstring message = L"Не удается создать станцию с кодом " + row.code + L" на направлении " +
                                         row.direction + L". Нет названия в БПД ЕКАСУИ.";
            VLogStream(LogLevelError) << message;
            Audit(row.position, VSrvKind::Error, srv_code::StationNameless, message, row.direction, row.way, {},
                  row.storedRowstamp);
            return std::nullopt;
        }
        // A name with a character that the connection's code page lacks is refused with its audit row; one
        // longer than its column is refused while it is set: reported as a refused insert.
        if (!HoldsRowText(reporter, *stationInsert, "name", name->second, row.direction, row.way, row.position,
                          row.storedRowstamp))
            return std::nullopt;
        try
        {
            stationInsert->SetParamString("code", WStringToCp1251(row.code));
            stationInsert->SetParamString("name", WStringToCp1251(name->second));
            stationInsert->Exec();
            if (!stationInsert->IsOutNull("id"))
                return stationInsert->GetOutInt("id");
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
            const std::string text = stationInsert->GetTextWithValues();
            VLogStream(LogLevelDebug).WriteString(text);
            if (row.position)
                reporter.ReportAtKm(VSrvKind::Error, row.position->first, row.position->second, error.GetDetails(),
                                    row.direction, {}, text, row.storedRowstamp);
            else
                reporter.Report(VSrvKind::Error, srv_code::InsertRefused, error.GetDetails(), row.direction, {}, text,
                                row.storedRowstamp);
        }
        const std::wstring message =
            L"Не удалось добавить станцию с кодом " + row.code + L" на направлении " + row.direction;
        VLogStream(LogLevelError) << message;
        Audit(row.position, VSrvKind::Error, srv_code::StationNotAdded, message, row.direction, {}, {},
              row.storedRowstamp);
        return std::nullopt;
    }

    // The station's boundary on one way of the row's direction: stored at once for a span of two switches, left
    // for the end for a single switch and its mirror image about the axis.
    void Boundary(const VStationRow& row, std::int64_t station, const std::wstring& way, const VSpan& span)
    {
        const std::wstring idText = Text(entity.idAttribute);
        const auto id = ParseWholeInt32(idText);
        if (!id)
        {
            VLogStream(LogLevelError) << L"Ошибочный ID: " << idText << L" Направление-путь: " << row.direction
                                      << L" - " << way << L"RS: " << row.rowstamp;
            Audit(row.position, VSrvKind::Error, srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + row.rowstamp,
                  row.direction, way, {}, row.storedRowstamp);
            return;
        }
        const auto period = Period(row, way);
        if (!period)
            return;
        const auto axisKm = ParseWholeInt32(Text(L"KM"));
        const auto axisM = ParseWholeInt32(Text(L"M"));
        if (!axisKm || !axisM)
        {
            const std::wstring message = (axisKm ? L"Ошибочный метр оси станции: " + Text(L"M")
                                                 : L"Ошибочный километр оси станции: " + Text(L"KM")) +
                                         L". Код станции: " + row.code;
            VLogStream(LogLevelError) << message;
            VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
            Audit(row.position, VSrvKind::Error, srv_code::InvalidValue, message, row.direction, way, {},
                  row.storedRowstamp);
            return;
        }
        VBoundary boundary{.code = row.code,
                           .direction = row.direction,
                           .way = way,
                           .station = station,
                           .period = *period,
                           .start = span.first,
                           .end = span.last,
                           .axisKm = *axisKm,
                           .axisM = *axisM,
                           .stamp = std::nullopt,
                           .id = *id,
                           .rowstamp = row.rowstamp,
                           .storedRowstamp = row.storedRowstamp};
        const bool single = span.first == span.last;
        if (single)
        {
            const VWayCoord axis(*axisKm, static_cast<float>(*axisM));
            const VWayCoord mirror = GetMirrorCoord(context, transaction, row.direction, way, span.first, axis);
            if (mirror.km < 0 || mirror.m < 0 || mirror == span.first)
            {
                const std::wstring message = L"Не удалось определить границы станции с кодом " + row.code +
                                             L" на пути " + way + L" направления " + row.direction +
                                             L" (в БД ЕКАСУИ только одна стрелка)";
                const std::wstring coordinates = (boost::wformat(L"MirroredCoord: %s | Coord: %s | Axis: %s") %
                                                  KmPosText(mirror) % KmPosText(span.first) % KmPosText(axis))
                                                     .str();
                VLogStream(LogLevelError) << message;
                VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
                VLogStream(LogLevelDebug) << coordinates;
                reporter.ReportAtKm(VSrvKind::Error, srv_code::BoundaryInvalid, *axisKm, *axisM, message, row.direction,
                                    way, {}, row.storedRowstamp);
                reporter.ReportAtKm(VSrvKind::Debug, srv_code::BoundaryInvalid, *axisKm, *axisM, coordinates,
                                    row.direction, way, {}, row.storedRowstamp);
                return;
            }
            boundary.start = std::min(span.first, mirror);
            boundary.end = std::max(span.first, mirror);
        }
        boundary.stamp = ParseWholeInt64(row.rowstamp);
        if (!boundary.stamp)
        {
            const std::wstring warning = entity.rowstampPrefix + L"ROWSTAMP не является целым числом: " + row.rowstamp;
            VLogStream(LogLevelError) << warning;
            Audit(row.position, VSrvKind::Warning, srv_code::InvalidValue, warning, row.direction, way);
        }
        if (single)
            deferred.push_back(boundary);
        else
            Store(boundary);
    }

    // The way's current period, looked up once per way and run; none (reported at the first lookup) when the way
    // has none.
    std::optional<std::int64_t> Period(const VStationRow& row, const std::wstring& way)
    {
        const std::wstring key = row.direction + L" - " + way;
        if (const auto cached = periods.find(key); cached != periods.end())
            return cached->second;
        std::wstring answer;
        const bool found = GetCurrentPeriodId(context, transaction, answer, row.direction, way, periodTable);
        const auto id = found ? ParseWholeInt64(answer) : std::nullopt;
        if (!id)
        {
            const std::wstring message = entity.periodHead + way + L" направления " + row.direction;
            VLogStream(LogLevelError) << message << L". " << entity.periodTail;
            if (found)
                VLogStream(LogLevelDebug) << L"WROND PERIOD ID: " << answer;
            Audit(row.position, VSrvKind::Error, srv_code::NoCurrentPeriod, message, row.direction, way);
        }
        periods[key] = id;
        return id;
    }

    // The place of the boundary in its period: a full import empties the period of the road's boundaries with its
    // first boundary that the database takes, an update takes out the road's stored boundary of the same source
    // id there (another road's stations on a shared way keep theirs). False when that delete was refused
    // (reported).
    bool MakePlace(const VBoundary& boundary)
    {
        const std::string ofRoad = " and adm_station_id in (select id from adm_station where adm_road_id = ?)";
        if (!opened.update)
        {
            if (!cleared.contains(boundary.period))
                context.database->ExecuteCachedWithParams(
                    transaction, "delete from tpl_station_section where tpl_station_section_period_id = ?" + ofRoad,
                    {MakeInt64Param(boundary.period), MakeInt64Param(opened.roadId)});
            return true;
        }
        try
        {
            context.database->ExecuteCachedWithParams(
                transaction,
                "delete from tpl_station_section where " +
                    VEkasuiRoadRows::AfterIdIndex("tpl_station_section_period_id") + " = ? and bpd_id = ?" + ofRoad,
                {MakeInt64Param(boundary.period), MakeInt64Param(boundary.id), MakeInt64Param(opened.roadId)});
            return true;
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
            reporter.ReportAtKm(VSrvKind::Warning, srv_code::DeleteRefused, boundary.axisKm, boundary.axisM,
                                L"Ошибка удаления записи с ROWSTAMP = " + boundary.rowstamp, boundary.direction,
                                boundary.way, {}, boundary.storedRowstamp);
        }
        return false;
    }

    // The boundary in place of the stored ones it replaces, under one savepoint: a boundary that the database
    // refuses leaves them as they were.
    void Store(const VBoundary& boundary)
    {
        const bool replaces = opened.update || !cleared.contains(boundary.period);
        if (replaces)
            rowSavepoint.Open();
        if (!MakePlace(boundary))
        {
            rowSavepoint.Close();
            return;
        }
        sectionInsert->SetParamInt64("adm_station_id", boundary.station);
        sectionInsert->SetParamInt64("tpl_station_section_period_id", boundary.period);
        sectionInsert->SetParamInt32("start_km", boundary.start.km);
        sectionInsert->SetParamInt32("start_m", WholeMetres(boundary.start.m));
        sectionInsert->SetParamInt32("end_km", boundary.end.km);
        sectionInsert->SetParamInt32("end_m", WholeMetres(boundary.end.m));
        sectionInsert->SetParamInt32("axis_km", boundary.axisKm);
        sectionInsert->SetParamInt32("axis_m", boundary.axisM);
        sectionInsert->SetParamInt64("rowstamp", boundary.stamp.value_or(0),
                                     boundary.stamp ? VIBNullFlag::Value : VIBNullFlag::Null);
        sectionInsert->SetParamInt32("bpd_id", boundary.id);
        ++attempted;
        try
        {
            sectionInsert->Exec();
            ++inserted;
        }
        catch (const VException& error)
        {
            // The stored boundaries come back before the audit row is written.
            rowSavepoint.Refused();
            VLogStream(LogLevelError) << error.GetFullText();
            const std::string text = sectionInsert->GetTextWithValues();
            VLogStream(LogLevelDebug).WriteString(text);
            reporter.ReportAtKm(VSrvKind::Error, boundary.axisKm, boundary.axisM, error.GetDetails(),
                                boundary.direction, boundary.way, text, boundary.storedRowstamp);
        }
        if (replaces && rowSavepoint.Close() && !opened.update)
            cleared.insert(boundary.period);
    }

    // The third pass: the boundaries of single switches, in the order of their rows.
    void StoreDeferred()
    {
        for (const VBoundary& boundary : deferred)
        {
            const std::wstring notice = L"Границы станции с кодом " + boundary.code + L" на пути " + boundary.way +
                                        L" направления " + boundary.direction + L" вычислены по стрелке и оси!";
            VLogStream(LogLevelWarn) << notice;
            VLogStream(LogLevelDebug) << L"RS: " << boundary.rowstamp;
            reporter.ReportAtKm(VSrvKind::Warning, srv_code::BoundaryInvalid, boundary.axisKm, boundary.axisM, notice,
                                boundary.direction, boundary.way, {}, boundary.storedRowstamp);
            Store(boundary);
            if (boundary.lastOfRow)
                context.Progress().Advance();
        }
    }

    VEkasuiImportContext& context;
    const VEkasuiEntity& entity;
    VIBTransaction& transaction;
    VSrvReporter reporter;
    const VPeriodTable periodTable;
    VEkasuiEntityFile opened;
    std::int64_t nodId = 0;
    VSwitchSpans spans;
    std::unique_ptr<VIBStatement> stationInsert;
    std::unique_ptr<VIBStatement> sectionInsert;
    // By direction and way key: the way's current period, none when it has none.
    std::map<std::wstring, std::optional<std::int64_t>> periods;
    // The periods whose stored boundaries a full import has replaced.
    std::set<std::int64_t> cleared;
    std::deque<VBoundary> deferred;
    std::uint32_t attempted = 0;
    std::uint32_t inserted = 0;
    VEkasuiRowSavepoint rowSavepoint;
};
} // namespace

const VEkasuiEntity& StationBoundaryEntity()
{
    static const VEkasuiEntity entity = []
    {
        VEkasuiEntity e;
        e.file = L"STANKM.xml";
        e.root = L"STANKM_result";
        e.row = L"stankm";
        e.entity = L"stankm";
        e.caption = L"Границы станций";
        e.countNoun = L"границ станций";
        e.periodHead = L"Не удалось определить период границ станций пути ";
        e.periodTail = L"Границы станций этого пути не загружены.";
        e.table = "TPL_STATION_SECTION";
        e.idAttribute = L"STANKMID";
        e.rowstampPrefix = L"STANKM: ";
        e.positionKm = L"KM";
        e.positionM = L"M";
        return e;
    }();
    return entity;
}

void ImportEkasuiStationBoundaries(VEkasuiImportContext& context, VIBTransaction& transaction)
{
    VStationBoundaryRun(context, transaction).Run();
}

const VEkasuiImporter StationBoundaryImporter{3,
                                              L"ImportStationsSW",
                                              L"stankm",
                                              L"Подготовка к загрузке границ станций...",
                                              {L"Импорт границ станций: "},
                                              false,
                                              [](VEkasuiImportContext& context, VIBTransaction& transaction)
                                              { ImportEkasuiStationBoundaries(context, transaction); },
                                              nullptr,
                                              StationBoundaryFilesMissing};
