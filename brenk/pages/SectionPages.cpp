/*
 * Builds the master links of eight pages whose detail grids hold the rows of one chosen period. A
 * builder function fills a VPeriodPage with pieces of SQL, and Link sets them around the period's
 * subselect to get the select, insert, update and delete. The placeholders, the choices and the
 * widths all name a shown column by its index from 0, so moving a column means changing each of
 * them in step. The constants are built from one another while the program starts, in the order
 * they stand, so a constant has to stay below the ones it uses.
 */
#include "brenk/pages/SectionPages.h"

#include "brenk/pages/PeriodQueries.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A detail grid of rows of one period: its table T (with its period table T_PERIOD) under the alias s.
struct VPeriodPage
{
    // Also the name of the period grid: Link reads the chosen period from the grid of this name
    // and adds ": объекты" for the detail grid.
    std::wstring caption;
    // The period table and the owner column are derived from it: TPL_SWITCH gives
    // TPL_SWITCH_PERIOD and TPL_SWITCH_PERIOD_ID.
    std::wstring table;
    // The shown columns, each an expression and its caption; the id follows them, not shown.
    std::vector<std::wstring> columns;
    // Put straight behind the alias s, so a text that is not empty starts with a blank. Left joins
    // keep a row whose unit or enumeration value is null in the list.
    std::wstring joins;
    // The rows of the period that the page shows, changes and deletes, unqualified; empty for all.
    std::wstring rows;
    // Qualified with s, because joined tables may have columns of the same names.
    std::wstring order;
    // The columns and values of an insert after the period.
    std::wstring insertColumns;
    // Has to match insertColumns in number and order; Link puts the period in front of both.
    std::wstring insertValues;
    // Assignments without the alias, since the update names the table without one.
    std::wstring sets;
    // Names a row that the grid added and has not read back (its id unknown).
    std::wstring added;
    // A column's index and the query that fills its list.
    std::vector<std::pair<std::size_t, std::wstring>> choices;
    std::vector<std::pair<int, int>> widths;
};

// The placeholder of the value entered in a shown column, quotes included: New(3) gives '$NEW_#3'.
// Numbers are therefore written as quoted literals too.
std::wstring New(std::size_t column)
{
    return L"'$NEW_#" + std::to_wstring(column) + L"'";
}

// The placeholder of the column's value before the change, needed to find a row by what the
// database still holds.
std::wstring Old(std::size_t column)
{
    return L"'$OLD_#" + std::to_wstring(column) + L"'";
}

// The comma goes in only once there is text before it: "a" and "b" give "a, b", and an empty list
// gives an empty text. An empty part after the first would leave a stray comma in the SQL.
std::wstring Joined(const std::vector<std::wstring>& parts)
{
    std::wstring text;
    for (const std::wstring& part : parts)
        text += (text.empty() ? L"" : L", ") + part;
    return text;
}

// Turns an entered text into the id to store: for ENU_SIDE, name and column 3 it gives (select id
// from ENU_SIDE where name='$NEW_#3'). A text that matches no row yields null, which is how a cell
// is emptied.
std::wstring Enumeration(const std::wstring& table, const std::wstring& text, std::size_t column)
{
    return L"(select id from " + table + L" where " + text + L"=" + New(column) + L")";
}

// The display keys of the units, and the parents a unit is looked up in.
const std::wstring RoadKey = L"r.code || ' - ' || r.name";
const std::wstring DistanceKey = L"d.code || ' - ' || d.name";
const std::wstring NodKey = L"n.code || ' - ' || n.name";
// The same text as DistanceKey, but in StationSections the alias d is ADM_STATION.
const std::wstring StationKey = L"d.code || ' - ' || d.name";
const std::wstring PchuKey = L"'ПЧУ-' || u.code";
// Extends the key of the parent, so a query that uses it needs the aliases u and p, and PdbKey
// needs b as well. A null code makes the whole key null, so a section without a unit shows an
// empty cell.
const std::wstring PdKey = PchuKey + L" || '/ПД-' || p.code";
const std::wstring PdbKey = PdKey + L" || '/ПДБ-' || b.code";

