#pragma once

// A column of a table-driven passport import: the SQL column, the package attribute it comes from, the kind of
// its value with the kind's check (the range of a whole number, the length of a text, the decimals of a scaled
// number), its nullability, the label of a rejected value and an optional rule of its own. The parse rules refuse
// what a careless reading lets through: "inf", "nan" and hexadecimal numbers, numbers beyond the column's range
// and scaled numbers whose count of their smallest unit leaves 32 bits. A missing attribute is NULL, never a text.

#include "dblib/dblib/VIBStatement.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A parsed value; monostate is NULL.
using VPassportValue = std::variant<std::monostate, std::int64_t, double, std::wstring>;

enum class VPassportValueKind
{
    // A whole number within the column's range.
    Integer,
    // A decimal number, with a point or a comma.
    Real,
    // A decimal number stored as a 32-bit count of its smallest unit (decimals digits after the point).
    Scaled,
    // A text of at most the column's length.
    Text,
};

struct VPassportColumn
{
    std::string column;
    std::wstring attribute;
    VPassportValueKind kind = VPassportValueKind::Integer;
    // Required: a row without a value (or with none that parses) is rejected with the label.
    VIBParamKind nullability = IB_PARAM_REQUIRED;
    // The message of a rejected value: the label, the value, " Направление-путь: " and the way key.
    std::wstring label{};
    // Integers: the range of the column (a 16-bit column gives its own).
    std::int64_t minimum = std::numeric_limits<std::int32_t>::min();
    std::int64_t maximum = std::numeric_limits<std::int32_t>::max();
    // Texts: the most characters the column holds. A text also needs every character in the connection's code page
    // (CP1251): one that the page lacks rejects the row, never reaching the database as "?".
    short length = 255;
    // An own rule in place of the kind's: the attribute's text (none when missing) to the value; none rejects.
    std::function<std::optional<VPassportValue>(const std::optional<std::wstring>&)> parse{};
    // Scaled numbers: the digits after the point that the stored count keeps.
    short decimals = 0;
};

// A plain decimal number: an optional sign, digits with at most one point (the first comma counts as one) and an
// optional exponent; none for anything else and for a number beyond the range of double.
std::optional<double> ParseDecimalText(const std::wstring& text);

// The kind's rule for a column: none when a required value is missing or a value does not parse or fit.
std::optional<VPassportValue> ParsePassportValue(const VPassportColumn& column,
                                                 const std::optional<std::wstring>& text);

// Declares the column on an insert by its kind.
void DeclarePassportColumn(VIBStatement& statement, const VPassportColumn& column);
// The columns with the length of each text column as the server describes the prepared insert, so that a text
// too long for its column rejects its row as any value that does not fit.
std::vector<VPassportColumn> WithTextLengths(std::vector<VPassportColumn> columns, const VIBStatement& statement);

// Whether the connection's character set (CP1251) holds every character of the text.
bool FitsConnectionCodePage(const std::wstring& text);

// Binds a text of the package to a text column of the prepared insert (NULL when none) in the connection's
// character set; false, the parameter left as it was, when the text is longer than its column or holds a
// character that the character set lacks.
bool BindPassportText(VIBStatement& statement, const std::string& column, const std::optional<std::wstring>& text);
// Why BindPassportText refused the text: "длиннее N знаков", or "содержит знак U+03A9 вне кодовой страницы 1251"
// with the first character that the page lacks (the audit trail keeps its texts in that page too).
std::wstring RefusedTextReason(const VIBStatement& statement, const std::string& column, const std::wstring& text);
// The audit row's text of a refused text: "Текст ", the reason, " для столбца TABLE.column: " and the text.
std::wstring RefusedText(const VIBStatement& statement, const std::string& column, const std::wstring& text);
// The same text for a column that a statement written as SQL binds, when the text holds a character that the
// connection's code page lacks; empty when the page holds it all.
std::wstring OutsideCodePageText(const std::string& table, const std::string& column, const std::wstring& text);
// Binds a parsed value of the column (NULL for monostate).
void SetPassportColumn(VIBStatement& statement, const VPassportColumn& column, const VPassportValue& value);
