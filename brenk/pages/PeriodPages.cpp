/*
 * Builds the SQL templates for the grids below the main ways grid and gathers them into one master
 * link. PeriodLinks lists the pages; each builder describes its table as a VWayRows, and
 * WayRowsPage turns that into select, insert, update and delete texts. The %s marks that
 * WaySubselect brings are paired by order with its keys, while $NEW_#n and $OLD_#n count the
 * grid's columns from 0 in select-list order. Moving a column therefore means renumbering
 * placeholders, choices and the id column together. Period pages pass through LockingPeriods as
 * well.
 */
#include "brenk/pages/PeriodPages.h"

#include "brenk/pages/PeriodQueries.h"

#include "baselib/strlib/Strings.h"

#include <utility>

namespace
{
// WayCodeKey in PeriodQueries.cpp reads the way's code from a grid of this same name, so the two
// texts have to change together.
const wchar_t MainWays[] = L"Главные пути";

// A column and its value, for the insert's lists and the update's assignments alike.
struct VAssignment
{
    std::wstring column;
    // SQL text put into the statement as it stands: a quoted placeholder, a lookup subselect or a
    // literal such as NULL.
    std::wstring value;
};

// For the period dates, columns alone give "start_date, end_date", values alone give "'$NEW_#0',
// '$NEW_#1'", and both give "start_date='$NEW_#0', end_date='$NEW_#1'".
std::wstring Joined(const std::vector<VAssignment>& assignments, bool columns, bool values)
{
    std::wstring text;
    for (const VAssignment& each : assignments)
    {
        if (!text.empty())
            text += L", ";
        if (columns)
            text += each.column;
        if (columns && values)
            text += L"=";
        if (values)
            text += each.value;
    }
    return text;
}

// The rows of a table of the way as a page of the way.
struct VWayRows
{
    std::wstring grid;
    // The bare table that is written. The from clause may add joins and aliases for the listing,
    // but insert, update and delete use this name without an alias.
    std::wstring table;
    // The select list, the from clause, the column of the way in it and the order of the rows.
    std::wstring selectList;
    std::wstring from;
    // Text put right before "=" and the way's subselect, so it may carry a further condition in
    // front of the column, as BreakPointPage does with ptype.
    std::wstring wayColumn;
    std::wstring order;
    // The inserted values; the updated ones when they differ.
    std::vector<VAssignment> inserted;
    std::vector<VAssignment> updated;
    // A row is changed and deleted by its identifier in this column, or, a row just added, by these old values.
    std::size_t idColumn;
    // Conditions joined by "and", written without aliases because they serve the update and the
    // delete. It must not be empty, since " and ADM_WAY_ID=" is appended to it.
    std::wstring oldValues;
};

// Turns the description into a page whose four statements are all bound to the chosen way. A
// builder may still set choices, widths or the period table on the result.
VDetailPage WayRowsPage(const VWayRows& rows)
{
    const VPageQuery way = WaySubselect();
    // The way is part of the old-values condition, so a row without an identifier is searched for
    // on the chosen way only, not among equal dates of other ways.
    const std::wstring identity = RowIdentity(rows.idColumn, rows.oldValues + L" and ADM_WAY_ID=" + way.text);
    // An empty list stands for "the same as inserted"; it does not mean that nothing is updated.
    const std::vector<VAssignment>& updated = rows.updated.empty() ? rows.inserted : rows.updated;
    // The insert's column list and value list are joined from the same vector, so they stay
    // paired. For a period table it reads "insert into T (ADM_WAY_ID, start_date, end_date) values
    // (<way>, '$NEW_#0', '$NEW_#1')", where the way's subselect brings the only keys.
    return {
        rows.grid,
        Compose({L"select " + rows.selectList + L" from " + rows.from + L" where " + rows.wayColumn + L"=", way,
                 L" order by " + rows.order}),
        Compose({L"insert into " + rows.table + L" (ADM_WAY_ID, " + Joined(rows.inserted, true, false) + L") values (",
                 way, L", " + Joined(rows.inserted, false, true) + L")"}),
        {L"update " + rows.table + L" set " + Joined(updated, true, true) + L" where " + identity, way.keys},
        {L"delete from " + rows.table + L" where " + identity, way.keys},
        {},
        {}};
}

// The positions matter: the start date is column 0, which PeriodOf reads back from the grid, the
// end date is column 1, and the id follows at index 2, where PeriodIdColumn has to point.
// DateColumn uses no file-level object of its own file, so this initialiser does not depend on the
// order in which files are initialised.
const std::wstring PeriodColumns =
    DateColumn(L"start_date", L"Дата начала") + L", " + DateColumn(L"end_date", L"Дата конца") + L", id as \"$ID\"";
const std::vector<VAssignment> PeriodDates = {{L"start_date", L"'$NEW_#0'"}, {L"end_date", L"'$NEW_#1'"}};

// A page of the periods of the table, which lock the way before they are written.
VDetailPage LockingPeriods(VDetailPage page, const std::wstring& table)
{
    // Of the pages built here, only those that come this way get a table name. The speed projects,
    // repairs, line classes and break points do not, as their rows are not periods.
    page.periodTable = WStringToString(table);
    return page;
}

// A page of the periods of the table, a period's row found by its dates through the condition given.
VDetailPage PeriodPageFindingRowsBy(const std::wstring& grid, const std::wstring& table, const wchar_t* datesCondition)
{
    // There are no joins, so the table serves as the from clause too. The id closes the sort
    // order, which keeps periods of equal dates in a steady order between reads.
    return LockingPeriods(WayRowsPage({grid,
                                       table,
                                       PeriodColumns,
                                       table,
                                       L"ADM_WAY_ID",
                                       L"start_date descending, id",
                                       PeriodDates,
                                       {},
                                       PeriodIdColumn,
                                       datesCondition}),
                          table);
}

VDetailPage PeriodPage(const std::wstring& grid, const std::wstring& table)
{
    return PeriodPageFindingRowsBy(grid, table, L"start_date='$OLD_#0' and end_date='$OLD_#1'");
}

// Curve and zero-line periods compare their stored dates as dates.
VDetailPage CurvePeriodPage(const std::wstring& grid, const std::wstring& table)
{
    // The cast drops any time of day in the stored value, which would otherwise keep it from
    // equalling the bare date that the grid shows.
    return PeriodPageFindingRowsBy(grid, table,
                                   L"cast(start_date as date)='$OLD_#0' and cast(end_date as date)='$OLD_#1'");
}

// The periods of the order speeds of high-speed trains: per train type.
VDetailPage TrainPeriodPage()
{
    // The left join keeps a period without a train type in the list. To find such a row by its old
    // values, the empty name looks up no id, the subselect gives null, and "is not distinct from"
    // lets null match null where "=" would not.
    VDetailPage page = WayRowsPage(
        {L"Скорости по приказу (скоростные поезда)",
         L"APR_SPEED_TR_PERIOD",
         DateColumn(L"p.start_date", L"Дата начала") + L", " + DateColumn(L"p.end_date", L"Дата конца") +
             L", t.NAME as \"Тип поезда\", p.id as \"$ID\"",
         L"APR_SPEED_TR_PERIOD p left join ENU_TYPE_TRAIN t on t.id=p.ENU_TYPE_TRAIN_ID",
         L"p.ADM_WAY_ID",
         L"p.start_date descending, p.id",
         {PeriodDates[0],
          PeriodDates[1],
          {L"ENU_TYPE_TRAIN_ID", L"(select id from ENU_TYPE_TRAIN where NAME='$NEW_#2')"}},
         {},
         TrainPeriodIdColumn,
         L"start_date='$OLD_#0' and end_date='$OLD_#1' and ENU_TYPE_TRAIN_ID is not distinct from (select id from "
         L"ENU_TYPE_TRAIN where NAME='$OLD_#2')"});
    // Key 2 is the train type's column. The filter limits only what is offered: a period that
    // already has one of the left-out types is still listed with its name, since the page's select
    // does not filter.
    page.choices = {{2, {L"select name from enu_type_train where id not in (1,2,3)", {}}}};
    return LockingPeriods(std::move(page), L"APR_SPEED_TR_PERIOD");
}

// The variants of the planned speeds; two rows of one variant are two rows.
VDetailPage SpeedProjectPage()
{
    // The select list puts the variant at 0, the four coordinates at 1 to 4 and the id at 5. A row
    // not read back yet is recognised by its variant and start alone; the end coordinates take no
    // part.
    return WayRowsPage({L"Планируемые скорости",
                        L"SPEED_PROJECT",
                        L"var_name as \"Вариант\", start_km as \"Начало (км)\", start_m as \"Начало (м)\", end_km as "
                        L"\"Конец (км)\", end_m as \"Конец (м)\", id as \"$ID\"",
                        L"SPEED_PROJECT",
                        L"ADM_WAY_ID",
                        L"var_name, id",
                        {{L"var_name", L"'$NEW_#0'"},
                         {L"start_km", L"'$NEW_#1'"},
                         {L"start_m", L"'$NEW_#2'"},
                         {L"end_km", L"'$NEW_#3'"},
                         {L"end_m", L"'$NEW_#4'"}},
                        {},
                        SpeedProjectIdColumn,
                        L"var_name='$OLD_#0' and start_km='$OLD_#1' and start_m='$OLD_#2'"});
}

// The managing slope as the grid shows it and as its choices offer it: one expression, so that a text shown or
// chosen finds its row again.
std::wstring ManagingSlope(const std::wstring& prefix)
{
    // A name "A" with uklon 5 gives "A (5)", and with uklon 0 just "A". The prefix is "u." inside
    // the listing's join and empty where ENU_MANAGE_UKLON is the only table. Changing the format
    // anywhere but here would break the lookup by text.
    return prefix + L"name || (case " + prefix + L"uklon when 0 then '' else ' (' || cast(" + prefix +
           L"uklon as varchar(10)) || ')' end)";
}

// Repair projects; a project without a type, a category or a managing slope is listed with an empty text.
VDetailPage RepairProjectPage()
{
    // ENU_WAYCAT is joined twice, as cb for the category before and ca for the one after. Columns
    // run from 0 (type) to 11 (end metre) with the id at 12. The type, categories and slope are
    // shown as text but stored as ids, so their new values are subselects; a text that matches no
    // row writes null.
    VDetailPage page = WayRowsPage(
        {L"Ремонты",
         L"REPAIR_PROJECT",
         L"t.name as \"Тип\", " + DateColumn(L"r.start_date", L"Начало работ") + L", " +
             DateColumn(L"r.end_date", L"Окончание работ") +
             L", cb.name as \"Категория до\", ca.name as \"Категория после\", r.speed_br as \"Скорость до\", " +
             ManagingSlope(L"u.") +
             L" as \"Рук. уклон\", r.pms as \"ПМС\", r.start_km as \"Начало (км)\", r.start_m as \"Начало (м)\", "
             L"r.end_km as \"Конец (км)\", r.end_m as \"Конец (м)\", r.id as \"$ID\"",
         L"REPAIR_PROJECT r left join ENU_REPAIR_TYPE t on t.id=r.ENU_REPAIR_TYPE_ID left join ENU_WAYCAT cb on "
         L"cb.id=r.category_br left join ENU_WAYCAT ca on ca.id=r.category_ar left join ENU_MANAGE_UKLON u on "
         L"u.id=r.enu_manage_uklon_id",
         L"r.ADM_WAY_ID",
         L"r.start_date descending, r.id",
         {{L"ENU_REPAIR_TYPE_ID", L"(select id from ENU_REPAIR_TYPE where name='$NEW_#0')"},
          {L"start_date", L"'$NEW_#1'"},
          {L"end_date", L"'$NEW_#2'"},
          {L"category_br", L"(select id from ENU_WAYCAT where name='$NEW_#3')"},
          {L"category_ar", L"(select id from ENU_WAYCAT where name='$NEW_#4')"},
          {L"speed_br", L"'$NEW_#5'"},
          {L"enu_manage_uklon_id", L"(select id from ENU_MANAGE_UKLON where " + ManagingSlope(L"") + L"='$NEW_#6')"},
          {L"pms", L"'$NEW_#7'"},
          {L"start_km", L"'$NEW_#8'"},
          {L"start_m", L"'$NEW_#9'"},
          {L"end_km", L"'$NEW_#10'"},
          {L"end_m", L"'$NEW_#11'"}},
         {},
         RepairProjectIdColumn,
         L"start_date='$OLD_#1' and end_date='$OLD_#2' and start_km='$OLD_#8' and end_km='$OLD_#10'"});
    // The keys are the columns whose new values are looked up by text: type, both categories and
    // slope. Each query offers the very text that the matching subselect compares, so a choice
    // from the list finds its id.
    page.choices = {{0, {L"select name from ENU_REPAIR_TYPE", {}}},
                    {3, {L"select name from ENU_WAYCAT", {}}},
                    {4, {L"select name from ENU_WAYCAT", {}}},
                    {6, {L"select " + ManagingSlope(L"") + L" from ENU_MANAGE_UKLON", {}}}};
    page.minimalWidths = {{0, 220}, {3, 120}};
    return page;
}

// Line classes; a row without a class or a specialisation is listed with an empty text.
VDetailPage LineClassPage()
{
    // The 6 is the position of the id after four coordinates, class and specialisation. A column
    // added before it shifts this number, the later placeholders and perhaps the choice keys 4 and
    // 5.
    VDetailPage page = WayRowsPage(
        {L"Класс линии",
         L"APR_LINECLASS",
         L"l.start_km as \"Начало (км)\", l.start_m as \"Начало (м)\", l.end_km as \"Конец (км)\", l.end_m as "
         L"\"Конец (м)\", c.name as \"Класс\", s.name as \"Специализация\", l.id as \"$ID\"",
         L"APR_LINECLASS l left join ENU_LINECLASS c on c.id=l.enu_lineclass_id left join ENU_SPECIAL_LINES s on "
         L"s.id=l.enu_special_lines_id",
         L"l.ADM_WAY_ID",
         L"l.start_km, l.start_m descending, l.id",
         {{L"start_km", L"'$NEW_#0'"},
          {L"start_m", L"'$NEW_#1'"},
          {L"end_km", L"'$NEW_#2'"},
          {L"end_m", L"'$NEW_#3'"},
          {L"enu_lineclass_id", L"(select id from ENU_LINECLASS where name='$NEW_#4')"},
          {L"enu_special_lines_id", L"(select id from ENU_SPECIAL_LINES where name='$NEW_#5')"}},
         {},
         6,
         L"start_km='$OLD_#0' and start_m='$OLD_#1'"});
    page.choices = {{4, {L"select name from ENU_LINECLASS", {}}}, {5, {L"select name from ENU_SPECIAL_LINES", {}}}};
    return page;
}

// Break points of the plan (ptype 0) and of the level (ptype 1) of the way's curves; a changed one loses its
// rowstamp.
VDetailPage BreakPointPage(const std::wstring& grid, const std::wstring& ptype,
                           const std::vector<std::pair<std::wstring, std::wstring>>& shown)
{
    std::wstring selectList;
    std::vector<VAssignment> values;
    std::wstring oldValues = L"ptype='" + ptype + L"'";
    // For the plan grid's first pair, km, this adds km to the select list under its caption, the
    // value "'$NEW_#0'" and the condition "km='$OLD_#0'", making the old values "ptype='0' and
    // km='$OLD_#0'". The order of the shown pairs thus sets the numbering everywhere.
    for (std::size_t n = 0; n < shown.size(); ++n)
    {
        const std::wstring column = std::to_wstring(n);
        selectList += shown[n].first + L" as \"" + shown[n].second + L"\", ";
        values.push_back({shown[n].first, L"'$NEW_#" + column + L"'"});
        oldValues += L" and " + shown[n].first + L"='$OLD_#" + column + L"'";
    }
    std::vector<VAssignment> inserted = values;
    // The ptype is a literal and not a grid column, so a point added on the plan grid is stored
    // with 0. The update leaves it out, so an edit cannot move a point to the other grid.
    inserted.insert(inserted.begin(), {L"ptype", L"'" + ptype + L"'"});
    std::vector<VAssignment> updated = values;
    updated.push_back({L"rowstamp", L"NULL"});
    // The select then filters by "ptype='0' and ADM_WAY_ID=" followed by the way. The id comes
    // right after the shown columns, so its index is their number: 5 for the plan and 3 for the
    // level.
    return WayRowsPage({grid, L"APR_CRV_POINTS", selectList + L"id as \"$ID\"", L"APR_CRV_POINTS",
                        L"ptype='" + ptype + L"' and ADM_WAY_ID", L"km, m, id", inserted, updated, shown.size(),
                        oldValues});
}
} // namespace

