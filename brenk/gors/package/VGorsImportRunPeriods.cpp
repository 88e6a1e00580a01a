// The ways' current periods of a package run: looked up at a way's first row, or ahead for the ways that the package
// names, each way taken for its rows; the stored rows of a period that the way's rows replace asked for, but for those
// on the stretches of other roads, which the run keeps.

#include "brenk/gors/package/VGorsImportRun.h"

#include "baselib/strlib/Strings.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/WaysLook.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"

#include <boost/format.hpp>

#include <algorithm>
#include <set>
#include <unordered_map>

std::optional<std::int64_t> VGorsImportRun::Period(const VPeriodTable& table, const std::wstring& directionCode,
                                                   const std::wstring& wayCode)
{
    const auto key = PeriodCacheKey(table, directionCode, wayCode);
    // The way's rows are noted as they come: a refusal after a later commit tells of the rows written before it
    // only where there were some.
    const auto firstRow = [&](std::optional<std::int64_t> id)
    {
        const auto way = takenAt.find(key);
        VTakenWay& taken = way->second;
        rowWay = id ? taken.wayId : 0;
        rowKey = id ? &way->first : nullptr;
        taken.rowCame = true;
        ++taken.rowsCame;
        return id;
    };
    if (const auto cached = periods.find(key); cached != periods.end())
    {
        // A way taken before the last commit is taken again before its rows go (TakePending).
        if (VTakenWay& taken = takenAt.at(cached->first); cached->second && taken.commits != commits)
        {
            taken.commits = commits;
            taken.rowsBefore = taken.rowCame;
            pendingTakes.push_back(cached->first);
        }
        if (cached->second)
            Attach(PeriodKey(table, *cached->second));
        else
            TellRefusedAtItsRow(cached->first);
        return firstRow(cached->second);
    }
    // A lookup ahead that told no period is told now, with the way's first row.
    if (const auto early = lookedUpAhead.find(key); early != lookedUpAhead.end())
    {
        const VPeriodLookup lookup = early->second;
        lookedUpAhead.erase(early);
        return firstRow(TakePeriod(table, directionCode, wayCode, lookup));
    }
    // The lookup may make the way's period and takes the way, whether the way table has it or not (another program
    // made it after the table was read): the step's rows sent so far are written first and its savepoint let go, so
    // that the step's blocks going back (a check's refusal, a refused row) leave the period and the take. A way that
    // cannot be told is told so with its rows written first too (TakePeriod). A take that meets a row another run
    // changed and committed after the transaction began is made again in the transaction begun anew, which sees that
    // commit, as a later take of the step is (CommitToTakeAgain): the ways that the commit let go are taken again
    // before their rows go (TakePending).
    RunStep();
    VPeriodLookup lookup;
    TakeBegunAgain(
        [&]
        {
            lookup =
                FindCurrentPeriod(*context.database, transaction, context.ways, table, directionCode, wayCode, true);
            VWaysLooked look;
            look.conflicted = !lookup.changedMeanwhile.empty();
            return look;
        },
        [this] { return CommitToTakeAgain(); });
    TellNotLoaded(lookup);
    return firstRow(TakePeriod(table, directionCode, wayCode, lookup));
}