// Relies on the road being column 0 of the page. The parent lookups below nest it.
const std::wstring RoadId = L"(select id from ADM_ROAD where (code || ' - ' || name)=" + New(0) + L")";
// The road is part of the search, so that a distance with the same code and name on another road
// is not taken.
const std::wstring DistanceId =
    L"(select id from ADM_DISTANTION where (code || ' - ' || name)=" + New(1) + L" and ADM_ROAD_ID=" + RoadId + L")";
const std::wstring NodId =
    L"(select id from ADM_NOD where (code || ' - ' || name)=" + New(1) + L" and ADM_ROAD_ID=" + RoadId + L")";
// A station may have no NOD (or no road): an empty NOD names the stations without one.
const std::wstring StationId = L"(select id from ADM_STATION where (code || ' - ' || name)=" + New(2) +
                               L" and ADM_ROAD_ID is not distinct from " + RoadId +
                               L" and ADM_NOD_ID is not distinct from " + NodId + L")";

const std::wstring RoadChoices = L"select code || ' - ' || name from ADM_ROAD order by name";
// '%0' takes the place of the road's display key, which is column 0, so the list holds the
// distances of that road.
const std::wstring DistanceChoices = L"select code || ' - ' || name from ADM_DISTANTION where ADM_ROAD_ID=(select id "
                                     L"from ADM_ROAD where (code || ' - ' || name)='%0') order by name";
const std::wstring NodChoices = L"select code || ' - ' || name from ADM_NOD where ADM_ROAD_ID=(select id from "
                                L"ADM_ROAD where (code || ' - ' || name)='%0') order by name";
// Goes through both parents, '%1' for the NOD and '%0' for its road, because a NOD's key is looked
// up within its road.
const std::wstring StationChoices =
    L"select code || ' - ' || name from ADM_STATION where ADM_NOD_ID=(select id from ADM_NOD where (code || ' - ' || "
    L"name)='%1' and ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || name)='%0')) order by name";
// Left open after "in": each page adds its own list of numbers in brackets.
const std::wstring DisplayTypes = L"select stype from ENU_POINT_OBJECT_TYPE where number in ";

// A unit of a distance: the table of its rows walked up to its ПЧУ (u), the distance (d) and the road (r).
struct VUnit
{
    std::wstring id;
    // Starts at the unit's own table and must reach the alias u, because DistanceWalk is appended
    // to it.
    std::wstring walk;
    std::wstring key;
    // The same walk from the section s, so that a section without a unit is listed.
    std::wstring joins;
};

// Inner joins, for lookups and choices: a unit that leads to no distance or road is neither found
// nor offered.
const std::wstring DistanceWalk = L" inner join ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on "
                                  L"d.ADM_ROAD_ID=r.id";
// The same steps as left joins, for listing: here a missing parent must not drop the section.
const std::wstring DistanceJoins =
    L" left join ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id left join ADM_ROAD r on d.ADM_ROAD_ID=r.id";

// The table is u itself, so the walk needs no step of its own; Pd and Pdb climb to u by one and
// two joins.
const VUnit Pchu{L"u.id", L"ADM_PCHU u", PchuKey, L" left join ADM_PCHU u on s.ADM_PCHU_ID=u.id" + DistanceJoins};
const VUnit Pd{L"p.id", L"ADM_PD p inner join ADM_PCHU u on p.ADM_PCHU_ID=u.id", PdKey,
               L" left join ADM_PD p on s.ADM_PD_ID=p.id left join ADM_PCHU u on p.ADM_PCHU_ID=u.id" + DistanceJoins};
