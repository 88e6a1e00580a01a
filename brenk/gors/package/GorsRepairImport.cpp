#include "brenk/gors/package/GorsRepairImport.h"

#include "brenk/gors/package/GorsRowValues.h"
#include "brenk/passport/PassportDate.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// The package's repair type (0 to 11) to ENU_REPAIR_TYPE.
constexpr std::array<std::int32_t, 12> RepairTypes{0, 1, 2, 7, 6, 8, 10, 11, 16, 0, 26, 3};

// A project's key on its way, as the unique key of REPAIR_PROJECT holds it: its date (in the client's date
// encoding, days since 17 November 1858) and its start.
using VRepairKey = std::tuple<ISC_DATE, std::int32_t, double>;

// What a package row sets of a project beside its key.
struct VRepairValues
{
    std::int32_t type = 0;
    ISC_DATE endDate = 0;
    std::int32_t endKm = 0;
    double endM = 0;
    bool operator==(const VRepairValues&) const = default;
};

// A stored project of the way. The package's rows update the projects that an import wrote (a GORS package writes
// bpd_id 0, an EKASUI package its repair's id), without an evaluation, off the stretches of other roads: they keep
// their ids, and so the speeds, curves and marks that users added under them. A project that a user made in the
// repair editors (no bpd_id) or that has an evaluation stays as it is, also when a package row has its key.
struct VStoredProject
{
    std::int64_t id = 0;
    VRepairValues values;
    bool updatable = false;
    // Whether a row of this run gave it (or wrote it).
    bool given = false;
    // Whether a refused row may have been for it: it stays as it was.
    bool held = false;
};

// The way's projects by their keys, read once per way and run, and what became of the way's rows.
struct VWayProjects
{
    std::map<VRepairKey, VStoredProject> byKey;
    std::wstring direction;
    std::wstring way;
    bool accepted = false;
    std::optional<VKeptBy> refused{};
};

VWayProjects ReadWay(VGorsImportRun& run, std::int64_t wayId, const std::wstring& direction, const std::wstring& way)
{
    // The run's transaction once the step on its way is written (and, should the batch still send, each query of it
    // waits for the blocks on their way): the other roads' stretches and the projects are read as the rows before
    // left them.
    VIBTransaction& transaction = run.Transaction();
    // The values in the order of the markers: those of the condition in the select list, then the way's. The text is
    // one of two (a way that another road holds a stretch of, or not), prepared once each.
    std::vector<VIBField> values;
    const std::string off = run.OffOtherRoads("repair_project", wayId, values);
    values.push_back(MakeInt64Param(wayId));
    VIBDataHandlerParameter rows;
    run.Context().database->QueryCachedWithParams(
        transaction,
        ("select t.id, datediff(day from date '1858-11-17' to t.start_date), t.start_km, t.start_m, "
         "coalesce(t.enu_repair_type_id, -1), datediff(day from date '1858-11-17' to t.end_date), t.end_km, t.end_m, "
         "case when t.bpd_id is not null and not exists (select 1 from repair_estim e where e.repair_project_id = "
         "t.id)" +
         off + " then 1 else 0 end from repair_project t where t.adm_way_id = ?"),
        values, rows);
    VWayProjects projects;
    projects.direction = direction;
    projects.way = way;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const auto number = [&](std::size_t column) { return rows.GetField(row, column).GetInt(); };
        const VRepairKey key{static_cast<ISC_DATE>(number(1)), static_cast<std::int32_t>(number(2)),
                             rows.GetField(row, 3).GetDouble()};
        projects.byKey.emplace(key,
                               VStoredProject{number(0),
                                              {static_cast<std::int32_t>(number(4)), static_cast<ISC_DATE>(number(5)),
                                               static_cast<std::int32_t>(number(6)), rows.GetField(row, 7).GetDouble()},
                                              number(8) != 0});
    }
    return projects;
}

// What a refused row tells of its key, read without a word of its own (the row's refusal was reported): its date
// and its start, each when it can be read.
struct VRefusedKey
{
    std::optional<ISC_DATE> date;
    std::optional<std::pair<std::int32_t, double>> start;
};

