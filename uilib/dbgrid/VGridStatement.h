#pragma once

// The statements of the database grid made from its owner's SQL templates. A placeholder of a template stands for a
// value of a grid record and becomes a parameter marker, its value a bound parameter, so that a value never changes
// the statement and the template text stays the form of it:
//   '$NEW_#n' and $NEW_#n, '$NEW_NAME' and $NEW_NAME   the new value of column n (or of the column NAME), NULL when
//                                                      the cell is empty;
//   '$OLD_#n' and $OLD_#n, '$OLD_NAME' and $OLD_NAME   the value of the record as it was read, NULL for a NULL one;
//                                                      "= <placeholder>" after WHERE becomes
//                                                      "IS NOT DISTINCT FROM ?", so that a NULL old value still
//                                                      finds its row;
//   '%n' and %n (choice queries)                      the text of field n of the row editor;
//   '%s' and %s (given keys only)                     the next of the owner's keys (the texts of master rows), one
//                                                      key per occurrence in the order of the text.
// n is the column (field) index from 0, NAME the column's name (relation "." column) in upper case. At each place of
// the text the longest placeholder matches: "%10" is never read as "%1" and a "0", nor a name as the beginning of a
// longer one. A placeholder without apostrophes inside an SQL literal is cut out of it ('a%0b' becomes
// 'a' || ? || 'b').

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A cell of a grid record: its text, or none for NULL.
using VGridValue = std::optional<std::wstring>;
using VGridRecord = std::vector<VGridValue>;

// A template of the owner with the keys of its '%s' placeholders, in the order in which they occur.
struct VGridTemplate
{
    VGridTemplate() = default;
    VGridTemplate(std::wstring text, std::vector<std::wstring> keys = {}) : text(std::move(text)), keys(std::move(keys))
    {
    }
    VGridTemplate(const wchar_t* text) : text(text) {}

    bool empty() const { return text.empty(); }

    std::wstring text;
    std::vector<std::wstring> keys;
};

struct VGridStatement
{
    // The template with a "?" for every placeholder.
    std::wstring text;
    // The values of the markers in their order; none is NULL.
    std::vector<VGridValue> values;
};

// The template filled from a record of the grid: oldValues for the $OLD_ forms and newValues for the $NEW_ forms; a
// null record leaves its forms in the text as they stand (an insert has no old values, a delete no new ones).
// names: the column names, one per column of the records. A template whose '%s' are more or fewer than its keys
// throws std::invalid_argument.
VGridStatement BindGridTemplate(const VGridTemplate& text, const std::vector<std::wstring>& names,
                                const VGridRecord* oldValues, const VGridRecord* newValues);

// A choice query of the row editor filled with the editor's field texts (bound as they stand, an empty one as an
// empty text) and its keys.
VGridStatement BindChoiceQuery(const VGridTemplate& text, const std::vector<std::wstring>& fields);

// The condition of an update or delete template on a row whose identifier is column idColumn (a select column
// labelled "$ID", which the grid does not show): the identifier, or, for a row the grid added and has not read back
// (its identifier unknown), the old values of fallback. Rows with equal values are so changed one at a time.
std::wstring RowIdentity(std::size_t idColumn, const std::wstring& fallback);