const VUnit Pdb{
    L"b.id", L"ADM_PDB b inner join ADM_PD p on b.ADM_PD_ID=p.id inner join ADM_PCHU u on p.ADM_PCHU_ID=u.id", PdbKey,
    L" left join ADM_PDB b on s.ADM_PDB_ID=b.id left join ADM_PD p on b.ADM_PD_ID=p.id left join ADM_PCHU u "
    L"on p.ADM_PCHU_ID=u.id" +
        DistanceJoins};

const std::wstring WithinRoadAndDistance = L" where (r.code || ' - ' || r.name)='%0' and (d.code || ' - ' || "
                                           L"d.name)='%1'";

// Expects road, distance and unit in columns 0, 1 and 2. All three are compared because a key such
// as "ПЧУ-1" can occur in several distances. If the three do not belong together, the subselect
// finds nothing and the unit is written as null.
std::wstring UnitId(const VUnit& unit)
{
    return L"(select " + unit.id + L" from " + unit.walk + DistanceWalk + L" where (" + RoadKey + L")=" + New(0) +
           L" and (" + DistanceKey + L")=" + New(1) + L" and (" + unit.key + L")=" + New(2) + L")";
}

// Uses the same walk and key as UnitId, so that a text picked from the list is one the lookup can
// find.
std::wstring UnitChoices(const VUnit& unit)
{
    return L"select " + unit.key + L" from " + unit.walk + DistanceWalk + WithinRoadAndDistance;
}

// The stretch of a section: start km and m, end km and m; "Начало (км)" or, with no blank, "Начало(км)".
std::vector<std::wstring> StretchColumns(bool blank)
{
    const std::wstring gap = blank ? L" " : L"";
    return {L"s.start_km as \"Начало" + gap + L"(км)\"", L"s.start_m as \"Начало" + gap + L"(м)\"",
            L"s.end_km as \"Конец" + gap + L"(км)\"", L"s.end_m as \"Конец" + gap + L"(м)\""};
}

// The order must stay that of StretchValues and StretchColumns, which are matched to it by
// position.
const std::wstring Stretch = L"start_km, start_m, end_km, end_m";

// The argument is the index of the start km, that is, the number of columns before the stretch: 2
// gives the values of columns 2 to 5.
std::wstring StretchValues(std::size_t first)
{
    return Joined({New(first), New(first + 1), New(first + 2), New(first + 3)});
}

std::wstring StretchSets(std::size_t first)
{
    return L"start_km=" + New(first) + L", start_m=" + New(first + 1) + L", end_km=" + New(first + 2) + L", end_m=" +
           New(first + 3);
}

// A section's unique key within its period.
std::wstring StretchStart(std::size_t first)
{
    // With 3 as the first column this compares the old values of columns 3 and 4. Link adds the
    // period, without which the start would match rows of other periods.
    return L"start_km=" + Old(first) + L" and start_m=" + Old(first + 1);
}

