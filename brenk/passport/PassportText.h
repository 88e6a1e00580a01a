#pragma once

// Small text services of the passport imports: names compared without regard to letter case (the Latin and
// Russian letters of entity, element and file names), whole decimal numbers and decimal commas.

#include <cstdint>
#include <optional>
#include <string>

// The Latin and Russian capitals (Ё included) in lower case; every other character as it is.
std::wstring LowerCase(const std::wstring& text);
bool EqualIgnoringCase(const std::wstring& left, const std::wstring& right);
// The first comma turned into a point (a decimal number written with a comma).
std::wstring CommaToPoint(std::wstring text);
// A whole text of decimal digits that fits the type, after blanks and one sign ('+' or '-'), as the C library reads
// a number of base 10 that takes the whole text; none otherwise ("+-1", "1 " and "" are none).
std::optional<std::int8_t> ParseWholeInt8(const std::wstring& text);
std::optional<std::int32_t> ParseWholeInt32(const std::wstring& text);
std::optional<std::int64_t> ParseWholeInt64(const std::wstring& text);