void VGorsImportRun::LookUpPeriods(const VPeriodTable& table)
{
    Await();
    std::vector<VPeriodWay> ways;
    // A way is named again by the key of its rows that the importer's checks refuse (VGorsImporter::tries).
    std::set<std::wstring> named;
    const std::vector<std::vector<std::wstring>>& keys = reader->Keys();
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const std::wstring& directionCode = keys[i].at(0);
        const std::wstring& wayCode = keys[i].at(1);
        const auto type = context.directionTypes.find(directionCode);
        const auto way = context.ways.find(directionCode + L" - " + wayCode);
        if (type != context.directionTypes.end() && ModeKeeps(context, type->second, directionCode) &&
            way != context.ways.end() && !periods.contains(PeriodCacheKey(table, directionCode, wayCode)) &&
            named.insert(way->first).second)
            ways.push_back({directionCode, wayCode, way->second});
    }
    // The ways taken in the order of their ids, as every import takes them: two imports at once never hold each a way
    // that the other waits for.
    std::sort(ways.begin(), ways.end(), [](const VPeriodWay& a, const VPeriodWay& b) { return a.id < b.id; });
    // The current periods of all the ways first, in a few queries; where that tells nothing, each way looks itself
    // and meets what refused it.
    VIBDatabase& database = *context.database;
    std::vector<std::optional<std::vector<std::int64_t>>> current;
    VWaysLooked looked;
    std::unordered_map<std::int64_t, std::int64_t> made;
    // A way that another run took and committed after the transaction began cannot be locked in it, though the look
    // finds it free (its rows of changes changed since; the take notes the look conflicted): before its first rows
    // the run holds nothing that a commit would let go, and begins its transaction again, so that it sees that
    // commit, and reads, looks at and takes the ways again, a few times at most (the periods made so far committed,
    // found current then). The lookups come before the importer's first row; a run that held rows already would keep
    // the take as it stands.
    looked = TakeBegunAgain(
        [&]
        {
            current =
                AheadUnlessLost(database, [&] { return CurrentPeriodsOfWays(database, transaction, table, ways); });
            current.resize(ways.size());
            // The ways that the lookups take, for their new periods or for the rows of their current one, looked at in
            // a few statements, and those found free taken in a few more, those without a current period given their
            // new periods.
            std::vector<std::int64_t> taken;
            std::vector<std::int64_t> withoutPeriod;
            for (std::size_t i = 0; i < ways.size(); ++i)
                if (current[i] && current[i]->size() <= 1)
                {
                    taken.push_back(ways[i].id);
                    if (current[i]->empty())
                        withoutPeriod.push_back(ways[i].id);
                }
            VWaysLooked look = LookAtWays(database, transaction, taken);
            made.merge(TakeWaysForTheirPeriods(database, transaction, table, taken, withoutPeriod, look));
            return look;
        },
        [&]
        {
            if (!periods.empty() || walked != 0 || !queued.empty())
                return false;
            ::CommitStep(database, transaction, VStepCommitKind::Restart);
            return true;
        });
    // The other roads' stretches of the ways, which the stored rows that their rows replace keep.
    if (context.clearData)
    {
        std::vector<std::int64_t> wayIds;
        for (const VPeriodWay& way : ways)
            wayIds.push_back(way.id);
        AheadUnlessLost(database,
                        [&]
                        {
                            ReadOtherRoads(wayIds);
                            return true;
                        });
    }
    for (std::size_t i = 0; i < ways.size(); ++i)
    {
        StopIfAsked();
        const std::wstring& directionCode = ways[i].directionCode;
        const std::wstring& wayCode = ways[i].wayCode;
        const auto madeNow = current[i] && current[i]->empty() ? made.find(ways[i].id) : made.end();
        const VPeriodLookup lookup =
            madeNow != made.end() ? VPeriodLookup{VPeriodAnswer::Found, madeNow->second, true, ways[i].id}
            : current[i] ? FindCurrentPeriod(database, transaction, context.ways, table, directionCode, wayCode,
                                             *current[i], &looked)
                         : FindCurrentPeriod(database, transaction, context.ways, table, directionCode, wayCode);
        if (lookup.answer == VPeriodAnswer::Found)
        {
            TakePeriod(table, directionCode, wayCode, lookup);
            continue;
        }
        lookedUpAhead.emplace(PeriodCacheKey(table, directionCode, wayCode), lookup);
        // A lookup that failed (a lost connection, a full disk) ends those ahead: the rows meet the failure.
        if (lookup.answer == VPeriodAnswer::Failed)
            break;
    }
    // The lookups replace nothing: the rows attach their keys themselves.
    replacing.clear();
}

std::string VGorsImportRun::PeriodKey(const VPeriodTable& table, std::int64_t period)
{
    return table.dataTable + "#" + std::to_string(period);
}

std::pair<std::string, std::wstring> VGorsImportRun::PeriodCacheKey(const VPeriodTable& table,
                                                                    const std::wstring& directionCode,
                                                                    const std::wstring& wayCode)
{
    // Each period table keeps its own periods, the train types of APR_SPEED_TR_PERIOD each their own.
    return {table.periodTable + "#" + std::to_string(table.trainType.value_or(0)), directionCode + L" - " + wayCode};
}

