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
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <boost/format.hpp>

#include <wx/log.h>

namespace
{
// The audit codes of the park and way rows.
inline constexpr int StationUnknown = -28;
inline constexpr int EmptyName = -20;
inline constexpr int ParkUnknown = -29;
inline constexpr std::int32_t StationParkType = 3;

class VParkRun
{
public:
    VParkRun(VEkasuiImportContext& context, VIBTransaction& transaction)
        : context(context), transaction(transaction),
          reporter(context.updateMode, context.importNumber, "park", context.database, transaction, &context.ways)
    {
    }

    void Run()
    {
        // A package file that does not load shows nothing of the toolkit's own.
        wxLogNull quiet;
        VLogStream(LogLevelDebug) << L">>>ImportPark(): STW_PARK";
        if (const auto roadId = Parks())
        {
            const VParkMap parks = ReadParks(*roadId);
            if (Ways(parks))
                ImportStationObjects(context, transaction, reporter, parks);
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
            reporter.Report('E', srv_code::FileMissing, message);
            return std::nullopt;
        }
        case VStationFileState::Refused: return std::nullopt;
        case VStationFileState::Open: break;
        }
        context.SetRowsTotal(file.total);
        Mode(file, L"Парки");

        VIBStatement insert(context.database, transaction, "stw_park");
        insert.AddInt32("enu_park_type_id", IB_PARAM_REQUIRED);
        insert.AddInt32("adm_station_id", IB_PARAM_REQUIRED);
        insert.AddVarchar("name", IB_PARAM_REQUIRED, 80);
        insert.AddVarchar("code", IB_PARAM_REQUIRED, 16);
        insert.Init();
        insert.SetParamInt32("enu_park_type_id", StationParkType);

        std::uint32_t imported = 0;
        commits = 0;
        for (bool more = true; more; more = file.Next())
        {
            const std::wstring upNom = file.Attribute(L"UP_NOM").value_or(std::wstring());
            if (file.Deleted() || upNom.size() < 8)
                continue;
            context.AdvanceRows();
            if (!KeepsStation(context, upNom))
                continue;
            const std::wstring code = upNom.substr(0, 6);
            const std::wstring station = QueryFirstValue(
                context.database, transaction,
                "select first 1 id from adm_station where adm_road_id = ? and code = ?",
                {MakeInt64Param(*ParseWholeInt64(file.roadId)), MakeTextParam(code)});
            const auto stationId = ParseWholeInt32(station);
            if (!stationId)
            {
                const std::wstring message =
                    (boost::wformat(L"В БД ВЕЛТА отсутствуют станция с кодом %s") % code).str();
                VLogStream(LogLevelError) << message;
                reporter.Report('E', StationUnknown, message);
                continue;
            }
            std::wstring name = file.Text(L"NAME");
            if (name.empty())
            {
                const std::wstring message = L"Пустое имя у парка с ROWSTAMP " + file.Text(L"ROWSTAMP");
                VLogStream(LogLevelError) << message;
                reporter.Report('W', EmptyName, message);
                name = QueryFirstValue(context.database, transaction,
                                       "select first 1 name from adm_station s where s.id = ?",
                                       {MakeInt64Param(*stationId)});
            }
            if (Insert(insert, upNom, [&]
                       {
                           insert.SetParamInt32("adm_station_id", *stationId);
                           insert.SetParamString("name", WStringToCp1251(name));
                           insert.SetParamString("code", WStringToCp1251(upNom.substr(upNom.size() - 2)));
                       }))
                ++imported;
        }
        context.database->CommitRetaining(transaction);
        FinishStationStage(context, reporter, L"парков: %d из %d", imported, file.total, true);
        SetEkasuiVersion(context.database, transaction, file.road, L"park", file.Version());
        FictitiousParks(insert, file.roadId);
        return file.roadId;
    }