// Takes the first list by value and returns it extended, so calls can be nested, as
// StationSections does.
std::vector<std::wstring> With(std::vector<std::wstring> first, const std::vector<std::wstring>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Columns: road 0, distance 1, stretch 2 to 5. Only the distance is stored. The road merely
// narrows its lookup, so a changed road needs a distance of that road beside it.
VPeriodPage DistanceSections()
{
    return {L"Участки дистанций",
            L"TPL_DIST_SECTION",
            With({RoadKey + L" as \"Дорога\"", DistanceKey + L" as \"Дистанция\""}, StretchColumns(true)),
            L" left join ADM_DISTANTION d on s.ADM_DISTANTION_ID=d.id left join ADM_ROAD r on d.ADM_ROAD_ID=r.id",
            L"",
            L"s.start_km, s.start_m",
            L"ADM_DISTANTION_ID, " + Stretch,
            DistanceId + L", " + StretchValues(2),
            StretchSets(2) + L", ADM_DISTANTION_ID=" + DistanceId,
            StretchStart(2),
            {{0, RoadChoices}, {1, DistanceChoices}},
            {{0, 180}, {1, 180}}};
}

// The sections of a unit of a distance: road, distance, the unit's display key as "Подразделение", the stretch.
VPeriodPage UnitSections(const std::wstring& caption, const std::wstring& table, const std::wstring& unitColumn,
                         const VUnit& unit, bool blank)
{
    // Columns: road 0, distance 1, unit 2, stretch 3 to 6. Only the unit's id is stored, in
    // unitColumn, which must be the column that unit.joins starts from.
    return {caption,
            table,
            With({RoadKey + L" as \"Дорога\"", DistanceKey + L" as \"Дистанция\"", unit.key + L" as \"Подразделение\""},
                 StretchColumns(blank)),
            unit.joins,
            L"",
            L"s.start_km, s.start_m",
            unitColumn + L", " + Stretch,
            UnitId(unit) + L", " + StretchValues(3),
            StretchSets(3) + L", " + unitColumn + L"=" + UnitId(unit),
            StretchStart(3),
            {{0, RoadChoices}, {1, DistanceChoices}, {2, UnitChoices(unit)}},
            {{0, 180}, {1, 180}}};
}

// The road and the NOD are the station's own; TPL_STATION_SECTION keeps no side.
VPeriodPage StationSections()
{
    // Columns: road 0, NOD 1, station 2, stretch 3 to 6, axis 7 and 8, display type 9.
    return {L"Участки станций",
            L"TPL_STATION_SECTION",
            With(With({RoadKey + L" as \"Дорога\"", NodKey + L" as \"Отделение\"", StationKey + L" as \"Станция\""},
                      StretchColumns(true)),
                 {L"s.axis_km as \"Ось (км)\"", L"s.axis_m as \"Ось (м)\"", L"pot.stype as \"Отображать как\""}),
            L" left join ADM_STATION d on s.ADM_STATION_ID=d.id left join ADM_NOD n on d.ADM_NOD_ID=n.id left join "
            L"ADM_ROAD r on d.ADM_ROAD_ID=r.id left join ENU_POINT_OBJECT_TYPE pot on "
            L"pot.id=s.ENU_POINT_OBJECT_TYPE_ID",
            L"",
            L"s.start_km, s.start_m",
            L"ADM_STATION_ID, " + Stretch + L", axis_km, axis_m, ENU_POINT_OBJECT_TYPE_ID",
            Joined({StationId, StretchValues(3), New(7), New(8), Enumeration(L"ENU_POINT_OBJECT_TYPE", L"stype", 9)}),
            Joined({StretchSets(3), L"axis_km=" + New(7), L"axis_m=" + New(8),
                    L"ENU_POINT_OBJECT_TYPE_ID=" + Enumeration(L"ENU_POINT_OBJECT_TYPE", L"stype", 9),
                    L"ADM_STATION_ID=" + StationId}),
            StretchStart(3),
            {{0, RoadChoices}, {1, NodChoices}, {2, StationChoices}, {9, DisplayTypes + L"(1,2,3,4,5,6,7,8,100)"}},
            {{0, 180}, {1, 160}, {2, 180}, {9, 180}}};
}

// A kilometre is listed once with its length and once more as missing (length 0) at most.
VPeriodPage NonStandardKilometres()
{
    // A row just added is found by km and length together: kilometre 12 with length 1050 and
    // kilometre 12 with length 0 are two rows, and km alone would name both.
    return {L"Нестандартные километры",
            L"TPL_NST_KM",
            {L"s.km as \"Километр\"", L"s.start_m as \"Начальный метр\"", L"s.end_m as \"Конечный метр\"",
             L"s.len as \"Длина (м)\""},
            L"",
            L"",
            L"s.km",
            L"km, start_m, end_m, len",
            Joined({New(0), New(1), New(2), New(3)}),
            L"km=" + New(0) + L", start_m=" + New(1) + L", end_m=" + New(2) + L", len=" + New(3),
            L"km=" + Old(0) + L" and len=" + Old(3),
            {},
            {}};
}

const std::wstring SwitchJoins = L" left join ENU_CROSS_MARK cm on cm.id=s.ENU_CROSS_MARK_ID left join "
                                 L"ENU_POINT_OBJECT_TYPE pot on pot.id=s.ENU_POINT_OBJECT_TYPE_ID";
const std::wstring SwitchDisplayTypes = DisplayTypes + L"(9,10,11,12,13,14,15,100)";
// Reads column 2, so both pages on TPL_SWITCH must keep the cross mark as their third column.
const std::wstring CrossMark = Enumeration(L"ENU_CROSS_MARK", L"mark", 2);
const std::wstring Place = L"km=" + Old(0) + L" and m=" + Old(1);
// Shared by both pages although column 4 differs: the direction for switches, the display type for
// crossings.
const std::vector<std::pair<int, int>> SwitchWidths = {{0, 30}, {1, 30}, {2, 100}, {3, 100}, {4, 100}};

// Every cross mark but the crossings' 10 to 12, and none.
VPeriodPage Switches()
{
    const std::wstring type = Enumeration(L"ENU_POINT_OBJECT_TYPE", L"stype", 6);
    const std::wstring side = Enumeration(L"ENU_SIDE", L"name", 3);
    const std::wstring direction = Enumeration(L"ENU_SWITCH_DIR", L"name", 4);
    // The null test in the row condition is needed: "null not between 10 and 12" is not true in
    // SQL, so without it a switch with no cross mark would vanish from the page.
    return {L"Стрелки",
            L"TPL_SWITCH",
            {L"s.km as \"Км\"", L"s.m as \"М\"", L"cm.mark as \"Марка крестовины\"", L"o.name as \"Сторона\"",
             L"ds.name as \"Направление\"", L"s.num as \"Номер\"", L"pot.stype as \"Отображать как\""},
            SwitchJoins + L" left join ENU_SIDE o on o.id=s.ENU_SIDE_ID left join ENU_SWITCH_DIR ds on "
                          L"ds.id=s.ENU_SWITCH_DIR_ID",
            L"(ENU_CROSS_MARK_ID is null or ENU_CROSS_MARK_ID not between 10 and 12)",
            L"s.km, s.m",
            L"km, m, ENU_CROSS_MARK_ID, ENU_SIDE_ID, ENU_SWITCH_DIR_ID, num, ENU_POINT_OBJECT_TYPE_ID",
            Joined({New(0), New(1), CrossMark, side, direction, New(5), type}),
            Joined({L"km=" + New(0), L"m=" + New(1), L"ENU_CROSS_MARK_ID=" + CrossMark, L"ENU_SIDE_ID=" + side,
                    L"ENU_SWITCH_DIR_ID=" + direction, L"num=" + New(5), L"ENU_POINT_OBJECT_TYPE_ID=" + type}),
            Place,
            {{2, L"select mark from ENU_CROSS_MARK where ID < 10 or ID > 12 order by ID"},
             {3, L"select name from ENU_SIDE"},
             {4, L"select name from ENU_SWITCH_DIR"},
             {6, SwitchDisplayTypes}},
            SwitchWidths};
}

// A crossing has neither side nor direction: it is written on the track's axis (side 0) with no direction (0), and
// a change leaves both.
VPeriodPage DiamondCrossings()
{
    // Without side and direction the number is column 3 and the display type column 4, not 5 and 6
    // as in Switches.
    const std::wstring type = Enumeration(L"ENU_POINT_OBJECT_TYPE", L"stype", 4);
    return {L"Глухие пересечения",
            L"TPL_SWITCH",
            {L"s.km as \"Км\"", L"s.m as \"М\"", L"cm.mark as \"Марка крестовины\"", L"s.num as \"Номер\"",
             L"pot.stype as \"Отображать как\""},
            SwitchJoins,
            L"ENU_CROSS_MARK_ID between 10 and 12",
            L"s.km, s.m",
            L"km, m, ENU_CROSS_MARK_ID, ENU_SIDE_ID, ENU_SWITCH_DIR_ID, num, ENU_POINT_OBJECT_TYPE_ID",
            Joined({New(0), New(1), CrossMark, L"0", L"0", New(3), type}),
            Joined({L"km=" + New(0), L"m=" + New(1), L"ENU_CROSS_MARK_ID=" + CrossMark, L"num=" + New(3),
                    L"ENU_POINT_OBJECT_TYPE_ID=" + type}),
            Place,
            {{2, L"select mark from ENU_CROSS_MARK where ID >= 10 and ID <= 12 order by ID"},
             {4, SwitchDisplayTypes + L" order by ID desc"}},
            SwitchWidths};
}

VMasterLink Link(const VPeriodPage& page)
{
    const std::wstring details = page.caption + L": объекты";
    const VPageQuery period = PeriodSubselect(page.table + L"_PERIOD", page.caption);
    // Sets the period's subselect into a statement and hands its keys on with it. The subselect
    // goes in once, so the keys still fit its text.
    const auto around = [&period](const std::wstring& before, const std::wstring& after) {
        return VPageQuery{before + period.text + after, period.keys};
    };
    const std::wstring ofPeriod = page.table + L"_PERIOD_ID=";
    // The condition also goes into the update and the delete, which have no alias s. Its columns
    // must therefore be unqualified, and unique among the tables joined in the select.
    const std::wstring rows = page.rows.empty() ? std::wstring() : L" and " + page.rows;
    // The id follows the shown columns, so their number is its index: six columns take 0 to 5 and
    // the id is 6. The text has to end with the open "..._PERIOD_ID=", because around puts the
    // subselect right behind it.
    const std::wstring identity = RowIdentity(page.columns.size(), page.added) + rows + L" and " + ofPeriod;

    // For the kilometres the insert becomes "insert into TPL_NST_KM (TPL_NST_KM_PERIOD_ID, km,
    // start_m, end_m, len) values (", then the period's subselect, then the four entered values.
    // The select names the id "$ID" and puts it last, where the identity expects it.
    VDetailPage detail{
        details,
        around(L"select " + Joined(page.columns) + L", s.id as \"$ID\" from " + page.table + L" s" + page.joins +
                   L" where s." + ofPeriod,
               rows + L" order by " + page.order),
        around(L"insert into " + page.table + L" (" + page.table + L"_PERIOD_ID, " + page.insertColumns + L") values (",
               L", " + page.insertValues + L")"),
        around(L"update " + page.table + L" set " + page.sets + L" where " + identity, L""),
        around(L"delete from " + page.table + L" where " + identity, L""),
        {},
        page.widths};
    // These queries get no keys: they depend on the row's own cells at most, not on the chosen
    // period.
    for (const auto& [column, query] : page.choices)
        detail.choices.push_back({column, {query, {}}});
    return {page.caption, true, {page.caption}, false, {detail}, {details}};
}
} // namespace

// Needs the constants above to be initialised, so it must not be called while another source
// file's globals are being set up.
std::vector<VMasterLink> SectionPageLinks()
{
    return {Link(DistanceSections()),
            Link(UnitSections(L"Участки ПЧУ", L"TPL_PCHU_SECTION", L"ADM_PCHU_ID", Pchu, false)),
            Link(UnitSections(L"Участки ПД", L"TPL_PD_SECTION", L"ADM_PD_ID", Pd, true)),
            Link(UnitSections(L"Участки ПДБ", L"TPL_PDB_SECTION", L"ADM_PDB_ID", Pdb, true)),
            Link(StationSections()),
            Link(NonStandardKilometres()),
            Link(Switches()),
            Link(DiamondCrossings())};
}
