#include "brenk/gors/package/GorsDirectionWayImport.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBStatement.h"

#include <boost/format.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace
{
struct VDirection
{
    std::int64_t id = 0;
    std::int32_t type = gors_direction::Other;
};

std::map<std::wstring, VDirection> ReadDirections(VGorsImportRun& run)
{
    std::map<std::wstring, VDirection> directions;
    VIBDataHandlerParameter rows;
    run.Context().database->ExecuteQuery(
        run.Transaction(), "select d.code, d.enu_dir_type_id, d.id from adm_direction d order by d.code", rows);
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const VIBField& type = rows.GetField(row, 1);
        directions.emplace(ReadText(rows, row, 0),
                           VDirection{rows.GetField(row, 2).GetInt(), type.IsNull()
                                                                          ? gors_direction::Other
                                                                          : static_cast<std::int32_t>(type.GetInt())});
    }
    return directions;
}

std::wstring DirectionKept(const std::wstring& direction)
{
    return L"Направление " + direction + L" не заменено: прежнее направление сохранено с его путями и данными";
}

void ImportDirections(VGorsImportRun& run)
{
    VIBStatement insert(run.Context().database, run.Transaction(), "ADM_DIRECTION");
    insert.AddInt32("enu_dir_type_id", IB_PARAM_REQUIRED);
    insert.AddVarchar("code", IB_PARAM_NULLABLE, 255);
    insert.AddVarchar("name", IB_PARAM_NULLABLE, 255);
    insert.Init();
    // A stored direction that the package gives again counts as taken; under clearing it is updated by its code.
    // Either way it keeps its id, and so its ways and all that refers to them. Without clearing a road's package
    // leaves the name and kind of a direction that other roads' ways may share as they are.
    const bool clearing = run.Context().clearDirectionsAndWays;
    const auto stored = ReadDirections(run);
    while (run.NextRow())
    {
        const auto code = run.Attribute(L"UP_NOM");
        const std::wstring direction = code.value_or(std::wstring());
        const std::int32_t type = GorsDirectionType(run.Attribute(L"TYPE").value_or(std::wstring()));
        if (!ModeKeeps(run.Context(), type, direction))
            continue;
        const auto existing = code ? stored.find(direction) : stored.end();
        const bool keptIfRefused = existing != stored.end();
        if (!run.SetText(insert, "code", code, direction, {}) ||
            !run.SetText(insert, "name", run.Attribute(L"NAME"), direction, {}))
        {
            if (keptIfRefused)
            {
                run.Context().keptDirections.insert(direction);
                run.KeepStored(DirectionKept(direction), VKeptBy::Check);
            }
            continue;
        }
        if (keptIfRefused && !clearing)
        {
            run.CountKept();
            continue;
        }
        insert.SetParamInt32("enu_dir_type_id", type);
        bool written = false;
        if (keptIfRefused)
        {
            // The values in the order of the insert's columns: kind, code, name.
            const std::vector<VIBField> values = insert.GetValues();
            written = run.Update("update adm_direction set enu_dir_type_id = ?, name = ? where id = ?",
                                 {values.at(0), values.at(2), MakeInt64Param(existing->second.id)}, direction, {});
        }
        else
            written = run.Insert(insert, direction, {});
        if (!written && keptIfRefused)
        {
            run.Context().keptDirections.insert(direction);
            run.KeepStored(DirectionKept(direction), VKeptBy::Database);
        }
    }
    run.Finish(L"направлений");
}

// The ways of one direction under clearing: those stored by their codes, those that the package gives, and
// whether a row of the direction was refused (then every stored way of it stays).
struct VDirectionWays
{
    std::map<std::wstring, std::int64_t> stored;
    std::set<std::wstring> given;
    std::optional<VKeptBy> refused;
};

std::map<std::int64_t, VDirectionWays> ReadStoredWays(VGorsImportRun& run)
{
    std::map<std::int64_t, VDirectionWays> ways;
    VIBDataHandlerParameter rows;
    run.Context().database->ExecuteQuery(run.Transaction(), "select w.adm_direction_id, w.code, w.id from adm_way w",
                                         rows);
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ways[rows.GetField(row, 0).GetInt()].stored.emplace(ReadText(rows, row, 1), rows.GetField(row, 2).GetInt());
    return ways;
}

