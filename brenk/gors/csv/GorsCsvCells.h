#pragma once

// The cell texts of GORS passport CSV tables: digit tests, "km.m" coordinates, numbers with a decimal comma and
// "DD.MM.YYYY" dates. Digits are the ten characters "0123456789" only; a text that does not fit gives no value,
// never an exception.

#include "baselib/time/VDateTime.h"

#include <optional>
#include <string>

bool IsDigitChar(wchar_t c);
// A non-empty text of digits only.
bool IsDigits(const std::wstring& text);
// IsDigits, and not exactly "0" ("00" passes).
bool IsNonZeroDigits(const std::wstring& text);

struct VKmDotM
{
    // The kilometre digits, with the leading "-" of the cell when it had one.
    std::wstring km;
    std::wstring m;
};

// "digits.digits", optionally after a "-" (kept in the kilometre): "12.5" is kilometre 12, metre 5; "123.045" is
// metre 45 as well, the metre digits being a whole number of metres.
std::optional<VKmDotM> SplitKmDotM(const std::wstring& cell);

// "[-]digits,digits" or "[-]digits"; an integer part beyond the 32-bit range gives no value.
std::optional<double> ParseCommaDecimal(const std::wstring& cell);
// ParseCommaDecimal, 0 when the cell is not a number.
double CellToDouble(const std::wstring& cell);

// "DD.MM.YYYY" with day 1 to 31, month 1 to 12 and year 1900 to 2100; characters after the tenth are ignored.
std::optional<VDateTime> ParseDotDate(const std::wstring& cell);
