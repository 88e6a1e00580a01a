/*
 * Reads table cells by checking characters itself, so the result does not depend on the locale.
 * The parsers cut a cell into views and pass the pieces to DigitsValue or AllDigits, both built on
 * IsDigitChar. A piece that fails makes the whole cell fail with an empty optional, which
 * CellToDouble alone turns into 0.
 */
#include "brenk/gors/csv/GorsCsvCells.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace
{
// The digits as a number, none beyond the 32-bit range.
std::optional<std::int32_t> DigitsValue(std::wstring_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const wchar_t c : digits)
    {
        if (!IsDigitChar(c))
            return std::nullopt;
        value = value * 10 + (c - L'0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is:
        // "2147483647" passes, "2147483648" stops here.
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

bool AllDigits(std::wstring_view text)
{
    if (text.empty())
        return false;
    for (const wchar_t c : text)
        if (!IsDigitChar(c))
            return false;
    return true;
}
} // namespace

bool IsDigitChar(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsDigits(const std::wstring& text)
{
    return AllDigits(text);
}

bool IsNonZeroDigits(const std::wstring& text)
{
    return IsDigits(text) && text != L"0";
}

std::optional<VKmDotM> SplitKmDotM(const std::wstring& cell)
{
    const std::wstring_view text(cell);
    const std::size_t sign = !text.empty() && text.front() == L'-' ? 1 : 0;
    const std::size_t dot = text.find(L'.', sign);
    if (dot == std::wstring_view::npos)
        return std::nullopt;
    const std::wstring_view km = text.substr(sign, dot - sign);
    const std::wstring_view m = text.substr(dot + 1);
    // A second dot lands in the metre part and fails here, as "12.5.3" does with "5.3".
    if (!AllDigits(km) || !AllDigits(m))
        return std::nullopt;
    return VKmDotM{std::wstring(text.substr(0, dot)), std::wstring(m)};
}

std::optional<double> ParseCommaDecimal(const std::wstring& cell)
{
    const std::wstring_view text(cell);
    const bool negative = !text.empty() && text.front() == L'-';
    const std::wstring_view body = text.substr(negative ? 1 : 0);
    const std::size_t comma = body.find(L',');
    // Without a comma, substr with npos takes the whole body. An empty integer part is refused, so
    // ",5" gives no value.
    const auto whole = DigitsValue(body.substr(0, comma));
    if (!whole)
        return std::nullopt;
    double value = *whole;
    if (comma != std::wstring_view::npos)
    {
        const std::wstring_view fraction = body.substr(comma + 1);
        if (!AllDigits(fraction))
            return std::nullopt;
        double scale = 1;
        for (const wchar_t c : fraction)
        {
            // "3,25" becomes 3 + 2 * 0.1 + 5 * 0.01.
            scale /= 10;
            value += (c - L'0') * scale;
        }
    }
    // The sign is applied last because the integer part of "-0,5" is 0 and could not carry it.
    return negative ? -value : value;
}

double CellToDouble(const std::wstring& cell)
{
    return ParseCommaDecimal(cell).value_or(0);
}

std::optional<VDateTime> ParseDotDate(const std::wstring& cell)
{
    // The length test must come first: the indexing and the cuts below rely on ten characters.
    if (cell.size() < 10 || cell[2] != L'.' || cell[5] != L'.')
        return std::nullopt;
    const std::wstring_view text(cell);
    const auto day = DigitsValue(text.substr(0, 2));
    const auto month = DigitsValue(text.substr(3, 2));
    const auto year = DigitsValue(text.substr(6, 4));
    if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12 || *year < 1900 ||
        *year > 2100)
        return std::nullopt;
    return VDateTime(static_cast<std::uint16_t>(*year), static_cast<std::uint16_t>(*month),
                     static_cast<std::uint16_t>(*day));
}
