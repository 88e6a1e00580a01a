/*
 * Turns an SQL template into a statement with parameter markers and the list of values to bind to
 * them. The two public binding functions first build a table of the placeholder forms with their
 * values, sort it longest first and pass it to Bind. Bind walks the template once from left to
 * right, copying plain text, replacing each form it recognises and tracking whether it is inside
 * an SQL literal or past a WHERE. Values go only into the value list, so their contents are never
 * scanned for placeholders or quotes. RowIdentity works one step earlier: it produces template
 * text that still has to be bound.
 */
#include "uilib/dbgrid/VGridStatement.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <stdexcept>

namespace
{
// One spelling of a placeholder together with what replaces it. The last field has a default, so
// that AddForms can leave it out.
struct VPlaceholder
{
    std::wstring form;
    // The apostrophes belong to the form: it stands where a literal would.
    bool quoted;
    // An old value, compared with "IS NOT DISTINCT FROM".
    bool old;
    VGridValue value;
    // The next key: the value is taken from the keys in turn.
    bool key = false;
};

using VPlaceholders = std::vector<VPlaceholder>;

void AddForms(VPlaceholders& placeholders, const std::wstring& body, bool old, const VGridValue& value)
{
    // Both spellings carry the same value: body $NEW_#3 gives '$NEW_#3' with its apostrophes and
    // $NEW_#3 without.
    placeholders.push_back({L"'" + body + L"'", true, old, value});
    placeholders.push_back({body, false, old, value});
}

// Longest first, so that a form never matches the beginning of a longer one.
void SortByLength(VPlaceholders& placeholders)
{
    // The sort is stable, so if two columns have the same upper-case name, the form of the lower
    // index comes first and wins in Match.
    std::stable_sort(placeholders.begin(), placeholders.end(),
                     [](const VPlaceholder& a, const VPlaceholder& b) { return a.form.size() > b.form.size(); });
}

std::wstring UpperCase(std::wstring text)
{
    // towupper follows the C locale of the process, which decides what happens to letters outside
    // ASCII.
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t ch) { return static_cast<wchar_t>(std::towupper(ch)); });
    return text;
}

bool IsWordChar(wchar_t ch)
{
    return std::iswalnum(ch) || ch == L'_' || ch == L'$';
}

// The word WHERE at the place, in any letter case.
bool IsWhere(const std::wstring& text, std::size_t pos)
{
    static const std::wstring where = L"WHERE";
    // The characters on both sides are checked, so neither NOWHERE nor WHERE_ID counts as the
    // keyword.
    if (pos + where.size() > text.size() || (pos > 0 && IsWordChar(text[pos - 1])))
        return false;
    for (std::size_t i = 0; i < where.size(); ++i)
        if (static_cast<wchar_t>(std::towupper(text[pos + i])) != where[i])
            return false;
    return pos + where.size() == text.size() || !IsWordChar(text[pos + where.size()]);
}

const VPlaceholder* Match(const std::wstring& text, std::size_t pos, const VPlaceholders& placeholders, bool quoted)
{
    const wchar_t ch = text[pos];
    // Each form begins with one of these three characters, so all other places are passed over
    // without a search. The pointer returned points into the list, which must stay unchanged while
    // it is used.
    if (ch != L'\'' && ch != L'$' && ch != L'%')
        return nullptr;
    for (const VPlaceholder& placeholder : placeholders)
        if (placeholder.quoted == quoted && text.compare(pos, placeholder.form.size(), placeholder.form) == 0)
            return &placeholder;
    return nullptr;
}

// "= ?" as "IS NOT DISTINCT FROM ?" when the text written so far ends with a plain "=".
void CompareOldValue(std::wstring& out)
{
    const std::size_t last = out.find_last_not_of(L" \t\r\n");
    if (last == std::wstring::npos || out[last] != L'=')
        return;
    // The operators <=, >= and != also end in an equals sign and must stay as they are.
    if (last > 0 && (out[last - 1] == L'<' || out[last - 1] == L'>' || out[last - 1] == L'!'))
        return;
    // "where ID = " loses the sign and the blanks before it, leaving "where ID"; with the new
    // operator and the marker it reads "where ID IS NOT DISTINCT FROM ?".
    out.erase(last);
    while (!out.empty() && std::iswspace(out.back()))
        out.pop_back();
    out += L" IS NOT DISTINCT FROM ";
}

void AddKeyForms(VPlaceholders& placeholders, const std::vector<std::wstring>& keys)
{
    // Without keys, %s is no placeholder and stays in the text as it stands.
    if (keys.empty())
        return;
    placeholders.push_back({L"'%s'", true, false, std::nullopt, true});
    placeholders.push_back({L"%s", false, false, std::nullopt, true});
}