VRefusedKey ReadRefusedKey(const VGorsImportRun& run)
{
    VRefusedKey key;
    ISC_DATE date = 0;
    if (const auto text = run.Attribute(L"DATEREM"); text && TextToSqlDate(*text, date))
        key.date = date;
    const auto whole = [&](const wchar_t* name)
    {
        const auto text = run.Attribute(name);
        return text ? ParseWholeInt32(*text) : std::nullopt;
    };
    const auto km = whole(L"BEGIN_KM");
    const auto m = whole(L"BEGIN_M");
    if (km && m)
        key.start = std::make_pair(*km, static_cast<double>(*m));
    return key;
}

// A refused row keeps the updatable projects that it may have been for. Without clearing a row changes only the
// project of its key, so it keeps that one, when its key is read whole; with clearing the projects that the package
// no longer gives go, so it keeps every one of its date and start as far as they can be read: of its start when
// its date cannot be, of its date when its start cannot be, all of the way when neither can.
void Hold(VWayProjects& projects, const VRefusedKey& refused, bool clearing, VKeptBy by)
{
    projects.refused = projects.refused.value_or(by);
    if (!clearing && (!refused.date || !refused.start))
        return;
    for (auto& [key, project] : projects.byKey)
        if ((!refused.date || std::get<0>(key) == *refused.date) &&
            (!refused.start || (std::get<1>(key) == refused.start->first && std::get<2>(key) == refused.start->second)))
            project.held = project.held || project.updatable;
}

// Once the package is read whole: with clearing, the updatable projects of each way that no row gave and no
// refused row holds go, when a row of the way was taken (a way whose every row was refused keeps them); the ways
// whose refused rows kept a stored project count them among the rows kept.
void EndWays(VGorsImportRun& run, const std::map<std::int64_t, VWayProjects>& ways, bool clearing)
{
    std::vector<std::int64_t> ids;
    for (const auto& [wayId, projects] : ways)
    {
        bool kept = false;
        std::vector<std::int64_t> notGiven;
        for (const auto& [key, project] : projects.byKey)
        {
            kept = kept || project.held;
            if (project.updatable && !project.given && !project.held)
                notGiven.push_back(project.id);
        }
        if (!projects.accepted)
            kept = kept || (clearing && !notGiven.empty());
        else if (clearing)
            ids.insert(ids.end(), notGiven.begin(), notGiven.end());
        if (kept && projects.refused)
            run.KeepStored(L"Путь " + projects.way + L" направления " + projects.direction +
                               L": ремонты не заменены, прежние сохранены",
                           *projects.refused);
    }
    run.DeleteByIds("repair_project", ids);
}

