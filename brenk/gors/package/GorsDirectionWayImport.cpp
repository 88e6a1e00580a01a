#include "brenk/gors/package/GorsDirectionWayImport.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBStatement.h"

#include <boost/format.hpp>

#include <map>
#include <set>
#include <utility>

namespace
{
std::string DirectionKey(const std::wstring& code)
{
    return "adm_direction#" + WStringToUtf8(code);
}

void ImportDirections(VGorsImportRun& run)
{
    VIBStatement insert(run.Context().database, run.Transaction(), "ADM_DIRECTION");
    insert.AddInt32("enu_dir_type_id", IB_PARAM_REQUIRED);
    insert.AddVarchar("code", IB_PARAM_NULLABLE, 255);
    insert.AddVarchar("name", IB_PARAM_NULLABLE, 255);
    insert.Init();
    const bool replacing = run.Context().clearDirectionsAndWays;
    std::set<std::wstring> replaced;
    while (run.NextRow())
    {
        const auto code = run.Attribute(L"UP_NOM");
        const std::wstring direction = code.value_or(std::wstring());
        const std::int32_t type = GorsDirectionType(run.Attribute(L"TYPE").value_or(std::wstring()));
        if (!ModeKeeps(run.Context(), type, direction))
            continue;
        if (!run.SetText(insert, "code", code, direction, {}) ||
            !run.SetText(insert, "name", run.Attribute(L"NAME"), direction, {}))
            continue;
        // The stored direction goes, with its ways and their data, only with a replacement that the database takes.
        if (code && replacing)
        {
            replaced.insert(direction);
            run.ReplaceStored(DirectionKey(direction), "adm_direction t where t.code = ?", {MakeTextParam(direction)},
                              L"Направление " + direction +
                                  L" не заменено: прежнее направление сохранено с его путями и данными");
        }
        insert.SetParamInt32("enu_dir_type_id", type);
        run.Insert(insert, direction, {});
    }
    // The ways of a direction kept are kept too.
    for (const std::wstring& direction : replaced)
        if (run.StoredPending(DirectionKey(direction)))
            run.Context().keptDirections.insert(direction);
    run.Finish(L"направлений");
}

struct VDirection
{
    std::int64_t id = 0;
    std::int32_t type = gors_direction::Other;
};

std::map<std::wstring, VDirection> ReadDirections(VGorsImportRun& run)
{
    std::map<std::wstring, VDirection> directions;
    VIBDataHandlerParameter rows;
    run.Context().database->ExecuteQuery(run.Transaction(),
                                         "select d.code, d.enu_dir_type_id, d.id from adm_direction d order by d.code",
                                         rows);
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const VIBField& type = rows.GetField(row, 1);
        directions.emplace(ReadText(rows, row, 0),
                           VDirection{rows.GetField(row, 2).GetInt(),
                                      type.IsNull() ? gors_direction::Other : static_cast<std::int32_t>(type.GetInt())});
    }
    return directions;
}

void ImportWays(VGorsImportRun& run)
{
    const auto directions = ReadDirections(run);
    VIBStatement insert(run.Context().database, run.Transaction(), "ADM_WAY");
    insert.AddVarchar("code", IB_PARAM_NULLABLE, 255);
    insert.AddInt64("adm_direction_id", IB_PARAM_REQUIRED);
    insert.Init();
    const VGorsImportContext& context = run.Context();
    while (run.NextRow())
    {
        const std::wstring code = run.Attribute(L"UP_NOM").value_or(std::wstring());
        const auto direction = directions.find(code);
        if (direction == directions.end())
        {
            run.Reject(VSrvKind::Error, srv_code::DirectionMissing,
                       (boost::wformat(L"Направление %s отсутствует в БД") % code).str(), code, {});
            continue;
        }
        if (!ModeKeeps(run.Context(), direction->second.type, code))
            continue;
        if (!run.SetText(insert, "code", run.Attribute(L"NOM"), code, {}))
            continue;
        if (context.clearDirectionsAndWays && context.keptDirections.count(code) == 0)
            run.ReplaceStored("adm_way#" + WStringToUtf8(code), "adm_way t where t.adm_direction_id = ?",
                              {MakeInt64Param(direction->second.id)},
                              L"Пути направления " + code + L" не заменены: прежние сохранены с их данными");
        insert.SetParamInt64("adm_direction_id", direction->second.id);
        run.Insert(insert, code, {});
    }
    run.Finish(L"путей");
}
} // namespace

std::int32_t GorsDirectionType(const std::wstring& type)
{
    if (EqualIgnoringCase(type, L"Направление"))
        return gors_direction::Main;
    if (EqualIgnoringCase(type, L"Станция"))
        return gors_direction::Station;
    if (EqualIgnoringCase(type, L"Парк"))
        return gors_direction::Yard;
    return gors_direction::Other;
}

const VGorsImporter& GorsDirectionImporter()
{
    static const VGorsImporter importer{L"GORS_ImportDir", L"up", L"Направления",
                                        L"Подготовка к загрузке направлений...", L"Импорт направлений: ",
                                        ImportDirections};
    return importer;
}

const VGorsImporter& GorsWayImporter()
{
    static const VGorsImporter importer{L"GORS_ImportWay", L"way", L"Пути", L"Подготовка к загрузке путей...",
                                        L"Импорт путей: ", ImportWays};
    return importer;
}
