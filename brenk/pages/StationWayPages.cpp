/*
 * Builds the templates of the station way grids and the links that fill them when a row above is
 * chosen. Nested subselects find each parent: a binding within its way, the way within its park,
 * the park within its station, and each level adds one '%s' with its key. The page functions
 * return these templates as plain data, and StationWayLinks says which master's choice gives them
 * to which grid. No key here names the main ways' grid, so deletes on these pages take the look
 * that GiveWriteCheck keeps for such tables.
 */
#include "brenk/pages/StationWayPages.h"

#include "brenk/pages/PeriodQueries.h"

#include <string>

namespace
{
// Each name must match, letter for letter, the one its grid was created with:
// VTablePages::AddLinks throws std::out_of_range for an unknown master, detail or reset.
const wchar_t Stations[] = L"Станции";
const wchar_t Parks[] = L"Парки";
const wchar_t Ways[] = L"Станционные пути";
const wchar_t Objects[] = L"Объекты ст. путей";
const wchar_t Bindings[] = L"Привязки объектов ст. путей";
const wchar_t Pickets[] = L"Нестандартные пикеты";
const wchar_t Functions[] = L"Функции привязки";

// Column 0 of the stations grid supplies the code. The constants built from one another are
// initialised in the order of their definition, so one that uses another has to stand after it.
const VPageQuery StationId{L"(select id from ADM_STATION where code='%s')", {{Stations, 0}}};
// The keys have to follow the '%s' of the joined text from left to right: the park's name first,
// then the station's code.
const VPageQuery ParkId = Compose(
    {VPageQuery{L"(select id from STW_PARK where name='%s' and ADM_STATION_ID=", {{Parks, 0}}}, StationId, L")"});
// Three keys in this order: way code, park name, station code. Way 3 of park А at station 120
// binds "3", "А", "120".
const VPageQuery WayId =
    Compose({VPageQuery{L"(select id from STW_WAY where code='%s' and STW_PARK_ID=", {{Ways, 0}}}, ParkId, L")"});
// The object's text as the bindings show it and their row editor offers it.
const std::wstring ObjectText = L"(so.name || ' ' || ot.stype)";
// An object of the park by its text.
VPageQuery ObjectByText(const std::wstring& text)
{
    // The text goes into the statement as it stands, so the caller passes a placeholder with its
    // quotes, such as '$NEW_#2'. The inner join leaves out objects without a type, whose joined
    // text would be null anyway.
    return Compose({L"(select so.id from STW_OBJECT so inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID "
                    L"where " +
                        ObjectText + L"=" + text + L" and so.STW_PARK_ID=",
                    ParkId, L")"});
}
// The binding chosen in "Привязки объектов ст. путей": the object's text on the way.
const VPageQuery BindingId = Compose(
    {VPageQuery{L"(select pto.id from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID "
                L"inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID where " +
                    ObjectText + L"='%s' and pto.STW_WAY_ID=",
                {{Bindings, 2}}},
     WayId, L")"});

// An update or delete condition: the row's identifier, or (a row just added) its old values within the parent.
VPageQuery Identity(std::size_t idColumn, const VPageQuery& oldValues)
{
    // RowIdentity adds no '%s' of its own and places the old values once, so their keys are passed
    // on unchanged.
    return {RowIdentity(idColumn, oldValues.text), oldValues.keys};
}

// Placeholder numbers are column positions of the select: 0 the name, 1 the type, 2 the hidden
// identifier. A column inserted or moved there shifts the '$NEW_#n' and '$OLD_#n', the column
// given to Identity, the choices and the widths.
VDetailPage ParksPage()
{
    // The grid edits the type as text and the statement turns it back into an identifier; a text
    // without a match gives null.
    const std::wstring type = L"(select id from ENU_PARK_TYPE where ptype='$NEW_#1')";
    // "is not distinct from" also matches null with null: for a park without a type the subselect
    // finds no row, and a plain "=" would then never be true.
    const VPageQuery identity =
        Identity(2, Compose({L"ENU_PARK_TYPE_ID is not distinct from (select id from ENU_PARK_TYPE where "
                             L"ptype='$OLD_#1') and name='$OLD_#0' and ADM_STATION_ID=",
                             StationId}));
    return {Parks,
            Compose({L"select p.name as \"Имя\", pt.ptype as \"Тип\", p.id as \"$ID\" from STW_PARK p left join "
                     L"ENU_PARK_TYPE pt on pt.id=p.ENU_PARK_TYPE_ID where p.ADM_STATION_ID=",
                     StationId, L" order by p.name"}),
            Compose({L"insert into STW_PARK (ENU_PARK_TYPE_ID, ADM_STATION_ID, name) values (" + type + L", ",
                     StationId, L", '$NEW_#0')"}),
            Compose({L"update STW_PARK set ENU_PARK_TYPE_ID=" + type + L", name='$NEW_#0' where ", identity}),
            Compose({L"delete from STW_PARK where ", identity}),
            {{1, {L"select ptype from ENU_PARK_TYPE", {}}}},
            {{0, 100}, {1, 140}}};
}

VDetailPage WaysPage()
{
    const std::wstring type = L"(select id from ENU_WAY_TYPE where wtype='$NEW_#1')";
    // When '$OLD_#2' is null, the old code and type within the chosen park find the row; the park
    // is needed because two parks may each have a way of the same code.
    const VPageQuery identity =
        Identity(2, Compose({L"code='$OLD_#0' and ENU_WAY_TYPE_ID is not distinct from (select id from ENU_WAY_TYPE "
                             L"where wtype='$OLD_#1') and STW_PARK_ID=",
                             ParkId}));
    return {Ways,
            Compose({L"select sw.code as \"Код\", wt.wtype as \"Тип\", sw.id as \"$ID\" from STW_WAY sw left join "
                     L"ENU_WAY_TYPE wt on wt.id=sw.ENU_WAY_TYPE_ID where sw.STW_PARK_ID=",
                     ParkId, L" order by sw.code"}),
            Compose({L"insert into STW_WAY (code, ENU_WAY_TYPE_ID, STW_PARK_ID) values ('$NEW_#0', " + type + L", ",
                     ParkId, L")"}),
            Compose({L"update STW_WAY set code='$NEW_#0', ENU_WAY_TYPE_ID=" + type + L" where ", identity}),
            Compose({L"delete from STW_WAY where ", identity}),
            {{1, {L"select wtype from ENU_WAY_TYPE", {}}}},
            {{0, 40}, {1, 140}}};
}

VDetailPage ObjectsPage()
{
    const std::wstring type = L"(select id from ENU_OBJECT_TYPE where stype='$NEW_#1')";
    // The identifier is column 3 here, as the length stands before it. The length takes no part in
    // the old values: name, type and park decide for a row without an identifier.
    const VPageQuery identity =
        Identity(3, Compose({L"name='$OLD_#0' and ENU_OBJECT_TYPE_ID is not distinct from (select id from "
                             L"ENU_OBJECT_TYPE where stype='$OLD_#1') and STW_PARK_ID=",
                             ParkId}));
    // In the insert the park's subselect stands between '$NEW_#1' and '$NEW_#2'. That does not
    // matter to the placeholders, which go by number, while the '%s' go by position.
    return {Objects,
            Compose({L"select so.name as \"Имя\", ot.stype as \"Тип\", so.len as \"Длина\", so.id as \"$ID\" from "
                     L"STW_OBJECT so left join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID where so.STW_PARK_ID=",
                     ParkId, L" order by so.name"}),
            Compose({L"insert into STW_OBJECT (name, ENU_OBJECT_TYPE_ID, STW_PARK_ID, len) values ('$NEW_#0', " + type +
                         L", ",
                     ParkId, L", '$NEW_#2')"}),
            Compose({L"update STW_OBJECT set name='$NEW_#0', ENU_OBJECT_TYPE_ID=" + type + L", len='$NEW_#2' where ",
                     identity}),
            Compose({L"delete from STW_OBJECT where ", identity}),
            {{1, {L"select stype from ENU_OBJECT_TYPE", {}}}},
            {{0, 70}, {1, 160}}};
}

VDetailPage BindingsPage()
{
    // Columns 3 and 4 are edited as texts from enumerations, like the object in column 2;
    // kilometre, metre and height are written as typed.
    const std::wstring kind = L"(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#3')";
    const std::wstring side = L"(select id from ENU_SIDE where name='$NEW_#4')";
    // Five keys are bound here: way, park and station from WayId, then park and station again from
    // ObjectByText. The update puts two more before them for the new object.
    const VPageQuery identity = Identity(
        6, Compose({L"STW_WAY_ID=", WayId, L" and STW_OBJECT_ID is not distinct from ", ObjectByText(L"'$OLD_#2'"),
                    L" and ENU_POINT_OBJECT_TYPE_ID is not distinct from (select id from "
                    L"ENU_POINT_OBJECT_TYPE where stype='$OLD_#3')"}));
    // A binding whose object is gone (or of another park) is listed with an empty object.
    return {
        Bindings,
        Compose({L"select pto.km as \"Км\", pto.m as \"М\", " + ObjectText +
                     L" as \"Объект\", pot.stype as \"Отображать как\", o.name as \"Сторона\", pto.height_apr as "
                     L"\"Высота апр. (см)\", pto.id as \"$ID\" from STW_POINT_TO_OBJECT pto inner join STW_WAY sw "
                     L"on sw.id=pto.STW_WAY_ID left join STW_OBJECT so on so.id=pto.STW_OBJECT_ID and "
                     L"so.STW_PARK_ID=sw.STW_PARK_ID left join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID "
                     L"left join ENU_POINT_OBJECT_TYPE pot on pot.id=pto.ENU_POINT_OBJECT_TYPE_ID left join "
                     L"ENU_SIDE o on o.id=pto.ENU_SIDE_ID where sw.id=",
                 WayId, L" order by pto.km, pto.m"}),
        Compose({L"insert into STW_POINT_TO_OBJECT (km, m, STW_WAY_ID, STW_OBJECT_ID, ENU_POINT_OBJECT_TYPE_ID, "
                 L"ENU_SIDE_ID, height_apr) values ('$NEW_#0', '$NEW_#1', ",
                 WayId, L", ", ObjectByText(L"'$NEW_#2'"), L", " + kind + L", " + side + L", '$NEW_#5')"}),
        Compose({L"update STW_POINT_TO_OBJECT set km='$NEW_#0', m='$NEW_#1', STW_OBJECT_ID=",
                 ObjectByText(L"'$NEW_#2'"),
                 L", ENU_POINT_OBJECT_TYPE_ID=" + kind + L", ENU_SIDE_ID=" + side + L", height_apr='$NEW_#5' where ",
                 identity}),
        Compose({L"delete from STW_POINT_TO_OBJECT where ", identity}),
        {{2, Compose({L"select so.name || ' ' || ot.stype from STW_OBJECT so inner join ENU_OBJECT_TYPE ot on "
                      L"ot.id=so.ENU_OBJECT_TYPE_ID where so.STW_PARK_ID=",
                      ParkId, L" order by 1"})},
         {3, {L"select stype from ENU_POINT_OBJECT_TYPE order by number", {}}},
         {4, {L"select name from ENU_SIDE", {}}}},
        {{0, 40}, {1, 40}, {2, 190}, {3, 270}, {4, 100}}};
}

VDetailPage PicketsPage()
{
    // Kilometre, picket and way name a row that has no identifier; the length, column 2, is left
    // out.
    const VPageQuery identity = Identity(3, Compose({L"KM='$OLD_#0' and PIKET='$OLD_#1' and STW_WAY_ID=", WayId}));
    // The two empty lists at the end are the choices and the minimal widths: no column here stands
    // for an enumeration.
    return {Pickets,
            Compose({L"select km as \"Километр\", piket as \"Пикет\", len as \"Длина\", id as \"$ID\" from "
                     L"STW_NST_PICKET where STW_WAY_ID=",
                     WayId, L" order by km, piket"}),
            Compose({L"insert into STW_NST_PICKET (STW_WAY_ID, KM, PIKET, LEN) values (", WayId,
                     L", '$NEW_#0', '$NEW_#1', '$NEW_#2')"}),
            Compose({L"update STW_NST_PICKET set KM='$NEW_#0', PIKET='$NEW_#1', LEN='$NEW_#2' where ", identity}),
            Compose({L"delete from STW_NST_PICKET where ", identity}),
            {},
            {}};
}

VDetailPage FunctionsPage()
{
    const std::wstring function = L"(select id from ENU_POINT_TYPE where name='$NEW_#0')";
    // BindingId reads the object's text from column 2 of the bindings grid, then the way, park and
    // station: four keys. Moving that column in BindingsPage means changing BindingId too.
    const VPageQuery identity =
        Identity(1, Compose({L"ENU_POINT_TYPE_ID is not distinct from (select id from ENU_POINT_TYPE where "
                             L"name='$OLD_#0') and STW_POINT_TO_OBJECT_ID=",
                             BindingId}));
    // The insert stores the way beside the binding, so it binds seven keys: four from BindingId,
    // then three from WayId.
    return {Functions,
            Compose({L"select pt.name as \"Функция привязки\", ptp.id as \"$ID\" from STW_FUNCTION_TO_POINT ptp left "
                     L"join ENU_POINT_TYPE pt on pt.id=ptp.ENU_POINT_TYPE_ID where ptp.STW_POINT_TO_OBJECT_ID=",
                     BindingId, L" order by pt.name"}),
            Compose({L"insert into STW_FUNCTION_TO_POINT (STW_POINT_TO_OBJECT_ID, ENU_POINT_TYPE_ID, STW_WAY_ID) "
                     L"values (",
                     BindingId, L", " + function + L", ", WayId, L")"}),
            Compose({L"update STW_FUNCTION_TO_POINT set ENU_POINT_TYPE_ID=" + function + L" where ", identity}),
            Compose({L"delete from STW_FUNCTION_TO_POINT where ", identity}),
            {{0, {L"select name from ENU_POINT_TYPE", {}}}},
            {{0, 180}}};
}
} // namespace