    // Every station of the road offered its park "00".
    void FictitiousParks(VIBStatement& insert, const std::wstring& roadId)
    {
        VIBDataHandlerParameter stations;
        context.database->QueryWithParams(transaction,
                                          "select s.id, s.name from adm_station s where s.adm_road_id = ? order by s.id",
                                          {MakeInt64Param(*ParseWholeInt64(roadId))}, stations);
        insert.SetParamInt32("enu_park_type_id", StationParkType);
        insert.SetParamString("code", "00");
        std::uint32_t added = 0;
        for (std::size_t i = 0; i < stations.GetRowCount(); ++i)
        {
            const VIBField& name = stations.GetField(i, 1);
            if (Insert(insert, {}, [&]
                       {
                           insert.SetParamInt32("adm_station_id", ReadInt(stations, i, 0));
                           insert.SetParamString("name", name.IsNull() ? std::string()
                                                                       : WStringToCp1251(ReadText(stations, i, 1)));
                       }))
                ++added;
        }
        context.database->CommitRetaining(transaction);
        const std::wstring line =
            (boost::wformat(L"добавлено фиктивных парков: %d из %zu") % added % stations.GetRowCount()).str();
        reporter.ReportInfo(line);
        VLogStream(LogLevelInfo) << line;
        context.AppendSummaryDetail(line);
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

    // The station way stage; false when the run ends.
    bool Ways(const VParkMap& parks)
    {
        VLogStream(LogLevelDebug) << L">>>ImportPark(): STW_WAY";
        VStationFile file(context, transaction, reporter, L"WAY.xml", L"WAY_result", L"way");
        switch (file.Open([](std::size_t length) { return length >= 6; }))
        {
        case VStationFileState::Missing: return true;
        case VStationFileState::Refused: return false;
        case VStationFileState::Open: break;
        }
        context.EnterParkPhase(1, file.total);
        Mode(file, L"Станционные пути");

        VIBStatement insert(context.database, transaction, "stw_way");
        insert.AddInt32("enu_way_type_id", IB_PARAM_REQUIRED);
        insert.AddInt32("stw_park_id", IB_PARAM_REQUIRED);
        insert.AddVarchar("code", IB_PARAM_REQUIRED, 80);
        insert.Init();

        std::uint32_t imported = 0;
        commits = 0;
        for (bool more = true; more; more = file.Next())
        {
            const std::wstring read = file.Attribute(L"UP_NOM").value_or(std::wstring());
            if (file.Deleted() || read.size() < 6)
                continue;
            const std::wstring upNom = ParkKey(read);
            context.AdvanceRows();
            if (!KeepsStation(context, upNom))
                continue;
            const std::wstring rowstamp = file.Text(L"ROWSTAMP");
            const std::wstring number = file.Text(L"NOM");
            if (number.empty())
            {
                const std::wstring message = L"Пустой номер пути (Rowstamp: " + rowstamp + L")";
                VLogStream(LogLevelError) << message;
                reporter.Report('E', EmptyName, message, upNom, {}, {}, StoredRowstamp(rowstamp));
                continue;
            }
            const auto park = parks.find(upNom);
            if (park == parks.end())
            {
                const std::wstring message =
                    L"Парк " + upNom + L" не найден в БД ВЕЛТА. Путь " + number + L" не загружен.";
                VLogStream(LogLevelError) << message;
                reporter.Report('E', ParkUnknown, message, upNom, {}, {}, StoredRowstamp(rowstamp));
                continue;
            }
            const bool receiving = EqualIgnoringCase(file.Text(L"TYPE"), L"Приемо-отп.");
            if (Insert(insert, upNom, [&]
                       {
                           insert.SetParamInt32("enu_way_type_id", receiving ? 2 : 8);
                           insert.SetParamInt32("stw_park_id", park->second);
                           insert.SetParamString("code", WStringToCp1251(number));
                       }))
                ++imported;
        }
        FinishStationStage(context, reporter, L"путей: %d из %d", imported, file.total, false);
        SetEkasuiVersion(context.database, transaction, file.road, L"stw_way", file.Version());
        context.database->CommitRetaining(transaction);
        return true;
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
        if (commits++ > context.commitInterval)
        {
            context.database->CommitRetaining(transaction);
            commits = 0;
        }
        return inserted;
    }

    VEkasuiImportContext& context;
    VIBTransaction& transaction;
    VSrvReporter reporter;
    std::uint16_t commits = 0;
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
                                   L"UP.xml",
                                   L"Подготовка к загрузке парков...",
                                   {L"Импорт парков: ", L"Импорт парков (пути): ", L"Импорт парков (стрелки): ",
                                    L"Импорт парков (изостыки): ",
                                    L"Импорт парков (искусственные сооружения): "},
                                   false,
                                   ImportPark};