VGridStatement Bind(const VGridTemplate& source, const VPlaceholders& placeholders)
{
    const std::wstring& text = source.text;
    std::size_t nextKey = 0;
    // Each call for a key placeholder uses up one key, so it must be called exactly once per
    // marker and in text order.
    const auto valueOf = [&](const VPlaceholder& placeholder) -> VGridValue
    {
        if (!placeholder.key)
            return placeholder.value;
        if (nextKey >= source.keys.size())
            throw std::invalid_argument("More key placeholders than keys: " + WStringToString(text));
        return source.keys[nextKey++];
    };
    VGridStatement statement;
    std::wstring& out = statement.text;
    out.reserve(text.size());
    bool inLiteral = false;
    bool afterWhere = false;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const wchar_t ch = text[pos];
        if (inLiteral)
        {
            if (ch == L'\'')
            {
                // Two apostrophes in a row are an escaped one and leave the literal open; a single
                // one closes it.
                const bool doubled = pos + 1 < text.size() && text[pos + 1] == L'\'';
                out.append(text, pos, doubled ? 2 : 1);
                pos += doubled ? 2 : 1;
                inLiteral = doubled;
                continue;
            }
            if (const VPlaceholder* placeholder = Match(text, pos, placeholders, false))
            {
                // The literal is closed before the marker and opened again after it, so inLiteral
                // stays true. For 'a%0b' the output grows from 'a to 'a' || ? || ' and ends as 'a'
                // || ? || 'b'.
                out += L"' || ? || '";
                statement.values.push_back(valueOf(*placeholder));
                pos += placeholder->form.size();
                continue;
            }
            out += ch;
            ++pos;
            continue;
        }
        // At an apostrophe the quoted forms are tried before a literal is opened, so '%0' becomes
        // a bare marker, while '%0b' matches none of them and starts a literal.
        const VPlaceholder* placeholder = Match(text, pos, placeholders, ch == L'\'');
        if (placeholder != nullptr)
        {
            // Before WHERE an equals sign is an assignment, as in the SET list of an update, and
            // must not become a comparison.
            if (placeholder->old && afterWhere)
                CompareOldValue(out);
            out += L'?';
            statement.values.push_back(valueOf(*placeholder));
            pos += placeholder->form.size();
            continue;
        }
        if (ch == L'\'')
            inLiteral = true;
        else if (IsWhere(text, pos))
            afterWhere = true;
        out += ch;
        ++pos;
    }
    if (nextKey != source.keys.size())
        throw std::invalid_argument("Fewer key placeholders than keys: " + WStringToString(text));
    return statement;
}
} // namespace

VGridStatement BindGridTemplate(const VGridTemplate& text, const std::vector<std::wstring>& names,
                                const VGridRecord* oldValues, const VGridRecord* newValues)
{
    VPlaceholders placeholders;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const std::wstring upperName = UpperCase(names[i]);
        if (newValues != nullptr && i < newValues->size())
        {
            const VGridValue& cell = (*newValues)[i];
            // A new cell with an empty text is bound as NULL. Old values below are passed on
            // unchanged, so an old empty text remains distinct from NULL.
            const VGridValue value = cell && !cell->empty() ? cell : std::nullopt;
            AddForms(placeholders, L"$NEW_#" + std::to_wstring(i), false, value);
            AddForms(placeholders, L"$NEW_" + upperName, false, value);
        }
        if (oldValues != nullptr && i < oldValues->size())
        {
            AddForms(placeholders, L"$OLD_#" + std::to_wstring(i), true, (*oldValues)[i]);
            AddForms(placeholders, L"$OLD_" + upperName, true, (*oldValues)[i]);
        }
    }
    AddKeyForms(placeholders, text.keys);
    SortByLength(placeholders);
    return Bind(text, placeholders);
}

VGridStatement BindChoiceQuery(const VGridTemplate& text, const std::vector<std::wstring>& fields)
{
    VPlaceholders placeholders;
    for (std::size_t i = 0; i < fields.size(); ++i)
        AddForms(placeholders, L"%" + std::to_wstring(i), false, fields[i]);
    AddKeyForms(placeholders, text.keys);
    SortByLength(placeholders);
    return Bind(text, placeholders);
}

std::wstring RowIdentity(std::size_t idColumn, const std::wstring& fallback)
{
    // The cast stands between the equals sign and the placeholder, so CompareOldValue leaves "id="
    // alone. With a NULL identifier that comparison is not true, and the second branch decides by
    // the fallback.
    const std::wstring id = L"cast('$OLD_#" + std::to_wstring(idColumn) + L"' as bigint)";
    // The outer parentheses keep the OR together when the condition is joined to others with AND.
    // The placeholder occurs twice, so binding yields two values for it.
    return L"(id=" + id + L" or (" + id + L" is null and " + fallback + L"))";
}
