/*
 * Turns the description of a detail grid into its four SQL texts. One pass over the columns
 * gathers the shown expressions, the insert's targets and values and the update's assignments, and
 * Joined puts commas between them. Values stay placeholders numbered by shown column, and the
 * master row's identifier stays a '%s' that the single key fills.
 */
#include "brenk/pages/MasterRowKeys.h"

namespace
{
std::wstring Joined(const std::vector<std::wstring>& parts)
{
    std::wstring text;
    // The comma depends on the text so far, so an empty list gives an empty text.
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
    // Replaces the first # alone, and the one inside the placeholder is not scanned again. A
    // lookup has to contain a #: without it find gives npos and replace throws std::out_of_range.
    value.replace(value.find(L'#'), 1, placeholder);
    return value;
}
} // namespace

VDetailPage MakeDetailPage(const VDetailTable& table)
{
    std::vector<std::wstring> shown;
    std::vector<std::wstring> targets = {table.owner};
    std::vector<std::wstring> values = {MasterRowId};
    std::vector<std::wstring> sets;
    for (std::size_t n = 0; n < table.columns.size(); ++n)
    {
        const VDetailColumn& column = table.columns[n];
        shown.push_back(column.shown + L" as \"" + column.caption + L"\"");
        // A column that is only shown still uses up its number, so placeholders keep matching the
        // grid's columns.
        if (column.target.empty())
            continue;
        targets.push_back(column.target);
        values.push_back(NewValue(column, n));
        sets.push_back(column.target + L"=" + NewValue(column, n));
    }
    // Goes into the insert alone; an update leaves these columns as they are.
    for (const auto& [target, value] : table.extraInsert)
    {
        targets.push_back(target);
        values.push_back(value);
    }
    shown.push_back(table.alias + L".id as \"$ID\"");
    // The identifier comes right after the shown columns, so its index is their count: nine
    // columns, 0 to 8, put it at 9.
    const std::wstring identity =
        RowIdentity(table.columns.size(), table.fallback + L" and " + table.owner + L"=" + MasterRowId);
    const std::vector<VPageKey> keys = {table.master};
    return {table.grid,
            {L"select " + Joined(shown) + L" from " + table.from + L" where " + table.alias + L"." + table.owner +
                 L"=" + MasterRowId + L" order by " + table.orderBy + L", " + table.alias + L".id",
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