std::optional<std::int64_t> VGorsImportRun::TakePeriod(const VPeriodTable& table, const std::wstring& directionCode,
                                                       const std::wstring& wayCode, const VPeriodLookup& lookup)
{
    std::optional<std::int64_t> id;
    const std::wstring periodName = StringToWString(table.periodTable);
    const std::wstring dataName = StringToWString(table.dataTable);
    if (lookup.answer == VPeriodAnswer::Found)
        id = lookup.id;
    else if (lookup.answer == VPeriodAnswer::Conflict)
        Reject(VSrvKind::Error, srv_code::NoCurrentPeriod,
               (boost::wformat(L"Путь %s направления %s имеет несколько текущих периодов в таблице %s. Данные "
                               L"этого пути не загружены в таблицу %s") %
                wayCode % directionCode % periodName % dataName)
                   .str());
    else
        Reject(VSrvKind::Error, srv_code::NoCurrentPeriod,
               (boost::wformat(L"Не удалось определить период %s_id пути %s направления %s. Данные этого пути не "
                               L"загружены в таблицу %s") %
                LowerCase(periodName) % wayCode % directionCode % dataName)
                   .str());
    periods[PeriodCacheKey(table, directionCode, wayCode)] = id;
    takenAt.insert_or_assign(PeriodCacheKey(table, directionCode, wayCode),
                             VTakenWay{table, directionCode, wayCode, commits, lookup.wayId});
    if (!id && context.clearData && lookup.wayId == 0 && !context.ways.contains(directionCode + L" - " + wayCode))
    {
        // The rows of a way that cannot be told may be of any way of its direction: each of them keeps its stored
        // rows that no accepted row covers, as for a refused row of an unknown place on it, the rows of the step
        // planned already too.
        Settle();
        unknownWays.emplace(table.dataTable, directionCode);
        for (auto& [storedKey, rows] : stored)
            if (rows.tracked && rows.table == table.dataTable && rows.direction == directionCode)
                RefuseAnywhere(rows);
    }
    if (id && context.clearData)
    {
        std::vector<VIBField> values{MakeInt64Param(*id)};
        std::string rows = table.dataTable + " t where t." + table.PeriodColumn() + " = ?" +
                           OffOtherRoads(table.dataTable, lookup.wayId, values);
        const std::string periodKey = PeriodKey(table, *id);
        ReplaceStored(periodKey, rows, values,
                      (boost::wformat(L"Путь %s направления %s: данные таблицы %s не заменены, прежние сохранены") %
                       wayCode % directionCode % dataName)
                          .str());
        if (VStoredRows& periodRows = stored.at(periodKey); !periodRows.tracked)
        {
            Track(periodRows, table.dataTable, lookup.made);
            periodRows.direction = directionCode;
            if (unknownWays.contains({table.dataTable, directionCode}))
                RefuseAnywhere(periodRows);
        }
    }
    return id;
}

void VGorsImportRun::ReplacingPeriod(const VPeriodTable& table, std::int64_t period)
{
    replacing.clear();
    Attach(PeriodKey(table, period));
}

std::string VGorsImportRun::OffOtherRoads(const std::string& table, std::int64_t wayId, std::vector<VIBField>& values)
{
    // The way's latest distance period, and whether another road holds a stretch of it: a way that no other road
    // holds keeps nothing.
    const VOtherRoads& others = OtherRoads(wayId);
    if (others.stretches.empty())
        return {};
    const VPlaceColumns& columns = PlaceColumns(table);
    const std::string km = "t." + columns.startKm;
    // A row without a start metre (a kilometre listed as missing) starts at its kilometre's post.
    const std::string m = "coalesce(t." + columns.startM + ", 0)";
    // The rows that the package's road stored on another road's stretch are its own.
    const std::string own = columns.road ? "t." + std::string(RoadColumn) + " = ? or " : std::string();
    if (columns.road)
        values.push_back(MakeInt64Param(roadId));
    values.push_back(MakeInt64Param(*others.period));
    values.push_back(MakeInt64Param(roadId));
    return " and (" + own +
           "not exists (select 1 from tpl_dist_section s join adm_distantion d on d.id = s.adm_distantion_id "
           "where s.tpl_dist_section_period_id = ? and d.adm_road_id <> ? and (" +
           km + " > s.start_km or (" + km + " = s.start_km and " + m + " >= s.start_m)) and (" + km +
           " < s.end_km or (" + km + " = s.end_km and " + m + " < s.end_m))))";
}

std::optional<std::int64_t> VGorsImportRun::RoadMarkAt(const std::string& table, std::int64_t wayId, std::int32_t km,
                                                       double m)
{
    if (wayId == 0 || !KeepsRoad(table) || OtherRoadAt(wayId, km, m) == nullptr)
        return std::nullopt;
    return roadId;
}

bool VGorsImportRun::MarkOnOtherRoad(VRowToWrite& row)
{
    if (rowWay == 0 || !KeepsRoad(row.table))
        return false;
    const std::optional<VGorsStretch> at = RowPlace(row);
    if (!at || !RoadMarkAt(row.table, rowWay, at->startKm, at->startM))
        return false;
    // "INSERT INTO T(a, b) values(?, ?)": the column after the others, its marker last.
    const std::size_t close = row.text.find(')');
    if (close == std::string::npos || row.text.back() != ')')
        return false;
    row.text.insert(row.text.size() - 1, ", ?");
    row.text.insert(close, std::string(", ") + RoadColumn);
    row.values.push_back(MakeInt64Param(roadId));
    return true;
}

