#pragma once

// Whole decimal numbers read from texts of files and settings.

#include <cstdint>
#include <optional>
#include <string>

// A whole text of decimal digits that fits the type, after blanks and one sign ('+' or '-'), as the C library reads
// a number of base 10 that takes the whole text; none otherwise ("+-1", "1 " and "" are none).
std::optional<std::int8_t> ParseWholeInt8(const std::wstring& text);
std::optional<std::int32_t> ParseWholeInt32(const std::wstring& text);
std::optional<std::int64_t> ParseWholeInt64(const std::wstring& text);