std::vector<VMasterLink> StationWayLinks()
{
    // These lists name the grids that need a current row before the details are filled. The master
    // itself is not in its own list, since OnGridSelected has checked the row of the event
    // already.
    const std::vector<std::wstring> aboveStations = {L"НОД", L"Дороги"};
    const std::vector<std::wstring> aboveParks = {Stations, L"НОД", L"Дороги"};
    const std::vector<std::wstring> aboveWays = {Parks, Stations, L"НОД", L"Дороги"};
    // The templates of bindings and functions read their keys from the ways, parks and stations
    // grids, so these three must stay in the list.
    const std::vector<std::wstring> aboveBindings = {Ways, Parks, Stations, L"НОД", L"Дороги"};
    // The resets name direct children, and VTablePages::ResetDetails goes on from there: when the
    // stations' guard fails, the parks are emptied, then ways and objects, then bindings and
    // pickets, then functions.
    return {
        {Stations, true, aboveStations, false, {ParksPage()}, {Parks}},
        {Parks, true, aboveParks, false, {WaysPage(), ObjectsPage()}, {Ways, Objects}},
        {Ways, true, aboveWays, false, {BindingsPage(), PicketsPage()}, {Bindings, Pickets}},
        // A changed object shows its new text in the bindings at once, whatever the objects grid does; nothing is
        // emptied.
        {Objects, false, aboveBindings, false, {BindingsPage()}, {}},
        {Bindings, true, aboveBindings, false, {FunctionsPage()}, {Functions}},
    };
}
