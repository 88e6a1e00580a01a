#include "brenk/gors/package/GorsRepairImport.h"

#include "brenk/gors/package/GorsRowValues.h"
#include "brenk/passport/PassportDate.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"

#include <array>
#include <string>
#include <vector>

namespace
{
std::string WayKey(std::int64_t wayId)
{
    return "repair_project#" + std::to_string(wayId);
}

// The package's repair type (0 to 11) to ENU_REPAIR_TYPE.
constexpr std::array<std::int32_t, 12> RepairTypes{0, 1, 2, 7, 6, 8, 10, 11, 16, 0, 26, 3};

// The way's repair projects that the package's rows replace: those that an import wrote (a GORS package writes
// bpd_id 0, an EKASUI package its repair's id; a project that a user made in the repair editors has none), without
// an evaluation, off the stretches of other roads; they go with the way's first row that the database accepts. A
// user's project, with the speeds, curves and marks that the cascade would take with it, stays.
void ReplaceWay(VGorsImportRun& run, std::int64_t wayId, const std::wstring& direction, const std::wstring& way)
{
    std::vector<VIBField> values{MakeInt64Param(wayId)};
    std::string rows = "repair_project t where t.adm_way_id = ? and t.bpd_id is not null and not exists (select 1 "
                       "from repair_estim e where e.repair_project_id = t.id)";
    rows += run.OffOtherRoads("repair_project", wayId, values);
    run.ReplaceStored(WayKey(wayId), rows, values,
                      L"Путь " + way + L" направления " + direction + L": ремонты не заменены, прежние сохранены");
}

// Whether the way has a project of this date and start already that the package's row does not replace: one kept
// for its evaluation or as a user's, or one this run wrote.
bool ProjectExists(VGorsImportRun& run, std::int64_t wayId, ISC_DATE date, std::int32_t km, std::int32_t m)
{
    const bool storedStay = !run.StoredPending(WayKey(wayId));
    return !QueryFirstValue(run.Context().database, run.Transaction(),
                            std::string("select first 1 p.id from repair_project p where p.adm_way_id = ? and "
                                        "p.start_date = ? and p.start_km = ? and p.start_m = ?") +
                                (storedStay ? ""
                                            : " and (p.bpd_id is null or exists (select 1 from repair_estim e "
                                              "where e.repair_project_id = p.id))"),
                            {MakeInt64Param(wayId), MakeDateParam(date), MakeInt32Param(km), MakeInt32Param(m)})
                .empty();
}

void ImportRepairs(VGorsImportRun& run)
{
    VIBStatement insert(run.Context().database, run.Transaction(), "REPAIR_PROJECT");
    insert.AddInt64("adm_way_id", IB_PARAM_REQUIRED);
    insert.AddInt32("enu_repair_type_id", IB_PARAM_REQUIRED);
    insert.AddDate("start_date", IB_PARAM_REQUIRED);
    insert.AddDate("end_date", IB_PARAM_REQUIRED);
    for (const char* column : {"category_br", "category_ar", "speed_br", "start_km", "start_m", "end_km", "end_m"})
        insert.AddInt32(column, IB_PARAM_REQUIRED);
    insert.AddInt64("rowstamp", IB_PARAM_NULLABLE);
    insert.AddInt32("bpd_id", IB_PARAM_REQUIRED);
    insert.Init();
    insert.SetParamInt32("category_br", 0);
    insert.SetParamInt32("category_ar", 0);
    insert.SetParamInt32("speed_br", -1);
    insert.SetParamInt64("rowstamp", 0);
    insert.SetParamInt32("bpd_id", 0);
    std::int32_t km = 0;
    std::int32_t m = 0;
    run.Reporter().SetRowPosition(km, m);

    const std::vector<VGorsColumn> rangeColumns = GorsRangeColumns();
    while (run.NextRow())
    {
        const std::wstring direction = run.DirectionCode();
        const std::wstring way = run.WayCode();
        if (!run.KeepsDirection(direction))
            continue;
        const auto wayId = ContextWayId(run.Context(), direction, way);
        if (!wayId)
        {
            run.Reject(VSrvKind::Error, srv_code::WayUnknown,
                       L"Не удалось определить ID пути " + way + L" направления " + direction, direction, way);
            continue;
        }
        // A refused row of the way keeps its stored projects, and the run counts them among the rows kept.
        const auto refuse = [&]
        {
            if (run.Context().clearData)
                ReplaceWay(run, *wayId, direction, way);
            run.RefuseReplacing(std::nullopt);
        };
        const auto typeText = run.Attribute(L"TYPE");
        const auto type = typeText ? ParseWholeInt32(*typeText) : std::nullopt;
        if (!type || *type < 0 || *type >= static_cast<std::int32_t>(RepairTypes.size()))
        {
            run.Reject(VSrvKind::Error, type ? srv_code::TypeUnknown : srv_code::InvalidValue,
                       RejectedValueText(L"Ошибочный тип ремонта: ", typeText, direction, way), direction, way);
            refuse();
            continue;
        }
        const auto dateText = run.Attribute(L"DATEREM");
        ISC_DATE date = 0;
        if (!dateText || !TextToSqlDate(*dateText, date))
        {
            run.Reject(VSrvKind::Error, srv_code::DateInvalid,
                       RejectedValueText(L"Ошибочная дата ремонта: ", dateText, direction, way), direction, way);
            refuse();
            continue;
        }
        std::array<std::int32_t, 4> range{};
        bool valid = true;
        for (std::size_t i = 0; i < rangeColumns.size() && valid; ++i)
        {
            const auto value =
                WholeAttribute(run, rangeColumns[i].attribute, rangeColumns[i].label, direction, way);
            valid = value.has_value();
            range[i] = value.value_or(0);
        }
        if (!valid)
        {
            refuse();
            continue;
        }
        km = range[0];
        m = range[1];
        run.Reporter().SetRowPosition(km, m);
        // The way's earlier projects go with its first valid row, so that a package of refused rows keeps them.
        if (run.Context().clearData)
            ReplaceWay(run, *wayId, direction, way);
        // A project kept from an earlier import (it has an evaluation) is the package's row, stored already.
        if (ProjectExists(run, *wayId, date, km, m))
        {
            run.CountKept();
            continue;
        }
        insert.SetParamInt64("adm_way_id", *wayId);
        insert.SetParamInt32("enu_repair_type_id", RepairTypes[static_cast<std::size_t>(*type)]);
        insert.SetParamDate("start_date", date);
        insert.SetParamDate("end_date", date);
        insert.SetParamInt32("start_km", range[0]);
        insert.SetParamInt32("start_m", range[1]);
        insert.SetParamInt32("end_km", range[2]);
        insert.SetParamInt32("end_m", range[3]);
        run.Insert(insert, direction, way);
    }
    run.Finish(L"ремонтов");
}
} // namespace

const VGorsImporter& GorsRepairImporter()
{
    static const VGorsImporter importer{L"GORS_ImportRepairs", L"rem", L"Ремонты",
                                        L"Подготовка к загрузке ремонтов...", L"Импорт ремонтов: ", ImportRepairs};
    return importer;
}