namespace
{
// The stretches of other roads than the package's in the latest distance period of the way (its id bound first, then
// the road's).
const char OtherRoadsOfWay[] =
    "select s.start_km, s.start_m, s.end_km, s.end_m, r.code, s.tpl_dist_section_period_id, p.adm_way_id from "
    "tpl_dist_section s join adm_distantion d on d.id = s.adm_distantion_id join adm_road r on r.id = d.adm_road_id "
    "join tpl_dist_section_period p on p.id = s.tpl_dist_section_period_id where s.tpl_dist_section_period_id = "
    "(select first 1 q.id from tpl_dist_section_period q where q.adm_way_id = ? order by q.end_date desc, "
    "q.start_date desc) and d.adm_road_id <> ?";

// The same for some dozens of ways (their ids bound, the last repeated, then the road's).
constexpr std::size_t OtherRoadsAtOnce = 32;

std::string OtherRoadsOfWays()
{
    std::string ways = "?";
    for (std::size_t i = 1; i < OtherRoadsAtOnce; ++i)
        ways += ", ?";
    return "select s.start_km, s.start_m, s.end_km, s.end_m, r.code, s.tpl_dist_section_period_id, w.id from adm_way "
           "w join tpl_dist_section s on s.tpl_dist_section_period_id = (select first 1 p.id from "
           "tpl_dist_section_period p where p.adm_way_id = w.id order by p.end_date desc, p.start_date desc) join "
           "adm_distantion d on d.id = s.adm_distantion_id join adm_road r on r.id = d.adm_road_id where w.id in (" +
           ways + ") and d.adm_road_id <> ?";
}
} // namespace

void VGorsImportRun::AddOtherRoads(const VIBDataHandlerParameter& rows)
{
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VOtherRoads& found = otherRoads[rows.GetField(row, 6).GetInt()];
        found.period = rows.GetField(row, 5).GetInt();
        found.stretches.push_back({static_cast<std::int32_t>(rows.GetField(row, 0).GetInt()),
                                   rows.GetField(row, 1).GetDouble(),
                                   static_cast<std::int32_t>(rows.GetField(row, 2).GetInt()),
                                   rows.GetField(row, 3).GetDouble(), ReadText(rows, row, 4)});
    }
}

const VGorsImportRun::VOtherRoads& VGorsImportRun::OtherRoads(std::int64_t wayId)
{
    if (const auto known = otherRoads.find(wayId); known != otherRoads.end())
        return known->second;
    Await();
    VIBDataHandlerParameter rows;
    context.database->QueryCachedWithParams(transaction, OtherRoadsOfWay,
                                            {MakeInt64Param(wayId), MakeInt64Param(roadId)}, rows);
    AddOtherRoads(rows);
    return otherRoads[wayId];
}

void VGorsImportRun::ReadOtherRoads(const std::vector<std::int64_t>& wayIds)
{
    std::vector<std::int64_t> unread;
    for (const std::int64_t way : wayIds)
        if (!otherRoads.contains(way))
            unread.push_back(way);
    Await();
    const std::string sql = OtherRoadsOfWays();
    for (std::size_t first = 0; first < unread.size(); first += OtherRoadsAtOnce)
    {
        const std::size_t end = std::min(first + OtherRoadsAtOnce, unread.size());
        std::vector<VIBField> params;
        for (std::size_t i = 0; i < OtherRoadsAtOnce; ++i)
            params.push_back(MakeInt64Param(unread[std::min(first + i, end - 1)]));
        params.push_back(MakeInt64Param(roadId));
        VIBDataHandlerParameter rows;
        context.database->QueryCachedWithParams(transaction, sql, params, rows);
        AddOtherRoads(rows);
        // A way that no other road holds keeps nothing.
        for (std::size_t i = first; i < end; ++i)
            otherRoads.try_emplace(unread[i]);
    }
}

void VGorsImportRun::WarnOnOtherRoad(const VPeriodTable& table, const std::wstring& directionCode,
                                     const std::wstring& wayCode, std::int32_t km, std::int32_t m)
{
    // The way of the period found, as the stored rows that the run keeps are of it: one that the way table lacks too.
    const auto taken = takenAt.find(PeriodCacheKey(table, directionCode, wayCode));
    if (taken == takenAt.end() || taken->second.wayId == 0)
        return;
    if (const VOtherRoadStretch* stretch = OtherRoadAt(taken->second.wayId, km, m))
        Reject(VSrvKind::Warning, srv_code::InvalidValue,
               (boost::wformat(L"Путь %s направления %s: строка от км %d м %d начинается на участке дороги %s "
                               L"и записана рядом с данными этой дороги") %
                wayCode % directionCode % km % m % stretch->road)
                   .str(),
               directionCode, wayCode);
}

const VGorsImportRun::VOtherRoadStretch* VGorsImportRun::OtherRoadAt(std::int64_t wayId, std::int32_t km, double m)
{
    for (const VOtherRoadStretch& stretch : OtherRoads(wayId).stretches)
        if ((km > stretch.startKm || (km == stretch.startKm && m >= stretch.startM)) &&
            (km < stretch.endKm || (km == stretch.endKm && m < stretch.endM)))
            return &stretch;
    return nullptr;
}
