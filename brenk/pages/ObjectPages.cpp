/*
 * Describes the pages of way objects as data and derives their grids and SQL from it. ObjectLinks
 * walks the descriptions, ObjectLink makes one link for each, and ObjectDetail writes the select,
 * insert, update and delete of a grid from the column list. Indexes in a description count the
 * shown columns from 0, and the same numbers appear in the $NEW_# and $OLD_# placeholders, so
 * moving a column means renumbering the identity, choices and widths beside it.
 */
#include "brenk/pages/ObjectPages.h"

#include "brenk/pages/PeriodQueries.h"

#include <string>
#include <utility>

namespace
{
// A shown column of an object table.
struct VObjectColumn
{
    // Becomes a quoted alias in the select, so it must not contain a double quote.
    std::wstring caption;
    // The column of the table the cell is written into (an enumeration's id column).
    std::wstring column;
    // "p,s": shown cast to numeric(p,s).
    std::wstring numeric;
    // The enumeration table and its text column shown in place of the id.
    std::wstring enumeration;
    // The text has to be unique within the enumeration, because a cell is written back by looking
    // its id up from this text.
    std::wstring text;
};

// A column shown and written as it is. An empty numeric leaves out the cast, and the empty
// enumeration is what ObjectDetail and NewValue test to tell the two kinds of column apart.
VObjectColumn Plain(std::wstring caption, std::wstring column, std::wstring numeric = {})
{
    return {std::move(caption), std::move(column), std::move(numeric), {}, {}};
}

// The cell shows the text while the table stores the id. No numeric is taken, since ObjectDetail
// considers a cast only for columns without an enumeration.
VObjectColumn Enumeration(std::wstring caption, std::wstring column, std::wstring enumeration, std::wstring text)
{
    return {std::move(caption), std::move(column), {}, std::move(enumeration), std::move(text)};
}

// Takes the numbers 0 to 3 when it opens a page, in the order that the start and stretch
// identities of the descriptions rely on.
std::vector<VObjectColumn> Stretch()
{
    return {Plain(L"Начало (км)", L"start_km"), Plain(L"Начало (м)", L"start_m"), Plain(L"Конец (км)", L"end_km"),
            Plain(L"Конец (м)", L"end_m")};
}

// The further columns follow the stretch, so the first of them is number 4; this is why many
// descriptions give their choices and widths for column 4.
std::vector<VObjectColumn> Stretch(std::vector<VObjectColumn> more)
{
    std::vector<VObjectColumn> columns = Stretch();
    columns.insert(columns.end(), more.begin(), more.end());
    return columns;
}

// The descriptions are filled in by position, so a member added or moved here changes what their
// values mean. A page that needs a late member has to spell out those before it, as the one with a
// grid per rail does with {} and false.
struct VObjectPageDescription
{
    // Names the period grid, which is the link's master, and also begins the names of the object
    // grids below it.
    std::wstring caption;
    // The period's names are derived from it: APR_WAYCAT gives the table APR_WAYCAT_PERIOD and the
    // owner column APR_WAYCAT_PERIOD_ID. A table whose names do not follow this pattern cannot be
    // described here.
    std::wstring table;
    // Must not be empty: the lists built from it are followed by further parts that begin with a
    // comma.
    std::vector<VObjectColumn> columns;
    // The table's columns of the order, ascending.
    std::wstring order;
    // The shown columns whose old values name an object added and not read back yet.
    std::vector<std::size_t> identity;
    // Shown column and the query that lists its values. The query is passed on without keys, so it
    // cannot contain a placeholder for a chosen row.
    std::vector<std::pair<std::size_t, std::wstring>> choices;
    // Shown column and its minimal width.
    std::vector<std::pair<int, int>> widths;
    // Columns an insert sets to a constant.
    std::vector<std::pair<std::wstring, std::wstring>> constants = {};
    // The guard asks for current rows of the way and its direction instead of the period grid's.
    bool wayGuard = false;
    // A grid per rail, the left one first, each of the objects of its side.
    bool perRail = false;
};

// Written without the alias. ObjectDetail puts t. before the first name alone, so a second name
// must not also be a column of an enumeration joined on the page.
const std::wstring StartOrder = L"start_km, start_m";
const std::wstring PointOrder = L"km, m";

// The stretch takes 0 to 3, the four columns with a cast 4 to 7, and the 24 pairs below 8 to 31,
// which puts the row's identifier at 32.
std::vector<VObjectColumn> CheckSectionColumns()
{
    std::vector<VObjectColumn> columns =
        Stretch({Plain(L"ШК (МО)", L"avg_width", L"6,1"), Plain(L"ШК (СКО)", L"sko_width", L"6,1"),
                 Plain(L"Возвышение (МО)", L"avg_level", L"6,1"), Plain(L"Возвышение (СКО)", L"sko_level", L"6,1")});
    // Each pair is the table column first and the caption second, the reverse of what Plain takes.
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> values = {{L"gab_mo", L"Габ.прибл.лв.(МО)"},
                                                                           {L"r_gab_mo", L"Габ.прибл.пр.(МО)"},
                                                                           {L"dkol_mo", L"ДК (МО)"},
                                                                           {L"box_mo", L"Зап.ШЯ(МО)"},
                                                                           {L"izn_ng_mo", L"Изн.Нгр.лв.(МО)"},
                                                                           {L"r_izn_ng_mo", L"Изн.Нгр.пр.(МО)"},
                                                                           {L"podukl_mo", L"Подукл.лв.(МО)"},
                                                                           {L"r_podukl_mo", L"Подукл.пр.(МО)"},
                                                                           {L"plecho_mo", L"Плечо БП лв.(МО)"},
                                                                           {L"r_plecho_mo", L"Плечо БП пр.(МО)"},
                                                                           {L"shgr_mo", L"ШГР лв.(МО)"},
                                                                           {L"r_shgr_mo", L"ШГР пр.(МО)"},
                                                                           {L"gab_sko", L"Габ.прибл.лв.(СКО)"},
                                                                           {L"r_gab_sko", L"Габ.прибл.пр(СКО)"},
                                                                           {L"dkol_sko", L"ДК (СКО)"},
                                                                           {L"box_sko", L"Зап.ШЯ(СКО)"},
                                                                           {L"izn_ng_sko", L"Изн.Нгр.лв.(СКО)"},
                                                                           {L"r_izn_ng_sko", L"Изн.Нгр.пр.(СКО)"},
                                                                           {L"podukl_sko", L"Подукл.лв.(СКО)"},
                                                                           {L"r_podukl_sko", L"Подукл.пр.(СКО)"},
                                                                           {L"plecho_sko", L"Плечо БП лв.(СКО)"},
                                                                           {L"r_plecho_sko", L"Плечо БП пр.(СКО)"},
                                                                           {L"shgr_sko", L"ШГР лв.(СКО)"},
                                                                           {L"r_shgr_sko", L"ШГР пр.(СКО)"}};
    // Swaps the pair into Plain's order. These columns get no numeric and are shown without a
    // cast.
    for (const auto& [column, caption] : values)
        columns.push_back(Plain(caption, column));
    return columns;
}

// Shared by the pages whose objects have a display type; each page's choice query narrows the list
// by number, or offers the whole table.
const wchar_t PointTypes[] = L"ENU_POINT_OBJECT_TYPE";

// The pages in the order of the object pages. "Бесстыковые пути" is a page of two grids, one per rail (below).
const std::vector<VObjectPageDescription>& ObjectPageDescriptions()
{
    // The identity of a page that begins with its stretch or its point: kilometre and metre of the
    // start. Pages where two objects may share a start use more columns, and the bridge page,
    // whose column 0 is the name, lists 1 to 4 itself.
    const std::vector<std::size_t> start = {0, 1};
    const std::vector<std::size_t> stretch = {0, 1, 2, 3};
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The choice queries limit what a cell offers, not what the lookup accepts: a text
    // outside the list but present in the enumeration still finds its id.
    static const std::vector<VObjectPageDescription> pages = {
        {L"Ширина колеи в прямых",
         L"APR_NORMA_WIDTH",
         Stretch({Enumeration(L"Норма (мм)", L"ENU_NORMA_WIDTH_ID", L"ENU_NORMA_WIDTH", L"norma")}),
         StartOrder,
         start,
         {{4, L"select norma from ENU_NORMA_WIDTH where norma in (1520, 1524)"}},
         {}},
        {L"Возвышение в прямых",
         L"APR_NORMA_LEVEL",
         Stretch({Enumeration(L"Нить", L"ENU_NORMA_LEVEL_ID", L"ENU_NORMA_LEVEL", L"side")}),
         StartOrder,
         start,
         {{4, L"select side from ENU_NORMA_LEVEL order by id"}},
         {}},
        {L"Категория",
         L"APR_WAYCAT",
         Stretch({Enumeration(L"Категория", L"ENU_WAYCAT_ID", L"ENU_WAYCAT", L"name")}),
         StartOrder,
         start,
         {{4, L"select name from ENU_WAYCAT"}},
         {{4, 130}}},
        {L"Класс пути",
         L"APR_WAYCLASS",
         Stretch({Enumeration(L"Класс", L"ENU_WAYCLASS_ID", L"ENU_WAYCLASS", L"name")}),
         StartOrder,
         start,
         {{4, L"select name from ENU_WAYCLASS"}},
         {{4, 130}}},
        {L"Опорные отметки профиля",
         L"APR_PROFMARKS",
         {Plain(L"Координата (км)", L"km"), Plain(L"Координата (м)", L"m"), Plain(L"Профиль (см)", L"profil", L"6,0")},
         PointOrder,
         start,
         {},
         {}},
        {L"Контрольные участки", L"APR_CHECK_SECTIONS", CheckSectionColumns(), StartOrder, start, {}, {}},
        {L"Тип шпал",
         L"APR_CROSSTIE",
         Stretch({Enumeration(L"Тип", L"ENU_CROSSTIE_TYPE_ID", L"ENU_CROSSTIE_TYPE", L"name")}),
         StartOrder,
         start,
         {{4, L"select name from ENU_CROSSTIE_TYPE"}},
         {{4, 160}}},
        {L"Переезды",
         L"APR_CROSSINGS",
         Stretch({Plain(L"Переезд", L"name"),
                  Enumeration(L"Отображать как", L"ENU_POINT_OBJECT_TYPE_ID", PointTypes, L"stype"),
                  Enumeration(L"Сторона", L"ENU_SIDE_ID", L"ENU_SIDE", L"name")}),
         StartOrder,
         stretch,
         {{5, L"select stype from ENU_POINT_OBJECT_TYPE where number in (38,39,40,41,100)"},
          {6, L"select name from ENU_SIDE"}},
         {{0, 40}, {1, 40}, {2, 70}}},
        {L"Тип рельсов",
         L"APR_RAILS_SECTIONS",
         Stretch({Enumeration(L"Тип", L"enu_rails_type_id", L"ENU_RAILS_TYPE", L"type_of_rail")}),
         StartOrder,
         start,
         {{4, L"select type_of_rail from ENU_RAILS_TYPE"}},
         {{4, 60}}},
        {L"Тип скреплений",
         L"APR_RAILS_BRACE",
         Stretch({Enumeration(L"Тип", L"enu_brace_type_id", L"ENU_BRACE_TYPE", L"type_of_brace")}),
         StartOrder,
         start,
         {{4, L"select type_of_brace from ENU_BRACE_TYPE"}},
         {{4, 60}}},
        {L"Бесстыковые пути",
         L"APR_LONG_RAILS",
         {Plain(L"Номер", L"num"), Plain(L"Начало (км)", L"start_km"), Plain(L"Начало (м)", L"start_m"),
          Plain(L"Конец (км)", L"end_km"), Plain(L"Конец (м)", L"end_m")},
         StartOrder,
         {0},
         {},
         {{0, 90}},
         {},
         false,
         true},
        {L"Участки мостов",
         L"BLD_BRIDGE_SECTION",
         {Plain(L"Название моста", L"name"), Plain(L"Начало (км)", L"start_km"), Plain(L"Начало (м)", L"start_m"),
          Plain(L"Конец (км)", L"end_km"), Plain(L"Конец (м)", L"end_m"),
          Enumeration(L"Отображать как", L"enu_point_object_type_id", PointTypes, L"stype")},
         StartOrder,
         {1, 2, 3, 4},
         {{5, L"select stype from ENU_POINT_OBJECT_TYPE where number in (33,34,35,36,45,100)"}},
         {{0, 180}},
         {{L"enu_bridge_type_id", L"1"}}},
        {L"Участки туннелей",
         L"BLD_TUNNEL_SECTION",
         Stretch({Plain(L"Название туннеля", L"name")}),
         StartOrder,
         stretch,
         {},
         {},
         {{L"enu_point_object_type_id", L"35"}}},
        {L"Диаметр отверстий в рельсах",
         L"APR_BOLTSLOT",
         Stretch({Enumeration(L"Диаметр", L"ENU_NORMA_DIAMETER_ID", L"ENU_NORMA_DIAMETER", L"norma")}),
         StartOrder,
         {0, 1, 2, 3, 4},
         {{4, L"select norma from ENU_NORMA_DIAMETER order by norma"}},
         {}},
        {L"Рихтовочная нить",
         L"APR_STRAIGHT_SIDE",
         Stretch({Enumeration(L"Нить", L"ENU_SIDE_ID", L"ENU_SIDE", L"name")}),
         StartOrder,
         {0, 1, 2, 3, 4},
         {{4, L"select name from ENU_SIDE"}},
         {{4, 80}}},
        {L"Грузонапряженность",
         L"APR_TRAFFIC",
         Stretch({Plain(L"Грузонапр.", L"traffic", L"6, 2")}),
         StartOrder,
         {0, 1, 2, 3, 4},
         {},
         {{4, 80}}},
        {L"Уравнительные приборы", L"APR_CHAM_JOINT", Stretch(), StartOrder, stretch, {}, {{0, 30}, {1, 30}}},
        {L"Изолирующие стыки",
         L"APR_INSULATED_JOINT",
         {Plain(L"Координата (км)", L"km"), Plain(L"Координата (м)", L"m"),
          Enumeration(L"Отображать как", L"ENU_POINT_OBJECT_TYPE_ID", PointTypes, L"stype")},
         PointOrder,
         start,
         {{2, L"select stype from ENU_POINT_OBJECT_TYPE where number in (26, 27, 100)"}},
         {{0, 30}, {1, 30}}},
        {L"RFID метки",
         L"APR_RFID",
         {Plain(L"Координата (км)", L"km"), Plain(L"Координата (м)", L"m"), Plain(L"ID", L"name")},
         PointOrder,
         {0, 1, 2},
         {},
         {{0, 30}, {1, 30}, {2, 100}},
         {},
         true},
        // The table keeps no side of its objects.
        {L"Объекты на профиле",
         L"APR_POINT_TO_OBJECT",
         {Plain(L"км", L"km"), Plain(L"м", L"m"), Plain(L"Имя", L"name"),
          Enumeration(L"Тип объекта", L"enu_point_object_type_id", PointTypes, L"stype")},
         PointOrder,
         start,
         {{3, L"select stype from ENU_POINT_OBJECT_TYPE"}},
         {{0, 30}, {1, 30}}},
        {L"Земляное полотно",
         L"APR_DEFORM_SUBGRADE",
         Stretch({Plain(L"Комментарий", L"comment")}),
         StartOrder,
         stretch,
         {},
         {}},
        {L"ГНСС",
         L"APR_GNSS",
         {Plain(L"Координата (км)", L"km"), Plain(L"Координата (м)", L"m"), Plain(L"Широта", L"latitude", L"8,6"),
          Plain(L"Долгота", L"longitude", L"8,6"), Plain(L"Высота (м)", L"altitude", L"7,2")},
         PointOrder,
         start,
         {},
         {}},
    };
    return pages;
}

// The quotes are part of the result, so the value stands in the SQL as a string literal: NEW and 4
// give '$NEW_#4'.
std::wstring Placeholder(const wchar_t* kind, std::size_t column)
{
    return L"'$" + std::wstring(kind) + L"_#" + std::to_wstring(column) + L"'";
}

// For the category column the new value becomes (select id from ENU_WAYCAT where name='$NEW_#4').
// A subselect used as a value may return one row at most, so two enumeration rows with the same
// text would make the statement fail.
std::wstring Lookup(const VObjectColumn& column, const std::wstring& value)
{
    return L"(select id from " + column.enumeration + L" where " + column.text + L"=" + value + L")";
}

// The value written into a column from its cell: an enumeration's text through its lookup (no row, NULL).
std::wstring NewValue(const VObjectPageDescription& page, std::size_t n)
{
    const VObjectColumn& column = page.columns[n];
    const std::wstring value = Placeholder(L"NEW", n);
    return column.enumeration.empty() ? value : Lookup(column, value);
}

// A fixed value of the objects of a grid (the rail of a grid of "Бесстыковые пути").
struct VFixedValue
{
    // Written bare, since the insert and the update use it without an alias; the select's filter
    // adds t. itself.
    std::wstring column;
    // SQL text that is put into the statements unchanged, so it may be a subselect, and a string
    // would need its own quotes.
    std::wstring value;
};

// Each statement contains the period's subselect exactly once, and therefore takes one copy of its
// keys. A statement that used the subselect twice would need the keys twice, in the order of their
// places in the text.
VDetailPage ObjectDetail(const VObjectPageDescription& page, const std::wstring& grid, const std::wstring& periodGrid,
                         const std::vector<VFixedValue>& fixed)
{
    const std::wstring periodTable = page.table + L"_PERIOD";
    const VPageQuery period = PeriodSubselect(periodTable, periodGrid);
    const std::wstring ofPeriod = page.table + L"_PERIOD_ID=" + period.text;
    // The identifier is selected after the shown columns, so their count is its index: a crossing
    // has seven columns, 0 to 6, and its identifier is at 7.
    const std::size_t idColumn = page.columns.size();

    std::wstring shown;
    std::wstring joins;
    std::wstring columns;
    std::wstring values;
    std::wstring sets;
    for (std::size_t n = 0; n < page.columns.size(); ++n)
    {
        const VObjectColumn& column = page.columns[n];
        std::wstring expression = L"t." + column.column;
        if (!column.enumeration.empty())
        {
            // The alias carries the column number, so one page can join several enumerations, even
            // the same one twice. On the crossings page the display type is e5 and the side e6.
            const std::wstring alias = L"e" + std::to_wstring(n);
            expression = alias + L"." + column.text;
            // A left join keeps an object whose enumeration id is NULL in the grid, with an empty
            // cell.
            joins += L" left join " + column.enumeration + L" " + alias + L" on " + alias + L".id=t." + column.column;
        }
        else if (!column.numeric.empty())
            expression = L"cast(" + expression + L" as numeric(" + column.numeric + L"))";
        // Each part ends with a comma, because t.id always follows in the select. The insert and
        // update lists below may end with the last column, so they put the separator in front
        // instead.
        shown += expression + L" as \"" + column.caption + L"\", ";
        const std::wstring separator = n == 0 ? L"" : L", ";
        columns += separator + column.column;
        values += separator + NewValue(page, n);
        // The update assigns every described column, whether or not its cell was changed.
        sets += separator + column.column + L"=" + NewValue(page, n);
    }

    // The condition for a row without an identifier yet. Its names have no alias because the
    // update and the delete use none. The identity must name at least one column, otherwise a
    // fixed value's condition would begin with a stray "and".
    std::wstring fallback;
    for (const std::size_t n : page.identity)
    {
        const VObjectColumn& column = page.columns[n];
        const std::wstring old = Placeholder(L"OLD", n);
        // An enumeration may be empty: its lookup then gives NULL, and "is not distinct from"
        // still matches the NULL in the table, where "=" would not. Plain columns are compared
        // with "=", so a NULL in one of them matches nothing.
        fallback += (fallback.empty() ? L"" : L" and ") +
                    (column.enumeration.empty() ? column.column + L"=" + old
                                                : column.column + L" is not distinct from " + Lookup(column, old));
    }
    std::wstring filter;
    for (const VFixedValue& value : fixed)
    {
        // A fixed value works in five places: it filters the select, narrows the fallback, and is
        // written by both the insert and the update. For a rail's grid the fallback becomes
        // num='$OLD_#0' and ENU_SIDE_ID=(select ...), so equal numbers on the two rails stay
        // apart.
        filter += L" and t." + value.column + L"=" + value.value;
        fallback += L" and " + value.column + L"=" + value.value;
        columns += L", " + value.column;
        values += L", " + value.value;
        sets += L", " + value.column + L"=" + value.value;
    }
    // Constants are added to the insert alone. They do not filter the select, and an update keeps
    // what the row has.
    for (const auto& [column, value] : page.constants)
    {
        columns += L", " + column;
        values += L", " + value;
    }
    const std::wstring identity = RowIdentity(idColumn, fallback);

    VDetailPage detail;
    detail.grid = grid;
    // The shown list already ends with a comma and a space, so t.id follows it directly. The
    // filter begins with " and " and has to come after the period's condition.
    detail.select = {L"select " + shown + L"t.id as \"$ID\" from " + page.table + L" t" + joins + L" where t." +
                         ofPeriod + filter + L" order by t." + page.order,
                     period.keys};
    detail.insert = {L"insert into " + page.table + L" (" + periodTable + L"_ID, " + columns + L") values (" +
                         period.text + L", " + values + L")",
                     period.keys};
    // The period's condition stands beside the identity, so a row found by its identifier is
    // changed only if it also belongs to the chosen period. The delete below keeps the same rule.
    detail.update = {L"update " + page.table + L" set " + sets + L" where " + identity + L" and " + ofPeriod,
                     period.keys};
    detail.remove = {L"delete from " + page.table + L" where " + identity + L" and " + ofPeriod, period.keys};
    for (const auto& [column, query] : page.choices)
        detail.choices.push_back({column, {query, {}}});
    detail.minimalWidths = page.widths;
    return detail;
}

// For example "Бесстыковые пути: Левая нить". The result is both the detail's grid name and the
// entry in the link's resets, so both have to come from here.
std::wstring Inner(const std::wstring& caption, const std::wstring& part)
{
    return caption + L": " + part;
}

VMasterLink ObjectLink(const VObjectPageDescription& page)
{
    VMasterLink link;
    link.master = page.caption;
    // With the way's guard the period grid is left out, so the main way and its direction are the
    // rows asked for; otherwise it is the period grid alone.
    link.currentRows = page.wayGuard ? std::vector<std::wstring>{L"Главные пути", L"Направления"}
                                     : std::vector<std::wstring>{page.caption};
    if (page.perRail)
    {
        // The side's name is compared without its letter case: the enumeration writes it in small letters.
        for (const auto& [tab, side] : {std::pair{L"Левая нить", L"левая"}, std::pair{L"Правая нить", L"правая"}})
        {
            // The tab text names the grid and the lower-case word finds the side. Both rails share
            // the period grid page.caption, so one chosen period fills the two grids.
            const std::wstring grid = Inner(page.caption, tab);
            // lower() is applied to the stored name alone, so the words in the list above have to
            // be in small letters themselves.
            const std::wstring sideId = L"(select id from ENU_SIDE where lower(name)='" + std::wstring(side) + L"')";
            link.details.push_back(ObjectDetail(page, grid, page.caption, {{L"ENU_SIDE_ID", sideId}}));
            link.resets.push_back(grid);
        }
        // Leaves before the single grid is added, so a page per rail has two details and no common
        // one.
        return link;
    }
    const std::wstring grid = Inner(page.caption, L"объекты");
    // No fixed values: the grid shows the period's objects whatever their side.
    link.details.push_back(ObjectDetail(page, grid, page.caption, {}));
    link.resets.push_back(grid);
    return link;
}
} // namespace

// The links come in the order of the descriptions, one for each, and are built anew at every call,
// while the descriptions are built once.
std::vector<VMasterLink> ObjectLinks()
{
    std::vector<VMasterLink> links;
    for (const VObjectPageDescription& page : ObjectPageDescriptions())
        links.push_back(ObjectLink(page));
    return links;
}
