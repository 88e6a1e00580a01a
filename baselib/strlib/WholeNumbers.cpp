/*
 * Turns a wide text into an integer of a fixed width, or none. One template skips the blanks,
 * takes the sign and checks the digits; the range is left to std::from_chars, which fails on what
 * the result type cannot hold.
 */
#include "baselib/strlib/WholeNumbers.h"

#include <charconv>

namespace
{
bool IsBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// As the C library reads a number of base 10 that must take the whole text: blanks before it and a sign.
template <class T> std::optional<T> ParseWhole(const std::wstring& text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::string digits;
    // std::from_chars takes a minus but no plus, so a plus is dropped and a minus kept: for int8,
    // "+7" is parsed as "7" and "-128" fits, while "128" is out of range.
    if (first < text.size() && (text[first] == L'+' || text[first] == L'-'))
        digits = text[first++] == L'-' ? "-" : "";
    if (first == text.size())
        return std::nullopt;
    for (std::size_t i = first; i < text.size(); ++i)
    {
        if (text[i] < L'0' || text[i] > L'9')
            return std::nullopt;
        digits += static_cast<char>(text[i]);
    }
    T value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}
} // namespace

std::optional<std::int8_t> ParseWholeInt8(const std::wstring& text)
{
    return ParseWhole<std::int8_t>(text);
}

std::optional<std::int32_t> ParseWholeInt32(const std::wstring& text)
{
    return ParseWhole<std::int32_t>(text);
}

std::optional<std::int64_t> ParseWholeInt64(const std::wstring& text)
{
    return ParseWhole<std::int64_t>(text);
}
