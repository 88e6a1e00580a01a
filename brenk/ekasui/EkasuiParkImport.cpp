#include "brenk/ekasui/EkasuiParkImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/EkasuiStationFile.h"
#include "brenk/ekasui/EkasuiStationObjectImport.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <boost/format.hpp>

#include <wx/log.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace
{
inline constexpr std::int32_t StationParkType = 3;

class VParkRun
{
public:
    VParkRun(VEkasuiImportContext& context, VIBTransaction& transaction)
        : context(context), transaction(transaction),
          reporter(context.updateMode, context.importNumber, "park", context.database, transaction, &context.ways,
                   &context.auditRefused)
    {
    }

    void Run()
    {
        // A package file that does not load shows nothing of the toolkit's own.
        wxLogNull quiet;
        VLogStream(LogLevelDebug) << L">>>ImportPark(): STW_PARK";
        if (const auto roadId = Parks())
        {
            // A road without stations has no parks and no station ways to read.
            const VParkMap parks = stations.empty() ? VParkMap() : ReadParks(*roadId);
            VStationWayMap ways = parks.empty() ? VStationWayMap() : ReadStationWays(*roadId);
            if (Ways(parks, ways))
                ImportStationObjects(context, transaction, reporter, parks, ways, *ParseWholeInt64(*roadId));
        }
        context.database->Commit(transaction);
    }

private:
    // The park stage and the fictitious parks; the road's id, none when the run ends.
    std::optional<std::wstring> Parks()
    {
        VStationFile file(context, transaction, reporter, L"UP.xml", L"UP_result", L"up");
        switch (file.Open([](std::size_t length) { return length == 8; }))
        {
        case VStationFileState::Missing:
        {
            // The park map needs the road of UP.xml.
            const std::wstring message = L"Файл UP.xml не существует.";
            VLogStream(LogLevelError) << message;
            reporter.Report(VSrvKind::Error, srv_code::FileMissing, message);
            return std::nullopt;
        }
        case VStationFileState::Refused:
            return std::nullopt;
        case VStationFileState::Open:
            break;
        }
        context.Progress().Start(file.total);
        Mode(file, L"Парки");

        const std::int64_t road = *ParseWholeInt64(file.roadId);
        ReadStations(road);
        std::uint32_t imported = 0;
        commits = 0;
        for (bool more = true; more; more = file.Next())
        {
            context.StopIfAsked();
            const std::wstring upNom = file.Attribute(L"UP_NOM").value_or(std::wstring());
            if (file.Deleted() || upNom.size() < 8)
                continue;
            context.Progress().Advance();
            if (!KeepsStation(context, upNom))
                continue;
            const std::wstring code = upNom.substr(0, 6);
            const auto station = stationOfCode.find(code);
            if (station == stationOfCode.end())
            {
                const std::wstring message =
                    (boost::wformat(L"В БД ВЕЛТА отсутствуют станция с кодом %s") % code).str();
                VLogStream(LogLevelError) << message;
                reporter.Report(VSrvKind::Error, srv_code::StationUnknown, message);
                continue;
            }
            std::wstring name = file.Text(L"NAME");
            if (name.empty())
            {
                const std::wstring message = L"Пустое имя у парка с ROWSTAMP " + file.Text(L"ROWSTAMP");
                VLogStream(LogLevelError) << message;
                reporter.Report(VSrvKind::Warning, srv_code::ValueEmpty, message);
                name = stations[station->second].name;
            }
            if (WritePark(stations[station->second].id, upNom.substr(upNom.size() - 2), name, upNom))
                ++imported;
        }
        file.ExpectReadWhole();
        FinishStationStage(context, reporter, L"парков: %d из %d", imported, file.total, true);
        EndStage(imported);
        SetEkasuiVersion(context, transaction, file.road, L"park", file.Version());
        FictitiousParks();
        return file.roadId;
    }

    // Every station of the road offered its park "00".
    void FictitiousParks()
    {
        std::uint32_t added = 0;
        for (const VStation& station : stations)
            if (WritePark(station.id, L"00", station.name, {}))
                ++added;
        EndStage(added);
        const std::wstring line =
            (boost::wformat(L"добавлено фиктивных парков: %d из %zu") % added % stations.size()).str();
        reporter.ReportInfo(line);
        VLogStream(LogLevelInfo) << line;
        context.AppendSummaryDetail(line);
    }

    // The road's stations in the order of their ids, their parks by station and park code, and the first station
    // of each code.
    void ReadStations(std::int64_t road)
    {
        VIBDataHandlerParameter rows;
        context.database->QueryWithParams(transaction,
                                          "select s.id, s.code, s.name from adm_station s where s.adm_road_id = ? "
                                          "order by s.id",
                                          {MakeInt64Param(road)}, rows);
        for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
        {
            stations.push_back(
                {ReadInt(rows, i, 0), rows.GetField(i, 2).IsNull() ? std::wstring() : ReadText(rows, i, 2)});
            stationOfCode.emplace(ReadText(rows, i, 1), stations.size() - 1);
        }
        // A road without stations has no parks.
        if (stations.empty())
            return;
        VIBDataHandlerParameter parks;
        context.database->QueryWithParams(transaction,
                                          "select p.adm_station_id, p.code, p.id from stw_park p inner join "
                                          "adm_station s on p.adm_station_id = s.id where s.adm_road_id = ? order by "
                                          "p.id",
                                          {MakeInt64Param(road)}, parks);
        for (std::size_t i = 0; i < parks.GetRowCount(); ++i)
            parkIds.emplace(std::pair{ReadInt(parks, i, 0), ReadText(parks, i, 1)}, ReadInt(parks, i, 2));
    }

    // The park of the station and code: its stored row takes the name, a new one is inserted; a name or code with a
    // character that the connection's code page lacks leaves the park out.
    bool WritePark(std::int32_t station, const std::wstring& code, const std::wstring& name,
                   const std::wstring& direction)
    {
        VIBStatement& insert = ParkInsert();
        if (!HoldsRowText(reporter, insert, "name", name, direction) ||
            !HoldsRowText(reporter, insert, "code", code, direction))
            return false;
        if (const auto stored = parkIds.find({station, code}); stored != parkIds.end())
        {
            const bool updated = UpdateStationRow(
                context, transaction, reporter, "update stw_park set enu_park_type_id = ?, name = ? where id = ?",
                {MakeInt32Param(StationParkType), MakeTextParam(name), MakeInt32Param(stored->second)}, direction);
            CountCommit();
            return updated;
        }
        const bool inserted = Insert(insert, direction,
                                     [&]
                                     {
                                         insert.SetParamInt32("adm_station_id", station);
                                         insert.SetParamString("name", WStringToCp1251(name));
                                         insert.SetParamString("code", WStringToCp1251(code));
                                     });
        if (inserted)
            parkIds.emplace(std::pair{station, code}, insert.GetOutInt("id"));
        return inserted;
    }

    // The parks of the road's stations by station code and park code; the first of a key stays.
    VParkMap ReadParks(const std::wstring& roadId)
    {
        VIBDataHandlerParameter result;
        context.database->QueryWithParams(transaction,
                                          "select s.code, p.code, p.id from stw_park p inner join adm_station s on "
                                          "p.adm_station_id = s.id where s.adm_road_id = ? order by p.id",
                                          {MakeInt64Param(*ParseWholeInt64(roadId))}, result);
        VParkMap parks;
        for (std::size_t i = 0; i < result.GetRowCount(); ++i)
            parks.emplace(ReadText(result, i, 0) + ReadText(result, i, 1), ReadInt(result, i, 2));
        return parks;
    }

    // The station ways of the road's parks.
    VStationWayMap ReadStationWays(const std::wstring& roadId)
    {
        VIBDataHandlerParameter result;
        context.database->QueryWithParams(transaction,
                                          "select w.stw_park_id, w.code, w.id from stw_way w inner join stw_park p on "
                                          "p.id = w.stw_park_id inner join adm_station s on p.adm_station_id = s.id "
                                          "where s.adm_road_id = ? order by w.id",
                                          {MakeInt64Param(*ParseWholeInt64(roadId))}, result);
        VStationWayMap ways;
        for (std::size_t i = 0; i < result.GetRowCount(); ++i)
            ways.emplace(std::pair{ReadInt(result, i, 0), ReadText(result, i, 1)}, ReadInt(result, i, 2));
        return ways;
    }

    // The station way stage: a stored way of its park and number takes the row's type, a new one is inserted; false
    // when the run ends.
    bool Ways(const VParkMap& parks, VStationWayMap& ways)
    {
        VLogStream(LogLevelDebug) << L">>>ImportPark(): STW_WAY";
        VStationFile file(context, transaction, reporter, L"WAY.xml", L"WAY_result", L"way");
        switch (file.Open([](std::size_t length) { return length >= 6; }))
        {
        case VStationFileState::Missing:
            return true;
        case VStationFileState::Refused:
            return false;
        case VStationFileState::Open:
            break;
        }
        context.Progress().EnterPhase(1, file.total);
        Mode(file, L"Станционные пути");

        std::uint32_t imported = 0;
        commits = 0;
        for (bool more = true; more; more = file.Next())
        {
            context.StopIfAsked();
            const std::wstring read = file.Attribute(L"UP_NOM").value_or(std::wstring());
            if (file.Deleted() || read.size() < 6)
                continue;
            const std::wstring upNom = ParkKey(read);
            context.Progress().Advance();
            if (!KeepsStation(context, upNom))
                continue;
            const std::wstring rowstamp = file.Text(L"ROWSTAMP");
            const std::wstring number = file.Text(L"NOM");
            if (number.empty())
            {
                const std::wstring message = L"Пустой номер пути (Rowstamp: " + rowstamp + L")";
                VLogStream(LogLevelError) << message;
                reporter.Report(VSrvKind::Error, srv_code::ValueEmpty, message, upNom, {}, {},
                                StoredRowstamp(rowstamp));
                continue;
            }
            const auto park = parks.find(upNom);
            if (park == parks.end())
            {
                const std::wstring message =
                    L"Парк " + upNom + L" не найден в БД ВЕЛТА. Путь " + number + L" не загружен.";
                VLogStream(LogLevelError) << message;
                reporter.Report(VSrvKind::Error, srv_code::ParkUnknown, message, upNom, {}, {},
                                StoredRowstamp(rowstamp));
                continue;
            }
            const std::int32_t type = EqualIgnoringCase(file.Text(L"TYPE"), L"Приемо-отп.") ? 2 : 8;
            if (const auto stored = ways.find({park->second, number}); stored != ways.end())
            {
                if (UpdateStationRow(context, transaction, reporter,
                                     "update stw_way set enu_way_type_id = ? where id = ?",
                                     {MakeInt32Param(type), MakeInt32Param(stored->second)}, upNom))
                    ++imported;
                CountCommit();
            }
            else if (HoldsRowText(reporter, WayInsert(), "code", number, upNom, {}, {}, StoredRowstamp(rowstamp)) &&
                     Insert(WayInsert(), upNom,
                            [&]
                            {
                                wayInsert->SetParamInt32("enu_way_type_id", type);
                                wayInsert->SetParamInt32("stw_park_id", park->second);
                                wayInsert->SetParamString("code", WStringToCp1251(number));
                            }))
            {
                ways.emplace(std::pair{park->second, number}, wayInsert->GetOutInt("id"));
                ++imported;
            }
        }
        file.ExpectReadWhole();
        FinishStationStage(context, reporter, L"путей: %d из %d", imported, file.total, false);
        SetEkasuiVersion(context, transaction, file.road, L"stw_way", file.Version());
        EndStage(imported);
        return true;
    }

    // The rows that a stage wrote (parks or station ways stored or changed) committed retaining, kept whatever a later
    // stage meets, and so the audit rows of the rows that it refused, which the summary has told: a later stage's
    // failure rolls back nothing of them. A stage that wrote and refused none leaves its audit rows and its version
    // to the next commit, the run's last one at the latest: a layout without parks waits for the disk once, not at
    // each of its stages.
    void EndStage(std::uint32_t written)
    {
        if (written == 0 && reporter.ErrorsTold() == errorsCommitted)
            return;
        context.database->CommitRetaining(transaction);
        errorsCommitted = reporter.ErrorsTold();
    }

    // The inserts of the parks and of the station ways, each prepared at the first row that it writes: a package
    // of no new parks or ways prepares neither.
    VIBStatement& ParkInsert()
    {
        if (!parkInsert)
        {
            VIBStatement& insert = parkInsert.emplace(context.database, transaction, "stw_park");
            insert.AddInt32("enu_park_type_id", IB_PARAM_REQUIRED);
            insert.AddInt32("adm_station_id", IB_PARAM_REQUIRED);
            insert.AddVarchar("name", IB_PARAM_REQUIRED, 80);
            insert.AddVarchar("code", IB_PARAM_REQUIRED, 16);
            insert.AddInt32("id", IB_PARAM_RETURNED);
            insert.Init();
            insert.SetParamInt32("enu_park_type_id", StationParkType);
        }
        return *parkInsert;
    }
    VIBStatement& WayInsert()
    {
        if (!wayInsert)
        {
            VIBStatement& insert = wayInsert.emplace(context.database, transaction, "stw_way");
            insert.AddInt32("enu_way_type_id", IB_PARAM_REQUIRED);
            insert.AddInt32("stw_park_id", IB_PARAM_REQUIRED);
            insert.AddVarchar("code", IB_PARAM_REQUIRED, 80);
            insert.AddInt32("id", IB_PARAM_RETURNED);
            insert.Init();
        }
        return *wayInsert;
    }

    void Mode(const VStationFile& file, const std::wstring& caption)
    {
        const std::wstring mode = caption + (file.update ? L": обновление" : L": полный импорт");
        VLogStream(LogLevelInfo) << mode;
        reporter.ReportInfo(mode);
    }

    // Binds the row's values and inserts it; a value that does not fit and a refusal of the database are
    // reported (-32766) and leave the row out. Committed retaining every commit interval of attempts.
    template <class Bind>
    bool Insert(VIBStatement& insert, const std::wstring& direction, const Bind& bind)
    {
        bool inserted = false;
        try
        {
            bind();
            insert.Exec();
            inserted = true;
        }
        catch (const VException& error)
        {
            ReportRefusedInsert(reporter, error, insert, direction);
        }
        CountCommit();
        return inserted;
    }

    void CountCommit()
    {
        CountStepCommit(*context.database, transaction, commits, context.commitInterval, VStepCommitKind::Retaining);
    }

    struct VStation
    {
        std::int32_t id = 0;
        std::wstring name;
    };

    VEkasuiImportContext& context;
    VIBTransaction& transaction;
    VSrvReporter reporter;
    std::uint32_t commits = 0;
    // The reporter's error rows by the last commit of a stage's end.
    std::size_t errorsCommitted = 0;
    std::vector<VStation> stations;
    std::map<std::wstring, std::size_t> stationOfCode;
    std::map<std::pair<std::int32_t, std::wstring>, std::int32_t> parkIds;
    std::optional<VIBStatement> parkInsert;
    std::optional<VIBStatement> wayInsert;
};
} // namespace

void ImportPark(VEkasuiImportContext& context, VIBTransaction& transaction)
{
    if (context.filter == VEkasuiFilter::MainOnly)
        throw VSimpleException(L"MAIN_ONLY", L"Парки не загружаются при импорте только главных путей.");
    VParkRun(context, transaction).Run();
}

const VEkasuiImporter ParkImporter{26,
                                   L"ImportPark",
                                   L"park",
                                   L"Подготовка к загрузке парков...",
                                   {L"Импорт парков: ", L"Импорт парков (пути): ", L"Импорт парков (стрелки): ",
                                    L"Импорт парков (изостыки): ", L"Импорт парков (искусственные сооружения): "},
                                   false,
                                   ImportPark,
                                   nullptr,
                                   {},
                                   // The parks, station ways and station objects (STW_ tables).
                                   true};