// Whether a stored way that the package no longer gives is the package road's to remove: no other road holds a
// distance section of it, and the road holds one, or no other road holds a section anywhere on its direction (a
// way of a shared direction that no road holds is nobody's to remove).
bool RoadsOwnWay(VGorsImportRun& run, std::int64_t directionId, std::int64_t wayId)
{
    VIBDataHandlerParameter rows;
    run.Context().database->QueryWithParams(
        run.Transaction(),
        "select (select count(*) from tpl_dist_section s join tpl_dist_section_period p on p.id = "
        "s.tpl_dist_section_period_id join adm_distantion d on d.id = s.adm_distantion_id where p.adm_way_id = ? and "
        "d.adm_road_id <> ?), (select count(*) from tpl_dist_section s join tpl_dist_section_period p on p.id = "
        "s.tpl_dist_section_period_id join adm_distantion d on d.id = s.adm_distantion_id where p.adm_way_id = ? and "
        "d.adm_road_id = ?), (select count(*) from tpl_dist_section s join tpl_dist_section_period p on p.id = "
        "s.tpl_dist_section_period_id join adm_distantion d on d.id = s.adm_distantion_id join adm_way w on w.id = "
        "p.adm_way_id where w.adm_direction_id = ? and d.adm_road_id <> ?) from rdb$database",
        {MakeInt64Param(wayId), MakeInt64Param(run.RoadId()), MakeInt64Param(wayId), MakeInt64Param(run.RoadId()),
         MakeInt64Param(directionId), MakeInt64Param(run.RoadId())},
        rows);
    const auto count = [&](std::size_t column) { return rows.GetField(0, column).GetInt(); };
    return count(0) == 0 && (count(1) != 0 || count(2) == 0);
}

void ImportWays(VGorsImportRun& run)
{
    const auto directions = ReadDirections(run);
    VIBStatement insert(run.Context().database, run.Transaction(), "ADM_WAY");
    insert.AddVarchar("code", IB_PARAM_NULLABLE, 255);
    insert.AddInt64("adm_direction_id", IB_PARAM_REQUIRED);
    insert.Init();
    VGorsImportContext& context = run.Context();
    // A way that the package gives again keeps its row and id, and counts as taken; only under clearing do the
    // stored ways that the package no longer gives go.
    const bool clearing = context.clearDirectionsAndWays;
    auto ways = ReadStoredWays(run);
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
        VDirectionWays& of = ways[direction->second.id];
        const auto way = run.Attribute(L"NOM");
        if (way)
            of.given.insert(*way);
        // The ways kept name what refused the first refused row of the direction.
        if (!run.SetText(insert, "code", way, code, {}))
        {
            of.refused = of.refused.value_or(VKeptBy::Check);
            continue;
        }
        if (way && of.stored.count(*way) != 0)
        {
            run.CountKept();
            continue;
        }
        insert.SetParamInt64("adm_direction_id", direction->second.id);
        if (!run.Insert(insert, code, {}) && !of.refused)
            of.refused = VKeptBy::Database;
    }
    // The stored ways of the directions whose every row was taken that the package no longer gives go only after
    // the driver's question, once this run's ways are committed; a refused row keeps every stored way of its
    // direction.
    std::vector<std::pair<std::wstring, std::int64_t>> notGivenWays;
    for (const auto& [directionId, of] : ways)
    {
        if (!clearing || (of.given.empty() && !of.refused))
            continue;
        const auto direction = std::find_if(directions.begin(), directions.end(),
                                            [id = directionId](const auto& entry) { return entry.second.id == id; });
        const std::wstring code = direction->first;
        std::vector<std::pair<std::wstring, std::int64_t>> notGiven;
        for (const auto& [way, id] : of.stored)
            if (of.given.count(way) == 0 && RoadsOwnWay(run, directionId, id))
                notGiven.emplace_back(code + L" - " + way, id);
        if (notGiven.empty())
            continue;
        // A direction kept for its refused row keeps its ways: the direction importer has told it already.
        if (context.keptDirections.count(code) != 0)
            continue;
        if (of.refused)
            run.KeepStored(L"Пути направления " + code + L" не заменены: прежние сохранены с их данными", *of.refused);
        else
            notGivenWays.insert(notGivenWays.end(), notGiven.begin(), notGiven.end());
    }
    run.Finish(L"путей");
    context.waysNotGiven = std::move(notGivenWays);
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
    static const VGorsImporter importer{L"GORS_ImportDir",       L"up",
                                        L"Направления",          L"Подготовка к загрузке направлений...",
                                        L"Импорт направлений: ", ImportDirections};
    return importer;
}

const VGorsImporter& GorsWayImporter()
{
    static const VGorsImporter importer{L"GORS_ImportWay", L"way",    L"Пути", L"Подготовка к загрузке путей...",
                                        L"Импорт путей: ", ImportWays};
    return importer;
}