const std::vector<std::wstring>& MainWayGridNames()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. PeriodLinks reads the file-level constants above, so a static initialiser in another
    // file must not call this.
    static const std::vector<std::wstring> names = []
    {
        const std::vector<VMasterLink> links = PeriodLinks();
        // Returned by value: the names are copied out before the temporary links are destroyed.
        // PeriodLinks gives exactly one link, so front() exists.
        return links.front().resets;
    }();
    return names;
}

// The order of the pages below is also the order of the names from MainWayGridNames. A page added
// to the list gets into the resets by itself.
std::vector<VMasterLink> PeriodLinks()
{
    std::vector<VDetailPage> details = {
        PeriodPage(L"Участки дистанций", L"TPL_DIST_SECTION_PERIOD"),
        PeriodPage(L"Участки ПЧУ", L"TPL_PCHU_SECTION_PERIOD"),
        PeriodPage(L"Участки ПД", L"TPL_PD_SECTION_PERIOD"),
        PeriodPage(L"Участки ПДБ", L"TPL_PDB_SECTION_PERIOD"),
        PeriodPage(L"Участки станций", L"TPL_STATION_SECTION_PERIOD"),
        PeriodPage(L"Скорости по приказу", L"APR_SPEED_PERIOD"),
        PeriodPage(L"Временные ограничения", L"APR_TEMPSPEED_PERIOD"),
        SpeedProjectPage(),
        PeriodPage(L"Ширина колеи в прямых", L"APR_NORMA_WIDTH_PERIOD"),
        PeriodPage(L"Возвышение в прямых", L"APR_NORMA_LEVEL_PERIOD"),
        PeriodPage(L"Категория", L"APR_WAYCAT_PERIOD"),
        PeriodPage(L"Класс пути", L"APR_WAYCLASS_PERIOD"),
        PeriodPage(L"Нестандартные километры", L"TPL_NST_KM_PERIOD"),
        PeriodPage(L"Опорные отметки профиля", L"APR_PROFMARKS_PERIOD"),
        PeriodPage(L"Контрольные участки", L"APR_CHECK_SECTIONS_PERIOD"),
        PeriodPage(L"Тип шпал", L"APR_CROSSTIE_PERIOD"),
        PeriodPage(L"Переезды", L"APR_CROSSINGS_PERIOD"),
        PeriodPage(L"Тип рельсов", L"APR_RAILS_SECTIONS_PERIOD"),
        PeriodPage(L"Тип скреплений", L"APR_RAILS_BRACE_PERIOD"),
        PeriodPage(L"Бесстыковые пути", L"APR_LONG_RAILS_PERIOD"),
        RepairProjectPage(),
        LineClassPage(),
        PeriodPage(L"Участки мостов", L"BLD_BRIDGE_SECTION_PERIOD"),
        PeriodPage(L"Участки туннелей", L"BLD_TUNNEL_SECTION_PERIOD"),
        PeriodPage(L"Диаметр отверстий в рельсах", L"APR_BOLTSLOT_PERIOD"),
        PeriodPage(L"Рихтовочная нить", L"APR_STRAIGHT_SIDE_PERIOD"),
        PeriodPage(L"Грузонапряженность", L"APR_TRAFFIC_PERIOD"),
        PeriodPage(L"Стрелки", L"TPL_SWITCH_PERIOD"),
        PeriodPage(L"Глухие пересечения", L"TPL_SWITCH_PERIOD"),
        PeriodPage(L"Уравнительные приборы", L"APR_CHAM_JOINT_PERIOD"),
        PeriodPage(L"Изолирующие стыки", L"APR_INSULATED_JOINT_PERIOD"),
        TrainPeriodPage(),
        PeriodPage(L"RFID метки", L"APR_RFID_PERIOD"),
        PeriodPage(L"Объекты на профиле", L"APR_POINT_TO_OBJECT_PERIOD"),
        PeriodPage(L"Земляное полотно", L"APR_DEFORM_SUBGRADE_PERIOD"),
        PeriodPage(L"ГНСС", L"APR_GNSS_PERIOD"),
        CurvePeriodPage(L"Кривые ВЕЛТА", L"APR_CURVE_PERIOD"),
        CurvePeriodPage(L"Кривые ДИ", L"APR_ZLINE_PERIOD"),
        BreakPointPage(L"Точки излома кривых (план)", L"0",
                       {{L"km", L"Координата (км)"},
                        {L"m", L"Координата (м)"},
                        {L"izn", L"Износ"},
                        {L"riht", L"Радиус"},
                        {L"shab", L"ШК"}}),
        BreakPointPage(L"Точки излома кривых (уровень)", L"1",
                       {{L"km", L"Координата (км)"}, {L"m", L"Координата (м)"}, {L"urov", L"Уровень"}}),
    };
    // The names have to be copied before details is moved into the link, because the moved-from
    // vector can no longer be relied on to hold the pages.
    std::vector<std::wstring> resets;
    for (const VDetailPage& page : details)
        resets.push_back(page.grid);
    // "Дороги" is part of the guard as well, though the way does not hang on it.
    return {{MainWays, true, {L"Направления", L"Дороги"}, true, std::move(details), std::move(resets)}};
}
