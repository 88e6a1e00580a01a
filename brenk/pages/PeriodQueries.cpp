/*
 * Composes SQL texts together with the grid cells that fill them. A VPageQuery pairs a text
 * holding %s marks with a list of keys, one for each mark in the order of the text, and Compose
 * keeps the two in step when pieces are joined. WaySubselect and the period subselects are the
 * building blocks; MakeDetailPage sets such a subselect into the four statements of an object
 * page.
 */
#include "brenk/pages/PeriodQueries.h"

namespace
{
// The keys are texts of the grids: an empty one is no identifier.
const std::wstring RowId = L"cast(nullif(cast('%s' as varchar(20)), '') as bigint)";

// The period chosen in periodGrid: its identifier, or, not read back yet, the row of periodTable on the way whose
// start date is the grid's (and which meets the condition on the alias q, with the keys that follow the date's).
VPageQuery PeriodOf(const std::wstring& periodTable, const std::wstring& periodGrid, std::size_t idColumn,
                    const std::wstring& condition, const std::vector<VPageKey>& conditionKeys)
{
    // An empty cell becomes null and then 1970-01-01, so the comparison is made with a real date
    // and not with null.
    const std::wstring startDate = L"coalesce(cast(nullif(cast('%s' as varchar(40)), '') as date), date '1970-01-01')";
    std::vector<VPageKey> keys = {{periodGrid, 0}};
    keys.insert(keys.end(), conditionKeys.begin(), conditionKeys.end());
    // The marks run: way and direction code, the id cell, way and direction code again, the start
    // date, then the condition's own. An id cell of "42" is used directly; an empty one turns into
    // null, and coalesce falls through to the search by date. The outer way test applies to both,
    // so an id of another way gives no period.
    return Compose({L"(select p.id from " + periodTable + L" p where p.ADM_WAY_ID=", WaySubselect(),
                    L" and p.id=coalesce(", MasterRow(periodGrid, idColumn),
                    L", (select q.id from " + periodTable + L" q where q.ADM_WAY_ID=", WaySubselect(),
                    VPageQuery{L" and cast(q.start_date as date)=" + startDate + condition + L")))", std::move(keys)}});
}

std::wstring Joined(const std::vector<std::wstring>& parts)
{
    std::wstring text;
    for (const std::wstring& part : parts)
        text += (text.empty() ? L"" : L", ") + part;
    return text;
}

// The value written for column n: its placeholder, or the lookup of it.
std::wstring NewValue(const VDetailColumn& column, std::size_t n)
{
    const std::wstring placeholder = L"'$NEW_#" + std::to_wstring(n) + L"'";
    if (column.lookup.empty())
        return placeholder;
    std::wstring value = column.lookup;
    // A lookup has to contain '#', since replace throws std::out_of_range when find gives npos.
    // For column 2, "name=#" becomes "name='$NEW_#2'".
    value.replace(value.find(L'#'), 1, placeholder);
    return value;
}
} // namespace

const VPageKey& WayCodeKey()
{
    static const VPageKey key{L"Главные пути", 0};
    return key;
}

const VPageKey& DirectionCodeKey()
{
    static const VPageKey key{L"Направления", 0};
    return key;
}

VPageQuery WaySubselect()
{
    // The direction is needed as well because the way is searched by its code within that
    // direction. The keys stand in the order of the marks: way, then direction.
    return {L"(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where "
            L"code='%s'))",
            {WayCodeKey(), DirectionCodeKey()}};
}

VPageQuery Compose(const std::vector<VQueryPiece>& pieces)
{
    VPageQuery composed;
    for (const VQueryPiece& piece : pieces)
    {
        composed.text += piece.query.text;
        composed.keys.insert(composed.keys.end(), piece.query.keys.begin(), piece.query.keys.end());
    }
    return composed;
}

std::wstring DateColumn(const std::wstring& column, const std::wstring& caption)
{
    // Ten characters hold a date such as 2024-03-01.
    return L"cast(" + column + L" as varchar(10)) as \"" + caption + L"\"";
}

VPageQuery MasterRow(const std::wstring& grid, std::size_t idColumn)
{
    return {RowId, {{grid, idColumn}}};
}

VPageQuery PeriodSubselect(const std::wstring& periodTable, const std::wstring& periodGrid)
{
    return PeriodOf(periodTable, periodGrid, PeriodIdColumn, L"", {});
}

VPageQuery TrainPeriodSubselect(const std::wstring& periodGrid)
{
    // Periods of different train types may share a start date, so the type in column 2 takes part
    // in the search. An empty name becomes null, finds no type and so matches a period without
    // one.
    return PeriodOf(L"APR_SPEED_TR_PERIOD", periodGrid, TrainPeriodIdColumn,
                    L" and q.enu_type_train_id is not distinct from (select id from enu_type_train where "
                    L"name=nullif(cast('%s' as varchar(255)), ''))",
                    {{periodGrid, 2}});
}

VDetailPage MakeDetailPage(const VDetailTable& table)
{
    std::vector<std::wstring> shown;
    std::vector<std::wstring> targets = {table.owner};
    std::vector<std::wstring> values = {table.master.text};
    std::vector<std::wstring> sets;
    // Placeholders count shown columns, including those without a target. With a display-only
    // column at 1, the written ones on either side use $NEW_#0 and $NEW_#2.
    for (std::size_t n = 0; n < table.columns.size(); ++n)
    {
        const VDetailColumn& column = table.columns[n];
        shown.push_back(column.shown + L" as \"" + column.caption + L"\"");
        if (column.target.empty())
            continue;
        targets.push_back(column.target);
        values.push_back(NewValue(column, n));
        sets.push_back(column.target + L"=" + NewValue(column, n));
    }
    // These go into the insert only, so an update leaves them as they are.
    for (const auto& [target, value] : table.extraInsert)
    {
        targets.push_back(target);
        values.push_back(value);
    }
    // The id goes last, which makes columns.size() its index in the identity below.
    shown.push_back(table.alias + L".id as \"$ID\"");
    // Each template holds the master's subselect once: its keys are the template's.
    const std::wstring identity =
        RowIdentity(table.columns.size(), table.fallback + L" and " + table.owner + L"=" + table.master.text);
    const std::vector<VPageKey>& keys = table.master.keys;
    return {table.grid,
            {L"select " + Joined(shown) + L" from " + table.from + L" where " + table.alias + L"." + table.owner +
                 L"=" + table.master.text + L" order by " + table.orderBy + L", " + table.alias + L".id",
             keys},
            {L"insert into " + table.table + L" (" + Joined(targets) + L") values (" + Joined(values) + L")", keys},
            {L"update " + table.table + L" set " + Joined(sets) + L" where " + identity, keys},
            {L"delete from " + table.table + L" where " + identity, keys},
            {},
            {}};
}

std::vector<VDetailColumn> StretchColumns(const std::wstring& alias)
{
    return {{alias + L".start_km", L"Начало (км)", L"start_km"},
            {alias + L".start_m", L"Начало (м)", L"start_m"},
            {alias + L".end_km", L"Конец (км)", L"end_km"},
            {alias + L".end_m", L"Конец (м)", L"end_m"}};
}
