#include "brenk/pages/AdministrativePages.h"

#include <string>

namespace
{
const VPageKey Road{L"Дороги", 0};
const VPageKey Nod{L"НОД", 0};
const VPageKey DistanceCode{L"Дистанции", 0};
const VPageKey DistanceName{L"Дистанции", 1};
const VPageKey Pchu{L"ПЧУ", 0};
const VPageKey Pd{L"ПД", 0};
const VPageKey Direction{L"Направления", 0};

const std::wstring RoadId = L"(select id from ADM_ROAD where code='%s')";
const std::wstring NodId = L"(select id from ADM_NOD where code='%s' and ADM_ROAD_ID=" + RoadId + L")";
const std::wstring DirectionId = L"(select id from ADM_DIRECTION where code='%s')";

// The walks from a unit of a distance up to its road.
const std::wstring DistanceWalk = L" ADM_DISTANTION d inner join ADM_NOD n on d.adm_nod_id=n.id inner join ADM_ROAD r "
                                  L"on n.adm_road_id=r.id";
const std::wstring DistanceWhere = L"d.code='%s' and d.name='%s' and n.code='%s' and r.code='%s'";
const std::vector<VPageKey> DistanceKeys = {DistanceCode, DistanceName, Nod, Road};
const std::wstring DistanceId = L"(select d.id from" + DistanceWalk + L" where " + DistanceWhere + L")";
const std::wstring PchuId = L"(select u.id from ADM_PCHU u inner join" + DistanceWalk +
                            L" on u.adm_distantion_id=d.id where u.code='%s' and " + DistanceWhere + L")";
const std::wstring PdId = L"(select p.id from ADM_PD p inner join ADM_PCHU u on p.adm_pchu_id=u.id inner join" +
                          DistanceWalk + L" on u.adm_distantion_id=d.id where p.code='%s' and u.code='%s' and " +
                          DistanceWhere + L")";

std::vector<VPageKey> Keys(std::vector<VPageKey> first, const std::vector<VPageKey>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A unit of a distance ("ПЧУ", "ПД", "ПДБ"): its code and its head within the parent that parentId finds.
VDetailPage UnitPage(const std::wstring& grid, const std::wstring& table, const std::wstring& parentColumn,
                     const std::wstring& parentId, const std::vector<VPageKey>& keys)
{
    const std::wstring identity = RowIdentity(2, L"code='$OLD_#0' and " + parentColumn + L"=" + parentId);
    return {grid,
            {L"select code as \"Код\", fio as \"Руководитель\", id as \"$ID\" from " + table + L" where " +
                 parentColumn + L"=" + parentId + L" order by code",
             keys},
            {L"insert into " + table + L" (" + parentColumn + L", code, fio) values (" + parentId +
                 L", '$NEW_#0', '$NEW_#1')",
             keys},
            {L"update " + table + L" set code='$NEW_#0', fio='$NEW_#1' where " + identity, keys},
            {L"delete from " + table + L" where " + identity, keys},
            {},
            {}};
}
} // namespace

std::vector<VDetailPage> AdministrativeRootPages()
{
    const std::wstring road = RowIdentity(2, L"code='$OLD_#0'");
    const std::wstring direction = RowIdentity(3, L"code='$OLD_#0'");
    const std::wstring directionType = L"(select id from ENU_DIR_TYPE where name='$NEW_#2')";
    return {
        {L"Дороги",
         {L"select code as \"Код\", name as \"Название\", id as \"$ID\" from ADM_ROAD order by code", {}},
         {L"insert into ADM_ROAD (code, name) values ('$NEW_#0', '$NEW_#1')", {}},
         {L"update ADM_ROAD set code='$NEW_#0', name='$NEW_#1' where " + road, {}},
         {L"delete from ADM_ROAD where " + road, {}},
         {},
         {}},
        {L"Направления",
         {L"select d.code as \"Код\", d.name as \"Название\", e.name as \"Тип\", d.id as \"$ID\" from ADM_DIRECTION d "
          L"left join ENU_DIR_TYPE e on e.id = d.enu_dir_type_id order by d.code",
          {}},
         {L"insert into ADM_DIRECTION (code, name, ENU_DIR_TYPE_ID) values ('$NEW_#0', '$NEW_#1', " + directionType +
              L")",
          {}},
         {L"update ADM_DIRECTION set code='$NEW_#0', name='$NEW_#1', ENU_DIR_TYPE_ID=" + directionType + L" where " +
              direction,
          {}},
         {L"delete from ADM_DIRECTION where " + direction, {}},
         {{2, {L"select name from ENU_DIR_TYPE", {}}}},
         {},
         {},
         {},
         3},
    };
}

std::vector<VMasterLink> AdministrativeLinks()
{
    const std::wstring nodIdentity = RowIdentity(2, L"code='$OLD_#0' and ADM_ROAD_ID=" + RoadId);
    const VDetailPage nods{
        L"НОД",
        {L"select code as \"Код\", name as \"Название\", id as \"$ID\" from ADM_NOD where ADM_ROAD_ID=" + RoadId +
             L" order by code",
         {Road}},
        {L"insert into ADM_NOD (ADM_ROAD_ID, code, name) values (" + RoadId + L", '$NEW_#0', '$NEW_#1')", {Road}},
        {L"update ADM_NOD set code='$NEW_#0', name='$NEW_#1' where " + nodIdentity, {Road}},
        {L"delete from ADM_NOD where " + nodIdentity, {Road}},
        {},
        {}};

    // The station's NOD is a NOD of its road, named by its name.
    const std::wstring stationNod = L"(select id from ADM_NOD where name='$NEW_#3' and adm_road_id=" + RoadId + L")";
    const std::wstring stationType = L"(select id from ENU_STATION_TYPE where stype='$NEW_#2')";
    const std::wstring stationIdentity = RowIdentity(4, L"code='$OLD_#0' and ADM_ROAD_ID=" + RoadId);
    const VDetailPage stations{
        L"Станции",
        {L"select s.code as \"Код\", s.name as \"Название\", t.stype as \"Тип\", (select n.name from ADM_NOD n where "
         L"n.id=s.adm_nod_id and n.adm_road_id=s.adm_road_id) as \"НОД\", s.id as \"$ID\" from ADM_STATION s left "
         L"join ENU_STATION_TYPE t on t.id=s.enu_station_type_id where s.ADM_ROAD_ID=" +
             RoadId + L" order by s.name",
         {Road}},
        {L"insert into ADM_STATION (ADM_ROAD_ID, adm_nod_id, code, name, ENU_STATION_TYPE_ID) values (" + RoadId +
             L", " + stationNod + L", '$NEW_#0', '$NEW_#1', " + stationType + L")",
         {Road, Road}},
        {L"update ADM_STATION set code='$NEW_#0', name='$NEW_#1', ENU_STATION_TYPE_ID=" + stationType +
             L", adm_nod_id=" + stationNod + L" where " + stationIdentity,
         {Road, Road}},
        {L"delete from ADM_STATION where " + stationIdentity, {Road}},
        {{2, {L"select stype from ENU_STATION_TYPE", {}}},
         {3, {L"select name from ADM_NOD where adm_road_id=(select id from adm_road where code='%s')", {Road}}}},
        {{0, 50}, {1, 140}, {2, 90}, {3, 140}}};

    // A distance without a type is named by a NULL type.
    const std::wstring distanceIdentity =
        RowIdentity(3, L"code='$OLD_#0' and name='$OLD_#1' and enu_dist_name_id is not distinct from (select id from "
                       L"ENU_DIST_NAME where name='$OLD_#2') and ADM_NOD_ID=" +
                           NodId);
    const std::wstring distanceType = L"(select id from ENU_DIST_NAME where name='$NEW_#2')";
    const VDetailPage distances{
        L"Дистанции",
        {L"select a.code as \"Код\", a.name as \"Название\", e.name as \"Тип\", a.id as \"$ID\" from ADM_DISTANTION a "
         L"left join ENU_DIST_NAME e on e.id=a.enu_dist_name_id where a.ADM_NOD_ID=" +
             NodId + L" order by a.code",
         {Nod, Road}},
        {L"insert into ADM_DISTANTION (ADM_ROAD_ID, ADM_NOD_ID, code, name, enu_dist_name_id) values (" + RoadId +
             L", " + NodId + L", '$NEW_#0', '$NEW_#1', " + distanceType + L")",
         {Road, Nod, Road}},
        {L"update ADM_DISTANTION set code='$NEW_#0', name='$NEW_#1', enu_dist_name_id=" + distanceType + L" where " +
             distanceIdentity,
         {Nod, Road}},
        {L"delete from ADM_DISTANTION where " + distanceIdentity, {Nod, Road}},
        {{2, {L"select name from ENU_DIST_NAME", {}}}},
        {}};

    const std::wstring wayIdentity = RowIdentity(1, L"code='$OLD_#0' and ADM_DIRECTION_ID=" + DirectionId);
    const VDetailPage ways{
        L"Главные пути",
        {L"select code as \"Код\", id as \"$ID\" from ADM_WAY where ADM_DIRECTION_ID=" + DirectionId +
             L" order by code",
         {Direction}},
        {L"insert into ADM_WAY (ADM_DIRECTION_ID, code) values (" + DirectionId + L", '$NEW_#0')", {Direction}},
        {L"update ADM_WAY set code='$NEW_#0' where " + wayIdentity, {Direction}},
        {L"delete from ADM_WAY where " + wayIdentity, {Direction}},
        {},
        {},
        {},
        1};

    return {
        {L"Дороги", true, {}, false, {nods, stations}, {L"НОД"}},
        {L"НОД", true, {L"Дороги"}, false, {distances}, {L"Дистанции", L"Станции"}},
        {L"Дистанции",
         true,
         {L"Дороги"},
         false,
         {UnitPage(L"ПЧУ", L"ADM_PCHU", L"ADM_DISTANTION_ID", DistanceId, DistanceKeys)},
         {L"ПЧУ"}},
        // A ПЧУ or ПД being added (its code still empty) gives its detail grid an empty key: nothing is listed.
        {L"ПЧУ",
         false,
         {},
         false,
         {UnitPage(L"ПД", L"ADM_PD", L"ADM_PCHU_ID", PchuId, Keys({Pchu}, DistanceKeys))},
         {L"ПД"}},
        {L"ПД",
         false,
         {},
         false,
         {UnitPage(L"ПДБ", L"ADM_PDB", L"ADM_PD_ID", PdId, Keys({Pd, Pchu}, DistanceKeys))},
         {L"ПДБ"}},
        {L"Направления", true, {}, false, {ways}, {L"Главные пути"}},
    };
}