// The row as the way's project of its key: a project updated or kept as it is, or none when the key is new.
// Updates the project when the row changes it.
std::optional<bool> TakeStored(VGorsImportRun& run, VWayProjects& projects, const VRepairKey& key,
                               const VRepairValues& values)
{
    const auto found = projects.byKey.find(key);
    if (found == projects.byKey.end())
        return std::nullopt;
    VStoredProject& project = found->second;
    project.given = true;
    if (!project.updatable || project.values == values)
    {
        run.CountKept();
        return true;
    }
    const bool written =
        run.Update("update repair_project set enu_repair_type_id = ?, end_date = ?, end_km = ?, end_m = ? where id = ?",
                   {MakeInt32Param(values.type), MakeDateParam(values.endDate), MakeInt32Param(values.endKm),
                    MakeDoubleParam(values.endM), MakeInt64Param(project.id)},
                   projects.direction, projects.way);
    if (written)
        project.values = values;
    return written;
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
    // A project on another road's stretch of its way is marked with the package's road, as the run's queued rows
    // are, so that the same package again takes it for its own (OffOtherRoads) instead of keeping it as that road's.
    const bool marks = run.KeepsRoad("repair_project");
    if (marks)
        insert.AddInt64(VGorsImportRun::RoadColumn, IB_PARAM_NULLABLE);
    insert.Init();
    insert.SetParamInt32("category_br", 0);
    insert.SetParamInt32("category_ar", 0);
    insert.SetParamInt32("speed_br", -1);
    insert.SetParamInt64("rowstamp", 0);
    insert.SetParamInt32("bpd_id", 0);
    std::int32_t km = 0;
    std::int32_t m = 0;
    run.SetRowPosition(km, m);

    std::map<std::int64_t, VWayProjects> ways;
    const bool clearing = run.Context().clearData;
    const std::vector<VGorsColumn> rangeColumns = GorsRangeColumns();
    while (run.NextRow())
    {
        const std::wstring direction = run.DirectionCode();
        const std::wstring way = run.WayCode();
        if (!run.KeepsDirection(direction))
            continue;
        const auto wayId = KnownWayId(run, direction, way);
        if (!wayId)
            continue;
        auto known = ways.find(*wayId);
        if (known == ways.end())
            known = ways.emplace(*wayId, ReadWay(run, *wayId, direction, way)).first;
        VWayProjects& projects = known->second;
        const auto refuse = [&](VKeptBy by) { Hold(projects, ReadRefusedKey(run), clearing, by); };
        const auto typeText = run.Attribute(L"TYPE");
        const auto type = typeText ? ParseWholeInt32(*typeText) : std::nullopt;
        if (!type || *type < 0 || *type >= static_cast<std::int32_t>(RepairTypes.size()))
        {
            run.Reject(VSrvKind::Error, type ? srv_code::TypeUnknown : srv_code::InvalidValue,
                       RejectedValueText(L"Ошибочный тип ремонта: ", typeText, direction, way), direction, way);
            refuse(VKeptBy::Check);
            continue;
        }
        const auto dateText = run.Attribute(L"DATEREM");
        ISC_DATE date = 0;
        if (!dateText || !TextToSqlDate(*dateText, date))
        {
            run.Reject(VSrvKind::Error, srv_code::DateInvalid,
                       RejectedValueText(L"Ошибочная дата ремонта: ", dateText, direction, way), direction, way);
            refuse(VKeptBy::Check);
            continue;
        }
        std::array<std::int32_t, 4> range{};
        bool valid = true;
        for (std::size_t i = 0; i < rangeColumns.size() && valid; ++i)
        {
            const auto value = WholeAttribute(run, rangeColumns[i].attribute, rangeColumns[i].label, direction, way);
            valid = value.has_value();
            range[i] = value.value_or(0);
        }
        if (!valid)
        {
            refuse(VKeptBy::Check);
            continue;
        }
        km = range[0];
        m = range[1];
        run.SetRowPosition(km, m);
        const VRepairKey key{date, range[0], static_cast<double>(range[1])};
        const VRepairValues values{RepairTypes[static_cast<std::size_t>(*type)], date, range[2],
                                   static_cast<double>(range[3])};
        if (const auto taken = TakeStored(run, projects, key, values))
        {
            if (*taken)
                projects.accepted = true;
            else
                refuse(VKeptBy::Database);
            continue;
        }
        insert.SetParamInt64("adm_way_id", *wayId);
        insert.SetParamInt32("enu_repair_type_id", values.type);
        insert.SetParamDate("start_date", date);
        insert.SetParamDate("end_date", date);
        insert.SetParamInt32("start_km", range[0]);
        insert.SetParamInt32("start_m", range[1]);
        insert.SetParamInt32("end_km", range[2]);
        insert.SetParamInt32("end_m", range[3]);
        if (marks)
        {
            const std::optional<std::int64_t> road = run.RoadMarkAt("repair_project", *wayId, range[0], range[1]);
            insert.SetParamInt64(VGorsImportRun::RoadColumn, road.value_or(0),
                                 road ? VIBNullFlag::Value : VIBNullFlag::Null);
        }
        if (!run.Insert(insert, direction, way))
        {
            refuse(VKeptBy::Database);
            continue;
        }
        projects.accepted = true;
        // A later row of the key is this one again.
        projects.byKey.emplace(key, VStoredProject{0, values, false, true});
    }
    EndWays(run, ways, clearing);
    run.Finish(L"ремонтов");
}
} // namespace

const VGorsImporter& GorsRepairImporter()
{
    static const VGorsImporter importer{
        L"GORS_ImportRepairs", L"rem",       L"Ремонты", L"Подготовка к загрузке ремонтов...",
        L"Импорт ремонтов: ",  ImportRepairs};
    return importer;
}
