/*
 * Turns the text of a passport field into a typed value and hands it to a statement's parameter,
 * with the column's description choosing the type at each step. Parsing refuses what the column
 * cannot hold, so that the later binding can narrow the value without checking it again. Declaring
 * and setting a column must get the same description, since both derive the parameter's type from
 * it. Texts have a second path, which binds them directly against the statement's own capacity and
 * words the reason when one is refused.
 */
#include "brenk/passport/PassportColumn.h"

#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/PassportText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>

namespace
{
bool Digit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Tests the column's whole range, not one value, so that a column keeps one width for all its
// rows: 0 to 32767 goes as 16 bits, 0 to 40000 as 32.
bool FitsInt16(const VPassportColumn& column)
{
    return column.minimum >= std::numeric_limits<std::int16_t>::min() &&
           column.maximum <= std::numeric_limits<std::int16_t>::max();
}

bool FitsInt32(const VPassportColumn& column)
{
    return column.minimum >= std::numeric_limits<std::int32_t>::min() &&
           column.maximum <= std::numeric_limits<std::int32_t>::max();
}
} // namespace

// Checks the grammar by hand while copying the accepted characters into a narrow string, which is
// converted only at the end. "-1.5e3" gives -1500; "5." and ".5" pass, while ".", "1e" and "1 2"
// give nothing.
std::optional<double> ParseDecimalText(const std::wstring& text)
{
    const std::wstring point = CommaToPoint(text);
    // Only the characters of a plain decimal number: no names (inf, nan), no hexadecimal digits or prefix.
    std::string narrow;
    std::size_t i = 0;
    const auto digits = [&]
    {
        const std::size_t start = i;
        while (i < point.size() && Digit(point[i]))
            narrow += static_cast<char>(point[i++]);
        return i - start;
    };
    // A leading plus is accepted but not copied, because std::from_chars refuses one there; the
    // plus of an exponent it does take.
    if (i < point.size() && (point[i] == L'-' || point[i] == L'+'))
        if (point[i++] == L'-')
            narrow += '-';
    std::size_t mantissa = digits();
    if (i < point.size() && point[i] == L'.')
    {
        narrow += point[i++];
        mantissa += digits();
    }
    // Digits on both sides of the point are counted together, so one on either side is enough.
    if (mantissa == 0)
        return std::nullopt;
    if (i < point.size() && (point[i] == L'e' || point[i] == L'E'))
    {
        narrow += point[i++];
        if (i < point.size() && (point[i] == L'-' || point[i] == L'+'))
            narrow += static_cast<char>(point[i++]);
        if (digits() == 0)
            return std::nullopt;
    }
    if (i != point.size())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    // A number beyond the range of a double, such as 1e999, comes back as an error and is refused,
    // not turned into infinity.
    if (error != std::errc() || end != narrow.data() + narrow.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// No result means that the text is refused, while a result holding an empty value is an accepted
// null. A column with a parse of its own skips every check below, so its function must keep to the
// column's range, type and code page itself.
std::optional<VPassportValue> ParsePassportValue(const VPassportColumn& column,
                                                 const std::optional<std::wstring>& text)
{
    if (column.parse)
        return column.parse(text);
    // Missing and empty text are treated alike: null where the column allows it, a refusal where
    // it is required. Past this point the text can be dereferenced.
    if (!text || text->empty())
    {
        if (column.nullability == IB_PARAM_REQUIRED)
            return std::nullopt;
        return VPassportValue();
    }
    switch (column.kind)
    {
    case VPassportValueKind::Integer:
    {
        const auto number = ParseWholeInt64(*text);
        // This check is what makes the narrowing casts in SetPassportColumn lossless, as the width
        // there follows from the same two limits.
        if (!number || *number < column.minimum || *number > column.maximum)
            return std::nullopt;
        return VPassportValue(*number);
    }
    case VPassportValueKind::Real:
    {
        const auto number = ParseDecimalText(*text);
        if (!number)
            return std::nullopt;
        return VPassportValue(*number);
    }
    case VPassportValueKind::Scaled:
    {
        const auto number = ParseDecimalText(*text);
        if (!number)
            return std::nullopt;
        // The count that the column stores, rounded as the statement rounds it, must fit 32 bits.
        const double count = std::round(*number * std::pow(10.0, column.decimals));
        // With 2 decimals, 21474836.47 counts 2147483647 and passes, while 21474836.48 is one too
        // many. The count serves only this check; the number itself is returned unrounded.
        if (!std::isfinite(count) || count < std::numeric_limits<std::int32_t>::min() ||
            count > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return VPassportValue(*number);
    }
    case VPassportValueKind::Text:
        // Characters can be compared with the column's length because the code page gives one byte
        // for each.
        if (text->size() > static_cast<std::size_t>(column.length) || !FitsConnectionCodePage(*text))
            return std::nullopt;
        return VPassportValue(*text);
    }
    return std::nullopt;
}

// The integer width chosen here must match the one in SetPassportColumn, so both go through the
// same range tests in the same order.
void DeclarePassportColumn(VIBStatement& statement, const VPassportColumn& column)
{
    switch (column.kind)
    {
    case VPassportValueKind::Integer:
        if (FitsInt16(column))
            statement.AddInt16(column.column, column.nullability);
        else if (FitsInt32(column))
            statement.AddInt32(column.column, column.nullability);
        else
            statement.AddInt64(column.column, column.nullability);
        break;
    case VPassportValueKind::Real: statement.AddDouble(column.column, column.nullability); break;
    case VPassportValueKind::Scaled:
        statement.AddScaledInt32(column.column, column.nullability, column.decimals);
        break;
    case VPassportValueKind::Text: statement.AddVarchar(column.column, column.nullability, column.length); break;
    }
}

// Lengths are only ever lowered to what the statement can take: 100 against a capacity of 60
// becomes 60, and 40 stays 40. The result therefore still fits a short. Columns with their own
// parse are left alone, as ParsePassportValue does not look at their length.
std::vector<VPassportColumn> WithTextLengths(std::vector<VPassportColumn> columns, const VIBStatement& statement)
{
    for (VPassportColumn& column : columns)
        if (column.kind == VPassportValueKind::Text && !column.parse)
            column.length = static_cast<short>(
                std::min<std::size_t>(statement.GetTextCapacity(column.column), static_cast<std::size_t>(column.length)));
    return columns;
}

namespace
{
// The first character of the text that CP1251 lacks; the text's end when there is none. The page's encoding gives
// one byte per character, "?" for a character that it lacks.
std::size_t OutsideCodePage(const std::wstring& text)
{
    // One byte per character lets the same index serve both strings. A question mark that the text
    // itself contains is told apart by looking back at the original.
    const std::string bytes = WStringToCp1251(text);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '?' && text[i] != L'?')
            return i;
    return text.size();
}

std::wstring OutsideCodePageReason(const std::wstring& text, std::size_t outside)
{
    // Room for "U+", up to eight hexadecimal digits and the terminator; swprintf takes the size in
    // characters, not bytes.
    wchar_t code[16];
    std::swprintf(code, sizeof(code) / sizeof(code[0]), L"U+%04X", static_cast<unsigned>(text[outside]));
    return std::wstring(L"содержит знак ") + code + L" вне кодовой страницы 1251";
}

std::wstring ColumnRefusal(const std::wstring& reason, const std::string& table, const std::string& column,
                           const std::wstring& text)
{
    return L"Текст " + reason + L" для столбца " + StringToWString(table) + L"." + StringToWString(column) + L": " +
           text;
}
} // namespace

bool FitsConnectionCodePage(const std::wstring& text)
{
    return OutsideCodePage(text) == text.size();
}

// On false the parameter has not been touched, and RefusedTextReason can tell why. A missing text
// is bound as null.
bool BindPassportText(VIBStatement& statement, const std::string& column, const std::optional<std::wstring>& text)
{
    if (text && !FitsConnectionCodePage(*text))
        return false;
    const std::string bytes = text ? WStringToCp1251(*text) : std::string();
    if (bytes.size() > statement.GetTextCapacity(column))
        return false;
    statement.SetParamString(column, bytes, text ? VIBNullFlag::Value : VIBNullFlag::Null);
    return true;
}

// Meant for a text that BindPassportText refused: it tests the code page in the same order and
// takes every other text as too long, without measuring it.
std::wstring RefusedTextReason(const VIBStatement& statement, const std::string& column, const std::wstring& text)
{
    if (const std::size_t outside = OutsideCodePage(text); outside < text.size())
        return OutsideCodePageReason(text, outside);
    return L"длиннее " + CountedText(statement.GetTextCapacity(column), {L"знака", L"знаков", L"знаков"});
}

std::wstring RefusedText(const VIBStatement& statement, const std::string& column, const std::wstring& text)
{
    return ColumnRefusal(RefusedTextReason(statement, column, text), statement.GetTable(), column, text);
}

// An empty result means that the page has every character; the length is not judged here.
std::wstring OutsideCodePageText(const std::string& table, const std::string& column, const std::wstring& text)
{
    const std::size_t outside = OutsideCodePage(text);
    return outside < text.size() ? ColumnRefusal(OutsideCodePageReason(text, outside), table, column, text)
                                 : std::wstring();
}

// A value that is not null must hold the type of the column's kind, or std::get throws. For a
// null, a zero or an empty string fills the parameter beside the null flag.
void SetPassportColumn(VIBStatement& statement, const VPassportColumn& column, const VPassportValue& value)
{
    const bool isNull = std::holds_alternative<std::monostate>(value);
    const VIBNullFlag null = isNull ? VIBNullFlag::Null : VIBNullFlag::Value;
    switch (column.kind)
    {
    case VPassportValueKind::Integer:
    {
        const std::int64_t number = isNull ? 0 : std::get<std::int64_t>(value);
        if (FitsInt16(column))
            statement.SetParamInt16(column.column, static_cast<std::int16_t>(number), null);
        else if (FitsInt32(column))
            statement.SetParamInt32(column.column, static_cast<std::int32_t>(number), null);
        else
            statement.SetParamInt64(column.column, number, null);
        break;
    }
    case VPassportValueKind::Real:
        statement.SetParamDouble(column.column, isNull ? 0.0 : std::get<double>(value), null);
        break;
    case VPassportValueKind::Scaled:
        statement.SetParamNumeric(column.column, isNull ? 0.0 : std::get<double>(value), null);
        break;
    case VPassportValueKind::Text:
        // Characters outside the page would be stored as "?" here, so the text has to be checked
        // before, as ParsePassportValue does for columns without their own parse.
        statement.SetParamString(column.column,
                                 isNull ? std::string() : WStringToCp1251(std::get<std::wstring>(value)), null);
        break;
    }
}
