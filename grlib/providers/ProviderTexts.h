#pragma once

// The number texts of the providers' labels: printf-style patterns in the classic locale (a point, never a comma).

#include <string>

// One number through the pattern, for example FormatNumber(L"%0.2f", 12.5) gives "12.50".
std::wstring FormatNumber(const wchar_t* pattern, double value);
// Fixed notation with exactly the decimals (none and no point for 0), for the export files.
std::string FixedText(double value, int decimals);
